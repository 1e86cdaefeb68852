// Implements the window system's dialogs, the host's own prompts and help (see
// window_system.h).
//
// Entry flags: the host sets QOR_ITEM_MODIFIED on a user edit, and QOR_ITEM_TOO_LONG while the
// text typed does not fit the buffer; the module sets QOR_ITEM_ERROR and QOR_ITEM_REDISPLAY, and
// the host re-reads a redisplayed text at the next take and clears the flag. Texts are edited
// by whole UTF-8 characters. Focus: a text cursor cell that the module places focuses the item covering it at the
// next take; without one the first entry, else the first button, has the focus.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/windows/model/utf8_text.h"
#include "host/windows/window_system.h"

namespace qor::windows {
namespace {

// The text a module buffer holds: up to `width` bytes, cut at a NUL, without trailing blanks.
std::string buffer_text(const char* buffer, int32_t width) {
  if (buffer == nullptr || width <= 0) return std::string();
  size_t n = strnlen(buffer, static_cast<size_t>(width));
  std::string s(buffer, n);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The bytes an entry's buffer holds: its width, or the larger capacity the module gave.
int32_t buffer_bytes(const QorDialogItem& r) { return std::max(r.width, r.capacity); }

bool focusable(const DialogItem& i) {
  return !i.sample &&
         (i.record.kind == QOR_ITEM_ENTRY || i.record.kind == QOR_ITEM_BUTTON || i.record.kind == QOR_ITEM_LIST);
}

bool same_label(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
  };
  a = trim(a), b = trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

DialogItem& WindowSystem::add_item(Pane& area, int32_t kind, int32_t id, int32_t row, int32_t column, int32_t width,
                                   int32_t height, std::string text, char* buffer) {
  Frame& frame = *area.frame;
  auto item = std::make_unique<DialogItem>();
  item->area = &area;
  item->number = static_cast<int32_t>(frame.items.size()) + 1;
  item->record.kind = kind;
  item->record.id = id;
  item->record.row = row;
  item->record.column = column;
  item->record.width = std::max(0, width);
  item->record.height = std::max(1, height);
  item->record.text = buffer;
  item->text = std::move(text);
  DialogItem& made = *item;
  item_handles_[&made.record] = &made;
  frame.items.push_back(std::move(item));
  return made;
}

std::vector<DialogItem*> WindowSystem::shown_items(const Frame& dialog) const {
  std::vector<DialogItem*> out;
  for (const auto& i : dialog.items)
    if (!i->sample) out.push_back(i.get());
  return out;
}

DialogItem* WindowSystem::button(Frame& dialog, int32_t index) const {
  int32_t seen = 0;
  for (DialogItem* i : shown_items(dialog))
    if (i->record.kind == QOR_ITEM_BUTTON && seen++ == index) return i;
  return nullptr;
}

DialogItem* WindowSystem::item_by_number(Frame& dialog, int32_t number) const {
  for (DialogItem* i : shown_items(dialog))
    if (i->number == number) return i;
  return nullptr;
}

DialogItem* WindowSystem::item_by_label(Frame& dialog, std::string_view label) const {
  for (DialogItem* i : shown_items(dialog))
    if (i->record.kind == QOR_ITEM_BUTTON && same_label(i->text, label)) return i;
  return nullptr;
}

void WindowSystem::prepare_dialog(Frame& dialog) {
  for (auto& i : dialog.items) {
    if ((i->record.flags & QOR_ITEM_REDISPLAY) == 0) continue;
    if (i->record.text) {
      const int32_t bytes = i->record.kind == QOR_ITEM_ENTRY ? buffer_bytes(i->record) : i->record.width;
      i->text = buffer_text(i->record.text, bytes);
      if (i->record.kind == QOR_ITEM_ENTRY) i->record.flags &= ~static_cast<uint32_t>(QOR_ITEM_TOO_LONG);
    }
    i->record.flags &= ~static_cast<uint32_t>(QOR_ITEM_REDISPLAY);
  }
  for (auto& p : dialog.panes) {
    int32_t r = p->record.cursor_row, c = p->record.cursor_column;
    if (r <= 0 || c <= 0) continue;
    if (p->cursor_seen && r == p->seen_cursor_row && c == p->seen_cursor_column) continue;
    p->cursor_seen = true;
    p->seen_cursor_row = r;
    p->seen_cursor_column = c;
    for (DialogItem* i : shown_items(dialog))
      if (i->area == p.get() && focusable(*i) && r >= i->record.row && r < i->record.row + i->record.height &&
          c >= i->record.column && c < i->record.column + std::max(1, i->record.width))
        focus_item(dialog, i);
  }
  if (dialog.focus == nullptr || dialog.focus->sample) {
    dialog.focus = nullptr;
    for (int32_t kind : {QOR_ITEM_ENTRY, QOR_ITEM_BUTTON})
      for (DialogItem* i : shown_items(dialog))
        if (dialog.focus == nullptr && i->record.kind == kind) focus_item(dialog, i);
  }
}

// Focus that reaches an entry selects its text, as in the desktop's entries: what is typed
// next replaces it, so a full two-character field takes a new value without erasing first.
void WindowSystem::focus_item(Frame& dialog, DialogItem* item) {
  if (dialog.focus != nullptr) dialog.focus->text_selected = false;
  dialog.focus = item;
  if (item != nullptr) item->text_selected = item->record.kind == QOR_ITEM_ENTRY;
}

// The entry shows the text as typed. Its buffer takes as much of it as fits, cut between
// characters; a text that does not fit whole is marked too long, so that the module refuses it
// instead of reading its cut value as the one typed.
void WindowSystem::edit_entry(DialogItem& entry, const std::string& text, bool replace) {
  std::string value = replace || entry.text_selected ? text : entry.text + text;
  entry.text_selected = false;
  entry.text = value;
  const auto bytes = static_cast<size_t>(std::max(0, buffer_bytes(entry.record)));
  const std::string_view kept = utf8_prefix(value, bytes);
  if (kept.size() < value.size())
    entry.record.flags |= QOR_ITEM_TOO_LONG;
  else
    entry.record.flags &= ~static_cast<uint32_t>(QOR_ITEM_TOO_LONG);
  if (entry.record.text != nullptr && bytes > 0) {
    std::memset(entry.record.text, ' ', bytes);
    std::memcpy(entry.record.text, kept.data(), kept.size());
  }
  entry.record.flags |= QOR_ITEM_MODIFIED;
}

void WindowSystem::fire_item(DialogItem& item) {
  Frame& frame = *item.area->frame;
  queue_event(frame, Event::fired(item.record.id));
}

void WindowSystem::choose_list(DialogItem& list, int32_t position) {
  list.selected = position;
  fire_item(list);
}

void WindowSystem::move_focus(Frame& dialog, int32_t step) {
  std::vector<DialogItem*> order;
  for (DialogItem* i : shown_items(dialog))
    if (focusable(*i)) order.push_back(i);
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), dialog.focus);
  int32_t n = static_cast<int32_t>(order.size());
  int32_t index = at == order.end() ? (step > 0 ? -1 : 0) : static_cast<int32_t>(at - order.begin());
  focus_item(dialog, order[((index + step) % n + n) % n]);
}

void WindowSystem::dialog_key(Frame& dialog, const KeyStroke& key) {
  prepare_dialog(dialog);
  DialogItem* focus = dialog.focus;
  const std::string& n = key.name;
  if (n == "tab") {
    move_focus(dialog, key.shift ? -1 : 1);
    queue_event(dialog, Event(key.shift ? QOR_EVENT_PREVIOUS_FIELD : QOR_EVENT_NEXT_FIELD));
  } else if (n == "escape") {
    queue_event(dialog, Event(QOR_EVENT_CLOSE_DIALOG));
  } else if ((n == "return" || n == "kp_enter" || n == "space") && focus && focus->record.kind == QOR_ITEM_BUTTON) {
    fire_item(*focus);
  } else if (n == "return" || n == "kp_enter") {
    queue_event(dialog, Event(QOR_EVENT_ENTRY_RETURN));
  } else if (focus && focus->record.kind == QOR_ITEM_ENTRY) {
    if (key.is_character()) {
      edit_entry(*focus, key.character(), false);
    } else if (n == "backspace" && !focus->text.empty()) {
      // the last character goes, all its bytes
      const size_t kept = focus->text_selected ? 0 : utf8_previous(focus->text, focus->text.size());
      edit_entry(*focus, focus->text.substr(0, kept), true);
    }
  }
}

// ---- Host prompts ---------------------------------------------------------------------------

int32_t WindowSystem::popup_choice(Pane&, const std::vector<std::string>& labels) {
  if (in_callback()) return 0;
  ChoiceRequest request;
  request.labels = labels;
  request.enabled.assign(labels.size(), true);
  int32_t choice = backend_->choose(*this, request);
  return choice >= 1 && choice <= static_cast<int32_t>(labels.size()) ? choice : 0;
}

std::optional<std::string> WindowSystem::prompt(const std::string& title, const std::string& text,
                                                const std::string& default_text) {
  if (in_callback()) return std::nullopt;
  return backend_->prompt(*this, PromptRequest{title, text, default_text});
}

void WindowSystem::notice(const std::string& title, const std::string& text) {
  if (!in_callback()) backend_->notice(*this, title, text);
}

std::optional<FontSpec> WindowSystem::choose_font(const FontSpec& current) {
  if (in_callback()) return std::nullopt;
  std::optional<FontSpec> chosen = backend_->choose_font(*this, current);
  if (chosen && !FontStack::pinned_family(chosen->family)) return std::nullopt;
  return chosen;
}

void WindowSystem::attach_help(Frame& frame, const HelpEntry& entry) {
  const MenuBar& bar = project_menu_bar();
  auto popup = bar.popups.find(entry.name);
  if (popup == bar.popups.end()) {
    show_help(entry.name);
    return;
  }
  if (in_callback()) return;
  ChoiceRequest request;
  request.title = entry.name;
  for (int32_t number : popup->second) {
    const MenuItem* m = bar.find(number);
    request.labels.push_back(m ? m->label : "Help");
    request.enabled.push_back(m == nullptr || !menu_item_greyed(frame, bar, number));
    request.item_numbers.push_back(number);
  }
  int32_t choice = backend_->choose(*this, request);
  if (choice < 1 || choice > static_cast<int32_t>(request.labels.size())) return;
  int32_t number = request.item_numbers[choice - 1];
  if (number == 0) {
    show_help(entry.name);
  } else if (request.enabled[choice - 1]) {
    send_command(frame, bar.find(number)->command, {});
  }
}

}  // namespace qor::windows

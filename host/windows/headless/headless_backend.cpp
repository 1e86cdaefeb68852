// Implements the headless backend (see headless_backend.h).
#include "host/windows/headless/headless_backend.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "host/windows/headless/frame_snapshot.h"
#include "host/windows/window_system.h"

namespace qor::windows {
namespace {

// How many times one dialog may be sent the end command for entries that do not fit it before the
// step fails, so a dialog that never ends cannot loop forever.
constexpr int32_t kDialogEndLimit = 50;

// Creates missing parent directories of an output path; an error is ignored here and shows up
// later when the file itself cannot be written.
void make_parent(const std::string& path) {
  std::filesystem::path p(path);
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
}

// Wraps in double quotes without escaping; used only for transcript lines.
std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// Labels match ignoring case and any trailing dots and spaces, so "Save As..." matches "save as".
bool same_label(std::string a, std::string b) {
  auto norm = [](std::string s) {
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  return norm(std::move(a)) == norm(std::move(b));
}

// Maps the entry's name, button and shift to an event code. Button 2 wins over shift, release and
// context_click ignore both, and any other name counts as a move.
int32_t pointer_code(const ScriptEntry& e) {
  const std::string& k = e.name;
  if (k == "press") return e.button == 2 ? QOR_EVENT_PRESSED_2 : e.shift ? QOR_EVENT_SHIFT_PRESSED : QOR_EVENT_PRESSED;
  if (k == "click") return e.button == 2 ? QOR_EVENT_CLICK_2 : e.shift ? QOR_EVENT_SHIFT_CLICK : QOR_EVENT_CLICK;
  if (k == "double_click") return e.button == 2 ? QOR_EVENT_DOUBLE_CLICK_2 : QOR_EVENT_DOUBLE_CLICK;
  if (k == "release") return QOR_EVENT_RELEASED;
  if (k == "context_click") return QOR_EVENT_CONTEXT_CLICK;
  return QOR_EVENT_POINTER_MOVED;
}

}  // namespace

// The transcript is truncated on opening, so each run writes it afresh.
HeadlessBackend::HeadlessBackend(EventScript script) : script_(std::move(script)) {
  if (!script_.transcript.empty()) {
    make_parent(script_.transcript);
    transcript_file_.open(script_.transcript, std::ios::trunc);
  }
}

// Every line is kept in lines_ and, with a transcript, flushed at once, so the file is complete up
// to the last step even if the run stops.
void HeadlessBackend::note(const std::string& line) {
  lines_.push_back(line);
  if (transcript_file_.is_open()) transcript_file_ << line << "\n" << std::flush;
}

// Without strict mode a mismatch is only recorded; with it the step fails.
void HeadlessBackend::mismatch(WindowSystem& windows, const std::string& what) {
  note("unanswered: " + what);
  if (script_.strict) windows.fail_step("the event script does not fit the window: " + what);
}

// Converts a point given in the entry's pane into coordinates of `to` by way of the two origins.
// Example: (10, 5) in a pane at (0, 40), seen from a pane at (80, 40), gives (-70, 5). An unknown
// pane name leaves the point as written.
PxPoint HeadlessBackend::point_in(WindowSystem& windows, const ScriptEntry& e, const Pane& to) {
  const Pane* from = windows.named_pane(e.pane);
  if (from == nullptr) return e.at;
  PxPoint a = windows.pane_origin(*from), b = windows.pane_origin(to);
  return PxPoint{a.x + e.at.x - b.x, a.y + e.at.y - b.y};
}

void HeadlessBackend::directive(WindowSystem& windows, const ScriptEntry& e) {
  // Owed paints run first so pictures and dumps show the current state, except during a drag, when
  // they stay owed.
  if (!in_drag_) windows.run_owed_paints(nullptr);
  switch (e.kind) {
    case EntryKind::snapshot: {
      std::unique_ptr<Canvas> composed;
      const Canvas* picture = nullptr;
      // "frame" takes the main frame and "dialog" the modal dialog, each composited afresh; any
      // other name is a pane whose own canvas is written as it is.
      if (e.name == "frame" || e.name == "dialog") {
        Frame* f = e.name == "frame" ? windows.main_frame() : windows.modal_dialog();
        if (f) picture = (composed = paint_frame(windows, *f)).get();
      } else if (Pane* p = windows.named_pane(e.name); p && p->surface) {
        picture = p->surface->canvas.get();
      }
      if (picture == nullptr) {
        mismatch(windows, e.describe() + ": there is no " + e.name + " to take");
        return;
      }
      make_parent(e.text);
      // A failed write is only noted, not treated as a mismatch.
      note(e.describe() + (picture->write_png(e.text) ? " -> " + e.text : " -> cannot write " + e.text));
      return;
    }
    case EntryKind::dump: {
      make_parent(e.text);
      std::ofstream out(e.text, std::ios::trunc);
      out << dump_windows(windows);
      // The stream is tested after writing, so a failure to open and a failure to write both show
      // as "cannot write".
      note(e.describe() + (out ? " -> " + e.text : " -> cannot write " + e.text));
      return;
    }
    case EntryKind::print_to:
      // Later prints go to these settings until another print_to replaces them; a print_to also
      // withdraws a pending cancel.
      print_to_ = e.print;
      cancel_next_print_ = false;
      note(e.describe());
      return;
    // The only other directive kind is print_cancel, which cancels the next print dialog once.
    default: cancel_next_print_ = true; note(e.describe());
  }
}

// Carries out any directives ahead of the next entry and reports whether an entry is left. The
// prompt handlers use it so that directives written before an answer do not hide it.
bool HeadlessBackend::skip_directives(WindowSystem& windows) {
  while (!at_end() && peek_entry().is_directive()) directive(windows, script_.entries[next_++]);
  return !at_end();
}

bool HeadlessBackend::fits_dialog(const ScriptEntry& e) const {
  switch (e.kind) {
    case EntryKind::type:
    case EntryKind::key:
    case EntryKind::fire:
    case EntryKind::choose_list:
    case EntryKind::close: return true;
    // A cancel answer is left for print_progress; it would not fit the dialog.
    case EntryKind::answer: return e.name != "cancel";  // that answers only a print in progress
    default: return false;
  }
}

// Handles one script entry per call. Directives and stray prompt answers are consumed first. A
// notice goes to the main frame even while a dialog is open. Only then does an open modal dialog
// get the entries that fit it.
void HeadlessBackend::step(WindowSystem& windows) {
  const ScriptEntry& e = script_.entries[next_];
  if (e.is_directive()) {
    ++next_;
    directive(windows, e);
    return;
  }
  if (e.is_prompt_answer()) {
    ++next_;
    // A prompt answer that reaches here had no prompt asking for it; it is consumed so the script
    // moves on.
    mismatch(windows, e.describe() + " answers no open prompt");
    return;
  }
  Frame* main = windows.main_frame();
  if (e.kind == EntryKind::notice && main) {
    ++next_;
    windows.queue_event(*main, Event(QOR_EVENT_NOTICE));
    note(e.describe() + " -> 1037");
    return;
  }
  if (Frame* dialog = windows.modal_dialog()) {
    if (fits_dialog(e)) {
      ++next_;
      dialog_entry(windows, *dialog, e);
      return;
    }
    // An entry that does not fit the dialog is not consumed: the dialog is sent the end command,
    // and the same entry is tried again on the next step. The count per dialog id stops a dialog
    // that never ends from looping.
    if (++dialog_ends_[dialog->record.id] > kDialogEndLimit)
      windows.fail_step("dialog \"" + dialog->title + "\" does not end on command 3001");
    windows.send_command(*dialog, QOR_COMMAND_END, {});
    mismatch(windows,
             "dialog " + in_quotes(dialog->title) + " ended with command 3001; " + e.describe() + " does not fit it");
    return;
  }
  ++next_;
  // The entry is consumed even when no window can take it.
  if (main == nullptr || !main->shown) {
    mismatch(windows, e.describe() + ": no window is open");
    return;
  }
  main_entry(windows, *main, e);
}

void HeadlessBackend::dialog_entry(WindowSystem& windows, Frame& dialog, const ScriptEntry& e) {
  std::string where = e.describe() + " in dialog " + in_quotes(dialog.title);
  DialogItem* item = nullptr;
  switch (e.kind) {
    case EntryKind::type:
      // Item 0 means the focused item; typing needs an entry item.
      item = e.number ? windows.item_by_number(dialog, e.number) : dialog.focus;
      if (item == nullptr || item->record.kind != QOR_ITEM_ENTRY) return mismatch(windows, where + ": no such entry");
      windows.edit_entry(*item, e.text, e.replace);
      return note(where + " -> i" + std::to_string(item->number) + " " + in_quotes(item->text));
    case EntryKind::key: windows.dialog_key(dialog, *e.key); return note(where);
    case EntryKind::fire:
      // A fire by number wins; otherwise the button is looked up by its label.
      item = e.number ? windows.item_by_number(dialog, e.number) : windows.item_by_label(dialog, e.name);
      if (item == nullptr || item->record.kind != QOR_ITEM_BUTTON) return mismatch(windows, where + ": no such button");
      windows.fire_item(*item);
      return note(where + " -> i" + std::to_string(item->number) + " id=" + std::to_string(item->record.id));
    case EntryKind::choose_list:
      item = windows.item_by_number(dialog, e.number);
      // The position is 1-based and is checked against the list size, which keeps the list lookup
      // below in range.
      if (item == nullptr || item->record.kind != QOR_ITEM_LIST || e.position > static_cast<int32_t>(item->list.size()))
        return mismatch(windows, where + ": no such list position");
      windows.choose_list(*item, e.position);
      return note(where + " -> " + in_quotes(item->list[e.position - 1]));
    case EntryKind::answer:
      // "no" picks the dialog's button at index 1; "yes" and "ok" pick the one at index 0.
      item = windows.button(dialog, e.name == "no" ? 1 : 0);
      if (item == nullptr) return mismatch(windows, where + ": the dialog has no such button");
      windows.fire_item(*item);
      return note(where + " -> " + in_quotes(item->text) + " id=" + std::to_string(item->record.id));
    // Close is the only fitting kind left.
    default: windows.queue_event(dialog, Event(QOR_EVENT_CLOSE_DIALOG)); return note(where + " -> 1005");
  }
}

void HeadlessBackend::main_entry(WindowSystem& windows, Frame& main, const ScriptEntry& e) {
  switch (e.kind) {
    case EntryKind::pointer: {
      Pane* pane = windows.named_pane(e.pane);
      if (pane == nullptr) return mismatch(windows, e.describe() + ": no pane is called " + e.pane);
      int32_t code = pointer_code(e);
      // Press kinds go through pointer_pressed and all others through pointer_at, and then the
      // event is queued with the same point.
      if (code == QOR_EVENT_PRESSED || code == QOR_EVENT_PRESSED_2 || code == QOR_EVENT_SHIFT_PRESSED)
        windows.pointer_pressed(*pane, e.at);
      else
        windows.pointer_at(*pane, e.at);
      windows.queue_event(main, Event(code, pane, e.at));
      return note(e.describe() + " -> " + std::to_string(code));
    }
    case EntryKind::menu_item:
      // choose_menu_item returns false for a greyed item or one that is no command item; the entry
      // is consumed either way.
      if (!windows.choose_menu_item(main, e.number, e.args))
        return mismatch(windows, e.describe() + ": the item is greyed or no command item of the menu");
      return note(e.describe() + " -> 1024");
    case EntryKind::command:
      windows.send_command(main, e.number, command_arguments(e.args.value_or(std::vector<std::string>{})));
      return note(e.describe() + " -> 1024");
    case EntryKind::key: windows.table_key(main, *e.key); return note(e.describe());
    case EntryKind::type:
      // Typed text in the main frame becomes one table key for each stroke that typed_keys gives.
      for (const KeyStroke& key : typed_keys(e.text)) windows.table_key(main, key);
      return note(e.describe());
    case EntryKind::close:
      windows.send_command(main, QOR_COMMAND_CLOSE_WINDOW, {});
      return note(e.describe() + " -> command 3030");
    case EntryKind::resize:
      windows.resize_frame(main, e.rows, e.columns);
      return note(e.describe() + " -> " + std::to_string(main.rows()) + "x" + std::to_string(main.columns()));
    case EntryKind::scroll: {
      ScrollBinding* binding = nullptr;
      if (e.name == "rows") {
        // "rows" takes the first pane that has a row scroll binding; a pane name takes that pane's
        // column binding.
        for (auto& p : main.panes)
          if (p->row_scroll && !binding) binding = p->row_scroll;
      } else if (Pane* p = windows.named_pane(e.name)) {
        binding = p->column_scroll;
      }
      if (binding == nullptr) return mismatch(windows, e.describe() + ": the window has no such scroll bar");
      // An action of 0 marks a "to" entry, which is queued as action 7 with its position.
      windows.queue_scroll(main, *binding, e.action ? e.action : 7, e.position);
      return note(e.describe());
    }
    // Kinds that fit only a dialog land here when no dialog is open.
    default: return mismatch(windows, e.describe() + ": no dialog is open");
  }
}

// Blocks, stepping the script, until the frame has a queued event or scroll action; it returns
// false only when the script runs out first.
bool HeadlessBackend::wait(WindowSystem& windows, Frame& frame) {
  for (;;) {
    if (!frame.queue.empty() || !frame.scroll_actions.empty()) return true;
    if (at_end()) return false;
    step(windows);
  }
}

// Steps until the frame has an event or one non-directive entry has been handled, whichever comes
// first. It returns true only when the script is at its end and the queue is still empty.
bool HeadlessBackend::poll(WindowSystem& windows, Frame& frame) {
  while (frame.queue.empty()) {
    if (at_end()) return true;
    bool event_entry = !peek_entry().is_directive();
    step(windows);
    if (event_entry) break;
  }
  return false;
}

// in_drag_ is set only while directives are skipped, so snapshots taken in the middle of a drag
// leave paints owed.
DragStep HeadlessBackend::drag_step(WindowSystem& windows, Pane& pane) {
  in_drag_ = true;
  bool more = skip_directives(windows);
  in_drag_ = false;
  if (!more) {
    note("the drag ends at the pointer: the script ended");
    return DragStep{};
  }
  const ScriptEntry& e = peek_entry();
  // Only a move or release in a known pane continues a drag. Anything else ends the drag and is
  // left unconsumed for the main loop.
  if (e.kind != EntryKind::pointer || (e.name != "move" && e.name != "release") || !windows.named_pane(e.pane)) {
    mismatch(windows, "the drag ends at the pointer; " + e.describe() + " is no move");
    return DragStep{};
  }
  ++next_;
  // The point is translated into the dragged pane's coordinates, so a move may be written against
  // another pane.
  DragStep step{e.name == "move" ? DragStep::Kind::move : DragStep::Kind::release, point_in(windows, e, pane)};
  note(e.describe() + " -> drag " + windows.pane_name(pane) + " (" + std::to_string(step.at.x) + ", " +
       std::to_string(step.at.y) + ")");
  return step;
}

// Returns a 1-based index into the labels, or 0 when the choice is dismissed or matches nothing.
int32_t HeadlessBackend::choose(WindowSystem& windows, const ChoiceRequest& request) {
  std::string shown = request.title.empty() ? "popup" : "context menu " + request.title;
  if (!skip_directives(windows) || peek_entry().kind != EntryKind::choose) {
    mismatch(windows, shown + " took no choice");
    return 0;
  }
  const ScriptEntry& e = script_.entries[next_++];
  int32_t count = static_cast<int32_t>(request.labels.size());
  int32_t choice = -1;
  // A text is matched by same_label. Otherwise the number is tried first as an item number, then
  // as a position. Example: with labels [Cut, Copy] and item numbers [12, 13], 13 gives 2, 2 gives
  // 2, and 0 gives 0 (dismissed).
  if (!e.text.empty()) {
    for (int32_t i = 0; i < count && choice < 0; ++i)
      if (same_label(request.labels[i], e.text)) choice = i + 1;
  } else {
    for (int32_t i = 0; i < static_cast<int32_t>(request.item_numbers.size()) && choice < 0; ++i)
      if (request.item_numbers[i] == e.number && e.number != 0) choice = i + 1;
    if (choice < 0 && e.number >= 0 && e.number <= count) choice = e.number;
  }
  if (choice < 0) {
    mismatch(windows, shown + ": " + e.describe() + " names no entry");
    return 0;
  }
  std::string line = e.describe() + " -> " + shown;  // appended: GCC 12 at -O3 warns falsely about " " + a temporary
  if (choice) {
    line += ' ';
    line += in_quotes(request.labels[choice - 1]);
  } else {
    line += " dismissed";
  }
  note(line);
  return choice;
}

std::optional<std::string> HeadlessBackend::prompt(WindowSystem& windows, const PromptRequest& request) {
  std::string shown = "prompt " + in_quotes(request.text);
  // A missing reply entry counts as a cancelled prompt.
  if (!skip_directives(windows) || peek_entry().kind != EntryKind::reply) {
    mismatch(windows, shown + " cancelled");
    return std::nullopt;
  }
  const ScriptEntry& e = script_.entries[next_++];
  note(e.describe() + " -> " + shown);
  // A null reply cancels; any other text, empty included, is the answer.
  if (e.is_null) return std::nullopt;
  return e.text;
}

void HeadlessBackend::notice(WindowSystem& windows, const std::string& title, const std::string& text) {
  note("notice " + in_quotes(title) + ": " + text);
  // A notice needs no answer. An answer other than "no" or "cancel" is consumed as a confirmation;
  // anything else stays for the next step.
  if (skip_directives(windows) && peek_entry().kind == EntryKind::answer && peek_entry().name != "no" &&
      peek_entry().name != "cancel") {
    note(script_.entries[next_++].describe() + " -> confirmed");
  }
}

std::optional<FontSpec> HeadlessBackend::choose_font(WindowSystem& windows, const FontSpec& current) {
  // A missing font entry cancels the chooser, and so does a null font.
  if (!skip_directives(windows) || peek_entry().kind != EntryKind::font) {
    mismatch(windows, "font chooser (" + current.name() + ") cancelled");
    return std::nullopt;
  }
  const ScriptEntry& e = script_.entries[next_++];
  note(e.describe() + " -> font chooser");
  if (e.is_null) return std::nullopt;
  return e.font;
}

PrintRequest HeadlessBackend::print_target(WindowSystem&) {
  PrintRequest r;
  // A pending cancel applies to one print only and is cleared here.
  if (cancel_next_print_) {
    cancel_next_print_ = false;
    r.cancelled = true;
    note("print dialog cancelled");
    return r;
  }
  if (print_to_) {
    r.settings = *print_to_;
  } else {
    // Without a print_to, each print gets its own numbered file: print-1.pdf, print-2.pdf and so
    // on.
    r.settings.path = "print-" + std::to_string(++default_prints_) + ".pdf";
  }
  return r;
}

void HeadlessBackend::show_help(WindowSystem&, const std::string& entry, const std::string& text) {
  note("help " + entry + ": " + text);
}

// A print in progress takes a cancelling answer only when it is the very next entry: directives
// before it would paint the window in the middle of a page.
bool HeadlessBackend::print_progress(WindowSystem&, const std::string& path, int32_t page, int32_t pages) {
  // True lets the print go on; the cancelling answer is consumed only here.
  if (at_end() || peek_entry().kind != EntryKind::answer || peek_entry().name != "cancel") return true;
  note(script_.entries[next_++].describe() + " -> print " + path + " cancelled before page " + std::to_string(page) +
       " of " + std::to_string(pages));
  return false;
}

void HeadlessBackend::print_discarded(const std::string& path) { note("print " + path + ": discarded"); }

void HeadlessBackend::printed(const std::string& path, int32_t pages, bool complete) {
  // A failed print is noted as failed, with no page count.
  note("print " + path + ": " +
       (complete ? std::to_string(pages) + (pages == 1 ? " page" : " pages") : std::string("failed")));
}

}  // namespace qor::windows

// The services of family 12 (dialog items, controls and the host's prompts): thin adapters to
// the window system's dialog operations.
#include <algorithm>

#include "host/runtime/services.h"
#include "host/windows/services/adapter_support.h"

namespace qor::svc {

using windows::current_windows;
using windows::DialogItem;
using windows::kFailed;
using windows::WindowSystem;

namespace {

constexpr int32_t kTitleLength = 40;
// List entries, list headings and popup labels are each read up to 256 bytes. Message box titles
// are cut at kTitleLength instead.
constexpr int32_t kListTextLimit = 256;
// host_popup_choice refuses more than this many labels, just as it refuses none.
constexpr int32_t kPopupLimit = 10;
// Only these two style values make host_window_add_frame build an entry. Every other style gives
// static text.
constexpr int32_t kStyleEntry = 2;
constexpr int32_t kStyleShortEntry = 258;

// Resolves a pane handle through the current window system. It yields null when there is no window
// system or the handle is unknown.
windows::Pane* area_of(const void* handle) {
  WindowSystem* w = current_windows();
  return w ? w->pane(handle) : nullptr;
}

DialogItem* item_of(const void* handle) {
  WindowSystem* w = current_windows();
  return w ? w->item(handle) : nullptr;
}

// Each entry loses its trailing blanks in module_text and its leading blanks in trim_front, so "
// Apple  " becomes "Apple". Callers check that items is non-null whenever count is above zero.
std::vector<std::string> list_texts(const char* const* items, int32_t count) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < count; ++i)
    out.push_back(windows::trim_front(windows::module_text(items[i], kListTextLimit)));
  return out;
}

// Makes an item on `area` and hands its record out; null when the arguments are unusable.
DialogItem* make_item(windows::Pane* area, QorDialogItem** out, int32_t kind, int32_t id, int32_t row, int32_t column,
                      int32_t width, int32_t height, std::string text, char* buffer) {
  // Rows and columns count from 1, and height must be at least 1, but a width of 0 is accepted. A
  // non-null area always came through current_windows(), so the call below has a window system.
  if (area == nullptr || out == nullptr || row < 1 || column < 1 || width < 0 || height < 1) return nullptr;
  DialogItem& item = current_windows()->add_item(*area, kind, id, row, column, width, height, std::move(text), buffer);
  *out = &item.record;
  return &item;
}

}  // namespace

// The frame's record address is the dialog handle given back. The title is cut at 40 bytes and has
// no trailing blanks.
int32_t host_dialog_create(QorFrameRecord** dialog, int32_t, const char* title, int32_t) {
  WindowSystem* w = current_windows();
  if (w == nullptr || dialog == nullptr) return kFailed;
  *dialog = &w->create_frame(windows::kDialogKind, windows::module_text(title, kTitleLength)).record;
  return 0;
}

int32_t host_window_add_frame(QorPaneRecord* area, QorDialogItem** item, int32_t row, int32_t column, int32_t width,
                              int32_t, int32_t style, char* text) {
  bool entry = style == kStyleEntry || style == kStyleShortEntry;
  // Style 258 forces the width to 2 before the text is read. So only 2 bytes of the buffer form
  // the initial text, and the item is 2 cells wide.
  if (style == kStyleShortEntry) width = 2;
  int32_t kind = entry ? QOR_ITEM_ENTRY : QOR_ITEM_STATIC;
  // The module's own buffer supplies the initial text, read up to width bytes, and it is also
  // stored on the item. Such items are always one row high and have id 0.
  return make_item(area_of(area), item, kind, 0, row, column, width, 1, windows::module_text(text, width), text)
             ? 0
             : kFailed;
}

int32_t host_control_create_field(QorPaneRecord* area, QorDialogItem** item, int32_t id, int32_t row, int32_t column,
                                  int32_t, const char* label, int32_t width) {
  // The label is read up to the control's width and loses its leading and trailing blanks before
  // becoming a button.
  std::string text = windows::trim_front(windows::module_text(label, width));
  return make_item(area_of(area), item, QOR_ITEM_BUTTON, id, row, column, width, 1, text, nullptr) ? 0 : kFailed;
}

int32_t host_control_create_label(QorPaneRecord* area, QorDialogItem** list, const char* title, int32_t row,
                                  int32_t column, int32_t rows, int32_t width, int32_t, int32_t, uint32_t, int32_t id,
                                  const char* const* items, int32_t count) {
  if (count < 0 || (count > 0 && items == nullptr) || rows < 1) return kFailed;
  std::string heading = windows::trim_front(windows::module_text(title, kListTextLimit));
  // A non-empty heading takes one extra row above the entries. With rows 5 and a title the item is
  // 6 high; with an empty title it is 5.
  DialogItem* made = make_item(area_of(area), list, QOR_ITEM_LIST, id, row, column, width,
                               rows + (heading.empty() ? 0 : 1), std::string(), nullptr);
  if (made == nullptr) return kFailed;
  made->title = heading;
  // list_rows keeps the visible entry rows without the heading row. host_control_set_limit sizes
  // lists from list_rows.
  made->list_rows = rows;
  made->list = list_texts(items, count);
  return 0;
}

int32_t host_control_create_entry(QorPaneRecord* area, QorDialogItem** item, int32_t id, int32_t row, int32_t column,
                                  int32_t, const char* text, int32_t width) {
  DialogItem* made = make_item(area_of(area), item, QOR_ITEM_ENTRY, id, row, column, width, 1,
                               windows::module_text(text, width), nullptr);
  if (made == nullptr) return kFailed;
  made->sample = true;
  return 0;
}

int32_t host_control_create_static(QorPaneRecord* area, QorDialogItem** item, int32_t id, int32_t row, int32_t column,
                                   int32_t rows, int32_t width, int32_t) {
  // A row count below 1 becomes 1, so a static item is never refused for its height.
  DialogItem* made = make_item(area_of(area), item, QOR_ITEM_STATIC, id, row, column, width, std::max(1, rows),
                               std::string(), nullptr);
  if (made == nullptr) return kFailed;
  made->sample = true;
  return 0;
}

int32_t host_control_create_entry_alt(QorDialogItem* container, QorDialogItem** item, int32_t id, int32_t row,
                                      int32_t column, int32_t, const char* text, int32_t width) {
  DialogItem* owner = item_of(container);
  if (owner == nullptr) return kFailed;
  // Row and column count from 1 inside the container, on the container's own area. With the
  // container at row 3, column 10, row 2 and column 4 place the entry at row 4, column 13.
  DialogItem* made = make_item(owner->area, item, QOR_ITEM_ENTRY, id, owner->record.row + row - 1,
                               owner->record.column + column - 1, width, 1, windows::module_text(text, width), nullptr);
  if (made == nullptr) return kFailed;
  made->sample = true;
  return 0;
}

int32_t host_control_set_limit(QorControlSize* size, int32_t kind, QorDialogItem* control) {
  DialogItem* c = item_of(control);
  if (c == nullptr || size == nullptr) return kFailed;
  // A control takes its text cells plus what its frame needs: a border column for entries,
  // borders for buttons, borders and a scroll bar for lists.
  const QorDialogItem& r = c->record;
  size->kind = kind;
  size->reserved = 0;
  // A list of width 20 with 5 rows needs 22 x 6. Its heading row is not counted, because the
  // height comes from list_rows. A button of width 8 needs 10 x 1, and an entry of width 8 needs 9
  // x 1.
  switch (r.kind) {
    case QOR_ITEM_LIST:
      size->width = r.width + 2;
      size->height = c->list_rows + 1;
      break;
    case QOR_ITEM_BUTTON:
      size->width = r.width + 2;
      size->height = 1;
      break;
    case QOR_ITEM_ENTRY:
      size->width = r.width + 1;
      size->height = 1;
      break;
    default: size->width = r.width; size->height = r.height;
  }
  c->sample = true;
  return 0;
}

// Nothing is redrawn here; the call only reports whether the handle names a known item.
int32_t host_control_refresh(QorDialogItem* control) { return item_of(control) ? 0 : kFailed; }

int32_t host_control_set_attribute(QorDialogItem* list, int32_t attribute, const char* const* items, int32_t value,
                                   int32_t count) {
  DialogItem* l = item_of(list);
  if (l == nullptr || l->record.kind != QOR_ITEM_LIST) return kFailed;
  // The size is taken before attribute 1 can replace the entries. Attributes 3, 4 and 5 check
  // against it.
  int32_t size = static_cast<int32_t>(l->list.size());
  switch (attribute) {
    case 1:
      if (count < 0 || (count > 0 && items == nullptr)) return kFailed;
      l->list = list_texts(items, count);
      // New entries reset the selection and highlight to 0 and put the first entry at the top.
      l->selected = l->highlighted = 0;
      l->list_top = 1;
      return 0;
    case 3:
      if (value < 0 || value > size) return kFailed;
      l->selected = value;
      return 0;
    case 4:
      if (value < 0 || value > size) return kFailed;
      l->highlighted = value;
      return 0;
    // The top entry is clamped to 1..size. With 10 entries a value of 15 becomes 10, and an empty
    // list always gets 1. Unknown attributes succeed without change.
    case 5: l->list_top = std::clamp(value, 1, std::max(1, size)); return 0;
    default: return 0;
  }
}

int32_t host_control_get_value(QorDialogItem* list, int32_t, int32_t* value) {
  DialogItem* l = item_of(list);
  if (l == nullptr || l->record.kind != QOR_ITEM_LIST || value == nullptr) return kFailed;
  *value = l->selected;
  return 0;
}

int32_t host_popup_choice(QorPaneRecord* area, const QorPopupItem* items, int32_t count) {
  windows::Pane* p = area_of(area);
  // Bad arguments return 0 rather than kFailed. Otherwise the window system's result is returned
  // as it stands.
  if (p == nullptr || items == nullptr || count < 1 || count > kPopupLimit) return 0;
  std::vector<std::string> labels;
  for (int32_t i = 0; i < count; ++i)
    labels.push_back(windows::module_text(items[i].text, std::clamp(items[i].length, 0, kListTextLimit)));
  return current_windows()->popup_choice(*p, labels);
}

int32_t host_message_box(int32_t kind, const char* text, const char* title, char* buffer, int32_t* length,
                         int32_t size) {
  WindowSystem* w = current_windows();
  if (w == nullptr) return kFailed;
  std::string shown_title = windows::module_text(title, kTitleLength);
  std::string shown_text = windows::module_text(text, 2000);
  // Every kind but 3 just shows a notice and succeeds. Kind 3 asks for an answer.
  if (kind != 3) {
    w->notice(shown_title, shown_text);
    return 0;
  }
  if (length == nullptr || size < 0 || (size > 0 && buffer == nullptr)) return kFailed;
  // The buffer's current contents, up to size bytes and without trailing blanks, are offered as
  // the default answer.
  std::optional<std::string> answer = w->prompt(shown_title, shown_text, windows::module_text(buffer, size));
  // A cancelled prompt counts as an empty answer. The buffer is then all blanks and the length is
  // 0.
  std::string reply = answer.value_or(std::string());
  // The whole length is reported, so that a caller can refuse an answer longer than its buffer.
  windows::fill_buffer(buffer, size, reply);
  *length = static_cast<int32_t>(reply.size());
  return 0;
}

int32_t host_message_show(int32_t, char* buffer, int32_t status, int32_t capacity, int32_t, int32_t) {
  // The text is chosen only by whether status is 0. It is blank-padded into the caller's buffer,
  // and shown as a notice only when a window system exists; the call returns 0 in every case.
  std::string text =
      status == 0 ? "The window system reports no error."
                  : "The window system could not find what was asked for (status " + std::to_string(status) + ").";
  windows::fill_buffer(buffer, capacity, text);
  if (WindowSystem* w = current_windows()) w->notice("ZQ Message", text);
  return 0;
}

}  // namespace qor::svc

// The services of family 11 (session, frames, panes, events, commands, menus, pointer, help):
// thin adapters from ABI arguments to the window system's semantic operations.
#include <cctype>

#include "host/log/messages.h"
#include "host/runtime/services.h"
#include "host/util/ascii_case.h"
#include "host/windows/services/adapter_support.h"

namespace qor::svc {

using windows::current_windows;
using windows::kFailed;
using windows::WindowSystem;

namespace {

// Gives null when there is no window system or when the handle does not name a frame the window
// system knows.
windows::Frame* frame_of(const void* handle) {
  WindowSystem* w = current_windows();
  return w ? w->frame(handle) : nullptr;
}

windows::Pane* pane_of(const void* handle) {
  WindowSystem* w = current_windows();
  return w ? w->pane(handle) : nullptr;
}

// The argument order is top, left, bottom, right, matching the service calls that pass their
// corners straight through.
windows::CellRect cells(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  return windows::CellRect{top, left, bottom, right};
}

}  // namespace

// Returns 0 when a window system exists and 1 when the run has no display.
int32_t host_window_environment(QorTaskHandle*, int32_t, QorTask*) { return current_windows() ? 0 : 1; }

const QorWindowSession* host_window_session() {
  // A static, zero-initialised session stands in when there is no display, so callers always get a
  // non-null pointer.
  static const QorWindowSession no_display{};
  WindowSystem* w = current_windows();
  return w ? &w->session() : &no_display;
}

const QorDisplayInfo* host_display_info() {
  // Fixed values are returned when there is no display, so the pointer is never null.
  static const QorDisplayInfo fixed{11, 9, 9, 0};
  WindowSystem* w = current_windows();
  return w ? &w->display_info() : &fixed;
}

int32_t host_window_create_child(QorTaskHandle*, QorFrameRecord** frame, int32_t kind, int32_t* id, int32_t) {
  WindowSystem* w = current_windows();
  // Only the main frame and dialog kinds are accepted; any other kind fails. The frame is created
  // with an empty title.
  if (w == nullptr || frame == nullptr || (kind != windows::kMainFrameKind && kind != windows::kDialogKind))
    return kFailed;
  windows::Frame& f = w->create_frame(kind, std::string());
  *frame = &f.record;
  // The id output is optional; a null `id` is simply skipped.
  if (id) *id = f.record.id;
  return 0;
}

int32_t host_window_create(QorFrameRecord* frame, QorPaneRecord** pane, int32_t top, int32_t left, int32_t bottom,
                           int32_t right, int32_t) {
  windows::Frame* f = frame_of(frame);
  // Only `top` and `left` are checked against 1. `bottom` and `right` are passed on unchecked.
  if (f == nullptr || pane == nullptr || top < 1 || left < 1) return kFailed;
  *pane = &current_windows()->create_pane(*f, cells(top, left, bottom, right)).record;
  return 0;
}

int32_t host_dialog_grid_define(QorFrameRecord* frame, QorPaneRecord* pane, int32_t top, int32_t left, int32_t bottom,
                                int32_t right) {
  windows::Frame* f = frame_of(frame);
  windows::Pane* p = pane_of(pane);
  // The pane must already belong to this frame. Moving a pane into another frame is refused.
  if (f == nullptr || p == nullptr || p->frame != f || top < 1 || left < 1) return kFailed;
  current_windows()->place_pane(*p, cells(top, left, bottom, right));
  return 0;
}

int32_t host_window_position(QorFrameRecord* frame, int32_t top, int32_t left, int32_t rows, int32_t columns) {
  windows::Frame* f = frame_of(frame);
  // Only the size is checked. `top` and `left` may be any value.
  if (f == nullptr || rows < 1 || columns < 1) return kFailed;
  current_windows()->place_frame(*f, top, left, rows, columns);
  return 0;
}

int32_t host_window_run_modal(QorFrameRecord* frame) {
  windows::Frame* f = frame_of(frame);
  if (f == nullptr) return kFailed;
  // Nothing waits here: the frame is only shown, and its events arrive later through
  // host_event_take.
  current_windows()->show_frame(*f);
  return 0;
}

int32_t host_window_set_state(QorFrameRecord* frame, int32_t state) {
  windows::Frame* f = frame_of(frame);
  if (f == nullptr) return kFailed;
  // Only state 2 does anything (it activates the frame). Every other state succeeds with no
  // effect.
  if (state == 2) current_windows()->activate_frame(*f);
  return 0;
}

// Only checks that the handle is valid. The frame stays alive until host_window_destroy.
int32_t host_window_release(QorFrameRecord* frame) { return frame_of(frame) ? 0 : kFailed; }

int32_t host_control_read_back(QorFrameRecord* frame, QorFrameGeometry* geometry) {
  windows::Frame* f = frame_of(frame);
  if (f == nullptr || geometry == nullptr) return kFailed;
  *geometry = QorFrameGeometry{f->record.top_row, f->record.left_column, f->rows(), f->columns()};
  return 0;
}

int32_t host_window_destroy(QorFrameRecord* frame) {
  windows::Frame* f = frame_of(frame);
  if (f == nullptr) return kFailed;
  current_windows()->destroy_frame(*f);
  return 0;
}

// The attribute is accepted and ignored.
int32_t host_window_set_attribute(QorFrameRecord*, int32_t) { return 0; }

int32_t host_help_lookup(QorTaskHandle*, int32_t, int32_t* first, int32_t* second, int32_t) {
  // Both outputs are zeroed, and the lookup always succeeds.
  if (first) *first = 0;
  if (second) *second = 0;
  return 0;
}

int32_t host_window_message_line(QorFrameRecord* frame, int32_t, int32_t, int32_t catalogue, int32_t number) {
  windows::Frame* f = frame_of(frame);
  if (f == nullptr) return kFailed;
  // number 0 clears the line: no catalogue message has that number
  current_windows()->set_message_line(
      *f, number == 0 ? std::string() : log::format_message(catalogue, number, 0, nullptr).text);
  return 0;
}

int32_t host_event_take(QorFrameRecord* frame) {
  windows::Frame* f = frame_of(frame);
  // Unknown frames give -1; otherwise the result is the event code from take, which may block
  // until an event is queued.
  return f ? current_windows()->take(*f) : -1;
}

int32_t host_event_peek(QorFrameRecord* frame) {
  windows::Frame* f = frame_of(frame);
  // A valid frame with a pending event gives QOR_EVENT_WAITING; anything else gives 0.
  return f && current_windows()->peek(*f) ? QOR_EVENT_WAITING : 0;
}

QorCommandContext* host_command_context() {
  // A static, zeroed context stands in when there is no display, so callers always get a non-null
  // pointer.
  static QorCommandContext none{};
  WindowSystem* w = current_windows();
  return w ? w->command_context() : &none;
}

int32_t host_status_refresh() {
  // Advances the command argument cursor. Without a display this does nothing and still returns 0.
  if (WindowSystem* w = current_windows()) w->command_refresh();
  return 0;
}

int32_t host_status_pop() {
  if (WindowSystem* w = current_windows()) w->command_pop();
  return 0;
}

int32_t host_menu_enable(QorFrameRecord* frame, int32_t item, int32_t disabled) {
  windows::Frame* f = frame_of(frame);
  if (f == nullptr) return kFailed;
  // Only the value 1 disables the item; any other value enables it. The check call below, by
  // contrast, treats any nonzero value as checked.
  current_windows()->set_item_disabled(*f, item, disabled == 1);
  return 0;
}

int32_t host_menu_check(QorFrameRecord* frame, int32_t item, int32_t checked) {
  windows::Frame* f = frame_of(frame);
  if (f == nullptr) return kFailed;
  current_windows()->set_item_checked(*f, item, checked != 0);
  return 0;
}

int32_t host_pointer_shape(void* pane, int32_t shape) {
  windows::Pane* p = pane_of(pane);
  if (p == nullptr) return kFailed;
  current_windows()->set_pointer_shape(*p, shape);
  return 0;
}

int32_t host_pointer_capture(void* pane, int32_t on, int32_t) {
  windows::Pane* p = pane_of(pane);
  if (p == nullptr) return kFailed;
  current_windows()->set_capture(*p, on != 0);
  return 0;
}

int32_t host_pointer_track(void* pane, int32_t, QorTrackRoutine tracker, void* context, int32_t, int32_t, int32_t) {
  windows::Pane* p = pane_of(pane);
  if (p == nullptr) return kFailed;
  // The routine is kept for the next drag only, since drag clears it once it has taken it.
  current_windows()->arm_track(*p, tracker, context);
  return 0;
}

int32_t host_pointer_position(void* pane, QorPoint16* press, QorPoint16* release) {
  windows::Pane* p = pane_of(pane);
  if (p == nullptr) return kFailed;
  windows::PxPoint from, to;
  // Blocks until the backend reports a release or the end of input. It fails when called from
  // inside a module routine.
  if (!current_windows()->drag(*p, &from, &to)) return kFailed;
  if (press) *press = windows::point16(from);
  if (release) *release = windows::point16(to);
  return 0;
}

int32_t host_window_scroll_set(QorSurface* surface, QorPoint16* point) {
  WindowSystem* w = current_windows();
  windows::Surface* s = w ? w->surface(surface) : nullptr;
  if (s == nullptr || point == nullptr) return kFailed;
  *point = windows::point16(w->pointer_in(*s));
  return 0;
}

int32_t host_dialog_scroll_region(QorPaneRecord* pane, QorScrollBar** bar, int32_t, QorScrollRoutine routine,
                                  int32_t counter, void* context) {
  windows::Pane* p = pane_of(pane);
  if (p == nullptr || bar == nullptr) return kFailed;
  *bar = WindowSystem::handle_of(current_windows()->bind_scroll(*p, true, routine, counter, context));
  return 0;
}

int32_t host_list_define(QorPaneRecord* pane, QorScrollBar** bar, int32_t, QorScrollRoutine routine, int32_t counter,
                         int32_t* extent, int32_t* column, int32_t* page, int32_t visible_rows, int32_t,
                         int32_t visible_columns, int32_t, void* context) {
  windows::Pane* p = pane_of(pane);
  if (p == nullptr || bar == nullptr || extent == nullptr || column == nullptr || page == nullptr) return kFailed;
  windows::ScrollBinding* b = current_windows()->bind_scroll(*p, false, routine, counter, context);
  // The binding keeps the module's own pointers, so they must stay valid for as long as the
  // binding is used.
  b->extent = extent;
  b->column = column;
  b->page = page;
  b->page_rows = visible_rows;
  b->page_columns = visible_columns;
  *bar = WindowSystem::handle_of(b);
  return 0;
}

int32_t host_list_column_attribute(QorScrollBar* bar, const QorScrollAttribute* attributes, int32_t count, int32_t) {
  WindowSystem* w = current_windows();
  windows::ScrollBinding* b = w ? w->scroll(bar) : nullptr;
  // A negative count fails. A zero count with null attributes succeeds and changes nothing.
  if (b == nullptr || (count > 0 && attributes == nullptr) || count < 0) return kFailed;
  for (int32_t i = 0; i < count; ++i) {
    // Only attributes 33 and 36 are read; all others are ignored. When an attribute repeats, the
    // last entry wins.
    if (attributes[i].attribute == 33) b->page_rows = static_cast<int32_t>(attributes[i].value);
    if (attributes[i].attribute == 36) b->page_columns = static_cast<int32_t>(attributes[i].value);
  }
  return 0;
}

int32_t host_catalog_entry_find(QorFrameRecord*, int32_t, const char* library, const QorName32* catalogue,
                                const QorName32* entry, QorHelpEntry** found) {
  WindowSystem* w = current_windows();
  if (w == nullptr || found == nullptr) return kFailed;
  // The library name is read from at most 8 bytes and upper-cased, so the match ignores case. Only
  // the QORHELP library is searched; any other library fails.
  std::string lib = util::upper_ascii(windows::module_text(library, 8));
  const windows::HelpEntry* h =
      lib == "QORHELP" ? w->find_help(windows::name_text(catalogue), windows::name_text(entry)) : nullptr;
  if (h == nullptr) return kFailed;
  *found = WindowSystem::handle_of(h);
  return 0;
}

int32_t host_catalog_entry_attach(QorFrameRecord* frame, QorHelpEntry* entry) {
  WindowSystem* w = current_windows();
  windows::Frame* f = frame_of(frame);
  // The help handle is resolved only when a window system exists, so `w` is non-null whenever `h`
  // is.
  const windows::HelpEntry* h = w ? w->help(entry) : nullptr;
  if (f == nullptr || h == nullptr) return kFailed;
  w->attach_help(*f, *h);
  return 0;
}

int32_t host_help_show(const QorHelpRequest* request) {
  WindowSystem* w = current_windows();
  if (w == nullptr || request == nullptr) return kFailed;
  // The entry name is read from the request's fixed-size field, bounded by that field's size.
  w->show_help(windows::module_text(request->entry, sizeof request->entry));
  return 0;
}

}  // namespace qor::svc

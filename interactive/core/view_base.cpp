// Implements the view base class: its registration, cloning, the child that inherits its
// parent's window, and the default operations that forward to the children.
//
// Uses only services reached through the service root.
#include "interactive/core/view_base.h"

#include <cstring>

#include "qor/window_events.h"

#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/window_base.h"

namespace zq {
namespace {

// The notice shown when an edit could neither be scheduled nor undone.
constexpr int32_t NOTICE_TITLE = 17;
constexpr int32_t NOTICE_UNSCHEDULABLE = 45;

// Finds the ChildList prototype through the class registry and returns its class record. The view
// defaults call the ChildList behaviour through it rather than through the view's own slot,
// because that slot would lead straight back into them.
ChildListClass* child_list_class(const RootObject* object) {
  return class_of<ChildListClass>(registry_prototype(object->class_record->registry, RegistryWord::child_list));
}

// Stores the length from strlen and blank-fills the rest of the field. Both callers pass short
// constants ("ZQ", "HGMAIN"), which fit the text field.
void set_name(QorName32& name, const char* text) {
  name.length = static_cast<uint16_t>(std::strlen(text));
  std::memset(name.text, ' ', sizeof name.text);
  std::memcpy(name.text, text, name.length);
}

}  // namespace

// Copies the whole ViewBase instance into *out first, then lets the ChildList clone finish the
// copy. The ChildList clone's result becomes this one, and 1 means the instance copy failed.
int32_t view_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<ViewBase*>(self), out) != 0) return 1;
  return child_list_class(self)->clone(self, out);
}

// The ChildList class makes and links the child. The copies below then keep invariant (3). The
// font is not among the copied fields; view_set_font is what passes a font down the tree.
int32_t view_create_child(ChildList* self, ChildList* prototype, ChildList** out) {
  int32_t rc = child_list_class(self)->create_child(self, prototype, out);
  if (rc != 0) return rc;
  auto* parent = static_cast<ViewBase*>(self);
  auto* child = static_cast<ViewBase*>(*out);
  child->document = parent->document;
  child->window = parent->window;
  child->task_list = parent->task_list;
  child->frame = parent->frame;
  child->pane = parent->pane;
  child->pane_state = parent->pane_state;
  return 0;
}

// Takes the document, task list, frame and font from the window, which must not be null, and the
// pane and pane state from the arguments. It does not reach existing children; children made later
// with create_child inherit these fields.
int32_t view_attach(ViewBase* self, WindowBase* window, QorSurface* pane, QorPaneRecord* pane_state) {
  self->window = window;
  self->document = window->document;
  self->task_list = window->task_list;
  self->frame = window->frame;
  self->font = window->font;
  self->pane = pane;
  self->pane_state = pane_state;
  return 0;
}

int32_t view_set_font(ViewBase* self, QorFont* font) {
  self->font = font;
  // Each child is reached through its own class slot, so a derived set_font runs at every level
  // and recurses further down the tree.
  for_each_child_view(self, [font](ViewBase* child) { view_class(child)->set_font(child, font); });
  return 0;
}

int32_t view_measure(ViewBase* self) {
  const QorWindowSession* session = host_window_session();
  // Row height is the host's character height plus 10: a character height of 16 gives 26. With no
  // window session the height is 10.
  self->height = (session != nullptr ? session->char_height : 0) + 10;
  if (self->pane_state != nullptr) self->pane_state->flags |= PANE_NEEDS_LAYOUT;
  return 0;
}

int32_t view_layout(ViewBase* self) {
  // Dispatches through each child's class record, so each derived layout (and update below) runs,
  // and that child forwards to its own children.
  for_each_child_view(self, [](ViewBase* child) { view_class(child)->layout(child); });
  return 0;
}

int32_t view_update(ViewBase* self) {
  for_each_child_view(self, [](ViewBase* child) { view_class(child)->update(child); });
  return 0;
}

int32_t view_paint(ViewBase* self, QorSurface* pane, int32_t x, int32_t y) {
  if (self->visible == 0) return 0;  // invariant (2)
  // Every child gets the same surface and origin; this default adds no offset.
  for_each_child_view(self, [=](ViewBase* child) { view_class(child)->paint(child, pane, x, y); });
  return 0;
}

int32_t view_draw(ViewBase* self, QorSurface* pane, int32_t x, int32_t y) {
  if (self->visible == 0) return 0;
  for_each_child_view(self, [=](ViewBase* child) { view_class(child)->draw(child, pane, x, y); });
  return 0;
}

// If rescheduling fails, a notice is shown and a window is closed. The next-window result of that
// close is dropped. In both outcomes the view is marked as needing layout and the result is 0.
int32_t view_commit(ViewBase* self) {
  ProjectDocument* document = self->document;
  if (document != nullptr && document_ops(document)->reschedule(document) != 0) {
    // the edit could neither be scheduled nor undone: save what there is and end the run
    dialog_notice(ZQ_CATALOGUE, NOTICE_TITLE, NOTICE_UNSCHEDULABLE, nullptr, 0);
    // Prefers the document's window and falls back to the view's own when the document has none.
    WindowBase* window = document->window != nullptr ? document->window : self->window;
    WindowBase* next = nullptr;
    if (window != nullptr) window_class(window)->close(window, &next);
  }
  self->needs_layout = 1;
  return 0;
}

namespace {

// Reads the live pointer into the window, where hover and press find it.
void note_pointer(ViewBase* self) {
  // The point starts at zero. When the host call fails, the window's stored pointer position is
  // left as it was.
  QorPoint16 point{};
  if (self->window != nullptr && host_window_scroll_set(self->pane, &point) == 0)
    self->window->pointer_position = point;
}

}  // namespace

int32_t view_handle_event(ViewBase* self, int32_t* event) {
  ViewClass* ops = view_class(self);
  switch (*event) {
    // The pointer is recorded before hover runs, so hover sees the current position.
    case QOR_EVENT_POINTER_MOVED: note_pointer(self); return ops->hover(self);
    case QOR_EVENT_CONTEXT_CLICK: return ops->help(self);
    case QOR_EVENT_PRESSED:
    case QOR_EVENT_PRESSED_2:
    case QOR_EVENT_SHIFT_PRESSED:
      // a press need not follow a move to the same point: the bars it grabs are found
      // where the button went down, not where the pointer was last seen moving
      note_pointer(self);
      return ops->press(self);
    // Any other event gives 0, which means not handled.
    default: return 0;
  }
}

int32_t view_hover(ViewBase* self) {
  int32_t result = 0;
  // After the first child that sets a shape, later children are still visited but their hover is
  // not called. The result is 1 if any child returned nonzero.
  for_each_child_view(self, [&result](ViewBase* child) {
    if (result == 0 && view_class(child)->hover(child) != 0) result = 1;  // stop at the first
  });
  return result;
}

// The default is the view's top edge, not its middle.
double view_center_y(ViewBase* self) { return static_cast<double>(self->y); }

int32_t view_help(ViewBase* self) {
  ViewClass* ops = view_class(self);
  QorHelpEntry* entry = nullptr;
  // Looks up the entry named by this view class's catalogue and help entry fields, and attaches it
  // to the frame only when it is found. The result is 1 whether or not the entry was found.
  if (host_catalog_entry_find(self->frame, 0, "QORHELP ", &ops->catalogue, &ops->help_entry, &entry) == 0)
    host_catalog_entry_attach(self->frame, entry);
  return 1;
}

int32_t register_view_base(ClassRegistry* registry) {
  ViewClass* record = nullptr;
  ViewBase* prototype = nullptr;
  // Registers under the view word with ChildList as parent. It gives 1 when the record or
  // prototype could not be made.
  if (begin_class_registration(registry, RegistryWord::view_base, RegistryWord::child_list, &record, &prototype) != 0)
    return 1;
  record->clone = view_clone;
  record->create_child = view_create_child;
  record->attach = view_attach;
  record->set_font = view_set_font;
  record->measure = view_measure;
  // Operations that a plain view has nothing to do for get always_zero, which returns 0 and does
  // nothing.
  record->set_scale = always_zero<ViewBase*, int32_t>;
  record->set_interval = always_zero<ViewBase*, int32_t>;
  record->set_increment = always_zero<ViewBase*, int32_t>;
  record->layout = view_layout;
  record->handle_command = always_zero<ViewBase*, int32_t>;
  record->add_row = always_zero<ViewBase*, int32_t>;
  record->show_actual_bars = always_zero<ViewBase*>;
  record->hide_actual_bars = always_zero<ViewBase*>;
  record->show_baseline_bars = always_zero<ViewBase*>;
  record->hide_baseline_bars = always_zero<ViewBase*>;
  record->add_link = always_zero<ViewBase*, int32_t>;
  record->remove_row = always_zero<ViewBase*, int32_t>;
  record->remove_link = always_zero<ViewBase*, int32_t>;
  record->show_segment_bars = always_zero<ViewBase*>;
  record->hide_segment_bars = always_zero<ViewBase*>;
  record->update = view_update;
  record->paint = view_paint;
  record->draw = view_draw;
  record->print = always_zero<ViewBase*, QorSurface*>;
  record->commit = view_commit;
  record->handle_event = view_handle_event;
  record->press = always_zero<ViewBase*>;
  record->hover = view_hover;
  record->center_y = view_center_y;
  record->help = view_help;
  record->commit_edit = always_zero<ViewBase*>;
  record->save_settings = always_zero<ViewBase*>;
  record->load_settings = always_zero<ViewBase*>;
  // "VIEW" and four blanks exactly fill the 8-byte kind field, with no NUL.
  std::memcpy(record->kind, "VIEW    ", 8);
  set_name(record->catalogue, "ZQ");
  set_name(record->help_entry, "HGMAIN");
  // Views copied from this prototype start visible and so paint and draw until `visible` is
  // cleared.
  prototype->visible = 1;
  return 0;
}

}  // namespace zq

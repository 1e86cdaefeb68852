// The view base class: everything drawn in a window (the four pane views, Gantt rows, bars and
// link arcs) is a `ViewBase` (registry word 7), derived from `ChildList`, so views form trees:
// a window's root view holds the pane views, whose children are rows, whose children are bars.
// The class fixes the order and contract of the view operations and gives defaults that
// forward to the children.
//
// Invariants:
//  (1) every child of a view is a view;
//  (2) a view with `visible` 0 neither paints nor draws itself or its children, but it and its
//      children still update, lay out and take hover;
//  (3) a child made with create_child shares its parent's document, window, task list, frame,
//      pane and pane state.
//
// Results are 0 unless a slot says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/object_system.h"

namespace zq {

struct ProjectDocument;
struct WindowBase;
struct TaskList;

// Bit of QorPaneRecord.flags: the pane needs layout.
inline constexpr uint32_t PANE_NEEDS_LAYOUT = 0x1;

struct ViewBase : ChildList {
  using Base = ChildList;
  ProjectDocument* document;
  WindowBase* window;
  TaskList* task_list;
  int32_t x, y, width, height;  // pane pixels
  QorFrameRecord* frame;        // the window's host frame
  QorSurface* pane;             // the pane's drawing surface
  QorPaneRecord* pane_state;    // the pane's record (PANE_NEEDS_LAYOUT in its flags)
  QorFont* font;
  uint8_t changed;
  uint8_t needs_layout;
  uint8_t visible;
};

struct ViewClass : ChildListClass {
  using Base = ChildListClass;
  int32_t (*attach)(ViewBase* self, WindowBase* window, QorSurface* pane, QorPaneRecord* pane_state);  // 15
  int32_t (*set_font)(ViewBase* self, QorFont* font);                        // 16: also every child's
  int32_t (*measure)(ViewBase* self);                                        // 17: row height; pane needs layout
  int32_t (*set_scale)(ViewBase* self, int32_t zoom);                        // 18
  int32_t (*set_interval)(ViewBase* self, int32_t code);                     // 19
  int32_t (*set_increment)(ViewBase* self, int32_t increment);               // 20
  int32_t (*layout)(ViewBase* self);                                         // 21: every child's by default
  int32_t (*handle_command)(ViewBase* self, int32_t command);                // 22: a command the window left
  int32_t (*add_row)(ViewBase* self, int32_t row);                           // 23
  int32_t (*show_actual_bars)(ViewBase* self);                               // 24
  int32_t (*hide_actual_bars)(ViewBase* self);                               // 25
  int32_t (*show_baseline_bars)(ViewBase* self);                             // 26
  int32_t (*hide_baseline_bars)(ViewBase* self);                             // 27
  int32_t (*add_link)(ViewBase* self, int32_t link);                         // 28
  int32_t (*remove_row)(ViewBase* self, int32_t row);                        // 29
  int32_t (*remove_link)(ViewBase* self, int32_t link);                      // 30
  int32_t (*show_segment_bars)(ViewBase* self);                              // 31
  int32_t (*hide_segment_bars)(ViewBase* self);                              // 32
  int32_t (*update)(ViewBase* self);                                         // 33: every child's by default
  int32_t (*paint)(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);  // 34
  int32_t (*draw)(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);   // 35
  int32_t (*print)(ViewBase* self, QorSurface* printer);                     // 36
  int32_t (*commit)(ViewBase* self);                                         // 37: reschedule after an edit
  int32_t (*handle_event)(ViewBase* self, int32_t* event);                   // 38: nonzero = handled
  int32_t (*press)(ViewBase* self);                                          // 39: nonzero = handled
  int32_t (*hover)(ViewBase* self);                                          // 40: nonzero = shape set
  double (*center_y)(ViewBase* self);                                        // 41: where link arrows attach
  int32_t (*help)(ViewBase* self);                                           // 42: result 1
  int32_t (*commit_edit)(ViewBase* self);                                    // 43: nonzero = value refused
  int32_t (*save_settings)(ViewBase* self);                                  // 44
  int32_t (*load_settings)(ViewBase* self);                                  // 45
  void (*slot_46)();                                                         // 46: empty
  // ---- class data ----
  char kind[8];          // blank-padded: "VIEW", "GVIEW", "TVIEW", ...
  QorName32 catalogue;   // help catalogue: "ZQ"
  QorName32 help_entry;  // help entry: "HGMAIN" unless the class sets its own
};

// The class record of a view.
inline ViewClass* view_class(const ViewBase* view) { return class_of<ViewClass>(view); }

// The default operations (also what a derived operation calls for its base's behaviour).
int32_t view_clone(RootObject* self, RootObject** out);
int32_t view_create_child(ChildList* self, ChildList* prototype, ChildList** out);
int32_t view_attach(ViewBase* self, WindowBase* window, QorSurface* pane, QorPaneRecord* pane_state);
int32_t view_set_font(ViewBase* self, QorFont* font);
int32_t view_measure(ViewBase* self);
int32_t view_layout(ViewBase* self);
int32_t view_update(ViewBase* self);
int32_t view_paint(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);
int32_t view_draw(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);
int32_t view_commit(ViewBase* self);
int32_t view_handle_event(ViewBase* self, int32_t* event);
int32_t view_hover(ViewBase* self);
double view_center_y(ViewBase* self);
int32_t view_help(ViewBase* self);

// Makes the ViewBase prototype and class record and stores the prototype in registry word 7.
// 0, or 1 when memory could not be had.
// REQUIRES: RootObject and ChildList are registered.
int32_t register_view_base(ClassRegistry* registry);

// Calls `op` on every child of `view` in child order.
template <class Op>
void for_each_child_view(ViewBase* view, Op op) {
  ChildList* child = view->first_child;
  while (child != nullptr) {
    bool last = (child->flags & LAST_SIBLING) != 0 || child->next == nullptr;
    ChildList* next = last ? nullptr : child->next;
    op(static_cast<ViewBase*>(child));
    child = next;
  }
}

}  // namespace zq

// The table heading view (registry word 14): the strip above the task table showing each
// column's two heading lines, derived from `ViewBase`. It sizes the columns from their
// headings, draws them into the window's heading image, and lets the user change a column's
// width by dragging its right border or move a column by dragging it. Widths and places live in
// the task list's ColumnRecords, so the table follows every change.
//
// Invariants:
//  (1) a column is never narrower than kSmallestColumn pixels after a border drag;
//  (2) the first column of the display chain (the row number) stays first: a press inside it
//      drags its border instead of moving it;
//  (3) a change of width or place marks the task list for layout, which places the columns
//      along the display chain.
//
// Results are 0 unless an operation says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/view_base.h"

namespace zq {

inline constexpr int32_t kSmallestColumn = 10;

struct TableHeadingView : ViewBase {
  using Base = ViewBase;
};

struct TableHeadingClass : ViewClass {
  using Base = ViewClass;
};

// What a press at table x (pane x plus the view's x) in the heading does.
struct HeadingHit {
  enum Kind { NOTHING, RESIZE, MOVE } kind;
  int32_t column;    // ColumnRecord number
  int32_t position;  // its place along the display chain (hidden columns counted), from 1
};

// Matches table x against the shown columns in display order.
HeadingHit heading_hit(const ViewBase* view, int32_t x);

// Makes the TableHeadingView prototype and class record and stores the prototype in registry
// word 14. 0, or 1 when memory could not be had. REQUIRES: the view base is registered.
int32_t register_heading_view(ClassRegistry* registry);

int32_t headingview_clone(RootObject* self, RootObject** out);
int32_t headingview_set_font(ViewBase* self, QorFont* font);
int32_t headingview_layout(ViewBase* self);
int32_t headingview_update(ViewBase* self);
int32_t headingview_draw(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);
// The heading band of the page the window is printing; nothing on pages right of the table.
int32_t headingview_print(ViewBase* self, QorSurface* printer);
int32_t headingview_press(ViewBase* self);
int32_t headingview_hover(ViewBase* self);

}  // namespace zq

// Gantt rows: the part of the Gantt chart that belongs to one task-list row (`GanttRow`, kind
// "GACT", registry word 10). A row view owns the bars of its task, places their stack in the
// middle of the row, hands presses and help requests to its bars, adds and removes the
// segment bars of a split task, and opens the Task Information dialog for its task.
//
// Invariants:
//  (1) children in order: EarlyBar, ActualBar, ResourceBar (only when resource bars were shown
//      at layout), BaselineBar, then SegmentBars numbered 1, 2, 3 ...;
//  (2) `height` is the task list's bar-stack height; the stack's top is centred in the row;
//  (3) the early bar is always the first child.
//
// Results are 0 unless an operation says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/view_base.h"
#include "interactive/views/gantt_bars.h"

namespace zq {

struct GanttBar;
struct ChartPen;
struct ChartRows;

struct GanttRow : ViewBase {
  using Base = ViewBase;
  int32_t row;  // the task-list row (and activity) this view shows; 0 in the prototype
};

// Makes the GanttRow prototype and class record in registry word 10. 0, or 1 when memory could
// not be had. REQUIRES: ViewBase is registered (the bar classes only by the row's first layout).
int32_t register_gantt_row(ClassRegistry* registry);

// The top of the row's bar stack (invariant (2)), in chart pixels.
double ganttrow_center_y(ViewBase* self);

// The chart rows that the row's bar stack, with what its bars draw above and below it, may
// reach.
ChartRows ganttrow_reach(ViewBase* self);

// True when the row's reach lies wholly above or below the surface that `pen` draws on: the
// row then draws nothing there.
bool ganttrow_off_surface(ViewBase* self, const ChartPen& pen);

// True when drawing the row leaves the line attributes of a not-started marker (see
// bar_draws_marker): a row passed over sets them with bar_set_marker_line.
bool ganttrow_draws_marker(ViewBase* self);

// The row's early bar (invariant (3)), or null before layout.
GanttBar* ganttrow_early_bar(const ViewBase* self);

// Element i of the engine's activity array, for the bar dates; one that cannot be had ends the
// run (zq_exit, EXIT_INTERNAL).
ActivityFetch engine_activities(const ViewBase* view);

// The operations of the class record.
int32_t ganttrow_layout(ViewBase* self);
int32_t ganttrow_update(ViewBase* self);
int32_t ganttrow_show_segment_bars(ViewBase* self);
int32_t ganttrow_hide_segment_bars(ViewBase* self);
int32_t ganttrow_handle_command(ViewBase* self, int32_t command);

}  // namespace zq

// The Gantt chart view (`GanttView`, kind "GVIEW", registry word 9): the chart pane of the
// project window. It owns the time scale, the lane layout of the bar stack, the pending-edit
// record through which its rows, bars, arcs and dialogs hand one edit to the project document,
// and the selection that receives the context commands. Painting is in gantt_chart_paint.cpp.
//
// Invariants:
//  (1) `increment` is from 1 to kLargestIncrement (time_scale.h);
//  (2) the bar-stack height is bar_height x (1 + shown actual + shown resource + shown
//      baseline lanes), and the early lane has offset 0 with each shown lane following at the
//      next multiple of bar_height;
//  (3) the pending-edit record (pending_predecessor_row .. pending_lag_calendar_index) is
//      cleared at every press and consumed by commit, which makes at most one document edit.
//
// Results are 0 unless an operation says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/view_base.h"

namespace zep {
struct ActivityRecord;
struct CalendarDefinition;
}  // namespace zep

namespace zq {

// Context commands and display switches of the chart.
inline constexpr int32_t COMMAND_SHOW_ACTUAL = 7042;
inline constexpr int32_t COMMAND_SHOW_RESOURCE = 7043;
inline constexpr int32_t COMMAND_SHOW_BASELINE = 7044;
inline constexpr int32_t COMMAND_SHOW_GRID = 7106;
inline constexpr int32_t COMMAND_EDIT_LAG = 7124;
inline constexpr int32_t COMMAND_DELETE_LINK = 7125;
inline constexpr int32_t COMMAND_TASK_INFORMATION = 7134;

// Lanes of the bar stack, in lane order; an absent kind holds no lane.
inline constexpr int32_t GANTT_LANE_KINDS = 8;
inline constexpr int32_t LANE_EARLY = 0;
inline constexpr int32_t LANE_ACTUAL = 2;
inline constexpr int32_t LANE_RESOURCE = 3;
inline constexpr int32_t LANE_BASELINE = 4;
inline constexpr int32_t LANE_SEGMENT = 7;

inline constexpr double LINK_FIRST_LEG = 10.0;  // out of the predecessor's bar
inline constexpr double LINK_LAST_LEG = 8.0;    // into the successor's bar

struct GanttView : ViewBase {
  using Base = ViewBase;
  int32_t pixels_per_unit;
  double origin_date;  // time value at chart x = 0
  double range_end;
  // ---- pending edit (invariant (3)) ----
  int32_t pending_predecessor_row;
  int32_t pending_successor_row;
  int32_t pending_lag_kind;  // LAG_* flags
  int32_t pending_changed_row;
  ViewBase* selected;  // GanttRow or ArcView of the last help request
  int32_t pending_deleted_link;
  int32_t pending_lag_link;
  double pending_lag_value;  // working-interval units
  zep::CalendarDefinition* pending_lag_calendar;
  int32_t pending_lag_calendar_index;
  // ---- layout ----
  int32_t bar_height;  // one lane, pixels
  double link_first_leg;
  double link_last_leg;
  int32_t lane_offsets[GANTT_LANE_KINDS];  // by lane kind; the segment lane shares the resource lane
  uint8_t show_grid;
  int32_t increment;   // invariant (1)
  double unit_factor;  // time-value units per interval unit
  int32_t interval;    // interval code of the axis
  uint8_t show_actual;
  uint8_t show_baseline;
  uint8_t show_resource;
};

// A stretch of chart rows, in chart pixels from the top of the rows.
struct ChartRows {
  double top;
  double bottom;
};

// Device coordinates of chart pixels on one surface: scaled by the main context's drawing
// scale, translated by what the surface shows (the chart's scroll offset on the pane, the
// image's origin on the off-screen image) and clamped to what the window system takes.
struct ChartPen {
  QorSurface* surface;
  double sx, sy;          // drawing scale (1.0 on the screen)
  double ox, oy;          // translation, device pixels
  int32_t width, height;  // the surface's pixels; while printing, the page's part of the chart
  bool printing;
  int32_t x(double v) const;
  int32_t y(double v) const;
  int32_t rx(double r) const;  // a length across: scaled only
  int32_t ry(double r) const;
  // True when the chart rectangle lies at least partly on the surface, or so near it that a
  // shape drawn there may reach onto it.
  bool overlaps(double x, double y, double w, double h) const;
  // The same for chart rows between top and bottom.
  bool overlaps_rows(double top, double bottom) const;
};

ChartPen ganttview_pen(const GanttView* view, QorSurface* surface);

// Makes the GanttView prototype and class record in registry word 9. 0, or 1 when memory could
// not be had. REQUIRES: ViewBase is registered.
int32_t register_gantt_view(ClassRegistry* registry);

// Registers the whole chart: the bar classes, the row, the arc and the view. 0, or 1 when
// memory could not be had.
int32_t register_gantt_chart(ClassRegistry* registry);

// Operations of the class record (besides measure, commit and handle_command below).
int32_t ganttview_layout(ViewBase* self);
int32_t ganttview_update(ViewBase* self);
int32_t ganttview_paint(ViewBase* self, QorSurface* surface, int32_t a, int32_t b);
int32_t ganttview_draw(ViewBase* self, QorSurface* surface, int32_t a, int32_t b);
// The part of the chart on the page of the window's print layout (`ProjectWindow.print`) that
// is being printed: nothing on page columns that hold only the table; otherwise the page's
// units beside the table's rest (on the table's last page column) or a full page of units,
// rows aligned with the printed table, framed. Writes the page's chart corner into the layout
// (chart_x, chart_y), by which rows, bars and arcs translate while printing.
int32_t ganttview_print(ViewBase* self, QorSurface* printer);
int32_t ganttview_press(ViewBase* self);
int32_t ganttview_hover(ViewBase* self);
int32_t ganttview_help(ViewBase* self);
int32_t ganttview_save_settings(ViewBase* self);
int32_t ganttview_load_settings(ViewBase* self);

// The row position under chart y (1-based), 0 when no shown row lies there.
int32_t ganttview_row_position(const GanttView* view, double y);

// The bar-stack height and the lane offsets of the current switches (invariant (2)); the
// segment lane keeps the resource lane's offset. Writes the stack height into the task list
// and marks it dirty when the view has one.
int32_t ganttview_measure(ViewBase* self);

// The one way an edit made in the chart reaches the document: the first pending edit that is
// set (a new link, a changed activity, a deleted link, a changed lag) becomes one document
// operation with its last-edit code, then the view base's commit reschedules. A refused
// add_link or set_lag records nothing and does not reschedule. 0.
int32_t ganttview_commit(ViewBase* self);

// The chart's own commands (display switches and the context commands of the selection). 1.
int32_t ganttview_handle_command(ViewBase* self, int32_t command);

// The chart x of the time value t: whole pixels from the chart's origin.
int32_t ganttview_x_of(const GanttView* view, double t);

// The document's activity record of `row` (the row number is the activity index).
zep::ActivityRecord* ganttview_activity(const ViewBase* view, int32_t row);

}  // namespace zq

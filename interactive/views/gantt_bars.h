// Gantt bars: one pair of dates of one activity drawn as a bar in one lane of its row. Five
// kinds share the `GanttBar` record: early, actual, resource-constrained and baseline dates,
// and one segment of an activity that resource-constrained scheduling split. This file holds
// what a bar computes (its dates, style and pixel rectangle at the chart's scale, the anchor
// heights of link arrows, the drag zones) and the commits that turn a dragged early or actual
// bar into a changed activity record. The six bar classes' operations (placing, drawing,
// hover, help and the drags) are in gantt_bar_views.cpp.
//
// Invariants:
//  (1) a bar whose dates are incomplete (or, for baselines, reversed) is not visible and keeps
//      its last geometry;
//  (2) a bar of duration 0 is a milestone mark 0.8 bar heights wide centred on its date;
//  (3) drag_x and drag_width equal x and width after every update, so a bar's commit changes
//      the record only when a drag moved or stretched it;
//  (4) a commit saves the record for undo before it writes it, and never writes a negative
//      duration.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <functional>

#include "interactive/core/view_base.h"

namespace zep {
struct ActivityRecord;
}

namespace zq {

struct GanttView;

enum class BarKind : int32_t { early, actual, resource, baseline, segment };

// Palette entries of the bar styles.
inline constexpr int32_t STYLE_EARLY = 4;
inline constexpr int32_t STYLE_EARLY_CRITICAL = 0;  // early finish equals late finish
inline constexpr int32_t STYLE_EARLY_LATE = 13;     // early finish after late finish
inline constexpr int32_t STYLE_ACTUAL = 12;
inline constexpr int32_t STYLE_RESOURCE = 7;
inline constexpr int32_t STYLE_BASELINE = 6;

struct GanttBar : ViewBase {
  using Base = ViewBase;
  double start;
  double finish;
  double duration;     // interval units of the chart's axis; 0 makes a milestone
  int32_t drag_width;  // invariant (3)
  int32_t drag_x;
  int32_t start_pinned;  // a move drag pinned the start
  int32_t style;         // Palette index
  uint8_t summary_mark;  // early bar of a summary: wedges under the ends
  uint32_t not_started;  // actual bar without an actual start: the not-started marker
  int32_t segment;       // segment number of a segment bar (1, 2, ...)
  BarKind kind;
};

// The dates a bar shows and how, as its kind's update decides them from the activity.
struct BarDates {
  double start;
  double finish;
  bool visible;
  int32_t style;
  bool summary_mark;
  bool not_started;
};

// What the bars of one row read besides the activity record.
struct BarSwitches {
  bool show_actual;
  bool show_resource;
  bool show_baseline;
  bool resource_schedule;  // the document holds a resource-constrained schedule
  double time_now;         // the document's date line
};

// Element i of the engine's activity array (segments lie behind the document's activities).
using ActivityFetch = std::function<const zep::ActivityRecord*(int32_t)>;

// Each kind's update: what a bar of that kind shows for the activity of its row. ganttbar_update
// applies the result to the bar and places it.
BarDates earlybar_update(const zep::ActivityRecord& activity);
BarDates actualbar_update(const zep::ActivityRecord& activity, const BarSwitches& switches);
BarDates resourcebar_update(const zep::ActivityRecord& activity, const BarSwitches& switches);
BarDates baselinebar_update(const zep::ActivityRecord& activity, const BarSwitches& switches);
// Segment `segment` of the split activity `row`: the first start and the last finish of the
// elements along its segment chain that carry that number.
BarDates segmentbar_update(int32_t row, int32_t segment, const BarSwitches& switches, const ActivityFetch& fetch);

// The numbers of the segments along the chain of the split activity `row` (1, 2, 3 ...); none
// when the activity is not split. A chain that runs longer than `limit` elements is cut there.
int32_t segment_count(int32_t row, const ActivityFetch& fetch, int32_t limit);

// The bar's geometry at the view's scale from its dates (invariant (2)): x, width and
// duration; y is the row's stack top plus the lane offset; height the view's bar height.
void bar_set_geometry(GanttBar* bar, const GanttView* view, double stack_top, int32_t lane_offset);

// How far a bar's drawing may reach beyond its rectangle, in chart pixels, for bars
// `bar_height` high and links whose last leg is `last_leg`: the summary wedges hang a bar
// height below it and reach half a height beside its ends, the milestone wedges 0.575 heights
// above and below it, the not-started arrow head 0.8 of the last leg beyond its point, the
// shadow one pixel right of and below it.
struct BarReach {
  double side;
  double above;
  double below;
};
BarReach bar_reach(int32_t bar_height, double last_leg);

// The y at which a link arrow meets the bar, for anchor kinds 0 to 7: 0 and 1 above the row's
// stack, 2 to 5 on the bar, 6 and 7 below the stack; 0.0 for any other kind.
double bar_anchor_y(const GanttBar* bar, int32_t kind, double stack_top, int32_t stack_height);

// Where a pointer at chart (px, py) lies on a draggable bar.
enum class BarZone { outside, resize, body };
BarZone bar_zone(const GanttBar* bar, int32_t bar_height, double px, double py);

// The LAG flags of a link drawn from `from` (pressed at chart x press_x) and released at chart
// x release_x over the successor's early bar `to`: SS 5, SF 9, FS 2 or FF 17.
int32_t drawn_link_kind(const GanttBar* from, double press_x, const GanttBar* to, double release_x);

// ---- the bar classes ----

struct GanttBarClass : ViewClass {
  using Base = ViewClass;
  int32_t (*commit)(GanttBar* self);                 // writes a dragged change; 0 by default
  double (*anchor_y)(GanttBar* self, int32_t kind);  // where a link arrow meets the bar
};

// Registry word 22: the GanttBar base, whose drags serve the early and actual bars. 0, or 1
// when memory could not be had. REQUIRES: ViewBase is registered.
int32_t register_gantt_bar(ClassRegistry* registry);

// Registry words 23 to 27: the five kinds ("EBAR", "ABAR", "RBAR", "BBAR", "SBAR"), registered
// in that order. 0, or 1 when memory could not be had. REQUIRES: GanttBar is registered.
int32_t register_early_bar(ClassRegistry* registry);
int32_t register_actual_bar(ClassRegistry* registry);
int32_t register_resource_bar(ClassRegistry* registry);
int32_t register_baseline_bar(ClassRegistry* registry);
int32_t register_segment_bar(ClassRegistry* registry);

// Drawing a not-started marker leaves one-pixel solid lines on the surface, which the next
// shape drawn may rely on: true when the bar draws one. A bar passed over without drawing sets
// them itself (bar_set_marker_line), so that what follows is drawn as if it had been drawn.
bool bar_draws_marker(const GanttBar* bar);
void bar_set_marker_line(QorSurface* surface);

// The lane (LANE_* of gantt_chart_view.h) in which bars of `kind` lie.
int32_t bar_lane(BarKind kind);

// The kind's update: dates, visibility and marks from the activity of the bar's row, then the
// geometry. The bar is a child of a GanttRow of a GanttView.
int32_t ganttbar_update(ViewBase* self);

// Writes a moved or stretched early bar into the activity of `row` and hands the change to
// the view's commit (last-edit code 16, reschedule). 0 when the bar was not dragged.
int32_t earlybar_commit(GanttView* view, int32_t row, GanttBar* bar);

// The same for an actual bar: the move or stretch becomes progress (actual start and finish).
// `confirm_past_timenow` answers whether an actual finish may move the date line forward.
int32_t actualbar_commit(GanttView* view, int32_t row, GanttBar* bar,
                         const std::function<bool()>& confirm_past_timenow);

}  // namespace zq

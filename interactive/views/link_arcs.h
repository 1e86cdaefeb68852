// Link arcs: one precedence link drawn in the Gantt chart as an orthogonal polyline with an
// arrow head, from the predecessor's early bar to the successor's early bar. The route leaves
// the predecessor at its finish (FS, FF) or start (SS, SF) and enters the successor at its
// start (FS, SS) or finish (SF, FF); when the entry point lies beyond the first turn the route
// goes straight across in three segments, otherwise it runs around the successor's bar stack
// (above it when the successor is lower, below it when not) in five.
//
// Invariants:
//  (1) every segment of a route is horizontal or vertical; consecutive segments share ends;
//  (2) the route starts on the predecessor's bar and ends on the successor's bar;
//  (3) a point hits a route when it lies within the tolerance of any of its segments.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "interactive/core/view_base.h"

namespace zq {

struct GanttBar;
struct ChartPen;
struct ChartRows;

struct ArcView : ViewBase {
  using Base = ViewBase;
  int32_t link;           // index of the PrecedenceLink in the document's link array
  double route[7];        // x0, y0, x1, y2, x3, y3, x4 in chart pixels
  uint8_t five_segments;  // the route continues to (x3, y3) and (x4, y3); x4 may be negative
};

// The polyline (x0, y0) -> (x1, y0) -> (x1, y2) -> (x3, y2), continued by (x3, y3) -> (x4, y3)
// when it has five segments.
struct ArcRoute {
  double x0, y0, x1, y2, x3, y3, x4;
  bool five_segments;
};

// One end of a link: the row's early bar and the top and height of the row's bar stack.
struct ArcEnd {
  const GanttBar* bar;
  double stack_top;
  int32_t stack_height;
};

// Where an arc runs among the arcs that enter the same end (start or finish) of its successor's
// bar, so that arcs from different predecessors keep apart: the arcs enter the bar at heights
// spread over it in the order of their predecessors' rows (`index` of `count`, from the top),
// and an arc turns `offset` lanes further out than the route it takes alone, the arcs of the
// predecessors farthest from the successor outermost, so that their paths do not overlap.
struct ArcLane {
  int32_t index = 0;
  int32_t count = 1;
  int32_t offset = 0;
};

// One arc entering an end of a successor's bar: the top of its predecessor's bar stack, and its
// link number.
struct IncomingArc {
  double top;
  int32_t link;
};

// The lane of link `link` among `incoming`, the arcs into the same end of a successor whose bar
// stack starts at `successor_top`: ordered by their predecessors' rows, top first; the offset
// counts the arcs between this one's predecessor and the successor on the same side. A link
// that is not among them gets the single lane. Sorts `incoming` in place.
ArcLane arc_lane(std::span<IncomingArc> incoming, int32_t link, double successor_top);

// Pixels between neighbouring lanes.
inline constexpr double kArcLaneGap = 3.0;

// The route of a link with the LAG flags `lag_flags` between two rows' early bars, in `lane`.
ArcRoute arc_route(const ArcEnd& predecessor, const ArcEnd& successor, int32_t lag_flags, double first_leg,
                   double last_leg, const ArcLane& lane = {});

// Invariant (3), with the ends of each segment included.
bool arc_route_hit(const ArcRoute& route, double px, double py, double tolerance);

// The arrow at the route's end points right when the last segment runs to the right.
bool arc_arrow_points_right(const ArcRoute& route);

// ---- the ArcView class (kind "AVIEW", registry word 11) ----

// Makes the ArcView prototype and class record. 0, or 1 when memory could not be had.
// REQUIRES: ViewBase is registered.
int32_t register_arc_view(ClassRegistry* registry);

// The chart rows that the arc's route and arrow head, as its last update placed them, may
// reach.
ChartRows arcview_reach(const ArcView* arc);

// True when the arc's route and arrow head, as its last update placed them, lie wholly off the
// surface that `pen` draws on: the arc then draws nothing there.
bool arcview_off_surface(const ArcView* arc, const ChartPen& pen);

// The line attributes that drawing an arc leaves on the surface.
void arcview_set_line(QorSurface* surface);

// The route the arc computed at its last update.
ArcRoute arcview_route(const ArcView* arc);

// The operations of the class record.
int32_t arcview_update(ViewBase* self);
int32_t arcview_handle_command(ViewBase* self, int32_t command);

// What arcview_update does, for every arc of `chart` whose successor is laid out, done successor
// by successor: the arcs into one end of a successor get their lanes together, ordered once,
// and are routed one after another while the rows they read are at hand (an arc alone gathers
// and orders all arcs into its successor's end, reading every predecessor's row again). Sets
// `routed[link]` for each arc it updated; the others still need their own update. REQUIRES:
// `routed` has an entry for each of the task list's links 0..link_count.
void arcviews_update_by_successor(ViewBase* chart, std::vector<uint8_t>& routed);

}  // namespace zq

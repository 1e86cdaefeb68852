// Link arcs: routing and hit tests (see link_arcs.h for the invariants).
#include "interactive/views/link_arcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "input/activity_record.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/views/edit_lag_dialog.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/project_window.h"

namespace zq {

namespace {

// Anchor kinds of bar_anchor_y.
inline constexpr int32_t ABOVE_HIGH = 0, ABOVE_LOW = 1, UPPER_QUARTER = 2, MIDDLE = 3, LOWER_QUARTER = 5,
                         BELOW_HIGH = 6, BELOW_LOW = 7;

double anchor(const ArcEnd& end, int32_t kind) { return bar_anchor_y(end.bar, kind, end.stack_top, end.stack_height); }

bool between(double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); }

bool near_horizontal(double px, double py, double xa, double xb, double y, double tolerance) {
  return std::fabs(py - y) <= tolerance && between(px, xa, xb);
}

bool near_vertical(double px, double py, double x, double ya, double yb, double tolerance) {
  return std::fabs(px - x) <= tolerance && between(py, ya, yb);
}

}  // namespace

ArcRoute arc_route(const ArcEnd& predecessor, const ArcEnd& successor, int32_t lag_flags, double first_leg,
                   double last_leg, const ArcLane& lane) {
  const GanttBar* p = predecessor.bar;
  const GanttBar* s = successor.bar;
  const double shift = kArcLaneGap * lane.offset;
  ArcRoute r{};
  if ((lag_flags & (zep::LAG_SS | zep::LAG_SF)) == 0) {
    r.x0 = p->x + p->width;
    r.y0 = predecessor.stack_top + 0.5 * p->height;
    r.x1 = r.x0 + first_leg + shift;
  } else {
    // out of the start, on the side that faces the successor
    r.x0 = p->x;
    r.x1 = r.x0 - first_leg - shift;
    double share = successor.stack_top > predecessor.stack_top ? 0.75 : 0.25;
    r.y0 = predecessor.stack_top + share * p->height;
  }
  const bool lower = s->y > p->y;
  const bool into_finish = (lag_flags & (zep::LAG_SF | zep::LAG_FF)) != 0;
  const double start_x = s->x;
  const double finish_x = s->x + s->width;
  const int32_t entry = into_finish ? (lower ? UPPER_QUARTER : LOWER_QUARTER) : MIDDLE;
  const double entry_y =
      lane.count > 1 ? s->y + s->height * (lane.index + 1.0) / (lane.count + 1.0) : anchor(successor, entry);
  const bool straight = into_finish ? r.x1 >= finish_x + last_leg : r.x1 <= start_x - last_leg;
  const double entry_x = into_finish ? finish_x : start_x;
  r.x4 = -1.0;
  if (straight) {
    r.y2 = entry_y;
    r.x3 = entry_x;
    return r;
  }
  // around the successor's stack, then in over the last leg
  if (into_finish)
    r.y2 = anchor(successor, lower ? ABOVE_LOW : BELOW_HIGH);
  else
    r.y2 = anchor(successor, lower ? ABOVE_HIGH : BELOW_LOW);
  r.y2 += lower ? -shift : shift;
  r.x3 = into_finish ? finish_x + last_leg + shift : start_x - last_leg - shift;
  r.y3 = entry_y;
  r.x4 = entry_x;
  r.five_segments = true;
  return r;
}

namespace {

// Orders arcs by the top of their predecessors' stacks, then by link.
void sort_incoming(std::span<IncomingArc> incoming) {
  std::sort(incoming.begin(), incoming.end(), [](const IncomingArc& a, const IncomingArc& b) {
    return a.top != b.top ? a.top < b.top : a.link < b.link;
  });
}

// The lane of the entry at `at` of `sorted` (ordered by sort_incoming) among its arcs.
ArcLane arc_lane_at(std::span<const IncomingArc> sorted, size_t at, double successor_top) {
  // the arcs on the same side strictly between this one's predecessor and the successor: above
  // it, those with tops in (top, successor_top); below it, those in [successor_top, top)
  const auto first_at_or_after = [sorted](double top) {
    return std::partition_point(sorted.begin(), sorted.end(), [top](const IncomingArc& i) { return i.top < top; });
  };
  const auto first_after = [sorted](double top) {
    return std::partition_point(sorted.begin(), sorted.end(), [top](const IncomingArc& i) { return i.top <= top; });
  };
  const double top = sorted[at].top;
  const auto offset = top < successor_top ? first_at_or_after(successor_top) - first_after(top)
                                          : first_at_or_after(top) - first_at_or_after(successor_top);
  return ArcLane{static_cast<int32_t>(at), static_cast<int32_t>(sorted.size()), static_cast<int32_t>(offset)};
}

}  // namespace

ArcLane arc_lane(std::span<IncomingArc> incoming, int32_t link, double successor_top) {
  sort_incoming(incoming);
  const auto at =
      std::find_if(incoming.begin(), incoming.end(), [link](const IncomingArc& i) { return i.link == link; });
  if (at == incoming.end()) return ArcLane{};
  return arc_lane_at(incoming, static_cast<size_t>(at - incoming.begin()), successor_top);
}

bool arc_route_hit(const ArcRoute& r, double px, double py, double tolerance) {
  if (near_horizontal(px, py, r.x0, r.x1, r.y0, tolerance)) return true;
  if (near_vertical(px, py, r.x1, r.y0, r.y2, tolerance)) return true;
  if (near_horizontal(px, py, r.x1, r.x3, r.y2, tolerance)) return true;
  if (!r.five_segments) return false;
  return near_vertical(px, py, r.x3, r.y2, r.y3, tolerance) || near_horizontal(px, py, r.x3, r.x4, r.y3, tolerance);
}

bool arc_arrow_points_right(const ArcRoute& r) { return r.five_segments ? r.x3 < r.x4 : r.x1 < r.x3; }

// ---- the ArcView class ----

namespace {

constexpr int32_t PALETTE_LINK = 18, PALETTE_HIGHLIGHT = 19;

GanttView* chart_of(ViewBase* arc) { return static_cast<GanttView*>(class_of<ChildListClass>(arc)->parent(arc)); }

// The end of a link at `row`: its early bar and bar stack; false before the row is laid out.
bool arc_end(ViewBase* arc, int32_t row, ArcEnd* end) {
  const TaskList* tasks = arc->task_list;
  if (row < 1 || row > tasks->row_capacity) return false;
  ViewBase* row_view = tasks->rows[row].gantt_row;
  const GanttBar* bar = ganttrow_early_bar(row_view);
  if (bar == nullptr) return false;
  *end = ArcEnd{bar, ganttrow_center_y(row_view), row_view->height};
  return true;
}

const zep::PrecedenceLink* link_at(const ProjectDocument* d, int32_t index) {
  return reinterpret_cast<const zep::PrecedenceLink*>(reinterpret_cast<const char*>(d->links) +
                                                      static_cast<int64_t>(index) * d->link_record_size);
}

const zep::PrecedenceLink* link_record(const ViewBase* arc) {
  return link_at(arc->document, static_cast<const ArcView*>(arc)->link);
}

// What every update of a view does after its own part.
int32_t finish_update(ViewBase* self) {
  if (view_update(self) != 0) return 1;
  self->needs_layout = 0;
  return 0;
}

bool enters_finish(const zep::PrecedenceLink* link) { return (link->lag_flags & (zep::LAG_SF | zep::LAG_FF)) != 0; }

// The arcs entering the start or finish of `successor` whose predecessors are laid out, in the
// successor's list order. `view` is any view of the chart.
std::vector<IncomingArc>& incoming_arcs(ViewBase* view, int32_t successor, bool into_finish) {
  const ProjectDocument* d = view->document;
  // The window updates every arc of a large project at once: one list serves them all.
  static std::vector<IncomingArc> incoming;
  incoming.clear();
  const zep::ActivityRecord* record = tasklist_activity(view->task_list, successor);
  for (int32_t l = record->first_predecessor_link; l > 0; l = link_at(d, l)->next_predecessor_link) {
    const zep::PrecedenceLink* other = link_at(d, l);
    ArcEnd from{};
    if (enters_finish(other) == into_finish && arc_end(view, other->predecessor, &from))
      incoming.push_back({from.stack_top, l});
  }
  return incoming;
}

// The arc's lane among the arcs entering the same end of its successor (`to`).
ArcLane lane_of(ViewBase* arc, const ArcEnd& to) {
  const zep::PrecedenceLink* link = link_record(arc);
  return arc_lane(incoming_arcs(arc, link->successor, enters_finish(link)), static_cast<const ArcView*>(arc)->link,
                  to.stack_top);
}

// The arc's route between its ends in `lane`, then what every update of a view does.
int32_t route_arc(ViewBase* self, const ArcEnd& from, const ArcEnd& to, const ArcLane& lane) {
  auto* arc = static_cast<ArcView*>(self);
  const GanttView* chart = chart_of(self);
  const ArcRoute r =
      arc_route(from, to, link_record(self)->lag_flags, chart->link_first_leg, chart->link_last_leg, lane);
  const double route[7] = {r.x0, r.y0, r.x1, r.y2, r.x3, r.y3, r.x4};
  std::copy(std::begin(route), std::end(route), arc->route);
  arc->five_segments = r.five_segments ? 1 : 0;
  return finish_update(self);
}

int32_t arc_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<ArcView*>(self), out) != 0) return 1;
  return view_clone(self, out);
}

// The arrow head's radii across and along the chart, in chart pixels.
double arrow_rx(const GanttView* chart) { return 0.8 * chart->link_last_leg; }
double arrow_ry(const GanttView* chart) { return 0.5 * chart->bar_height; }

void draw_route(ArcView* arc, QorSurface* surface, const ChartPen& pen) {
  const ArcRoute r = arcview_route(arc);
  arcview_set_line(surface);
  host_gfx_line_to(surface, pen.x(r.x0), pen.y(r.y0), pen.x(r.x1), pen.y(r.y0));
  host_gfx_move_to(surface, pen.x(r.x1), pen.y(r.y2));
  host_gfx_move_to(surface, pen.x(r.x3), pen.y(r.y2));
  double end_x = r.x3, end_y = r.y2;
  if (r.five_segments) {
    host_gfx_move_to(surface, pen.x(r.x3), pen.y(r.y3));
    host_gfx_move_to(surface, pen.x(r.x4), pen.y(r.y3));
    end_x = r.x4;
    end_y = r.y3;
  }
  const GanttView* chart = chart_of(arc);
  const int32_t start = arc_arrow_points_right(r) ? 10240 : 21760;
  host_gfx_polygon(surface, pen.x(end_x), pen.y(end_y), pen.rx(arrow_rx(chart)), pen.ry(arrow_ry(chart)), start, 2560);
}

int32_t arc_draw(ViewBase* self, QorSurface* surface, int32_t a, int32_t b) {
  if (self->visible == 0) return 0;
  draw_route(static_cast<ArcView*>(self), surface, ganttview_pen(chart_of(self), surface));
  return view_draw(self, surface, a, b) != 0 ? 1 : 0;
}

int32_t arc_help(ViewBase* self) {
  GanttView* chart = chart_of(self);
  ChartPen pen = ganttview_pen(chart, chart->pane);
  host_gfx_set_colour(chart->pane, palette_colour(chart, PALETTE_HIGHLIGHT));
  draw_route(static_cast<ArcView*>(self), chart->pane, pen);
  host_gfx_set_colour(chart->pane, palette_colour(chart, PALETTE_LINK));
  view_help(self);
  draw_route(static_cast<ArcView*>(self), chart->pane, pen);
  return 1;
}

}  // namespace

void arcview_set_line(QorSurface* surface) { host_gfx_set_line(surface, 2, 0, 1, 0); }

namespace {

// The route's extent in chart pixels, and how far the arrow head and the line reach beyond it:
// the arrow head its radii beyond the route's end, the two-pixel line one more pixel.
struct ArcExtent {
  double left, top, right, bottom;
  double margin_x, margin_y;
};

ArcExtent arc_extent(const ArcView* arc) {
  const ArcRoute r = arcview_route(arc);
  double left = std::min({r.x0, r.x1, r.x3}), right = std::max({r.x0, r.x1, r.x3});
  double top = std::min(r.y0, r.y2), bottom = std::max(r.y0, r.y2);
  if (r.five_segments) {
    left = std::min(left, r.x4);
    right = std::max(right, r.x4);
    top = std::min(top, r.y3);
    bottom = std::max(bottom, r.y3);
  }
  const auto* chart = static_cast<const GanttView*>(arc->parent);
  return {left, top, right, bottom, arrow_rx(chart) + 2.0, arrow_ry(chart) + 2.0};
}

}  // namespace

ChartRows arcview_reach(const ArcView* arc) {
  const ArcExtent e = arc_extent(arc);
  return {e.top - e.margin_y, e.bottom + e.margin_y};
}

bool arcview_off_surface(const ArcView* arc, const ChartPen& pen) {
  const ArcExtent e = arc_extent(arc);
  const double mx = e.margin_x, my = e.margin_y;
  return !pen.overlaps(e.left - mx, e.top - my, e.right - e.left + 2 * mx, e.bottom - e.top + 2 * my);
}

ArcRoute arcview_route(const ArcView* arc) {
  const double* r = arc->route;
  return ArcRoute{r[0], r[1], r[2], r[3], r[4], r[5], r[6], arc->five_segments != 0};
}

int32_t arcview_update(ViewBase* self) {
  const zep::PrecedenceLink* link = link_record(self);
  ArcEnd from{}, to{};
  if (arc_end(self, link->predecessor, &from) && arc_end(self, link->successor, &to))
    return route_arc(self, from, to, lane_of(self, to));
  return finish_update(self);
}

void arcviews_update_by_successor(ViewBase* chart, std::vector<uint8_t>& routed) {
  const ProjectDocument* d = chart->document;
  const TaskList* tasks = chart->task_list;
  for (int32_t successor = 1; successor <= d->activity_count; ++successor) {
    ArcEnd to{};
    if (!arc_end(chart, successor, &to)) continue;
    for (const bool into_finish : {false, true}) {
      std::vector<IncomingArc>& incoming = incoming_arcs(chart, successor, into_finish);
      sort_incoming(incoming);
      for (size_t i = 0; i < incoming.size(); ++i) {
        const int32_t l = incoming[i].link;
        ViewBase* arc = l <= tasks->link_count ? tasks->links[l].arc_view : nullptr;
        // a link listed under another successor than its own is left to its arc's own update
        if (arc == nullptr || link_at(d, l)->successor != successor) continue;
        ArcEnd from{};
        arc_end(chart, link_at(d, l)->predecessor, &from);
        route_arc(arc, from, to, arc_lane_at(incoming, i, to.stack_top));
        routed[static_cast<size_t>(l)] = 1;
      }
    }
  }
}

int32_t arcview_handle_command(ViewBase* self, int32_t command) {
  auto* arc = static_cast<ArcView*>(self);
  GanttView* chart = chart_of(self);
  if (command == COMMAND_EDIT_LAG) return edit_lag_command(chart, arc->link);
  if (command != COMMAND_DELETE_LINK) return 1;
  if (window_class(chart->window)->commit_edits(chart->window) != 0) return 0;
  chart->pending_deleted_link = arc->link;
  view_class(chart)->commit(chart);
  return 1;
}

int32_t register_arc_view(ClassRegistry* registry) {
  ViewClass* record = nullptr;
  ArcView* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::arc_view, RegistryWord::view_base, &record, &prototype) != 0)
    return 1;
  // The class keeps the view base's record type, of which begin_class_registration copies only
  // the child-list part: take the view base's whole record, so that every slot is inherited.
  *record = *view_class(prototype_of<ViewBase>(registry, RegistryWord::view_base));
  std::memcpy(record->kind, "AVIEW   ", sizeof record->kind);
  record->help_entry.length = 7;
  std::memset(record->help_entry.text, ' ', sizeof record->help_entry.text);
  std::memcpy(record->help_entry.text, "HGAVIEW", 7);
  record->clone = arc_clone;
  record->layout = always_zero<ViewBase*>;
  record->handle_command = arcview_handle_command;
  record->update = arcview_update;
  record->draw = arc_draw;
  record->help = arc_help;
  return 0;
}

}  // namespace zq

// The six bar classes of the Gantt chart: registration and the operations that place, draw,
// hover, help and drag a bar inside its row (the dates and commits are in gantt_bars.cpp).
//
// A bar reaches its row as its parent and the chart as its grandparent. Drags run inside
// host_pointer_position; the trackers draw rubber bands in exclusive-or mode on the pane, so
// nothing is rendered into the chart image while the pointer moves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qor/window_events.h"

#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/main_context.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/core/zq_exit.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/project_window.h"

namespace zq {

namespace {

// Pointer shapes and raster modes of the host.
constexpr int32_t SHAPE_ARROW = 2, SHAPE_LINK = 3, SHAPE_MOVING = 5, SHAPE_RESIZE = 10, SHAPE_MOVE = 12;
// The rubber bands are drawn in XOR mode, and COPY mode is restored after each one.
constexpr int32_t RASTER_XOR = 10, RASTER_COPY = 3;
constexpr int32_t MESSAGE_RESOURCE_BAR = 5, MESSAGE_BASELINE_BAR = 6;
constexpr int32_t QUESTION_TITLE = 15, QUESTION_PAST_TIMENOW = 58;
constexpr int32_t PALETTE_OUTLINE = 18;

// These casts are valid only for views registered under the bar classes below.
GanttBar* bar_of(ViewBase* view) { return static_cast<GanttBar*>(view); }

GanttRow* row_of(ViewBase* bar) { return static_cast<GanttRow*>(class_of<ChildListClass>(bar)->parent(bar)); }

// Two levels up the child list is the chart, one level up is the row.
GanttView* chart_of(ViewBase* bar) { return static_cast<GanttView*>(class_of<ChildListClass>(bar)->ancestor(bar, 2)); }

// Gathers the chart's switches and the document's resource schedule and date line for the per-kind
// update functions.
BarSwitches switches_of(const GanttView* chart) {
  const ProjectDocument* d = chart->document;
  return BarSwitches{chart->show_actual != 0, chart->show_resource != 0, chart->show_baseline != 0,
                     d->resource_schedule != 0, d->date_line};
}

BarDates dates_for(GanttBar* bar, const GanttView* chart, int32_t row) {
  const zep::ActivityRecord& a = *ganttview_activity(chart, row);
  const BarSwitches s = switches_of(chart);
  switch (bar->kind) {
    case BarKind::early: return earlybar_update(a);
    case BarKind::actual: return actualbar_update(a, s);
    case BarKind::resource: return resourcebar_update(a, s);
    case BarKind::baseline: return baselinebar_update(a, s);
    // Segment bars are read through their `segment` number and the engine's activities rather than
    // the row's activity record.
    case BarKind::segment: return segmentbar_update(row, bar->segment, s, engine_activities(chart));
  }
  // Reached only by a kind value outside the enum; it is treated as an early bar.
  return earlybar_update(a);
}

// The pointer in chart pixels.
QorPoint16 pointer_in_chart(const GanttView* chart) {
  // Adds the chart's `x` and `y` to the window's pointer position to get chart pixels.
  QorPoint16 p = chart->window->pointer_position;
  p.x = static_cast<int16_t>(p.x + chart->x);
  p.y = static_cast<int16_t>(p.y + chart->y);
  return p;
}

bool on_bar_or_end(const GanttBar* b, double px, double py) {
  // The vertical bounds are inclusive. Horizontally the bar body counts, and so does a zone from 6
  // pixels inside the right end to 3 pixels past it; for example, x 100 and width 50 accept 100 to
  // 153.
  if (py < b->y || py > b->y + b->height) return false;
  return (px >= b->x && px <= b->x + b->width) || (px >= b->x + b->width - 6 && px <= b->x + b->width + 3);
}

// ---- drawing ----

void draw_wedge(const ChartPen& pen, double cx, double cy, double r, int32_t start, int32_t extent) {
  // The pen converts chart coordinates and radii to surface pixels; the angles are passed through
  // unchanged.
  host_gfx_polygon(pen.surface, pen.x(cx), pen.y(cy), pen.rx(r), pen.ry(r), start, extent);
}

void draw_bar_body(const ChartPen& pen, const GanttBar* b, const GanttView* chart) {
  host_gfx_rectangle(pen.surface, pen.x(b->x), pen.y(b->y), pen.rx(b->width), pen.ry(b->height), 1);
  const double h = b->height;
  // A summary bar gets a wedge of radius h under each end, centred half a bar height in from that
  // end.
  if (b->summary_mark != 0) {
    draw_wedge(pen, b->x + h / 2, b->y + 2 * h, h, 3840, 3840);
    draw_wedge(pen, b->x + b->width - h / 2, b->y + 2 * h, h, 3840, 3840);
  }
  // Outline lines along the bottom and right edges are drawn at least one pixel thick at any
  // scale.
  host_gfx_set_colour(pen.surface, palette_colour(chart, PALETTE_OUTLINE));
  host_gfx_rectangle(pen.surface, pen.x(b->x + 1), pen.y(b->y + h), pen.rx(b->width), std::max(pen.ry(1), 1), 1);
  host_gfx_rectangle(pen.surface, pen.x(b->x + b->width), pen.y(b->y + 1), std::max(pen.rx(1), 1), pen.ry(h), 1);
}

void draw_milestone(const ChartPen& pen, const GanttBar* b, const GanttView* chart) {
  const double h = b->height;
  const double cx = b->x + b->width / 2;
  // A milestone is two wedges of radius 0.575·h, centred on the bar's top and bottom edges at its
  // middle.
  draw_wedge(pen, cx, b->y, 0.575 * h, 15360, 3840);
  draw_wedge(pen, cx, b->y + h, 0.575 * h, 3840, 3840);
  host_gfx_set_colour(pen.surface, palette_colour(chart, PALETTE_OUTLINE));
  host_gfx_line_to(pen.surface, pen.x(cx), pen.y(b->y), pen.x(cx + 0.2875 * h), pen.y(b->y + h / 2));
  host_gfx_move_to(pen.surface, pen.x(cx), pen.y(b->y + h));
}

void draw_not_started(const ChartPen& pen, const GanttBar* b, const GanttView* chart) {
  const double h = b->height, w = b->width;
  const double cx = b->x + w / 2, cy = b->y + h / 2;
  // A bar that has not started is a disc of radius 0.4·h around the bar's centre, with an outline
  // arc of the same size.
  draw_wedge(pen, cx, cy, 0.4 * h, 0, 23040);
  host_gfx_set_colour(pen.surface, palette_colour(chart, PALETTE_OUTLINE));
  host_gfx_arc(pen.surface, pen.x(cx), pen.y(cy), pen.rx(0.4 * h), pen.ry(0.4 * h), 0, 23040);
  host_gfx_set_line(pen.surface, 2, 0, 1, 0);
  // An upright stroke at 30% of the width, from a quarter to three quarters of the height, then a
  // stroke along the middle to 80%, ending in a polygon sized by `link_last_leg` and `bar_height`.
  host_gfx_line_to(pen.surface, pen.x(b->x + 0.3 * w), pen.y(b->y + 0.25 * h), pen.x(b->x + 0.3 * w),
                   pen.y(b->y + 0.75 * h));
  host_gfx_line_to(pen.surface, pen.x(b->x + 0.3 * w), pen.y(cy), pen.x(b->x + 0.8 * w), pen.y(cy));
  host_gfx_polygon(pen.surface, pen.x(b->x + 0.8 * w), pen.y(cy), pen.rx(0.8 * chart->link_last_leg),
                   pen.ry(0.5 * chart->bar_height), 10240, 2560);
  // Sets the same line style that ganttbar_draw sets for off-surface marker bars.
  bar_set_marker_line(pen.surface);
}

// ---- drags ----

struct BarDrag {
  GanttBar* bar;
  GanttView* chart;
  double x, y, width, height;  // the outline in chart pixels
  // Keeps the bar at the same offset from the pointer during a move.
  double grab;                 // bar x minus the pressed x (move drags)
  bool drawn;
  // Start x and y, turn x, end y, end x and end y, in chart pixels.
  double route[6];  // link drags: start, turn and end of the rubber route
};

// Drawing the same outline twice in XOR mode erases it, so each tracker redraws the outline to
// remove the last one before drawing the next.
void xor_outline(BarDrag* d) {
  ChartPen pen = ganttview_pen(d->chart, d->chart->pane);
  host_gfx_set_draw_mode(pen.surface, RASTER_XOR);
  host_gfx_set_line(pen.surface, 1, 1, 1, 0);
  host_gfx_rectangle(pen.surface, pen.x(d->x), pen.y(d->y), pen.rx(d->width), pen.ry(d->height), 100);
  host_gfx_set_draw_mode(pen.surface, RASTER_COPY);
}

void xor_route(BarDrag* d) {
  ChartPen pen = ganttview_pen(d->chart, d->chart->pane);
  const double* r = d->route;
  host_gfx_set_draw_mode(pen.surface, RASTER_XOR);
  host_gfx_set_line(pen.surface, 1, 1, 1, 0);
  host_gfx_line_to(pen.surface, pen.x(r[0]), pen.y(r[1]), pen.x(r[2]), pen.y(r[1]));
  host_gfx_move_to(pen.surface, pen.x(r[2]), pen.y(r[3]));
  host_gfx_move_to(pen.surface, pen.x(r[4]), pen.y(r[3]));
  host_gfx_set_draw_mode(pen.surface, RASTER_COPY);
}

// The visible area is the pane's size; projectwindow_scroll_into_view gets the point by address
// and may change it.
void scroll_toward(GanttView* chart, QorPoint16* point) {
  QorGfxState state{};
  host_gfx_state(chart->pane, &state);
  QorRect16 visible{0, 0, static_cast<int16_t>(state.pane_width), static_cast<int16_t>(state.pane_height)};
  projectwindow_scroll_into_view(static_cast<ProjectWindow*>(chart->window), visible, point);
}

int32_t ganttbar_drag_resize(QorSurface*, void* context, const QorPoint16* point) {
  auto* d = static_cast<BarDrag*>(context);
  if (point == nullptr) return 0;
  // Pointer positions left of the bar's start are ignored, so the tracked width stays positive.
  if (point->x + d->chart->x < d->x) return 0;
  if (d->drawn) xor_outline(d);
  QorPoint16 p = *point;
  scroll_toward(d->chart, &p);
  // For example, a bar at x 200 with chart x 50 and pointer x 180 gives a width of 30.
  d->width = p.x + d->chart->x - d->x;
  xor_outline(d);
  d->drawn = true;
  return 0;
}

int32_t ganttbar_drag_move(QorSurface*, void* context, const QorPoint16* point) {
  auto* d = static_cast<BarDrag*>(context);
  // The previous outline is erased and `drawn` cleared first, so the final call with no point
  // leaves nothing on the pane.
  if (d->drawn) xor_outline(d);
  d->drawn = false;
  if (point == nullptr) return 0;
  QorPoint16 p = *point;
  scroll_toward(d->chart, &p);
  // Adding the grab offset keeps the outline at the same place under the pointer.
  d->x = p.x + d->chart->x + d->grab;
  xor_outline(d);
  d->drawn = true;
  return 0;
}

int32_t ganttbar_drag_link(QorSurface*, void* context, const QorPoint16* point) {
  auto* d = static_cast<BarDrag*>(context);
  if (d->drawn) xor_route(d);
  d->drawn = false;
  if (point == nullptr) return 0;
  QorPoint16 p = *point;
  scroll_toward(d->chart, &p);
  const GanttBar* s = d->bar;
  const double top = std::trunc(ganttrow_center_y(row_of(d->bar)));
  const double py = p.y + d->chart->y;
  // link_drag sets the kind before tracking. With neither SS nor SF set, the route leaves the
  // bar's right end at mid-height and its first leg goes right.
  if ((d->chart->pending_lag_kind & (zep::LAG_SS | zep::LAG_SF)) == 0) {
    d->route[0] = s->x + s->width;
    d->route[1] = top + 0.5 * s->height;
    d->route[2] = d->route[0] + d->chart->link_first_leg;
  } else {
    d->route[0] = s->x;
    // For start-side kinds the route leaves the left end: at three quarters of the bar height when
    // the pointer is below the row's centre line, otherwise at a quarter. The first leg goes left.
    d->route[1] = top + (py > top ? 0.75 : 0.25) * s->height;
    d->route[2] = d->route[0] - d->chart->link_first_leg;
  }
  // The route ends at the pointer.
  d->route[3] = py;
  d->route[4] = p.x + d->chart->x;
  d->route[5] = py;
  xor_route(d);
  d->drawn = true;
  return 0;
}

// Runs one drag with `tracker` until the button is released; the release in chart pixels.
QorPoint16 run_drag(GanttView* chart, BarDrag* drag, QorTrackRoutine tracker, int32_t shape) {
  host_pointer_shape(chart->pane, shape);
  // `drag_record` points at the drag only while it runs.
  chart->window->drag_record = drag;
  host_pointer_capture(chart->pane, 1, 0);
  host_pointer_track(chart->pane, 0, tracker, drag, 1, 0, 0);
  QorPoint16 press{}, release{};
  // Returns when the button is released, giving the press and release positions in pane pixels.
  host_pointer_position(chart->pane, &press, &release);
  // The final call with no point lets the tracker erase its last rubber band.
  tracker(chart->pane, drag, nullptr);
  chart->window->drag_record = nullptr;
  host_pointer_shape(chart->pane, SHAPE_ARROW);
  // Moves the release into chart pixels, as pointer_in_chart does for the pointer.
  release.x = static_cast<int16_t>(release.x + chart->x);
  release.y = static_cast<int16_t>(release.y + chart->y);
  return release;
}

// Waits until the press becomes a drag: false for a click (an event came first).
bool drag_declared(GanttView* chart, const GanttBar* b, QorPoint16 p, QorPoint16* now) {
  // Any of these events, arriving before the pointer has moved far enough, turns the press into a
  // click.
  static constexpr int32_t kClickEvents[] = {QOR_EVENT_CLOSE_DIALOG,  QOR_EVENT_RELEASED, QOR_EVENT_CONTEXT_CLICK,
                                             QOR_EVENT_COMMAND,       QOR_EVENT_RESIZED,  QOR_EVENT_ITEM_FIRED,
                                             QOR_EVENT_DOUBLE_CLICK_2};
  for (;;) {
    // a host that can no longer deliver events ends the press as a click
    const int32_t waiting = host_event_peek(chart->frame);
    if (waiting < 0) return false;
    // An event is taken only when one is waiting. Events outside the list are used up and ignored.
    if (waiting == QOR_EVENT_WAITING) {
      int32_t event = host_event_take(chart->frame);
      if (event < 0) return false;
      if (std::find(std::begin(kClickEvents), std::end(kClickEvents), event) != std::end(kClickEvents)) return false;
    }
    QorPoint16 pane{};
    host_window_scroll_set(chart->pane, &pane);
    *now = QorPoint16{static_cast<int16_t>(pane.x + chart->x), static_cast<int16_t>(pane.y + chart->y)};
    // The press becomes a drag once the pointer has moved sideways by at least three bar heights,
    // or has left the bar vertically; for example, `bar_height` 12 needs 36 pixels.
    if (std::abs(now->x - p.x) >= 3 * chart->bar_height || now->y < b->y || now->y > b->y + b->height) return true;
  }
}

void link_drag(GanttBar* b, GanttView* chart, QorPoint16 p) {
  // A press in the bar's left quarter starts from the start side. Both start kinds, or both finish
  // kinds, are set for now; they only steer the tracker until the release decides the kind.
  chart->pending_lag_kind = p.x < b->x + 0.25 * b->width ? (zep::LAG_SS | zep::LAG_SF) : (zep::LAG_FS | zep::LAG_FF);
  BarDrag drag{b, chart, 0, 0, 0, 0, 0, false, {}};
  QorPoint16 release = run_drag(chart, &drag, ganttbar_drag_link, SHAPE_LINK);
  TaskList* tasks = chart->task_list;
  // The release row is ceil(y / row height); for example, y 95 with rows 20 high gives row 5. A
  // row height of 0 is treated as 1.
  const int32_t n = static_cast<int32_t>(std::ceil(static_cast<double>(release.y) / std::max(tasks->row_height, 1)));
  // A release outside the shown rows sets no successor.
  if (n < 1 || n > tasks->shown_count) return;
  int32_t successor = 0;
  // Maps the shown row position to a task row; 0 means there is no task there.
  class_of<TaskListClass>(tasks)->row_at(tasks, n, &successor);
  const GanttBar* target = successor > 0 ? ganttrow_early_bar(tasks->rows[successor].gantt_row) : nullptr;
  if (target == nullptr) return;
  chart->pending_successor_row = successor;
  // The final kind comes from the press x on this bar and the release x over the target bar.
  chart->pending_lag_kind = drawn_link_kind(b, p.x, target, release.x);
}

void move_drag(GanttBar* b, GanttView* chart, QorPoint16 p) {
  BarDrag drag{b,
               chart,
               static_cast<double>(b->x),
               static_cast<double>(b->y),
               static_cast<double>(b->width),
               static_cast<double>(b->height),
               static_cast<double>(b->x - p.x),
               false,
               {}};
  QorPoint16 release = run_drag(chart, &drag, ganttbar_drag_move, SHAPE_MOVING);
  // Shifts the start by the pointer's sideways travel and marks the start pinned;
  // `pending_changed_row` makes ganttbar_press call the bar's commit.
  b->drag_x = b->x + (release.x - p.x);
  b->start_pinned = 1;
  chart->pending_changed_row = row_of(b)->row;
}

void resize_drag(GanttBar* b, GanttView* chart) {
  BarDrag drag{b,
               chart,
               static_cast<double>(b->x),
               static_cast<double>(b->y),
               static_cast<double>(b->width),
               static_cast<double>(b->height),
               0,
               false,
               {}};
  QorPoint16 release = run_drag(chart, &drag, ganttbar_drag_resize, SHAPE_RESIZE);
  // The new width runs from the bar's start to the release x.
  b->drag_width = release.x - b->x;
  chart->pending_changed_row = row_of(b)->row;
}

// ---- slots ----

int32_t bar_clone(RootObject* self, RootObject** out) {
  // A failed instance copy returns 1 before the base clone runs.
  if (copy_instance(static_cast<GanttBar*>(self), out) != 0) return 1;
  return view_clone(self, out);
}

int32_t bar_layout(ViewBase* self) {
  GanttBar* b = bar_of(self);
  // The style is kept inside the palette, and the height follows the chart's bar height on every
  // layout.
  b->style = std::clamp(b->style, 0, PALETTE_SIZE - 1);
  b->height = chart_of(self)->bar_height;
  return view_layout(self);
}

// False when everything the bar draws lies wholly off the surface (or the printed page's
// part of the chart): it is then not drawn.
bool reaches_surface(const ChartPen& pen, const GanttBar* b, const GanttView* chart) {
  // Extends the bounds by the room marks need beside, above and below the bar. Using fabs and min
  // keeps a negative width inside the tested box.
  const BarReach reach = bar_reach(b->height, chart->link_last_leg);
  const double x = b->x, width = b->width;
  return pen.overlaps(std::min(x, x + width) - reach.side, b->y - reach.above, std::fabs(width) + 2 * reach.side,
                      b->height + reach.above + reach.below);
}

int32_t ganttbar_draw(ViewBase* self, QorSurface* surface, int32_t a, int32_t c) {
  GanttBar* b = bar_of(self);
  if (b->visible == 0) return 0;
  GanttView* chart = chart_of(self);
  ChartPen pen = ganttview_pen(chart, surface);
  if (!reaches_surface(pen, b, chart)) {
    // The marker's line style is still set, so the surface ends with the same line setting as when
    // the marker is drawn.
    if (bar_draws_marker(b)) bar_set_marker_line(surface);
    return 0;
  }
  host_gfx_set_colour(surface, palette_colour(chart, b->style));
  // A non-zero duration draws a body. A zero duration draws a milestone once started, and the
  // not-started mark otherwise.
  if (b->duration != 0.0)
    draw_bar_body(pen, b, chart);
  else if (b->not_started == 0)
    draw_milestone(pen, b, chart);
  else
    draw_not_started(pen, b, chart);
  return view_draw(self, surface, a, c) != 0 ? 1 : 0;
}

// Early and actual bars: the resize or move pointer over the zones a drag may start from.
int32_t ganttbar_hover(ViewBase* self) {
  GanttBar* b = bar_of(self);
  // A hidden bar leaves the pointer shape to the base hover.
  if (b->visible == 0) return view_hover(self);
  GanttView* chart = chart_of(self);
  QorPoint16 p = pointer_in_chart(chart);
  BarZone zone = bar_zone(b, chart->bar_height, p.x, p.y);
  // Returns 0 outside the zones so the press is left to other views.
  if (zone == BarZone::outside) return 0;
  host_pointer_shape(chart->pane, zone == BarZone::resize ? SHAPE_RESIZE : SHAPE_MOVE);
  return 1;
}

int32_t ganttbar_help(ViewBase* self) {
  GanttBar* b = bar_of(self);
  GanttRow* row = row_of(self);
  if (b->visible == 0 || row->visible == 0) return 0;
  QorPoint16 p = pointer_in_chart(chart_of(self));
  // Help is given only over the bar body, not the end zone past it.
  if (p.x < b->x || p.x > b->x + b->width || p.y < b->y || p.y > b->y + b->height) return 0;
  view_help(self);
  return 1;
}

// Early and actual bars: a press on the right end stretches the bar; a press on the body
// becomes a move when the pointer leaves sideways, or a link when it leaves the bar's row.
int32_t ganttbar_press(ViewBase* self) {
  GanttBar* b = bar_of(self);
  GanttRow* row = row_of(self);
  GanttView* chart = chart_of(self);
  QorPoint16 p = pointer_in_chart(chart);
  // Any open table edit is committed first, and a refusal ends the press.
  if (window_class(chart->window)->commit_edits(chart->window) != 0) return 0;
  if (b->visible == 0 || row->visible == 0) return 0;
  BarZone zone = bar_zone(b, chart->bar_height, p.x, p.y);
  if (zone == BarZone::outside) return 0;
  if (zone == BarZone::resize) {
    resize_drag(b, chart);
  } else {
    host_pointer_shape(chart->pane, SHAPE_MOVE);
    QorPoint16 now{};
    // A click returns 1 as handled, with no drag and no commit.
    if (!drag_declared(chart, b, p, &now)) return 1;
    // Leaving the bar vertically starts a link; otherwise the pointer left sideways and the press
    // becomes a move.
    if (now.y < b->y || now.y > b->y + b->height)
      link_drag(b, chart, p);
    else
      move_drag(b, chart, p);
  }
  // When both link ends are set, the whole chart is committed; otherwise a move or resize of one
  // row goes through the bar class's commit.
  if (chart->pending_predecessor_row != 0 && chart->pending_successor_row != 0) {
    ganttview_commit(chart);
  } else if (chart->pending_changed_row != 0) {
    class_of<GanttBarClass>(b)->commit(b);
  }
  return 1;
}

// Bars that cannot be dragged answer a press on them with a line saying why.
int32_t explain_press(ViewBase* self, int32_t message) {
  GanttBar* b = bar_of(self);
  GanttView* chart = chart_of(self);
  QorPoint16 p = pointer_in_chart(chart);
  // Unlike help, the end zone past the bar also counts here.
  if (b->visible == 0 || row_of(self)->visible == 0 || !on_bar_or_end(b, p.x, p.y)) return 0;
  host_window_message_line(chart->frame, 0, 1, ZQ_CATALOGUE, message);
  return 1;
}

int32_t resourcebar_press(ViewBase* self) { return explain_press(self, MESSAGE_RESOURCE_BAR); }

int32_t baselinebar_press(ViewBase* self) { return explain_press(self, MESSAGE_BASELINE_BAR); }

int32_t early_commit(GanttBar* self) { return earlybar_commit(chart_of(self), row_of(self)->row, self); }

int32_t actual_commit(GanttBar* self) {
  // Confirms only when the question dialog succeeds and the answer is 1; actualbar_commit receives
  // this check.
  auto confirm = [] {
    int32_t answer = 0;
    return dialog_question(ZQ_CATALOGUE, QUESTION_TITLE, QUESTION_PAST_TIMENOW, nullptr, 0, &answer) == 0 &&
           answer == 1;
  };
  return actualbar_commit(chart_of(self), row_of(self)->row, self, confirm);
}

double bar_anchor(GanttBar* self, int32_t kind) {
  GanttRow* row = row_of(self);
  // The anchor comes from the row's centre line and height.
  return bar_anchor_y(self, kind, ganttrow_center_y(row), row->height);
}

struct KindClass {
  RegistryWord word;
  BarKind kind;
  const char* tag;
  int32_t style;
  int32_t (*commit)(GanttBar*);
  // A null `press` keeps the base class's press and hover, and so its drags.
  int32_t (*press)(ViewBase*);  // none: the base's drags
};

int32_t register_kind(ClassRegistry* registry, const KindClass& k) {
  GanttBarClass* record = nullptr;
  GanttBar* prototype = nullptr;
  if (begin_class_registration(registry, k.word, RegistryWord::gantt_bar, &record, &prototype) != 0) return 1;
  // The tag is copied for the full size of `kind`, as the base class's space-padded "GBVIEW  " is.
  std::memcpy(record->kind, k.tag, sizeof record->kind);
  record->commit = k.commit;
  if (k.press != nullptr) {
    record->press = k.press;
    // Classes with their own press also get the plain view hover, so they show no resize or move
    // pointer.
    record->hover = view_hover;
  }
  prototype->kind = k.kind;
  prototype->style = k.style;
  return 0;
}

}  // namespace

bool bar_draws_marker(const GanttBar* bar) {
  // Bars with a zero duration that have not started draw the marker; ganttbar_draw sets its line
  // style even when they are off the surface.
  return bar->visible != 0 && bar->duration == 0.0 && bar->not_started != 0;
}

void bar_set_marker_line(QorSurface* surface) { host_gfx_set_line(surface, 1, 0, 1, 0); }

// The lane selects the entry of `lane_offsets` that bar_set_geometry uses.
int32_t bar_lane(BarKind kind) {
  switch (kind) {
    case BarKind::early: return LANE_EARLY;
    case BarKind::actual: return LANE_ACTUAL;
    case BarKind::resource: return LANE_RESOURCE;
    case BarKind::baseline: return LANE_BASELINE;
    case BarKind::segment: return LANE_SEGMENT;
  }
  return LANE_EARLY;
}

int32_t ganttbar_update(ViewBase* self) {
  GanttBar* b = bar_of(self);
  GanttRow* row = row_of(self);
  GanttView* chart = chart_of(self);
  BarDates dates = dates_for(b, chart, row->row);
  // A hidden bar keeps its old dates and geometry and reports success.
  b->visible = dates.visible ? 1 : 0;
  if (!dates.visible) return 0;
  b->start = dates.start;
  b->finish = dates.finish;
  b->style = dates.style;
  b->summary_mark = dates.summary_mark ? 1 : 0;
  b->not_started = dates.not_started ? 1 : 0;
  // Places the bar from its row's centre line plus its lane's offset.
  bar_set_geometry(b, chart, ganttrow_center_y(row), chart->lane_offsets[bar_lane(b->kind)]);
  if (view_update(self) != 0) return 1;
  // `needs_layout` is cleared only after the base update has succeeded.
  b->needs_layout = 0;
  return 0;
}

int32_t register_gantt_bar(ClassRegistry* registry) {
  GanttBarClass* record = nullptr;
  GanttBar* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::gantt_bar, RegistryWord::view_base, &record, &prototype) != 0)
    return 1;
  std::memcpy(record->kind, "GBVIEW  ", sizeof record->kind);
  // The help entry is the 7 characters "HGBVIEW" in a field padded with spaces.
  record->help_entry.length = 7;
  std::memset(record->help_entry.text, ' ', sizeof record->help_entry.text);
  std::memcpy(record->help_entry.text, "HGBVIEW", 7);
  record->clone = bar_clone;
  record->layout = bar_layout;
  record->update = ganttbar_update;
  record->draw = ganttbar_draw;
  record->press = ganttbar_press;
  record->hover = ganttbar_hover;
  record->help = ganttbar_help;
  // The base commit does nothing and returns 0; only early and actual bars replace it.
  record->commit = always_zero<GanttBar*>;
  record->anchor_y = bar_anchor;
  return 0;
}

int32_t register_early_bar(ClassRegistry* registry) {
  return register_kind(registry,
                       {RegistryWord::early_bar, BarKind::early, "EBAR    ", STYLE_EARLY, early_commit, nullptr});
}

int32_t register_actual_bar(ClassRegistry* registry) {
  return register_kind(registry,
                       {RegistryWord::actual_bar, BarKind::actual, "ABAR    ", STYLE_ACTUAL, actual_commit, nullptr});
}

int32_t register_resource_bar(ClassRegistry* registry) {
  // Resource bars cannot be dragged; a press only shows why.
  return register_kind(registry, {RegistryWord::resource_bar, BarKind::resource, "RBAR    ", STYLE_RESOURCE,
                                  always_zero<GanttBar*>, resourcebar_press});
}

int32_t register_baseline_bar(ClassRegistry* registry) {
  return register_kind(registry, {RegistryWord::baseline_bar, BarKind::baseline, "BBAR    ", STYLE_BASELINE,
                                  always_zero<GanttBar*>, baselinebar_press});
}

int32_t register_segment_bar(ClassRegistry* registry) {
  // Segment bars share the resource bars' style and press message.
  return register_kind(registry, {RegistryWord::segment_bar, BarKind::segment, "SBAR    ", STYLE_RESOURCE,
                                  always_zero<GanttBar*>, resourcebar_press});
}

}  // namespace zq

// Painting the Gantt chart: the background (weekend bands, grid, time-now date line, row
// lines) rendered into the window's off-screen chart image, the rows, bars and arcs drawn over
// it, and the copy of the visible part onto the pane; and the same drawing scaled onto the
// part of the chart that one printed page shows.
//
// The image is re-rendered only when the visible part leaves it or the content changed; a
// re-rendered image is recentred on the visible part by half its spare size, so small scrolls
// need no rendering. A printed page takes its place from the window's print layout, and its
// chart rows line up with the table rows printed beside them. On the image and on a page alike
// only the rows, bars and arcs that may reach the drawn part are drawn: the rest would be
// clipped away, and drawing it made a print cost rows times pages. A page finds them through
// the print index (chart_print_index.h) without passing over the rest, so that the pages of a
// print together pass over each row about once.
#include <algorithm>
#include <cmath>

#include "qor/time_values.h"

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "interactive/core/main_context.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/views/chart_print_index.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/link_arcs.h"
#include "interactive/views/project_window.h"

namespace zq {

namespace {

constexpr int32_t PALETTE_GRID = 18, PALETTE_BORDER = 17, PALETTE_DATE_LINE = 12, PALETTE_WEEKEND = 21;
constexpr int32_t MENU_GRID = 2786;

ProjectWindow* window_of(const GanttView* view) { return static_cast<ProjectWindow*>(view->window); }

QorGfxState state_of(QorSurface* surface) {
  QorGfxState state{};
  if (surface != nullptr) host_gfx_state(surface, &state);
  return state;
}

// A new image origin along one axis when the visible part [at, at + pane) left the image.
int32_t recentred(int32_t origin, int32_t at, int32_t pane, int32_t image) {
  if (at >= origin && at + pane <= origin + image) return origin;
  return std::max(0, static_cast<int32_t>(std::trunc(at - (image - pane) * 0.5)));
}

bool weekend_bands_apply(const GanttView* view) {
  const zep::CalendarContext& calendars = view->document->context->calendar;
  const int32_t own = calendars.interval_code;
  const bool workweek = own == zep::INTERVAL_WEEKDAY || own == zep::INTERVAL_WORKDAY || own == zep::INTERVAL_DTWRKDAY;
  const bool daily_axis = view->interval == zep::INTERVAL_DAY || view->interval == zep::INTERVAL_DTDAY;
  return calendars.calendar_list != nullptr && workweek && daily_axis;
}

// 0 Sunday .. 6 Saturday; day 0 is a Friday.
int32_t weekday_of(const GanttView* view, double t) {
  const bool seconds = view->document->context->calendar.unit_kind == zep::TIME_UNIT_SECONDS;
  double d = seconds ? std::floor(t / QOR_SECONDS_PER_DAY) : t;
  return static_cast<int32_t>(std::trunc((d + 5) - 7 * std::floor((d + 5) / 7)));
}

// The stretch of the chart that ticks are drawn over, in device pixels along the whole chart:
// from `left` to `right`, one time unit being `unit` pixels; bands are `band_height` high and
// grid lines `line_height`.
struct TickSpan {
  double left;
  double right;
  double unit;
  int32_t band_height;
  int32_t line_height;
};

void band(const ChartPen& pen, const GanttView* view, const TickSpan& span, double x, int32_t units) {
  host_gfx_set_colour(pen.surface, palette_colour(view, PALETTE_WEEKEND));
  host_gfx_rectangle(pen.surface, clamp_device(x - span.left), 0, clamp_device(units * span.unit), span.band_height, 1);
  host_gfx_set_colour(pen.surface, palette_colour(view, PALETTE_GRID));
}

// Grid lines on every unit from the increment-aligned unit at or before span.left, with the
// weekend bands under them when they apply.
void paint_ticks(const ChartPen& pen, const GanttView* view, const TickSpan& span) {
  if (span.unit <= 0) return;
  const bool bands = weekend_bands_apply(view);
  const int32_t k = static_cast<int32_t>(std::floor(span.left / (span.unit * view->increment)));
  double x = k * view->increment * span.unit;
  double t = zep::calendar_add(view->interval, view->origin_date, k * view->increment, nullptr, zep::CALENDAR_START);
  if (bands && weekday_of(view, t) == 0) band(pen, view, span, x, 1);
  while (x <= span.right) {
    for (int32_t step = 0; step < view->increment; ++step) {
      if (x >= span.left) {
        if (bands && weekday_of(view, t) == 6) band(pen, view, span, x, 2);
        const int32_t at = clamp_device(x - span.left);
        if (view->show_grid != 0) host_gfx_line_to(pen.surface, at, 0, at, span.line_height);
      }
      x += span.unit;
      t = zep::calendar_add(view->interval, t, 1.0, nullptr, zep::CALENDAR_START);
    }
  }
}

// The date line from the top down over `length` device pixels.
void paint_date_line(const ChartPen& pen, const GanttView* view, int32_t length) {
  const double now = view->document->date_line;
  if (view->document->progress == 0 || zep::is_missing(now)) return;
  const double xd = ganttview_x_of(view, now) * pen.sx;
  host_gfx_set_line(pen.surface, 3, 0, 1, 0);
  host_gfx_set_colour(pen.surface, palette_colour(view, PALETTE_DATE_LINE));
  const int32_t x = clamp_device(xd - pen.ox);
  host_gfx_line_to(pen.surface, x, 0, x, length);
  host_gfx_set_colour(pen.surface, palette_colour(view, PALETTE_GRID));
  host_gfx_set_line(pen.surface, 0, 2, 1, 0);
}

void paint_row_lines(const ChartPen& pen, const GanttView* view) {
  const int32_t step = view->task_list->row_height;
  if (step <= 0 || view->show_grid == 0) return;
  const int32_t oy = static_cast<int32_t>(pen.oy);
  for (int32_t y = 0; y < oy + pen.height; y += step)
    if (y >= oy) host_gfx_line_to(pen.surface, 0, clamp_device(y - oy), pen.width, clamp_device(y - oy));
}

// The class record of the prototype in `word`.
const RootClass* class_in(const GanttView* view, RegistryWord word) {
  const RootObject* prototype = registry_prototype(class_of<RootClass>(view)->registry, word);
  return prototype != nullptr ? prototype->class_record : nullptr;
}

// The chart's children drawn onto the image or the printed page, in child order, as the view
// base draws them: a row or an arc that lies wholly off the surface would draw nothing there,
// so it is passed over on its stored geometry without being called. Drawing an arc or a
// not-started marker sets line attributes that the next child drawn may rely on, so the
// attributes the last child passed over would have left are set before the next one drawn.
void draw_children(GanttView* view, const ChartPen& pen, int32_t a, int32_t b) {
  if (view->visible == 0) return;
  QorSurface* surface = pen.surface;
  const RootClass* row_class = class_in(view, RegistryWord::gantt_row);
  const RootClass* arc_class = class_in(view, RegistryWord::arc_view);
  void (*line_owed)(QorSurface*) = nullptr;
  for_each_child_view(view, [&](ViewBase* child) {
    if (child->class_record == row_class && child->visible != 0 && ganttrow_off_surface(child, pen)) {
      if (ganttrow_draws_marker(child)) line_owed = bar_set_marker_line;
      return;
    }
    if (child->class_record == arc_class && child->visible != 0 &&
        arcview_off_surface(static_cast<const ArcView*>(child), pen)) {
      line_owed = arcview_set_line;
      return;
    }
    if (line_owed != nullptr) line_owed(surface);
    line_owed = nullptr;
    view_class(child)->draw(child, surface, a, b);
  });
  if (line_owed != nullptr) line_owed(surface);
}

}  // namespace

// ---- the pen ----

int32_t ChartPen::x(double v) const { return clamp_device(v * sx - ox); }
int32_t ChartPen::y(double v) const { return clamp_device(v * sy - oy); }
int32_t ChartPen::rx(double r) const { return clamp_device(r * sx); }
int32_t ChartPen::ry(double r) const { return clamp_device(r * sy); }

namespace {

// Device pixels a shape may reach beyond its scaled geometry: coordinates are truncated, and
// lines up to three pixels wide lie across their centre.
constexpr double kDeviceSlack = 3.0;

// Whether [start, start + length) along one axis meets [0, size) with the slack. The start is
// clamped as drawing clamps it, and the length kept, so a shape whose clamped corner moves it
// onto the surface counts as meeting it.
bool meets(double start, double length, int32_t size) {
  const double near = clamp_device(start);
  return near - kDeviceSlack <= size && near + length + kDeviceSlack >= 0;
}

}  // namespace

bool ChartPen::overlaps(double cx, double cy, double w, double h) const {
  return meets(cx * sx - ox, w * sx, width) && meets(cy * sy - oy, h * sy, height);
}

bool ChartPen::overlaps_rows(double top, double bottom) const {
  return meets(top * sy - oy, (bottom - top) * sy, height);
}

ChartPen ganttview_pen(const GanttView* view, QorSurface* surface) {
  const MainContext* main = class_of<RootClass>(view)->context;
  const ProjectWindow* window = window_of(view);
  const QorGfxState state = state_of(surface);
  ChartPen pen{surface, 1.0, 1.0, 0.0, 0.0, state.pane_width, state.pane_height, false};
  if (main != nullptr) {
    pen.sx = main->scale_x;
    pen.sy = main->scale_y;
    pen.printing = main->printing != 0;
  }
  if (pen.printing) {
    pen.ox = window->print.chart_x;
    pen.oy = window->print.chart_y;
    pen.width = window->print.chart_width;
    pen.height = window->print.chart_height;
    return pen;
  }
  const PanePoint origin = surface == view->pane ? window->chart_offset : window->chart_image_origin;
  pen.ox = origin.x;
  pen.oy = origin.y;
  return pen;
}

// ---- paint and draw ----

int32_t ganttview_paint(ViewBase* self, QorSurface* surface, int32_t a, int32_t b) {
  auto* view = static_cast<GanttView*>(self);
  ProjectWindow* window = window_of(view);
  view->x = window->chart_offset.x;
  view->y = window->chart_offset.y;
  if (window->redraw_requested != 0 || window->redraw_all != 0) view->changed = 1;
  const QorGfxState image = state_of(surface);
  const QorGfxState pane = state_of(view->pane);
  const PanePoint old = window->chart_image_origin;
  window->chart_image_origin.x = recentred(old.x, view->x, pane.pane_width, image.pane_width);
  window->chart_image_origin.y = recentred(old.y, view->y, pane.pane_height, image.pane_height);
  const bool moved = old.x != window->chart_image_origin.x || old.y != window->chart_image_origin.y;
  if (!moved && view->changed == 0) return 0;
  view->changed = 0;
  // The whole image is painted again: bars of a layout that no longer applies (a bar kind
  // hidden, shorter rows, rows that moved) must not show through.
  host_gfx_set_colour(surface, palette_colour(view, PALETTE_CHART_BACKGROUND));
  host_gfx_rectangle(surface, 0, 0, std::min(image.pane_width, 16383), std::min(image.pane_height, 16383), 1);
  ChartPen pen = ganttview_pen(view, surface);
  host_gfx_set_colour(surface, palette_colour(view, 18));
  host_gfx_set_line(surface, 0, 2, 1, 0);
  const TickSpan span{pen.ox, pen.ox + pen.width, static_cast<double>(std::max(view->pixels_per_unit, 1)), pen.height,
                      pen.height};
  paint_ticks(pen, view, span);
  paint_date_line(pen, view, pen.height);
  paint_row_lines(pen, view);
  draw_children(view, pen, a, b);
  host_menu_check(view->frame, MENU_ACTUAL_BARS, view->show_actual);
  host_menu_check(view->frame, MENU_RESOURCE_BARS, view->show_resource);
  host_menu_check(view->frame, MENU_BASELINE_BARS, view->show_baseline);
  host_menu_check(view->frame, MENU_GRID, view->show_grid);
  return 0;
}

int32_t ganttview_draw(ViewBase* self, QorSurface*, int32_t, int32_t) {
  auto* view = static_cast<GanttView*>(self);
  ProjectWindow* window = window_of(view);
  const QorGfxState pane = state_of(view->pane);
  host_gfx_blit(window->chart_image, view->x - window->chart_image_origin.x, view->y - window->chart_image_origin.y,
                view->pane, 0, 0, pane.pane_width, pane.pane_height);
  host_gfx_set_line(view->pane, 2, 0, 1, 0);
  const struct { int32_t x, entry; } border[] = {{0, PALETTE_GRID}, {2, PALETTE_BORDER}, {4, PALETTE_GRID}};
  for (const auto& line : border) {
    host_gfx_set_colour(view->pane, palette_colour(view, line.entry));
    host_gfx_line_to(view->pane, line.x, 0, line.x, pane.pane_height);
  }
  return 0;
}

// ---- print ----

namespace {

// Where the chart part of the current page lies along the whole chart, in printer pixels.
struct PagePart {
  int32_t x_start, x_end;
  int32_t y_top, y_bottom;
  int32_t left_margin;  // printer pixels of the table's rest left of the chart on this page
};

// Page column F (the table's last) shows the units beside the table's rest; each later page
// column a full page of units. The start follows the chart's scroll position in whole units
// when only the shown width prints, and the shown top row when only the shown rows print.
PagePart page_part(const GanttView* view, const ProjectWindow* window, const MainContext* main, int32_t grid_width) {
  const PrintLayout& layout = window->print;
  const double sx = layout.scale_x, sy = layout.scale_y;
  const int32_t u = view->pixels_per_unit;
  const PageUnits units = page_units(grid_width, layout.table_rest, sx, u);
  PagePart part{};
  part.y_top = (main->print_switch_a != 0 ? static_cast<int32_t>(window->chart_offset.y * sy) : 0) +
               (layout.page_row - 1) * layout.rows_height;
  part.y_bottom = static_cast<int32_t>(sy * 5.0 + part.y_top + layout.rows_height);
  const double x0 = main->print_switch_e != 0 ? std::trunc(std::floor(window->chart_offset.x / u) * u * sx) : 0.0;
  if (layout.page_column == layout.table_pages) {
    part.x_start = static_cast<int32_t>(x0);
    part.x_end = static_cast<int32_t>(sx * u * units.beside_table + x0);
    part.left_margin = layout.table_rest;
  } else {
    const int32_t before = units.beside_table + (layout.page_column - layout.table_pages - 1) * units.full_page;
    part.x_start = static_cast<int32_t>(sx * before * u + x0);
    part.x_end = static_cast<int32_t>(part.x_start + sx * units.full_page * u);
  }
  return part;
}

// The chart's children drawn onto a printed page as draw_children draws them, taken from the
// print index: only those whose rows may reach the page are looked at, and the line attributes
// that the children never looked at would have left are owed as draw_children owes them.
void print_children(GanttView* view, const ChartPen& pen, ChartPrintIndex& index) {
  if (view->visible == 0) return;
  // device pixels of slack beyond the page, more than ChartPen::overlaps allows
  constexpr double kBandSlack = 4.0;
  const double top = (pen.oy - kBandSlack) / pen.sy, bottom = (pen.oy + pen.height + kBandSlack) / pen.sy;
  int32_t last_drawn = -1;
  for (IndexedChild* child : index.meeting(top, bottom)) {
    ViewBase* v = child->view;
    if ((child->is_row && ganttrow_off_surface(v, pen)) ||
        (child->is_arc && arcview_off_surface(static_cast<const ArcView*>(v), pen)))
      continue;
    if (LineSetter owed = index.owed_before(child->order, last_drawn)) owed(pen.surface);
    last_drawn = child->order;
    view_class(v)->draw(v, pen.surface, 0, 0);
  }
  if (LineSetter owed = index.owed_at_end(last_drawn)) owed(pen.surface);
}

void print_row_lines(const ChartPen& pen, const GanttView* view, const PagePart& part) {
  const double step = view->task_list->row_height * pen.sy;
  if (step < 1.0 || view->show_grid == 0) return;
  const int32_t width = part.x_end - part.x_start;
  for (int32_t y = part.y_top; y <= part.y_bottom; y = static_cast<int32_t>(step + y))
    host_gfx_line_to(pen.surface, 0, clamp_device(y - part.y_top), clamp_device(width), clamp_device(y - part.y_top));
}

}  // namespace

int32_t ganttview_print(ViewBase* self, QorSurface* printer) {
  auto* view = static_cast<GanttView*>(self);
  ProjectWindow* window = window_of(view);
  const MainContext* main = class_of<RootClass>(view)->context;
  PrintLayout& layout = window->print;
  if (main == nullptr || layout.page_column < layout.table_pages || view->pixels_per_unit < 1) return 0;
  const QorGfxState page = state_of(printer);
  const PagePart part = page_part(view, window, main, page.grid_width);
  const int32_t width = clamp_device(part.x_end - part.x_start), height = clamp_device(part.y_bottom - part.y_top);
  layout.chart_x = part.x_start;
  layout.chart_y = part.y_top;
  layout.chart_width = width;
  layout.chart_height = height;
  host_gfx_set_origin(printer, -part.left_margin, -layout.body_top);
  const QorRect16 clip{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
  host_gfx_clip(printer, &clip, 1);
  host_gfx_set_colour(printer, palette_colour(view, PALETTE_GRID));
  host_gfx_set_line(printer, 0, 2, 1, 0);
  const ChartPen pen = ganttview_pen(view, printer);
  paint_ticks(pen, view, {pen.ox, static_cast<double>(part.x_end), view->pixels_per_unit * pen.sx, height - 1, height});
  // over the whole page height: the page's clip cuts it at the chart's bottom
  paint_date_line(pen, view, page.pane_height);
  print_row_lines(pen, view, part);
  // a page printed outside the window's print (no index made for it) walks every child once
  if (window->chart_print_index != nullptr) {
    print_children(view, pen, *window->chart_print_index);
  } else {
    draw_children(view, pen, 0, 0);
  }
  host_gfx_set_line(printer, 2, 0, 1, 0);
  host_gfx_rectangle(printer, 0, 0, width, height, 0);
  host_gfx_set_line(printer, 0, 0, 1, 0);
  host_gfx_clip(printer, nullptr, 0);
  return 0;
}

}  // namespace zq

// Implements the time axis's printed strip (see time_axis_view.h): on every page column from the
// one where the chart starts, the axis's labels and ticks for the time units that page shows,
// at the print scale, framed. Page columns that hold only the table print nothing.
//
// A printed label is whole or left out: a date cut from its end ("04MAR2" of "04MAR27") reads as
// another date. When a major step is too narrow for the widest label of a page, the labels stand
// on every second, third, ... major tick, counted from the start of the axis, with as many steps
// as that label needs.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "qor/time_values.h"

#include "calendar/calendar_arithmetic.h"
#include "interactive/core/main_context.h"
#include "interactive/core/project_document.h"
#include "interactive/views/project_window.h"
#include "interactive/views/time_axis_view.h"

namespace zq {
namespace {

constexpr int32_t kWhite = 17;
constexpr int32_t kBlack = 18;
constexpr int32_t kLabelBuffer = kLargestLabelWidth;
constexpr double kSmallestLabelGap = 6;  // printer pixels (half a millimetre) after a label

struct Strip {
  double start;   // printer x of the strip's left edge along the whole chart
  int32_t width;  // printer pixels
  int32_t height;
  bool text_shown;  // the printer font is legible: labels are drawn
};

std::string_view label_of(char* buffer) {
  std::string_view text(buffer, kLabelBuffer);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool datetime_project(const TimeAxisView* self) {
  const ProjectDocument* document = self->document;
  std::string_view format(document->date_format_name, static_cast<size_t>(std::max(0, document->date_format_length)));
  while (!format.empty() && format.back() == ' ') format.remove_suffix(1);
  constexpr std::string_view kDatetime = "DATETIME";
  return format.size() == kDatetime.size() &&
         std::equal(format.begin(), format.end(), kDatetime.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

double text_width(QorSurface* printer, std::string_view text) {
  return host_gfx_text_clip(printer, text.data(), static_cast<int32_t>(text.size()));
}

// Draws a label `inset` right of its tick when it ends at least `gap` before the end of its
// `room`: neighbouring labels never run into each other, and a day letter never touches the grid
// line after it. A label that does not fit is left out whole.
void print_label(QorSurface* printer, const Strip& strip, std::string_view text, double room, double inset, double gap,
                 double x, int32_t y) {
  if (!strip.text_shown || text.empty() || inset + text_width(printer, text) + gap > room) return;
  host_gfx_text(printer, clamp_device(x + inset), clamp_device(y), text.data(), static_cast<int32_t>(text.size()));
}

// The major label of the tick at time `t`, formatted into `buffer`.
std::string_view major_label(const TimeAxisView* self, double t, char* buffer) {
  const double value = self->days_from_seconds != 0 ? t / QOR_SECONDS_PER_DAY : t;
  host_format_value_spec(self->major_format_handle, self->major_width, value, buffer, kLabelBuffer);
  return label_of(buffer);
}

// Where the strip's first major tick stands: its x on the strip and its time.
struct FirstTick {
  double x;
  double t;
};

// The major steps between printed major labels: 1 when every major label of the strip fits one
// step, else as many as its widest needs (labels of one format differ in width by their letters
// and digits: "01MAR27", "28MAY27"). `room` is what a label needs beside its text.
int64_t steps_per_major_label(const TimeAxisView* self, QorSurface* printer, const Strip& strip, FirstTick tick,
                              double step, double room) {
  if (!strip.text_shown || step <= 0) return 1;
  char buffer[kLabelBuffer];
  double widest = 0;
  for (double x = tick.x, t = tick.t; x <= strip.width; x += step) {
    widest = std::max(widest, text_width(printer, major_label(self, t, buffer)));
    t = zep::calendar_add(self->interval, t, static_cast<double>(self->increment), nullptr, 1);
  }
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil((widest + room) / step)));
}

void vertical(QorSurface* printer, double x, int32_t top, int32_t bottom) {
  host_gfx_line_to(printer, clamp_device(x), top, clamp_device(x), bottom);
}

void print_marks(TimeAxisView* self, QorSurface* printer, const Strip& strip, double sx, double sy) {
  const QorPaletteEntry* palette = self->window->palette;
  const WindowBase* window = self->window;
  const double unit = self->pixels_per_unit * sx;
  const double step = unit * self->increment;
  const int32_t mid = static_cast<int32_t>(std::ceil(strip.height / 2.0));
  const double text_height = (window->font_metric_a + window->font_metric_b) * sy;
  const int32_t pad = static_cast<int32_t>(std::ceil((strip.height - 2 * text_height) * 0.1));
  const int32_t major_y = static_cast<int32_t>(mid - pad - window->font_metric_b * sy);
  const int32_t minor_y = static_cast<int32_t>(mid + pad + window->font_metric_a * sy);
  const double inset = 2 * sx;
  const double gap = std::max(inset, kSmallestLabelGap);
  const bool minor_days = datetime_project(self);
  const bool minor_labels = timeaxis_minor_labels_shown(*self);
  auto k = static_cast<int64_t>(std::floor(strip.start / step));
  double x = k * step - strip.start;
  double t = zep::calendar_add(self->interval, self->axis_start, static_cast<double>(k * self->increment), nullptr, 1);
  const int64_t label_steps = steps_per_major_label(self, printer, strip, {x, t}, step, inset + gap);
  char buffer[kLabelBuffer];
  for (; x <= strip.width; ++k) {
    if (k % label_steps == 0)
      print_label(printer, strip, major_label(self, t, buffer), step * static_cast<double>(label_steps), inset, gap, x,
                  major_y);
    for (int32_t i = 0; i < self->increment; ++i) {
      if (minor_labels) {
        timeaxis_minor_label(*self, t, minor_days, buffer, kLabelBuffer);
        print_label(printer, strip, label_of(buffer), unit, inset, gap, x, minor_y);
      }
      x += unit;
      t = zep::calendar_add(self->interval, t, 1.0, nullptr, 1);
      if (i + 1 < self->increment) vertical(printer, x, mid, strip.height);
    }
    vertical(printer, x, 0, strip.height);
    host_gfx_set_colour(printer, palette[kWhite].colour);
    vertical(printer, x + 1, 0, strip.height);
    host_gfx_set_colour(printer, palette[kBlack].colour);
  }
  host_gfx_line_to(printer, 0, mid, clamp_device(std::min<double>(x, strip.width)), mid);
}

}  // namespace

int32_t timeaxis_print(ViewBase* view, QorSurface* printer) {
  auto* self = static_cast<TimeAxisView*>(view);
  auto* window = static_cast<ProjectWindow*>(self->window);
  const PrintLayout& layout = window->print;
  const MainContext* main = window->class_record->context;
  if (layout.page_column < layout.table_pages || self->pixels_per_unit < 1) return 0;
  QorGfxState page{}, pane{};
  host_gfx_state(printer, &page);
  host_gfx_state(self->pane, &pane);
  const double sx = layout.scale_x, sy = layout.scale_y;
  const PageUnits units = page_units(page.grid_width, layout.table_rest, sx, self->pixels_per_unit);
  const int32_t top = static_cast<int32_t>(window->axis_offset.y * sy);
  const int32_t bottom = static_cast<int32_t>(top + pane.pane_height * sy);
  const int32_t u = self->pixels_per_unit;
  const double start = main->print_switch_e == 0 ? 0.0 : std::trunc(u * sx * std::floor(window->chart_offset.x / u));
  Strip strip{start, 0, bottom - top, layout.text_shown != 0};
  if (layout.page_column == layout.table_pages) {
    strip.width = static_cast<int32_t>(units.beside_table * u * sx);
    host_gfx_set_origin(printer, -layout.table_rest, -layout.title_height);
  } else {
    const int32_t before = units.beside_table + (layout.page_column - layout.table_pages - 1) * units.full_page;
    strip.start = std::trunc(before * u * sx + start);
    strip.width = static_cast<int32_t>(units.full_page * u * sx);
    host_gfx_set_origin(printer, 0, -layout.title_height);
  }
  const QorRect16 clip{0, 0, static_cast<int16_t>(clamp_device(strip.width)),
                       static_cast<int16_t>(clamp_device(strip.height))};
  host_gfx_clip(printer, &clip, 1);
  host_gfx_set_colour(printer, self->window->palette[kBlack].colour);
  host_gfx_set_line(printer, 0, 0, 1, 0);
  print_marks(self, printer, strip, sx, sy);
  host_gfx_set_line(printer, 2, 0, 1, 0);
  host_gfx_rectangle(printer, 0, 0, clip.right, clip.bottom, 0);
  host_gfx_set_line(printer, 0, 0, 1, 0);
  host_gfx_clip(printer, nullptr, 0);
  return 0;
}

}  // namespace zq

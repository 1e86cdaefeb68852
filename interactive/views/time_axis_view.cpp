// Implements the time axis view (see time_axis_view.h): its layout and default label formats,
// the rendering of label rows and ticks into the window's axis image, the copy to the pane,
// rescaling by dragging a major tick, and its menu commands. The settings rows are in
// time_axis_settings.cpp.
//
// The axis is rendered only when the visible part leaves the rendered part of the image or its
// content changed; the rendered part is then centred on the visible part.
#include "interactive/views/time_axis_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "qor/time_values.h"

#include "base/host_access.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/views/project_window.h"
#include "interactive/views/time_scale.h"

namespace zq {
namespace {

constexpr int32_t kWhite = 17;
constexpr int32_t kBlack = 18;
constexpr int32_t kLightGrey = 19;
constexpr int32_t kLabelBuffer = kLargestLabelWidth;
constexpr int32_t kLabelInset = 2;
constexpr double kTickReach = 0.1;  // of a major step, either side of a tick
constexpr int32_t kHoverDeadZone = 10;
constexpr int32_t kShapeArrow = 2;
constexpr int32_t kShapeHand = 5;
constexpr int32_t kShapeResize = 10;
constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kNoticeUnknownFormat = 49;
constexpr int32_t kDefaultTypedWidth = 5;  // a typed format's width when none is typed
constexpr int32_t kHourWidth = 2;          // the hour of the day under hours: 0 to 23

TimeAxisView* axis_of(ViewBase* view) { return static_cast<TimeAxisView*>(view); }

// Drops trailing spaces and NULs but keeps leading ones; a negative length counts as zero. For
// example, "DATE" padded with four spaces to length 8 gives "DATE".
std::string_view trimmed(const char* text, int32_t length) {
  std::string_view view(text, static_cast<size_t>(std::max(0, length)));
  while (!view.empty() && (view.back() == ' ' || view.back() == '\0')) view.remove_suffix(1);
  return view;
}

// Only `name` is upper-cased before comparing, so `upper` must already be upper case: "date"
// matches "DATE", but nothing matches a lower-case `upper`.
bool same_name(std::string_view name, std::string_view upper) {
  return name.size() == upper.size() && std::equal(name.begin(), name.end(), upper.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

// Dereferences `view->document` without a check, so callers need a view that has a document.
std::string_view project_format(const ViewBase* view) {
  const ProjectDocument* document = view->document;
  return trimmed(document->date_format_name, document->date_format_length);
}

bool project_format_is(const ViewBase* view, std::initializer_list<std::string_view> names) {
  std::string_view format = project_format(view);
  return std::any_of(names.begin(), names.end(), [format](std::string_view n) { return same_name(format, n); });
}

// A view without a context counts as not measuring in seconds.
bool seconds_project(const ViewBase* view) {
  const zep::ProjectContext* context = view->document->context;
  return context != nullptr && context->time_unit_kind == zep::TIME_UNIT_SECONDS;
}

// Space-pads the whole field and copies the name without its NUL, so the field is never
// NUL-terminated. An empty name leaves all spaces and length 0.
void set_format(char* field, int32_t& length, const char* name) {
  std::memset(field, ' ', kAxisFormatLength);
  length = static_cast<int32_t>(std::strlen(name));
  std::memcpy(field, name, static_cast<size_t>(length));
}

// Setting `changed` makes update render even when the visible part still lies inside the image.
// Draw comes after update because it copies from the image that update fills.
void rerender(TimeAxisView* self) {
  self->changed = 1;
  view_class(self)->update(self);
  view_class(self)->draw(self, self->pane, 0, 0);
}

// ---- rendering ----

struct LabelRows {
  int32_t mid;
  int32_t major_y;
  int32_t minor_y;
};

// For example, with height 40, ascent 10 and descent 3: mid = 20, pad = ceil((40 - 26) * 0.1) = 2,
// major_y = 15 and minor_y = 32. When two text rows don't fit the height, pad goes to zero or
// below and both rows close in on the midline.
LabelRows label_rows(const TimeAxisView* self, int32_t height) {
  const WindowBase* window = self->window;
  const int32_t ascent = static_cast<int32_t>(window->font_metric_a);
  const int32_t descent = static_cast<int32_t>(window->font_metric_b);
  const int32_t mid = static_cast<int32_t>(std::ceil(height / 2.0));
  const int32_t pad = static_cast<int32_t>(std::ceil((height - 2.0 * (ascent + descent)) * 0.1));
  return {mid, mid - descent - pad, mid + ascent + pad};
}

// Draws `text` (formatted, trimmed) at (x, y), shortened from its end until it fits `room`.
void draw_label(TimeAxisView* self, QorSurface* image, const char* text, int32_t x, int32_t y, int32_t room) {
  // Trims across the whole buffer, then also strips leading spaces, so padding the format adds on
  // either side takes no room.
  std::string_view label = trimmed(text, kLabelBuffer);
  while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
  auto width = [&] { return host_text_extent(self->font, label.data(), static_cast<int32_t>(label.size())); };
  while (!label.empty() && width() > room) label.remove_suffix(1);
  // When not even one character fits the room, nothing is drawn.
  if (label.empty()) return;
  host_gfx_text(image, clamp_device(x), y, label.data(), static_cast<int32_t>(label.size()));
}

void draw_vertical(QorSurface* image, int32_t x, int32_t top, int32_t bottom) {
  host_gfx_line_to(image, clamp_device(x), top, clamp_device(x), bottom);
}

void render(TimeAxisView* self, QorSurface* image, int32_t width, int32_t height) {
  ProjectWindow* window = window_of(self);
  // Cleared first, so a render always consumes the pending change.
  self->changed = 0;
  host_gfx_set_fill_mode(image, 0);
  host_gfx_set_colour(image, palette_colour(self, kLightGrey));
  host_gfx_rectangle(image, 0, 0, std::min(width, 16383), height, 1);
  host_gfx_set_colour(image, palette_colour(self, kBlack));
  host_gfx_set_line(image, 1, 0, 1, 0);
  if (self->font != nullptr) host_gfx_select_font(image, self->font);
  const LabelRows rows = label_rows(self, height);
  // The width of one major step in pixels; it is also the room each label gets.
  const int32_t step = self->increment * self->pixels_per_unit;
  const bool datetime = project_format_is(self, {"DATETIME"});
  const bool minor_labels = timeaxis_minor_labels_shown(*self);
  char text[kLabelBuffer];
  int32_t last_tick = 0;
  // Steps begin at the image's origin, so every x from them is relative to the image, not to the
  // whole axis.
  for (const AxisStep& s : axis_steps(*self, window->axis_image_origin, width)) {
    // A seconds value is shown as days when this flag is set; a value of two days' seconds is
    // shown as 2.
    const double major = self->days_from_seconds != 0 ? s.time / QOR_SECONDS_PER_DAY : s.time;
    host_format_value_spec(self->major_format_handle, self->major_width, major, text, kLabelBuffer);
    draw_label(self, image, text, s.x + kLabelInset, rows.major_y, step);
    for (size_t i = 0; i < s.units.size(); ++i) {
      const AxisUnit& unit = s.units[i];
      if (minor_labels) {
        timeaxis_minor_label(*self, unit.time, datetime, text, kLabelBuffer);
        draw_label(self, image, text, unit.x + kLabelInset, rows.minor_y, step);
      }
      // A half-height separator goes at the start of each following unit. None is drawn after the
      // last unit, because the major tick at `end_x` takes that place.
      if (i + 1 < s.units.size()) draw_vertical(image, s.units[i + 1].x, rows.mid, height);
    }
    // Each major tick is a black full-height line with a white line one pixel to its right, then
    // the colour goes back to black for the next labels.
    draw_vertical(image, s.end_x, 0, height);
    host_gfx_set_colour(image, palette_colour(self, kWhite));
    draw_vertical(image, s.end_x + 1, 0, height);
    host_gfx_set_colour(image, palette_colour(self, kBlack));
    last_tick = s.end_x;
  }
  // With no steps, `last_tick` stays 0 and the midline has no length.
  host_gfx_line_to(image, 0, rows.mid, clamp_device(last_tick), rows.mid);
}

// ---- menu check marks, set when the axis renders ----

void check_group(QorFrameRecord* frame, std::initializer_list<int32_t> items, int32_t chosen) {
  for (int32_t item : items) host_menu_check(frame, item, 0);
  if (chosen != 0) host_menu_check(frame, chosen, 1);
}

// Only zoom factors 1 to 5 and 10 have their own item; any other factor checks the group's last
// item.
int32_t zoom_item(int32_t zoom) {
  switch (zoom) {
    case 1: return 1958;
    case 2: return 1959;
    case 3: return 1960;
    case 4: return 1961;
    case 5: return 1962;
    case 10: return 1963;
    default: return 1964;
  }
}

// DATETIME shares DATE width 7's item. A known name at a width no command sets, or an unknown
// name, falls to the group's last item, the same item the 7074 command's typed formats get.
int32_t major_item(const TimeAxisView* self) {
  std::string_view name = trimmed(self->major_format, self->major_format_length);
  const int32_t width = self->major_width;
  if (same_name(name, "DATETIME")) return 1966;
  if (same_name(name, "DATE")) return width == 7 ? 1966 : width == 5 ? 1965 : 1972;
  if (same_name(name, "MONYY")) return 1967;
  if (same_name(name, "MMYYS")) return 1968;
  if (same_name(name, "MMYYD")) return 1969;
  if (same_name(name, "MMDDYY")) return width == 5 ? 1970 : width == 8 ? 1971 : 1972;
  return 1972;
}

// Returns 0, so nothing in the group is checked, for any minor format other than DAY and DOWNAME.
int32_t minor_item(const TimeAxisView* self) {
  std::string_view name = trimmed(self->minor_format, self->minor_format_length);
  if (same_name(name, "DAY")) return 1977;
  if (same_name(name, "DOWNAME")) return 1978;
  return 0;
}

// Uses the same list as `kIncrements` in the command handler, so item 1909 + i matches command
// 7018 + i. For example, 12 is at index 7 and gives 1916; any increment not in the list gives
// 1920.
int32_t increment_item(int32_t increment) {
  constexpr int32_t kSteps[] = {1, 2, 3, 4, 5, 6, 7, 12, 14, 28, 30};
  for (int32_t i = 0; i < 11; ++i)
    if (kSteps[i] == increment) return 1909 + i;
  return 1920;
}

// Takes off the 10 that `choose_interval` adds for seconds projects, so 14 and 4 check the same
// item. Codes outside 1 to 8 check nothing.
int32_t interval_item(int32_t code) {
  constexpr int32_t kItems[] = {0,
                                MENU_INTERVAL_SECOND,
                                MENU_INTERVAL_MINUTE,
                                MENU_INTERVAL_HOUR,
                                MENU_INTERVAL_DAY,
                                MENU_INTERVAL_WEEK,
                                MENU_INTERVAL_MONTH,
                                MENU_INTERVAL_QUARTER,
                                MENU_INTERVAL_YEAR};
  const int32_t plain = code > 10 ? code - 10 : code;
  return plain >= 1 && plain <= 8 ? kItems[plain] : 0;
}

// The cell width has a floor of 1 so the zoom division can't divide by zero. For example, 48
// pixels per unit with 8-pixel cells is zoom 6, which has no item and checks the group's last one.
void set_check_marks(TimeAxisView* self) {
  QorFrameRecord* frame = self->window->frame;
  if (frame == nullptr) return;
  const int32_t cell = std::max<int32_t>(1, static_cast<int32_t>(self->window->char_width));
  check_group(frame, {1958, 1959, 1960, 1961, 1962, 1963, 1964}, zoom_item(self->pixels_per_unit / cell));
  check_group(frame, {1965, 1966, 1967, 1968, 1969, 1970, 1971, 1972}, major_item(self));
  check_group(frame, {1977, 1978}, minor_item(self));
  check_group(frame, {1909, 1910, 1911, 1912, 1913, 1914, 1915, 1916, 1917, 1918, 1919, 1920},
              increment_item(self->increment));
  check_group(frame,
              {MENU_INTERVAL_SECOND, MENU_INTERVAL_MINUTE, MENU_INTERVAL_HOUR, MENU_INTERVAL_DAY, MENU_INTERVAL_WEEK,
               MENU_INTERVAL_MONTH, MENU_INTERVAL_QUARTER, MENU_INTERVAL_YEAR},
              interval_item(self->interval));
}

// ---- commands ----

void next_argument() {
  for (int i = 0; i < 3; ++i) host_status_refresh();
}

// Command 7010: the increment typed as a number. One that is no whole number from 1 to 999 is
// refused with the notice naming them; nothing typed changes nothing.
void typed_increment(TimeAxisView* self) {
  const QorCommandContext* context = host_command_context();
  // Copies the arguments by value, because the status pop on the next line comes before they are
  // used.
  const QorCommandContext typed = context != nullptr ? *context : QorCommandContext{};
  host_status_pop();  // the arguments are read before a refusal's notice runs its dialog
  int32_t increment = 0;
  // Goes through the window's `set_increment`, which for this view's class ends in
  // `timeaxis_set_increment`.
  if (typed.argument_kind != QOR_ARGUMENT_NONE && typed_number_accepted(typed, 1, kLargestIncrement, &increment))
    window_class(self->window)->set_increment(self->window, increment);
}

void choose_major(TimeAxisView* self, const char* name, int32_t width) {
  set_format(self->major_format, self->major_format_length, name);
  self->major_width = width;
  // On a DATETIME project the major values are seconds, so the chosen date format gets them
  // converted to days.
  self->days_from_seconds = project_format_is(self, {"DATETIME"}) ? 1 : 0;
  // The handle is looked up again before rerendering, so the render uses the new format.
  timeaxis_lookup_format(self, true);
  rerender(self);
}

void choose_minor(TimeAxisView* self, const char* name, int32_t width) {
  set_format(self->minor_format, self->minor_format_length, name);
  self->minor_width = width;
  timeaxis_lookup_format(self, false);
  rerender(self);
}

// Command 7074: a major format typed as text, with an optional width (5 when not given). A
// width that is no whole number from 1 to the label buffer's 40 characters is refused with the
// notice naming them, and the format stays as it was.
void typed_major(TimeAxisView* self) {
  const QorCommandContext* context = host_command_context();
  // A missing or empty text argument pops the status and changes nothing.
  if (context == nullptr || context->argument_kind != QOR_ARGUMENT_TEXT || context->argument_length <= 0) {
    host_status_pop();
    return;
  }
  char name[kAxisFormatLength];
  std::memset(name, ' ', sizeof name);
  // A typed name longer than the field is cut to the field's length. Only the typed part is
  // upper-cased; the rest stays as spaces.
  const int32_t length = std::min(context->argument_length, kAxisFormatLength);
  std::memcpy(name, context->argument_text, static_cast<size_t>(length));
  host_text_upcase(name, length);
  next_argument();
  context = host_command_context();
  const QorCommandContext typed_width = context != nullptr ? *context : QorCommandContext{};
  host_status_pop();
  int32_t width = kDefaultTypedWidth;
  // A refused width returns before the lookup, so neither the format nor the width changes.
  if (typed_width.argument_kind != QOR_ARGUMENT_NONE &&
      !typed_number_accepted(typed_width, 1, kLargestLabelWidth, &width))
    return;
  int32_t handle = 0;
  // The fields are written only after the lookup succeeds. An unknown name shows the notice and
  // leaves the old format, width and handle in place.
  if (host_format_lookup(zep::owning_task_handle(), name, length, 'F', 0, &handle) != 0) {
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kNoticeUnknownFormat, nullptr, 0);
    return;
  }
  std::memcpy(self->major_format, name, sizeof name);
  self->major_format_length = static_cast<int32_t>(trimmed(name, length).size());
  self->major_width = width;
  self->major_format_handle = handle;
  // Unlike the menu choice, typing DATETIME itself on a DATETIME project turns the day conversion
  // off; typing DATE on that project turns it on.
  self->days_from_seconds =
      project_format_is(self, {"DATETIME"}) && !same_name(trimmed(name, length), "DATETIME") ? 1 : 0;
  rerender(self);
}

void choose_interval(TimeAxisView* self, int32_t code) {
  // A seconds project uses codes 10 above the plain ones, so the day interval is sent as its code
  // plus 10.
  if (seconds_project(self)) code += 10;
  window_class(self->window)->set_interval(self->window, code);
}

// Layout's default label formats by the project's date format.
void default_formats(TimeAxisView* self) {
  // The two date-like branches set DOWNAME with width 1. The TIME and fallback branches leave the
  // minor format empty, as layout set it, and leave `minor_width` unchanged.
  if (project_format_is(self, {"DATE", "YYQ", "MONYY", "YYMMDD", "MMDDYY", "DDMMYY"})) {
    set_format(self->major_format, self->major_format_length, "DATE");
    self->major_width = 7;
    set_format(self->minor_format, self->minor_format_length, "DOWNAME");
    self->minor_width = 1;
  } else if (project_format_is(self, {"DATETIME"})) {
    set_format(self->major_format, self->major_format_length, "DATETIME");
    self->major_width = 7;
    set_format(self->minor_format, self->minor_format_length, "DOWNAME");
    self->minor_width = 1;
  } else if (project_format_is(self, {"TIME", "HHMM", "MMSS", "HOUR"})) {
    set_format(self->major_format, self->major_format_length, "TIME");
    self->major_width = 8;
  } else {
    set_format(self->major_format, self->major_format_length, "F");
    self->major_width = 7;
  }
}

// The shown range, its start moved back one major step (invariant 1).
void follow_range(TimeAxisView* self) {
  const ProjectDocument* document = self->document;
  self->axis_end = document->range_end;
  // Steps the range's start back by one increment of the interval, so the first major step begins
  // before the range does.
  self->axis_start = step_time(self->interval, self->unit_factor, document->range_start, -self->increment);
}

// Maps any nonzero result of the base handler to 1.
int32_t axis_handle_event(ViewBase* self, int32_t* event) { return view_handle_event(self, event) != 0 ? 1 : 0; }

}  // namespace

// ---- geometry ----

std::vector<AxisStep> axis_steps(const TimeAxisView& view, int32_t origin, int32_t width) {
  std::vector<AxisStep> steps;
  const int32_t unit = view.pixels_per_unit;
  const int32_t step = view.increment * unit;
  // An empty list stops the division by a zero step on the next line.
  if (unit < 1 || view.increment < 1) return steps;
  // Starts at the whole step at or left of `origin`. For example, origin 130, unit 10 and
  // increment 3 give step 30 and first 4, so x starts at 120 (−10 in image terms) and time starts
  // 12 intervals after `axis_start`.
  const int64_t first = static_cast<int64_t>(std::floor(static_cast<double>(origin) / step));
  int64_t x = first * step;
  double time =
      zep::calendar_add(view.interval, view.axis_start, static_cast<double>(first * view.increment), nullptr, 1);
  // The loop runs while a step begins at or before the right edge, so the last step may extend
  // past `width`.
  while (x <= static_cast<int64_t>(width) + origin) {
    AxisStep s{static_cast<int32_t>(x - origin), time, {}, 0};
    // Each major step holds `increment` units, one interval apart in time and `unit` pixels apart.
    for (int32_t i = 0; i < view.increment; ++i) {
      s.units.push_back({static_cast<int32_t>(x - origin), time});
      x += unit;
      time = zep::calendar_add(view.interval, time, 1.0, nullptr, 1);
    }
    s.end_x = static_cast<int32_t>(x - origin);
    steps.push_back(std::move(s));
  }
  return steps;
}

bool timeaxis_minor_labels_shown(const TimeAxisView& view) {
  // A width of 0 hides minor labels under every interval. Month, quarter and year intervals, plain
  // or datetime, hide them at any width.
  if (view.minor_width == 0) return false;
  switch (view.interval) {
    case zep::INTERVAL_MONTH:
    case zep::INTERVAL_QTR:
    case zep::INTERVAL_YEAR:
    case zep::INTERVAL_DTMONTH:
    case zep::INTERVAL_DTQTR:
    case zep::INTERVAL_DTYEAR: return false;
    default: return true;
  }
}

bool on_major_tick(const TimeAxisView& view, int32_t pointer_x, int32_t* tick) {
  const double step = static_cast<double>(view.pixels_per_unit) * view.increment;
  if (step <= 0) return false;
  // Measures the pointer in major steps along the whole axis. For example, with a step of 50 and x
  // 0, a pointer at 103 gives q = 2.06, which is within 0.1 of tick 2; a pointer at 125 gives 2.5
  // and is on no tick.
  const double q = (view.x + pointer_x) / step;
  if (std::fabs(std::floor(q) - q) <= kTickReach) {
    if (tick != nullptr) *tick = static_cast<int32_t>(std::floor(q));
    return true;
  }
  if (std::fabs(std::ceil(q) - q) <= kTickReach) {
    if (tick != nullptr) *tick = static_cast<int32_t>(std::ceil(q));
    return true;
  }
  return false;
}

// ---- operations ----

void timeaxis_minor_label(const TimeAxisView& view, double t, bool days, char* text, int32_t size) {
  if (view.interval == zep::INTERVAL_DTHOUR) {
    // Under hourly datetime intervals the label is the seconds into the day, so one day and one
    // hour gives one hour's seconds, shown with the HOUR handle at width 2.
    const double of_day = t - std::floor(t / QOR_SECONDS_PER_DAY) * QOR_SECONDS_PER_DAY;
    host_format_value(of_day, kHourWidth, view.hour_format_handle, 0, text, size);
    return;
  }
  host_format_value(days ? t / QOR_SECONDS_PER_DAY : t, view.minor_width, view.minor_format_handle, 0, text, size);
}

void timeaxis_lookup_format(TimeAxisView* self, bool major) {
  const char* name = major ? self->major_format : self->minor_format;
  const int32_t length = major ? self->major_format_length : self->minor_format_length;
  int32_t& handle = major ? self->major_format_handle : self->minor_format_handle;
  // The lookup's result is not checked here; callers that must refuse an unknown format check it
  // themselves.
  host_format_lookup(zep::owning_task_handle(), name, length, 'F', 0, &handle);
}

int32_t timeaxis_clone(RootObject* self, RootObject** out) {
  // When the instance copy fails, returns 1 without calling the base clone.
  if (copy_instance(static_cast<TimeAxisView*>(self), out) != 0) return 1;
  return view_clone(self, out);
}

int32_t timeaxis_set_scale(ViewBase* view, int32_t zoom) {
  TimeAxisView* self = axis_of(view);
  const QorWindowSession* session = host_window_session();
  // For example, 8-pixel characters at zoom 3 give 24 pixels per unit. Without a session, each
  // zoom step is 1 pixel.
  self->pixels_per_unit = (session != nullptr ? session->char_width : 1) * zoom;
  rerender(self);
  return 0;
}

int32_t timeaxis_set_interval(ViewBase* view, int32_t code) {
  TimeAxisView* self = axis_of(view);
  // Takes the window's unit factor again, because `follow_range` steps the axis start with it
  // under the new interval.
  self->unit_factor = window_of(self)->unit_factor;
  self->interval = code;
  rerender(self);
  return 0;
}

int32_t timeaxis_set_increment(ViewBase* view, int32_t increment) {
  // An increment out of range is ignored without a notice and still returns 0.
  if (increment < 1 || increment > kLargestIncrement) return 0;
  TimeAxisView* self = axis_of(view);
  self->increment = increment;
  rerender(self);
  return 0;
}

int32_t timeaxis_layout(ViewBase* view) {
  TimeAxisView* self = axis_of(view);
  const ProjectWindow* window = window_of(self);
  self->unit_factor = window->unit_factor;
  self->interval = window->interval;
  self->pixels_per_unit = window->pixels_per_unit;
  self->increment = kOpeningIncrement;
  self->axis_start = self->document->range_start;
  self->axis_end = self->document->range_end;
  // Both formats are blanked first, so a project type without default minor labels ends up with an
  // empty minor format.
  set_format(self->major_format, self->major_format_length, "");
  set_format(self->minor_format, self->minor_format_length, "");
  default_formats(self);
  timeaxis_lookup_format(self, true);
  timeaxis_lookup_format(self, false);
  // The HOUR handle is looked up here once; it serves only the hourly minor labels.
  host_format_lookup(zep::owning_task_handle(), "HOUR", 4, 'F', 0, &self->hour_format_handle);
  return view_class(self)->measure(self);
}

int32_t timeaxis_update(ViewBase* view) {
  TimeAxisView* self = axis_of(view);
  ProjectWindow* window = window_of(self);
  // Follows the range before the base update, so the axis start is current when a render follows.
  follow_range(self);
  if (view_update(self) != 0) return 1;
  self->x = window->axis_offset.x;
  self->y = window->axis_offset.y;
  // A redraw requested on the window forces the whole axis to render again.
  if (window->redraw_requested != 0 || window->redraw_all != 0) self->changed = 1;
  const PanePoint image = pane_pixels(window->axis_image);
  const PanePoint pane = pane_pixels(self->pane);
  bool render_now = self->changed != 0;
  // Renders when the visible part starts left of the image's origin or its right edge passes the
  // image's right edge.
  if (self->x < window->axis_image_origin || image.x + window->axis_image_origin < pane.x + self->x) {
    // Centres the image on the visible part, with a floor of 0. For example, x 5000, an image 3000
    // wide and a pane 800 wide give origin 3900, so 5000 to 5800 sits mid-image. With x 1000 the
    // same sizes give −100, which becomes 0.
    window->axis_image_origin = std::max(0, static_cast<int32_t>(self->x - (image.x - pane.x) * 0.5));
    render_now = true;
  }
  if (render_now && window->axis_image != nullptr) {
    render(self, window->axis_image, image.x, pane.y);
    // Check marks are refreshed only on a render, so they follow the state as of the last render.
    set_check_marks(self);
  }
  // Runs even when nothing renders, because the base update already laid the view out.
  self->needs_layout = 0;
  return 0;
}

int32_t timeaxis_draw(ViewBase* view, QorSurface*, int32_t, int32_t) {
  TimeAxisView* self = axis_of(view);
  const ProjectWindow* window = window_of(self);
  if (self->pane == nullptr || window->axis_image == nullptr) return 0;
  const PanePoint pane = pane_pixels(self->pane);
  // Copies from the image offset by the rendered origin, so the image's x 0 lies at axis x
  // `axis_image_origin`.
  host_gfx_blit(window->axis_image, self->x - window->axis_image_origin, self->y - window->axis_offset.y, self->pane, 0,
                0, pane.x, pane.y);
  host_gfx_set_line(self->pane, 2, 0, 1, 0);
  const struct {
    int32_t x;
    int32_t entry;
  } border[] = {{0, kBlack}, {2, kWhite}, {4, kBlack}};
  for (const auto& line : border) {
    host_gfx_set_colour(self->pane, palette_colour(self, line.entry));
    host_gfx_line_to(self->pane, line.x, 0, line.x, clamp_device(pane.y));
  }
  host_gfx_line_to(self->pane, 0, clamp_device(pane.y), clamp_device(pane.x), clamp_device(pane.y));
  return 0;
}

int32_t timeaxis_hover(ViewBase* view) {
  TimeAxisView* self = axis_of(view);
  const int32_t x = self->frame != nullptr ? self->frame->pointer_x : 0;
  // Pointers within the first 10 pixels never show the resize shape.
  const bool tick = x >= kHoverDeadZone && on_major_tick(*self, x, nullptr);
  host_pointer_shape(self->pane, tick ? kShapeResize : kShapeArrow);
  return 0;
}

int32_t timeaxis_press(ViewBase* view) {
  TimeAxisView* self = axis_of(view);
  const int32_t x = self->frame != nullptr ? self->frame->pointer_x : 0;
  host_pointer_shape(self->pane, kShapeHand);
  int32_t tick = 0;
  // Refuses a press within the axis's first unit or off a tick and restores the arrow.
  if (self->x + x <= self->pixels_per_unit || !on_major_tick(*self, x, &tick)) {
    host_pointer_shape(self->pane, kShapeArrow);
    return 0;
  }
  const int32_t step = self->pixels_per_unit * self->increment;
  // The band starts one major step left of the grabbed tick and is one step wide, so dragging its
  // right edge resizes that step.
  const int32_t left = clamp_device(static_cast<double>(tick - 1) * step - self->x);
  const QorPoint16 left_top{static_cast<int16_t>(left), static_cast<int16_t>(clamp_device(self->y))};
  const QorPoint16 right_bottom{static_cast<int16_t>(clamp_device(static_cast<double>(left) + step)),
                                static_cast<int16_t>(clamp_device(pane_pixels(self->pane).y))};
  host_pointer_shape(self->pane, kShapeResize);
  host_pointer_track(self->pane, 0, nullptr, self, 1, 0, 0);
  QorPoint16 end{};
  host_gfx_rubber_band(self->pane, &left_top, &right_bottom, 1, &end);
  const int32_t cell = std::max<int32_t>(1, static_cast<int32_t>(self->window->char_width));
  // The new step width in cells per unit. For example, increment 2 with 8-pixel cells and a band
  // dragged to 96 pixels wide gives zoom 6, so 48 pixels per unit.
  const int32_t zoom = (end.x - left) / (self->increment * cell);
  window_class(self->window)->set_scale(self->window, zoom);
  return 0;
}

int32_t timeaxis_handle_command(ViewBase* view, int32_t command) {
  TimeAxisView* self = axis_of(view);
  WindowBase* window = self->window;
  constexpr int32_t kIncrements[] = {1, 2, 3, 4, 5, 6, 7, 12, 14, 28, 30};
  constexpr int32_t kZooms[] = {1, 2, 3, 4, 5, 10};
  constexpr struct {
    const char* name;
    int32_t width;
  } kMajors[] = {{"DATE", 5}, {"DATE", 7}, {"MONYY", 5}, {"MMYYS", 5}, {"MMYYD", 5}, {"MMDDYY", 5}, {"MMDDYY", 8}};
  // Command ranges index the tables: 7018 to 7028 cover all 11 increments (7025 gives 12), 7029 to
  // 7034 cover the 6 zooms, and 7035 to 7041 cover the 7 major choices. Unknown commands do
  // nothing and still return 0.
  if (command == 7010)
    typed_increment(self);
  else if (command >= 7018 && command <= 7028)
    window_class(window)->set_increment(window, kIncrements[command - 7018]);
  else if (command >= 7029 && command <= 7034)
    window_class(window)->set_scale(window, kZooms[command - 7029]);
  else if (command >= 7035 && command <= 7041)
    choose_major(self, kMajors[command - 7035].name, kMajors[command - 7035].width);
  else if (command == 7050)
    choose_minor(self, "DAY", 2);
  else if (command == 7051)
    choose_minor(self, "DOWNAME", 1);
  else if (command == 7074)
    typed_major(self);
  else if (command >= 7086 && command <= 7093)
    choose_interval(self, command - 7086 + zep::INTERVAL_SECOND);
  else if (command >= 7094 && command <= 7104)
    choose_interval(self, zep::INTERVAL_DAY);
  // Commands 7094 to 7104 all choose the day interval.
  return 0;
}

int32_t register_time_axis_view(ClassRegistry* registry) {
  TimeAxisClass* record = nullptr;
  TimeAxisView* prototype = nullptr;
  // Returns 1 when the base registration fails, before any field of the record is touched.
  if (begin_class_registration(registry, RegistryWord::time_axis_view, RegistryWord::view_base, &record, &prototype) !=
      0)
    return 1;
  // The kind is exactly 8 characters, space-padded, and the help entry is space-filled before its
  // 7 characters go in.
  std::memcpy(record->kind, "GVIEW   ", sizeof record->kind);
  record->help_entry.length = 7;
  std::memset(record->help_entry.text, ' ', sizeof record->help_entry.text);
  std::memcpy(record->help_entry.text, "HGTAVIE", 7);
  record->clone = timeaxis_clone;
  record->set_scale = timeaxis_set_scale;
  record->set_interval = timeaxis_set_interval;
  record->set_increment = timeaxis_set_increment;
  record->layout = timeaxis_layout;
  record->handle_command = timeaxis_handle_command;
  record->update = timeaxis_update;
  record->draw = timeaxis_draw;
  record->print = timeaxis_print;
  record->handle_event = axis_handle_event;
  record->press = timeaxis_press;
  record->hover = timeaxis_hover;
  record->save_settings = timeaxis_save_settings;
  record->load_settings = timeaxis_load_settings;
  return 0;
}

}  // namespace zq

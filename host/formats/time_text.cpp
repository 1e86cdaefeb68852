// Implements the rendering of datetimes and times (see time_text.h for the layouts).
#include "host/formats/time_text.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "host/formats/civil_date.h"
#include "host/formats/date_services.h"
#include "host/formats/date_text.h"
#include "host/formats/number_text.h"

namespace qor::formats {
namespace {

// How much of a clock reading is shown: hours only, hours and minutes, or down to seconds
// with `decimals` digits.
enum class ClockParts { kNone, kHours, kMinutes, kSeconds };

struct ClockLayout {
  ClockParts parts;
  int decimals;  // seconds layouts only
};

int64_t power_of_ten(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// `seconds` counted in the layout's units (10^-decimals seconds, minutes or hours), truncated
// as floor_to_unit does; nothing when too large to count.
std::optional<int64_t> count_units(double seconds, const ClockLayout& c) {
  switch (c.parts) {
    case ClockParts::kSeconds: return floor_to_unit(seconds * static_cast<double>(power_of_ten(c.decimals)));
    case ClockParts::kMinutes: return floor_to_unit(seconds / 60);
    default: return floor_to_unit(seconds / 3600);
  }
}

int64_t units_per_hour(const ClockLayout& c) {
  switch (c.parts) {
    case ClockParts::kSeconds: return 3600 * power_of_ten(c.decimals);
    case ClockParts::kMinutes: return 60;
    default: return 1;
  }
}

// Texts are built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal put
// before a temporary string.
std::string two_digits(int64_t n) {
  std::string text(n < 10 ? 1 : 0, '0');
  text += std::to_string(n);
  return text;
}

// "8:30:00.00", "8:30", "8" for a count of the layout's units; a datetime's clock pads its
// hours to two digits ("08:30"), a time's does not.
std::string clock_text(int64_t count, const ClockLayout& c, bool pad_hours) {
  int64_t per_hour = units_per_hour(c);
  std::string text = pad_hours ? two_digits(count / per_hour) : std::to_string(count / per_hour);
  if (c.parts == ClockParts::kHours) return text;
  int64_t per_minute = per_hour / 60;
  text += ':';
  text += two_digits(count / per_minute % 60);
  if (c.parts == ClockParts::kMinutes) return text;
  int64_t per_second = per_minute / 60;
  text += ':';
  text += two_digits(count / per_second % 60);
  if (c.decimals > 0) {
    std::string fraction = std::to_string(count % per_second);
    text += '.';
    text.append(static_cast<size_t>(c.decimals) - fraction.size(), '0');
    text += fraction;
  }
  return text;
}

// Layouts from the richest to the poorest: seconds with d, d-1, ..., 0 decimals, then
// minutes, then hours.
std::vector<ClockLayout> clock_layouts(int decimals, bool with_seconds, bool with_minutes) {
  std::vector<ClockLayout> out;
  if (with_seconds) {
    for (int d = decimals; d >= 0; --d) out.push_back({ClockParts::kSeconds, d});
  }
  if (with_minutes) out.push_back({ClockParts::kMinutes, 0});
  out.push_back({ClockParts::kHours, 0});
  return out;
}

// ---- DATETIME ----

// The text of one datetime layout, or nothing when the day is outside the date range.
std::optional<std::string> datetime_text(double seconds, const ClockLayout& c, bool four_digit_year) {
  std::optional<int64_t> day;
  int64_t count = 0;
  if (c.parts == ClockParts::kNone) {
    day = floor_to_unit(seconds / static_cast<double>(kSecondsPerDay));
  } else {
    double whole_day = std::floor(seconds / static_cast<double>(kSecondsPerDay));
    double second_of_day = seconds - whole_day * static_cast<double>(kSecondsPerDay);
    std::optional<int64_t> units = count_units(second_of_day, c);
    if (!units || !(std::fabs(whole_day) < 1e15)) return std::nullopt;
    day = static_cast<int64_t>(whole_day);
    count = *units;
    int64_t per_day = 24 * units_per_hour(c);
    if (count >= per_day) {  // a rounding error just below midnight counts as midnight
      count -= per_day;
      ++*day;
    }
  }
  if (!day || *day < kFirstDay || *day > kLastDay) return std::nullopt;
  std::string text = day_month_year_text(*day, four_digit_year);
  if (c.parts != ClockParts::kNone) {
    text += ':';
    text += clock_text(count, c, true);
  }
  return text;
}

// ---- times ----

// `seconds` in a clock layout with its sign; nothing when it is too large to count.
std::optional<std::string> signed_clock_text(double seconds, const ClockLayout& c) {
  std::optional<int64_t> count = count_units(std::fabs(seconds), c);
  if (!count) return std::nullopt;
  std::string text = clock_text(*count, c, false);
  return (seconds < 0 && *count > 0 ? "-" : "") + text;
}

std::string mmss_text(double seconds, int width) {
  std::optional<int64_t> count = floor_to_unit(std::fabs(seconds));
  if (!count) return std::string(static_cast<size_t>(width), '*');
  std::string sign = seconds < 0 && *count > 0 ? "-" : "";
  std::string text = sign + std::to_string(*count / 60) + ":" + two_digits(*count % 60);
  if (static_cast<int>(text.size()) <= width) return right_align(text, width);
  return fit_or_stars(sign + std::to_string(*count / 60), width);
}

std::string first_fitting_clock(double seconds, const std::vector<ClockLayout>& layouts, int width) {
  for (const ClockLayout& c : layouts) {
    std::optional<std::string> text = signed_clock_text(seconds, c);
    if (text && static_cast<int>(text->size()) <= width) return right_align(*text, width);
  }
  return std::string(static_cast<size_t>(width), '*');
}

}  // namespace

std::string render_datetime(double seconds, int width, int decimals) {
  std::vector<ClockLayout> layouts = clock_layouts(decimals, true, true);
  layouts.push_back({ClockParts::kNone, 0});
  for (const ClockLayout& c : layouts) {
    for (bool four_digit_year : {true, false}) {
      std::optional<std::string> text = datetime_text(seconds, c, four_digit_year);
      if (!text) return std::string(static_cast<size_t>(width), '*');
      if (static_cast<int>(text->size()) <= width) return right_align(*text, width);
    }
  }
  return std::string(static_cast<size_t>(width), '*');
}

std::string render_time(const FormatSpec& spec, double seconds, int width, int decimals) {
  switch (spec.id) {
    case FormatId::kTime: return first_fitting_clock(seconds, clock_layouts(decimals, true, true), width);
    case FormatId::kHhmm: return first_fitting_clock(seconds, clock_layouts(0, false, true), width);
    case FormatId::kHour: return render_fixed(seconds / 3600, width, decimals);
    case FormatId::kMmss: return mmss_text(seconds, width);
    default: return std::string(static_cast<size_t>(width), '*');
  }
}

}  // namespace qor::formats

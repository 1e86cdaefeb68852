// Implements the shared time scale (see time_scale.h).
#include "interactive/views/time_scale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "qor/time_values.h"

#include "base/relative_tolerance.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/interval_code.h"

namespace zq {
namespace {

// Three units of margin are kept left of the range so that the first bar never touches the
// pane's edge.
constexpr double kLeftMarginUnits = 3.0;

// Drops trailing blanks and NULs, then upper-cases, so that a padded or mixed-case name such as
// "Date    " compares equal to "DATE".
std::string trimmed_upper(std::string_view text) {
  std::string out(text);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// interval_code takes a blank-padded name, so the name is laid into a buffer of blanks; an unknown
// name (a negative code) becomes 0.
int32_t code_of_name(const char* name) {
  char padded[zep::INTERVAL_NAME_LENGTH];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, name, std::strlen(name));
  return std::max(0, zep::interval_code(padded));
}

}  // namespace

double interval_unit_factor(int32_t code) {
  switch (code) {
    case zep::INTERVAL_MINUTE:
    case zep::INTERVAL_DTMINUTE: return 60.0;
    case zep::INTERVAL_HOUR:
    case zep::INTERVAL_DTHOUR: return 3600.0;
    case zep::INTERVAL_WEEK: return 7.0;
    // The monthly factors are averages of a 365-day year; stepping by these intervals goes through
    // calendar arithmetic in step_time instead.
    case zep::INTERVAL_MONTH: return 365.0 / 12.0;
    case zep::INTERVAL_QTR: return 91.25;
    case zep::INTERVAL_YEAR: return 365.0;
    case zep::INTERVAL_DTDAY: return QOR_SECONDS_PER_DAY;
    case zep::INTERVAL_DTWEEK: return 604800.0;
    case zep::INTERVAL_DTMONTH: return 2628000.0;
    case zep::INTERVAL_DTQTR: return 7884000.0;
    case zep::INTERVAL_DTYEAR: return 31536000.0;
    // Every other code, DAY and the workday codes among them, counts one time-value unit per
    // interval unit.
    default: return 1.0;
  }
}

bool interval_is_monthly(int32_t code) {
  switch (code) {
    case zep::INTERVAL_MONTH:
    case zep::INTERVAL_QTR:
    case zep::INTERVAL_YEAR:
    case zep::INTERVAL_DTMONTH:
    case zep::INTERVAL_DTQTR:
    case zep::INTERVAL_DTYEAR: return true;
    default: return false;
  }
}

int32_t opening_interval(int32_t option_code, std::string_view date_format) {
  const std::string format = trimmed_upper(date_format);
  // A date interval under a DATETIME format takes its DT form by offset, which holds only while
  // DAY..YEAR and DTDAY.. lie in the same order: DAY becomes DTDAY, WEEK becomes DTWEEK.
  if (format == "DATETIME" && option_code >= zep::INTERVAL_DAY && option_code <= zep::INTERVAL_YEAR)
    return option_code + (zep::INTERVAL_DTDAY - zep::INTERVAL_DAY);
  const bool no_scale = option_code == -1 || option_code == zep::INTERVAL_WEEKDAY ||
                        option_code == zep::INTERVAL_WORKDAY || option_code == zep::INTERVAL_DTWRKDAY;
  // Only codes with no scale of their own fall back on a default chosen by the format; an unknown
  // format gives BLANK.
  if (!no_scale) return option_code;
  if (format == "DATE") return code_of_name("DAY");
  if (format == "TIME") return code_of_name("HOUR");
  if (format == "DATETIME") return code_of_name("DTDAY");
  return zep::INTERVAL_BLANK;
}

double step_time(int32_t code, double factor, double time, double units) {
  if (interval_is_monthly(code)) return zep::calendar_add(code, time, units, nullptr, 1);
  return time + units * factor;
}

double span_pixels(double start, double end, int32_t pixels_per_unit, int32_t code, double factor) {
  // The span starts kLeftMarginUnits back from start, stepped the interval's own way, and
  // calendar_duration counts the interval units from there to end.
  const double left = step_time(code, factor, start, -kLeftMarginUnits);
  return zep::calendar_duration(code, left, end, nullptr) * pixels_per_unit;
}

bool span_too_wide(double span, double tolerance) { return span - kLargestSpan > tolerance; }

// Scaling by at least kLargestSpan keeps rounding near the limit from rejecting a span that just
// fits.
double span_tolerance(double span) { return std::max(std::fabs(span), kLargestSpan) * zep::RELATIVE_TOLERANCE; }

}  // namespace zq

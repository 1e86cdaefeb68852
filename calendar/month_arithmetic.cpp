// Implements month, quarter and year arithmetic (see month_arithmetic.h).
// Uses only services reached through the service root.
#include "calendar/month_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "base/missing_value.h"
#include "calendar/calendar_time.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr double kMonthDays = 30.0;
constexpr double kQuarterDays = 91.0;
constexpr double kYearDays = 365.0;
// Further than this many months lies beyond the host's dates anyway.
constexpr double kMonthLimit = 1.0e7;

struct CivilDay {
  int32_t year;
  int32_t month;  // 1..12
  int32_t day;    // 1..31
};

bool is_datetime_code(int32_t code) { return code >= INTERVAL_DTMONTH; }

int32_t months_per_unit(int32_t code) {
  switch (code) {
    case INTERVAL_QTR:
    case INTERVAL_DTQTR: return 3;
    case INTERVAL_YEAR:
    case INTERVAL_DTYEAR: return 12;
    default: return 1;
  }
}

// The civil day that holds the date `day`; false when it is missing or not one of the host's.
bool split_day(double day, CivilDay* out) {
  double whole = host_date_normalize(day + DAY_FLOOR_EPSILON);
  if (is_missing(whole)) return false;
  if (host_date_split(whole, &out->year, &out->month, &out->day) != 0) return false;
  return out->year >= 0 && out->month >= 0 && out->day >= 0;
}

// The day as a duration counts it: months have 30 days, February ends on its 30th.
int32_t counted_day(const CivilDay& d) {
  if (d.month == 2 && d.day >= 28) return 30;
  return std::min(d.day, 30);
}

// The first day of the month numbered `months` from year 0 (year × 12 + month - 1).
double first_of_month(int64_t months) {
  int64_t year = months >= 0 ? months / 12 : -((-months + 11) / 12);
  int64_t month = months - year * 12 + 1;
  return host_date_make(static_cast<int32_t>(month), 1, static_cast<int32_t>(year));
}

}  // namespace

bool is_month_code(int32_t code) {
  return (code >= INTERVAL_MONTH && code <= INTERVAL_YEAR) || (code >= INTERVAL_DTMONTH && code <= INTERVAL_DTYEAR);
}

double month_duration(int32_t code, double a, double b) {
  if (!is_month_code(code) || is_missing(a) || is_missing(b)) return MISSING_VALUE;
  if (is_datetime_code(code)) {
    a /= QOR_SECONDS_PER_DAY;
    b /= QOR_SECONDS_PER_DAY;
  }
  CivilDay from{}, to{};
  if (!split_day(a, &from) || !split_day(b, &to)) return MISSING_VALUE;
  double years = to.year - from.year;
  double months = to.month - from.month;
  double days = counted_day(to) - counted_day(from);
  switch (months_per_unit(code)) {
    case 3: return 4.0 * years + months / 3.0 + days / kQuarterDays;
    case 12: return years + months / 12.0 + days / kYearDays;
    default: return 12.0 * years + months + days / kMonthDays;
  }
}

double month_add(int32_t code, double a, double duration) {
  if (!is_month_code(code) || is_missing(a) || is_missing(duration)) return MISSING_VALUE;
  if (std::fabs(duration) <= TIME_TOLERANCE) return a;
  double whole_units = std::floor(duration);
  if (std::fabs(whole_units) > kMonthLimit) return MISSING_VALUE;
  bool datetime = is_datetime_code(code);
  double day = datetime ? day_of_datetime(a) : a;
  double time_of_day = datetime ? a - day * QOR_SECONDS_PER_DAY : 0.0;
  CivilDay from{};
  if (!split_day(day, &from)) return MISSING_VALUE;
  int32_t step = months_per_unit(code);
  int64_t target = int64_t{from.year} * 12 + (from.month - 1) + static_cast<int64_t>(whole_units) * step;
  double first = first_of_month(target);
  double next_month = first_of_month(target + 1);
  double unit_end = first_of_month(target + step);
  if (is_missing(first) || is_missing(next_month) || is_missing(unit_end)) return MISSING_VALUE;
  double result = std::min(first + from.day - 1, next_month) + (duration - whole_units) * (unit_end - first);
  return datetime ? result * QOR_SECONDS_PER_DAY + time_of_day : result;
}

}  // namespace zep

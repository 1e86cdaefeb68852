// Implements the host's date services (see date_services.h).
#include "host/formats/date_services.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "host/data/missing_value.h"

namespace qor::formats {

bool day_in_range(double v) {
  if (data::is_missing(v)) return false;
  // Comparing floor(v) rather than v lets any time of the last day count, e.g. 6588974.9 floors to
  // kLastDay and is in range, while -138061.5 floors to -138062 and falls just below kFirstDay.
  double day = std::floor(v);
  return day >= static_cast<double>(kFirstDay) && day <= static_cast<double>(kLastDay);
}

std::optional<CivilDate> date_split(double days) {
  if (!day_in_range(days)) return std::nullopt;
  return civil_from_days(static_cast<int64_t>(std::floor(days)));
}

double date_make(int month, int day, int year) {
  // The date is checked before days_from_civil is asked for it, so a month such as 13 gives
  // missing instead of being carried into the next year.
  if (!civil_date_valid(year, month, day)) return data::missing_value();
  int64_t n = days_from_civil(year, month, day);
  if (n < kFirstDay || n > kLastDay) return data::missing_value();
  return static_cast<double>(n);
}

double date_normalize(double days) {
  if (!day_in_range(days)) return data::missing_value();
  return std::floor(days);
}

double datetime_from_unix_local(int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  localtime_r(&t, &local);
  int64_t day = days_from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // tm_sec can be 60 on a leap second; clamping it to 59 keeps the second inside its own day.
  int64_t second = local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59);
  return static_cast<double>(day * kSecondsPerDay + second);
}

double datetime_now() { return datetime_from_unix_local(static_cast<int64_t>(std::time(nullptr))); }

// Taking today from datetime_now means both read one clock; floor rather than truncation keeps
// days before 1960, whose seconds are negative, on the earlier day.
double date_today() { return std::floor(datetime_now() / static_cast<double>(kSecondsPerDay)); }

}  // namespace qor::formats

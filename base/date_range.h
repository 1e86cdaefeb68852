// The range of dates that the output data sets can write as dates, for the module's own checks.
//
// Invariants:
//  (1) the range runs from 1 January 1582, the first day of the host's date services, to
//      31 December 9999, the last day a stored date cell can show (a data set keeps dates as
//      four-digit ISO years: host/data/iso_calendar.h); day numbers count from 1 January 1960
//      (the host's day zero). The host's date formats go on to the year 19999, but a date past
//      9999 would reach the data set as a raw number;
//  (2) a datetime is inside the range when its day (seconds divided by 86,400, rounded down)
//      is; a missing value is never inside it.
// A date the formats cannot write must not reach an output data set as a raw number: callers
// refuse it (a typed value) or report it (a computed date).
#pragma once

#include <cmath>

#include "qor/time_values.h"

#include "base/missing_value.h"

namespace zep {

inline constexpr double FIRST_WRITABLE_DAY = -138061.0;  // 1582-01-01
inline constexpr double LAST_WRITABLE_DAY = 2936549.0;   // 9999-12-31

inline bool day_is_writable(double day) {
  return !is_missing(day) && day >= FIRST_WRITABLE_DAY && std::floor(day) <= LAST_WRITABLE_DAY;
}

inline bool datetime_is_writable(double seconds) {
  return !is_missing(seconds) && day_is_writable(std::floor(seconds / QOR_SECONDS_PER_DAY));
}

// Whether a computed date can be written: a missing one is written as missing, any other must
// lie in the range; `seconds` when times are datetimes, else days.
inline bool computed_date_writable(double value, bool seconds) {
  if (is_missing(value)) return true;
  return seconds ? datetime_is_writable(value) : day_is_writable(value);
}

}  // namespace zep

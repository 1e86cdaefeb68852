// The range of dates that the host's date formats can write, for the module's own checks.
//
// Invariants:
//  (1) the range runs from 1 January 1582 to 31 December 19999, as day numbers counted from
//      1 January 1960 (the host's day zero), the same bounds as the host's date services;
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
inline constexpr double LAST_WRITABLE_DAY = 6588974.0;   // 19999-12-31

inline bool day_is_writable(double day) {
  return !is_missing(day) && day >= FIRST_WRITABLE_DAY && std::floor(day) <= LAST_WRITABLE_DAY;
}

inline bool datetime_is_writable(double seconds) {
  return !is_missing(seconds) && day_is_writable(std::floor(seconds / QOR_SECONDS_PER_DAY));
}

}  // namespace zep

// The rules every time value and float of the schedule output follows when it is written:
// snapping to whole units, inclusive finishes and the conversion of dates to datetimes; and
// the rule of the amounts of the usage output.
//
// Invariants:
//  (1) a missing value stays missing under every rule here (none of them does arithmetic on it);
//  (2) snapping moves a value only when it lies within one tolerance of a whole number (of its
//      units, or of seconds for the part of a day of a date), so whole values and values
//      farther from whole ones never move;
//  (3) the engine keeps finishes exclusive (the first instant after the work); a finish is
//      written inclusive (input/inclusive_finish.h) only when the run has an interval;
//  (4) a time in seconds as written moves only when it lies farther than one tolerance from a
//      whole second, and then by no more than the tolerance.
//
// Called only on the module thread; nothing here fails.
#pragma once

#include <cmath>
#include <cstdint>

#include "qor/time_values.h"

#include "base/missing_value.h"
#include "base/short_decimal.h"

#include "input/inclusive_finish.h"

namespace zep {

// A time value v becomes n = floor(v + tol) when (v + tol) - n <= 2 x tol; otherwise it stays.
// Inline: the writers apply it to every date of every row.
inline double snap_time_value(double v, double tol) {
  if (is_missing(v)) return v;
  double n = std::floor(v + tol);
  return (v + tol) - n <= 2 * tol ? n : v;
}

// snap_time_value, and then a value within tol of 0 becomes 0 (floats and durations).
double snap_float(double v, double tol);

// A time of a run counted in days, as seconds for datetime output: days x 86,400 snapped within
// tol, as a run counted in seconds snaps its own. A part of a day (a tenth, a third) is seldom
// exact in binary, and its seconds would otherwise come out a hair off the whole second.
double day_time_in_seconds(double days, double tol);

// A span of days (a float) of a run counted in days whose dates are written as datetimes: whole
// seconds of it within tol, as a run counted in seconds measures it; a span between whole
// seconds stays as it is. Missing stays missing.
double day_span_in_whole_seconds(double days, double tol);

// The rule of day_date_in_whole_seconds for a date with a part of a day (or any date under a
// tolerance outside 0..1); `day` is floor(days).
double day_part_in_whole_seconds(double days, double day, double tol);

// A date of a run counted in days that is written as a date: a part of a day within tol of a
// whole second becomes that second, held as a date column reads its text back (the day plus the
// seconds / 86,400), so that it is written as whole seconds and reads back to the same value.
// Whole days, dates farther from a whole second and missing values stay as they are.
// Inline: the writers apply it to every date of every row, most of them missing or whole days.
inline double day_date_in_whole_seconds(double days, double tol) {
  if (is_missing(days)) return days;
  double day = std::floor(days);
  // Most dates are whole days; with a tolerance between 0 and 1 their zero seconds snap to 0
  // and the sum of day_part_in_whole_seconds is day + 0.0 (which also turns -0 into 0).
  if (days == day && tol > 0 && tol < 1) return day + 0.0;
  return day_part_in_whole_seconds(days, day, tol);
}

// A time of a run counted in seconds (datetimes or times of day), or of a run counted in days
// whose dates are written as datetimes (once in seconds), as it is written: one between
// whole seconds (where the rule puts it: after a share of the work, a part of a minute, an
// inclusive finish a hundredth before its end) becomes the fewest decimals of a second within
// tol, so that the rounding of the arithmetic that reached it does not show (08:02:19.2, not
// 28939.199999999997); a time within tol of a whole second, and a missing one, stays as it is.
// Inline: the writers apply it to every date of every row, nearly all of them whole seconds.
inline double second_time_written(double v, double tol) {
  if (is_missing(v)) return v;
  double n = std::floor(v + tol);
  if ((v + tol) - n <= 2 * tol) return v;
  return short_decimal_within(v, tol);
}

// v - offset, or v when it is missing.
double shifted_unless_missing(double v, double offset);

// v x factor, or v when it is missing.
double scaled_unless_missing(double v, double factor);

// An amount of resource usage or availability as a person reads it: the nearest value with at
// most nine decimals (amounts are equal for the scheduler within 1e-9), so that 0.1 + 0.2 is
// written as 0.3 and a level used up to the last bit of rounding as 0, never as -0. Amounts
// too large for nine decimals in a double keep as many as it holds; missing stays missing.
double settle_amount(double v);

}  // namespace zep

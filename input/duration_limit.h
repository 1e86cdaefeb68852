// The largest duration the date arithmetic can carry: durations and lags at or above it (in
// duration units, after INTPER= scaling) are refused as input.
//
// Dates are doubles: day numbers in day runs and second counts in second runs. A date plus a
// duration stays a whole number exactly as long as the sum is below 2^53 (about 9.007e15). The
// widest unit a second run multiplies by is a week (604800 s): 1e10 weeks are 6.048e15 s, and a
// date of this era (below 4e9 s) added to it stays under 2^53. Month, quarter and year units go
// through the calendar, which ends the run with an error of its own for dates beyond its range
// rather than giving wrong ones. No real project comes near 1e10 units (ten billion days), so the limit refuses only
// values that are mistakes, such as 1e200, which would otherwise give dates that lose whole units
// and a run that reports success with wrong results.
#pragma once

#include <cmath>

namespace zep {

inline constexpr double kDurationLimit = 1e10;

// True when `units` (a duration or lag in duration units, after INTPER= scaling) is too large
// in size for exact date arithmetic. Infinities count as too large; a missing value (NaN) does not.
inline bool duration_beyond_limit(double units) { return std::fabs(units) >= kDurationLimit; }

}  // namespace zep

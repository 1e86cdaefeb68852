// The rule that tells a fractional duration from a whole one, for the activity input, the
// requirements and the interactive procedure's edits alike: a run whose durations are fractional
// counts them in other units (zep/time_units.h), so a duration typed later must be judged by the
// same rule as one read.
//
// Invariant: d is fractional when its part above the whole number floor(d + tol) exceeds the
// relative tolerance of the two; a value within tol below a whole number counts as that whole
// number, and a missing value is never fractional.
#pragma once

#include <cmath>

#include "base/missing_value.h"
#include "base/relative_tolerance.h"

namespace zep {

// True when the duration d (duration units, after INTPER= scaling) is not a whole number.
inline bool duration_is_fractional(double d, double tol) {
  if (is_missing(d)) return false;
  double whole = std::floor(d + tol);
  return d - whole > std::fmax(std::fabs(d), std::fabs(whole)) * RELATIVE_TOLERANCE;
}

}  // namespace zep

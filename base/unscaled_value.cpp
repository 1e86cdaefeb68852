// Implements the value before its factor (see unscaled_value.h).
#include "base/unscaled_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/missing_value.h"

namespace zep {

double unscaled_value(double scaled, double factor) {
  if (is_missing(scaled)) return scaled;
  double quotient = scaled / factor;
  if (factor == 1.0 || !std::isfinite(quotient)) return quotient;
  // Seventeen significant digits name every double, so the quotient's own digits end the search.
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, quotient);
    double candidate = std::strtod(text, nullptr);
    if (candidate * factor == scaled) return candidate;
  }
  return quotient;
}

}  // namespace zep

// Implements the value with the fewest decimals (see short_decimal.h).
#include "base/short_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/missing_value.h"

namespace zep {

double short_decimal_within(double value, double tolerance) {
  if (is_missing(value) || !std::isfinite(value) || !(tolerance > 0.0)) return value;
  constexpr double kWholeLimit = 0x1p52;  // from here on every double is a whole number
  // m / 10^k with an exact power of ten (k <= 22) is the double nearest to that decimal. The
  // two whole numbers around value x 10^k are the closest candidates with k places (both are
  // tried, since the product is rounded), so the first k that comes within the tolerance gives
  // the answer.
  double scale = 1.0;
  for (int places = 0; places <= 22 && std::fabs(value) * scale < kWholeLimit; ++places, scale *= 10.0) {
    double scaled = value * scale;
    double below = std::floor(scaled) / scale;
    double above = std::ceil(scaled) / scale;
    double nearer = value - below <= above - value ? below : above;
    double farther = nearer == below ? above : below;
    if (std::fabs(nearer - value) <= tolerance) return nearer + 0.0;  // + 0.0 turns -0 into 0
    if (std::fabs(farther - value) <= tolerance) return farther + 0.0;
  }
  return value;
}

double short_decimal_of_product(double value) {
  if (is_missing(value) || !std::isfinite(value)) return value;
  double magnitude = std::fabs(value);
  double spacing = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
  double shorter = short_decimal_within(value, 2.0 * spacing);
  // Every decimal of up to 15 significant digits has a double of its own, so one that near is
  // what the operation meant; a longer one is only another spelling of the value's own digits.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", shorter);
  return std::strtod(text, nullptr) == shorter ? shorter : value;
}

}  // namespace zep

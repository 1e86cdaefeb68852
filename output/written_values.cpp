// Implements the rules of written values (see written_values.h).
#include "output/written_values.h"

#include <cmath>

#include "frame/missing_value.h"

namespace zep {

double snap_time_value(double v, double tol) {
  if (is_missing(v)) return v;
  double n = std::floor(v + tol);
  return (v + tol) - n <= 2 * tol ? n : v;
}

double snap_float(double v, double tol) {
  double snapped = snap_time_value(v, tol);
  if (!is_missing(snapped) && std::fabs(snapped) <= tol) return 0.0;
  return snapped;
}

double shifted_unless_missing(double v, double offset) { return is_missing(v) ? v : v - offset; }

double scaled_unless_missing(double v, double factor) { return is_missing(v) ? v : v * factor; }

}  // namespace zep

// Implements the rules of written values (see written_values.h).
#include "output/written_values.h"

#include <cmath>

#include "base/missing_value.h"

namespace zep {

double snap_float(double v, double tol) {
  double n = snap_time_value(v, tol);
  if (!is_missing(n) && std::fabs(n) <= tol) return 0.0;
  return n;
}

double shifted_unless_missing(double v, double offset) { return is_missing(v) ? v : v - offset; }

double scaled_unless_missing(double v, double factor) { return is_missing(v) ? v : v * factor; }

double day_time_in_seconds(double days, double tol) {
  return snap_time_value(scaled_unless_missing(days, QOR_SECONDS_PER_DAY), tol);
}

// Divided, not multiplied by the reciprocal: a run counted in seconds divides its spans by the
// unit length, and only the division gives the double nearest to the decimal (27.67, not
// 27.669999999999998). A span between whole seconds was already written as what it stands for
// (engine/work_in_units.h: 2/33 of a day); through seconds and back it would lose its last bit.
double day_span_in_whole_seconds(double days, double tol) {
  if (is_missing(days)) return days;
  double seconds = day_time_in_seconds(days, tol);
  return seconds == std::floor(seconds) ? seconds / QOR_SECONDS_PER_DAY : days;
}

// The day and its seconds are added as the reader of a date column adds them: multiplying by
// 86,400 back would give a value a hair off the one the text reads as. `day` is floor(days).
double day_part_in_whole_seconds(double days, double day, double tol) {
  double seconds = snap_time_value((days - day) * QOR_SECONDS_PER_DAY, tol);
  return seconds == std::floor(seconds) ? day + seconds / QOR_SECONDS_PER_DAY : days;
}

double settle_amount(double v) {
  constexpr double kWholeLimit = 0x1p52;  // from here on every double is a whole number
  if (is_missing(v) || !std::isfinite(v)) return v;
  // m / 10^k with an exact power of ten is the double nearest to that decimal, which is what
  // the shortest text of the number shows.
  double scale = 1e9;
  while (scale > 1.0 && std::fabs(v) * scale >= kWholeLimit) scale /= 10.0;
  return std::round(v * scale) / scale + 0.0;  // + 0.0 turns -0 into 0
}

}  // namespace zep

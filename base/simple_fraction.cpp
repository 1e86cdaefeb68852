// Implements the fraction with a small denominator (see simple_fraction.h).
#include "base/simple_fraction.h"

#include <cmath>

#include "base/missing_value.h"

namespace zep {

namespace {

constexpr double kChance = 0.01;        // invariant (1): q x q x tolerance at most this
constexpr double kWholeLimit = 0x1p53;  // numerators and denominators stay exact below this
constexpr int kMostTerms = 64;          // a double's continued fraction ends well before this

}  // namespace

bool simple_fraction_within(double value, double tolerance, double* fraction) {
  if (is_missing(value) || !std::isfinite(value) || !(tolerance > 0.0)) return false;
  double x = std::fabs(value);
  // convergents p/q from the terms a of x's continued fraction: p = a p1 + p2, q = a q1 + q2
  double p1 = 1.0, p2 = 0.0, q1 = 0.0, q2 = 1.0;
  double rest = x;
  for (int term = 0; term < kMostTerms; ++term) {
    double a = std::floor(rest);
    double p = a * p1 + p2;
    double q = a * q1 + q2;
    if (p >= kWholeLimit || q * q * tolerance > kChance) return false;
    double candidate = p / q;
    if (std::fabs(candidate - x) <= tolerance) {
      *fraction = std::copysign(candidate, value) + 0.0;  // + 0.0 turns -0 into 0
      return true;
    }
    double part = rest - a;
    if (part <= 0.0) return false;  // x is that convergent, and it did not come near enough
    rest = 1.0 / part;
    p2 = p1;
    p1 = p;
    q2 = q1;
    q1 = q;
  }
  return false;
}

}  // namespace zep

// The fraction with a small denominator that a computed value stands for: an amount measured
// between instants that the rule put at a share of a second (a third of the work done, a day of
// 11 hours) is a fraction such as 655/528 of a day, computed with the rounding of the instants in
// its last digits (-1.2405303030295505 for -1.2405303030303030).
//
// Invariants:
//  (1) a fraction p/q is taken only when it lies within `tolerance` of the value and q x q x
//      tolerance <= 1/100: then it is the one fraction of a denominator up to q that near (two
//      of them differ by at least 1/q^2), and a value with nothing simple behind it comes that
//      near one by chance at most once in a hundred;
//  (2) such a fraction is a convergent of the value's continued fraction (it lies within
//      1/(2 q^2) of it), so the convergents alone are searched, smallest denominator first;
//  (3) the result is the double nearest to p/q (one division of two whole numbers).
//
// Pure functions; nothing here fails.
#pragma once

namespace zep {

// Sets `fraction` to the double nearest to the fraction of invariant (1) and returns true; false
// (and `fraction` unchanged) when there is none or the value is missing or not finite.
bool simple_fraction_within(double value, double tolerance, double* fraction);

}  // namespace zep

// The value with the fewest decimals among those that a computed value stands for: an amount or
// time worked out from instants that lie between whole seconds carries the rounding of binary
// fractions in its last digits (a float of 1.8000000000029104 seconds, a percentage of
// 33.000000000021856), and any value within the tolerance of the computation is as true as the
// computed one.
//
// Invariants:
//  (1) the result lies within `tolerance` of `value` (or is `value` itself);
//  (2) it is the double nearest to a decimal with the fewest places after the point that does
//      so (the nearest of them to `value` when several have as few), so it is written with those
//      places and no more;
//  (3) a missing or infinite value, or a tolerance that is not positive, gives `value` back.
//
// Pure functions; nothing here fails.
#pragma once

namespace zep {

// The double nearest to the decimal with the fewest places within `tolerance` of `value`.
double short_decimal_within(double value, double tolerance);

// The decimal of at most 15 significant digits within two units in the last place of `value`: a
// product or quotient of two decimals (3 x 0.1 = 0.30000000000000004, 0.3 / 0.1 =
// 2.9999999999999996) carries the one rounding of its operation, which this takes away; a value
// with no such decimal that near (1 / 0.3) is kept as it is.
double short_decimal_of_product(double value);

}  // namespace zep

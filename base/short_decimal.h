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

}  // namespace zep

// The value a planner wrote that the input multiplied by a factor (a duration times INTPER=): the
// quotient of the kept value by the factor carries the rounding of both operations
// (0.1 x 0.1 / 0.1 is 0.10000000000000002), so the value written back is the decimal with the
// fewest significant digits that the same multiplication turns into the kept value again.
//
// Invariants:
//  (1) when a result r differs from scaled / factor, r x factor == scaled exactly, so a row
//      written with r and read back with the same factor keeps the same value;
//  (2) among the decimals of up to 17 significant digits that do so, r has the fewest;
//  (3) a factor of 1, a missing or infinite value, or a value that no such decimal gives back
//      (one worked out rather than read) is scaled / factor as computed.
//
// Pure functions; nothing here fails.
#pragma once

namespace zep {

// The decimal with the fewest digits that times `factor` is `scaled` (see above).
double unscaled_value(double scaled, double factor);

}  // namespace zep

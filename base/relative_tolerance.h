// The relative tolerance of the procedures' comparisons of computed values: two durations,
// amounts, dates or spans count as equal when they differ by no more than this share of the
// larger of them, so that rounding in the arithmetic that produced them never tells them apart.
//
// Invariant: the tolerance is about 500 times the spacing of doubles at 1 (500 x 2^-52, written
// to 16 digits), far above the rounding of a few operations and far below any difference a user
// can enter.
#pragma once

namespace zep {

inline constexpr double RELATIVE_TOLERANCE = 1.110223024625157e-13;

}  // namespace zep

// The host's missing value and the test for it.
//
// Invariants:
//  (1) MISSING_VALUE is the NaN with bit pattern FFFFD10000000000 (hexadecimal), the host's
//      standard missing value;
//  (2) a value is missing when its exponent bits are all ones: every NaN (the special missing
//      values .A to .Z and ._ included) and both infinities.
// A NaN compares unequal to everything, itself included: never test for missing with ==.
#pragma once

#include <bit>
#include <cstdint>

namespace zep {

inline constexpr uint64_t MISSING_VALUE_BITS = 0xFFFFD10000000000ull;
inline constexpr double MISSING_VALUE = std::bit_cast<double>(MISSING_VALUE_BITS);

inline constexpr bool is_missing(double value) {
  constexpr uint64_t exponent_mask = 0x7FF0000000000000ull;
  return (std::bit_cast<uint64_t>(value) & exponent_mask) == exponent_mask;
}

}  // namespace zep

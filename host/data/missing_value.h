// Implements the encoding of missing values in numeric variables.
//
// A missing value is a double whose exponent bits are all ones (a NaN, or an infinity, which
// no data set stores as a number). It carries a one-byte code: the complement of the byte at
// bits 40 to 47 of the value.
//
//   code  meaning             bit pattern (hex)   cell text
//   '.'   standard missing    FFFFD10000000000    empty ("." accepted on input)
//   'A'   special missing .A  FFFFBE0000000000    .A
//   ...   ...                 ...                 ...
//   'Z'   special missing .Z  FFFFA50000000000    .Z
//   '_'   special missing ._  FFFFA00000000000    ._
//
// Invariants:
//  (1) missing_value(c) is a quiet NaN with sign bit set, for every code c, so it never equals
//      anything, itself included, and compares by rank only through missing_code.
//  (2) missing_code(missing_value(c)) == c for '.', 'A'..'Z' and '_'.
//  (3) Any other value with all exponent bits set (foreign NaNs, infinities) counts as missing;
//      its code is whatever its byte says, and when that is not one of the codes above the
//      value is written and read back as the standard missing value.
#pragma once

#include <bit>
#include <cstdint>

namespace qor::data {

constexpr uint64_t kStandardMissingBits = 0xFFFFD10000000000ull;
constexpr uint64_t kExponentMask = 0x7FF0000000000000ull;

// True when v is a missing value of any kind (exponent bits all ones).
inline bool is_missing(double v) { return (std::bit_cast<uint64_t>(v) & kExponentMask) == kExponentMask; }

// True for the codes that have their own cell text: '.', 'A'..'Z' and '_'.
inline bool is_missing_code(char code) { return code == '.' || code == '_' || (code >= 'A' && code <= 'Z'); }

// The missing value with the given code. REQUIRES: is_missing_code(code).
inline double missing_value(char code = '.') {
  uint64_t byte = static_cast<uint8_t>(~static_cast<uint8_t>(code));
  return std::bit_cast<double>(0xFFFF000000000000ull | (byte << 40));
}

// The code of a missing value: the complement of its byte at bits 40 to 47.
// REQUIRES: is_missing(v).
inline char missing_code(double v) {
  uint64_t byte = (std::bit_cast<uint64_t>(v) >> 40) & 0xFF;
  return static_cast<char>(static_cast<uint8_t>(~byte));
}

// The code under which v is stored: '.', 'A'..'Z' or '_' (foreign NaNs give '.').
// REQUIRES: is_missing(v).
inline char stored_missing_code(double v) {
  char code = missing_code(v);
  return is_missing_code(code) ? code : '.';
}

}  // namespace qor::data

// Implements tests on eight bytes of text at a time, held in one 64-bit word: the building blocks
// of the fast paths that split, decode and encode cells.
//
// Conventions:
//  (1) A word holds eight bytes in text order, the first in its lowest byte, on any machine:
//      load_word and store_word swap the bytes where the machine's order is the other one.
//  (2) A byte mask is a word in which the high bit of each selected byte is set and every
//      other bit is clear; bytes count from 0, the first in text order.
//  (3) Every mask is exact for every byte of the word: no borrow or carry between bytes
//      selects a byte that does not qualify.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qor::data {

constexpr uint64_t kEachByte = 0x0101010101010101ull;  // times a byte value: it in every byte
constexpr uint64_t kHighBits = 0x8080808080808080ull;  // the mask of all eight bytes

// The eight bytes of text from p. REQUIRES: they are readable.
inline uint64_t load_word(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Writes the eight bytes of the word at p, in text order.
inline void store_word(char* p, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(p, &word, sizeof word);
}

// The mask of the bytes that are 0. Adding 0x7F to the low seven bits of a byte sets its high
// bit unless they are all 0, and never carries out of the byte.
inline uint64_t zero_bytes(uint64_t word) {
  constexpr uint64_t kLow7 = ~kHighBits;
  return ~(((word & kLow7) + kLow7) | word) & kHighBits;
}

// The mask of the bytes equal to `byte`.
inline uint64_t bytes_equal(uint64_t word, char byte) {
  return zero_bytes(word ^ (kEachByte * static_cast<unsigned char>(byte)));
}

// The number of bytes after the last selected byte of a mask, 8 when none is.
inline size_t bytes_after_last(uint64_t mask) { return static_cast<size_t>(std::countl_zero(mask)) / 8; }

// The word with each byte at 0 .. n-1 as in `word` and every byte from n up as in `fill`.
// REQUIRES: n <= 8.
inline uint64_t keep_first_bytes(uint64_t word, size_t n, uint64_t fill) {
  const uint64_t kept = n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
  return (word & kept) | (fill & ~kept);
}

}  // namespace qor::data

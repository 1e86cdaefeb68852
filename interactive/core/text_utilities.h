// Small text and key utilities of the interactive procedure: the record-key comparison of its
// sorts and the copy of a text into a fixed field.
//
// No helper allocates, fails or calls the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zq {

// Compares the keys at byte `key_position` of records a and b: -1, 0 or 1.
//  key_length 0: signed 32-bit integers;
//  key_length > 0: that many bytes, unsigned;
//  key_length < 0: doubles. Ordinary numbers compare by value and sort after every special
//  (missing) value; special values rank by their code ('-' 1, '.' 2, any other code minus 62,
//  so 'A' 3); a special value with code '>' compares equal to every ordinary number.
int32_t compare_sort_keys(const void* a, const void* b, int32_t key_length, int32_t key_position);

// Copies `source` (`length` bytes; may overlap `field`) into `field`:
//  width >= 0: min(length, width) characters, the rest of the width blank;
//  width < 0: min(length, -width - 1) characters followed by a NUL.
// A null source gives width blanks, or a NUL alone for width < 0. Gives the characters copied.
int32_t text_copy_field(const char* source, int32_t length, char* field, int32_t width);

// The largest length of at most `bytes` bytes of UTF-8 `text` that ends between characters:
// a text cut there never keeps part of a character.
inline size_t utf8_cut_length(std::string_view text, size_t bytes) {
  if (bytes >= text.size()) return text.size();
  size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// The offset after the character that starts at `at` of UTF-8 `text`.
inline size_t utf8_next_offset(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace zq

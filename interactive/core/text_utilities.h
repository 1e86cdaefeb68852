// Small text and key utilities of the interactive procedure: the record-key comparison of its
// sorts and the copy of a text into a fixed field.
//
// No helper allocates, fails or calls the host.
#pragma once

#include <cstdint>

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

}  // namespace zq

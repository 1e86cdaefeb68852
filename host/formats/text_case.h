// Implements the host's case rules for texts: upper-casing and the case-insensitive prefix
// comparison. Texts are UTF-8; only the ASCII letters a-z have an upper case here, so bytes of
// multibyte characters are never changed and a UTF-8 text stays valid after upper-casing.
// upcase_table() is the 256-byte table that the service root hands to modules, so that a
// module's own comparisons agree with the host's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::formats {

// The upper case of one byte.
unsigned char upcase_byte(unsigned char c);

// 256 bytes: entry b is upcase_byte(b). Lives for the process.
const uint8_t* upcase_table();

// Upper-cases `length` bytes in place (a null text or a length of 0 does nothing).
void upcase_in_place(char* text, size_t length);

// Compares at most n bytes of a and b after upper-casing, stopping after a NUL byte in
// either: 0 when they agree, else the 1-based position of the first difference, negative when
// a sorts first (bytes compare unsigned).
int32_t prefix_compare(const char* a, const char* b, size_t n);

}  // namespace qor::formats

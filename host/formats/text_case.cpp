// Implements the host's case rules for texts (see text_case.h).
#include "host/formats/text_case.h"

#include <array>

namespace qor::formats {

// Bytes 128 to 255 pass unchanged, which is what keeps UTF-8 sequences intact.
unsigned char upcase_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

const uint8_t* upcase_table() {
  // Built once, on the first call, by a function-local static initializer.
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = upcase_byte(static_cast<unsigned char>(b));
    return t;
  }();
  return table.data();
}

void upcase_in_place(char* text, size_t length) {
  if (text == nullptr) return;
  for (size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>(upcase_byte(static_cast<unsigned char>(text[i])));
  }
}

// Example: "abc" against "ABD" returns -3, since 'C' sorts before 'D' at position 3. The loop
// stops only on a NUL in both texts; a NUL in one counts as a difference.
int32_t prefix_compare(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = upcase_byte(static_cast<unsigned char>(a[i]));
    unsigned char y = upcase_byte(static_cast<unsigned char>(b[i]));
    int32_t position = static_cast<int32_t>(i) + 1;
    if (x != y) return x < y ? -position : position;
    if (x == '\0') return 0;
  }
  return 0;
}

}  // namespace qor::formats

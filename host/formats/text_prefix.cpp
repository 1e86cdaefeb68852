// Implements the case-insensitive prefix comparison (see text_prefix.h).
#include "host/formats/text_prefix.h"

#include "host/runtime/service_root.h"

namespace qor::formats {

int32_t prefix_compare(const char* a, const char* b, size_t n) {
  const uint8_t* upper = runtime::upcase_table();
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = upper[static_cast<uint8_t>(a[i])];
    uint8_t y = upper[static_cast<uint8_t>(b[i])];
    // "ab" against "AC" with n = 2 agrees at position 1 after upper-casing, then 'B' < 'C' returns
    // -2.
    int32_t position = static_cast<int32_t>(i) + 1;
    if (x != y) return x < y ? -position : position;
    // Reached only when x equals y, so a NUL here ends both texts at once.
    if (x == '\0') return 0;
  }
  return 0;
}

}  // namespace qor::formats

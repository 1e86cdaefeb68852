// Implements the text services of family 5 that need no format: upper-casing and comparison.
// Upper-casing follows the service root's 256-byte table (ASCII letters; other bytes, such as
// the parts of UTF-8 sequences, are left alone), so that the host and the modules agree.
#include "host/runtime/service_root.h"
#include "host/runtime/services.h"

namespace qor::svc {

void host_text_upcase(char* text, int64_t length) {
  if (text == nullptr) return;
  const uint8_t* table = runtime::upcase_table();
  for (int64_t i = 0; i < length; ++i) text[i] = static_cast<char>(table[static_cast<uint8_t>(text[i])]);
}

int32_t host_text_compare_mbcs(const char* a, int64_t a_length, const char* b, int64_t b_length, int32_t flags) {
  (void)flags;
  const uint8_t* table = runtime::upcase_table();
  int64_t n = a_length > b_length ? a_length : b_length;
  for (int64_t i = 0; i < n; ++i) {
    uint8_t x = i < a_length ? table[static_cast<uint8_t>(a[i])] : ' ';
    uint8_t y = i < b_length ? table[static_cast<uint8_t>(b[i])] : ' ';
    if (x != y) return static_cast<int32_t>(x < y ? -(i + 1) : (i + 1));
  }
  return 0;
}

}  // namespace qor::svc

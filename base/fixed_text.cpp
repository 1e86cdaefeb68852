// Implements the fixed-width text helpers (see fixed_text.h for the invariants).
// Uses only services reached through the service root.
#include "base/fixed_text.h"

#include <cstring>

#include "qor/host_calls.h"

namespace zep {
namespace {

// The byte as the service root's upper-case table gives it, as an unsigned value.
inline unsigned upper(const uint8_t* table, char c) { return table[static_cast<uint8_t>(c)]; }

bool multibyte_rules() {
  const QorNationalLanguage* language = qor_module_root->language;
  return language != nullptr && language->multibyte != 0;
}

// Sign of the result when the longer text has byte c where the shorter one has a blank at the
// 1-based position i: c below the blank means the longer text sorts first.
int32_t tail_difference(unsigned c, unsigned blank, int32_t i, bool a_is_longer) {
  bool longer_sorts_first = c < blank;
  return (longer_sorts_first == a_is_longer) ? -i : i;
}

}  // namespace

int text_all_bytes_equal(char ch, const char* buffer, int32_t n) {
  if (buffer == nullptr) return 1;  // an empty text
  for (int32_t i = 0; i < n; ++i) {
    if (buffer[i] != ch) return 0;
  }
  return 1;
}

void text_copy_padded(const char* source, int32_t source_length, char* destination, int32_t destination_length) {
  if (destination == nullptr || destination_length < 1) return;
  int32_t copied = 0;
  if (source != nullptr && source_length > 0) {
    copied = source_length < destination_length ? source_length : destination_length;
    std::memmove(destination, source, static_cast<size_t>(copied));  // may overlap
  }
  std::memset(destination + copied, BLANK, static_cast<size_t>(destination_length - copied));
}

int32_t text_compare_padded(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t flags) {
  if (multibyte_rules()) return host_text_compare_mbcs(a, a_length, b, b_length, flags);
  if (a == nullptr || a_length < 0) a_length = 0;
  if (b == nullptr || b_length < 0) b_length = 0;
  const uint8_t* table = qor_module_root->upcase_table;
  int32_t common = a_length < b_length ? a_length : b_length;
  for (int32_t i = 0; i < common; ++i) {
    unsigned x = upper(table, a[i]);
    unsigned y = upper(table, b[i]);
    if (x != y) return x < y ? -(i + 1) : i + 1;
  }
  // The longer text's remaining bytes are compared with the blank that pads the shorter one.
  bool a_is_longer = a_length > b_length;
  const char* rest = a_is_longer ? a : b;
  int32_t rest_length = a_is_longer ? a_length : b_length;
  unsigned blank = upper(table, BLANK);
  for (int32_t i = common; i < rest_length; ++i) {
    unsigned c = upper(table, rest[i]);
    if (c != blank) return tail_difference(c, blank, i + 1, a_is_longer);
  }
  return 0;
}

void text_justify(char* buffer, int32_t length, char mode, int32_t* trimmed_length, int32_t* start) {
  int32_t leading = 0;
  while (buffer != nullptr && leading < length && buffer[leading] == BLANK) ++leading;
  if (buffer == nullptr || leading >= length) {  // all blank: nothing moves
    *trimmed_length = 0;
    if (start != nullptr) *start = 0;
    return;
  }
  int32_t t = text_trimmed_length(buffer, length) - leading;
  int32_t new_start = leading;
  switch (mode) {
    case 'L':
    case 'l': new_start = 0; break;
    case 'R':
    case 'r': new_start = length - t; break;
    case 'C':
    case 'c': new_start = (length - t) / 2; break;
    default: break;
  }
  std::memmove(buffer + new_start, buffer + leading, static_cast<size_t>(t));
  std::memset(buffer, BLANK, static_cast<size_t>(new_start));
  std::memset(buffer + new_start + t, BLANK, static_cast<size_t>(length - new_start - t));
  *trimmed_length = t;
  if (start != nullptr) *start = new_start;
}

int32_t text_justify_length(char* buffer, int32_t length, char mode) {
  int32_t t = 0;
  text_justify(buffer, length, mode, &t, nullptr);
  return t;
}

int32_t text_find(const char* haystack, int32_t haystack_length, const char* needle, int32_t needle_length) {
  if (needle == nullptr) return needle_length < 1 ? 0 : -1;
  if (needle_length < 0) needle_length = static_cast<int32_t>(std::strlen(needle));
  if (needle_length == 0) return 0;
  if (haystack == nullptr || haystack_length < needle_length) return -1;
  for (int32_t i = 0; i + needle_length <= haystack_length; ++i) {
    if (std::memcmp(haystack + i, needle, static_cast<size_t>(needle_length)) == 0) return i;
  }
  return -1;
}

int32_t text_find_byte(const char* buffer, int32_t n, char ch) {
  if (buffer == nullptr || n < 1) return -1;
  const void* hit = std::memchr(buffer, static_cast<unsigned char>(ch), static_cast<size_t>(n));
  return hit == nullptr ? -1 : static_cast<int32_t>(static_cast<const char*>(hit) - buffer);
}

int32_t text_trimmed_length(const char* buffer, int32_t length) {
  if (buffer == nullptr || length < 1) return 0;
  while (length > 0 && buffer[length - 1] == BLANK) --length;
  return length;
}

int32_t text_whole_characters_length(const char* buffer, int32_t length) {
  if (buffer == nullptr || length < 1) return 0;
  int32_t start = length - 1;  // where the last character begins
  while (start > 0 && (static_cast<uint8_t>(buffer[start]) & 0xC0) == 0x80) --start;
  const auto lead = static_cast<uint8_t>(buffer[start]);
  const int32_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return start + bytes > length ? start : length;
}

}  // namespace zep

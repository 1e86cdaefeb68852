// Implements the interactive procedure's key comparison and fixed-field text helpers.
#include "interactive/core/text_utilities.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zq {
namespace {

constexpr uint64_t kExponentMask = 0x7FF0000000000000ull;

bool is_special(double v) { return (std::bit_cast<uint64_t>(v) & kExponentMask) == kExponentMask; }

// The code of a special value: the complement of its byte at bits 40 to 47.
int32_t special_code(double v) { return static_cast<uint8_t>(~(std::bit_cast<uint64_t>(v) >> 40)); }

// The rank of a special value among the others ('-' first, then '.', then by code).
int32_t special_rank(int32_t code) {
  if (code == '-') return 1;
  if (code == '.') return 2;
  return code - 62;
}

// Ordinary numbers and the '>' special value sort together, after every other special value.
bool sorts_as_number(double v) { return !is_special(v) || special_code(v) == '>'; }

int32_t sign(int64_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

int32_t compare_doubles(double a, double b) {
  const bool a_number = sorts_as_number(a), b_number = sorts_as_number(b);
  if (a_number != b_number) return a_number ? 1 : -1;
  if (!a_number) return sign(special_rank(special_code(a)) - special_rank(special_code(b)));
  if (is_special(a) || is_special(b)) return 0;  // '>' equals every ordinary number
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int32_t compare_sort_keys(const void* a, const void* b, int32_t key_length, int32_t key_position) {
  const auto* ka = static_cast<const unsigned char*>(a) + key_position;
  const auto* kb = static_cast<const unsigned char*>(b) + key_position;
  if (key_length > 0) return sign(std::memcmp(ka, kb, static_cast<size_t>(key_length)));
  if (key_length == 0) {
    int32_t ia, ib;
    std::memcpy(&ia, ka, sizeof ia);
    std::memcpy(&ib, kb, sizeof ib);
    return sign(static_cast<int64_t>(ia) - ib);
  }
  double da, db;
  std::memcpy(&da, ka, sizeof da);
  std::memcpy(&db, kb, sizeof db);
  return compare_doubles(da, db);
}

int32_t text_copy_field(const char* source, int32_t length, char* field, int32_t width) {
  const int32_t room = width >= 0 ? width : -width - 1;
  const int32_t copied = source == nullptr ? 0 : std::clamp(length, 0, room);
  if (copied > 0) std::memmove(field, source, static_cast<size_t>(copied));
  if (width >= 0) {
    std::memset(field + copied, ' ', static_cast<size_t>(width - copied));
  } else {
    field[copied] = '\0';
  }
  return copied;
}

}  // namespace zq

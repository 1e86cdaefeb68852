// Tests the interactive procedure's key comparison and fixed-field text helpers.
#include "interactive/core/text_utilities.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "base/missing_value.h"

namespace zq {
namespace {

// A special missing value with code `code` (the complement of the byte at bits 40 to 47).
double special(char code) {
  // The complement is narrowed back to eight bits before the shift, because `~` on a promoted byte
  // gives a negative int whose sign bits would spill above bit 47. The top sixteen bits are always
  // set, so only bits 40 to 47 differ from one code to another.
  uint64_t byte = static_cast<uint8_t>(~static_cast<uint8_t>(code));
  return std::bit_cast<double>(0xFFFF000000000000ull | (byte << 40));
}

// The key sits after an `int32_t`, so its offset is not zero. The comparison is therefore checked
// to read at the offset it is given, not at the start of the record.
struct Record {
  int32_t pad;
  double key;
};

// A length of -1 asks `compare_sort_keys` to compare the doubles at the offset. The result is -1,
// 0 or 1, as the table below expects.
int32_t compare_doubles(double a, double b) {
  Record ra{0, a}, rb{0, b};
  return compare_sort_keys(&ra, &rb, -1, offsetof(Record, key));
}

// Expected order: specials before numbers, and among specials '-' < '.' < 'A' < 'Z' < '_'. The '>'
// code is the exception: it equals any number and sorts after every other special.
TEST(CompareSortKeys, DoublesOrderSpecialValuesBeforeNumbers) {
  struct Case {
    const char* name;
    double a, b;
    int32_t expected;
  } cases[] = {
      {"numbers by value", 1.5, 2.0, -1},
      {"equal numbers", 3.0, 3.0, 0},
      {"negative before positive", -4.0, 1.0, -1},
      {"standard missing is the dot code", zep::MISSING_VALUE, special('.'), 0},
      {"missing before any number", zep::MISSING_VALUE, -1e300, -1},
      {"number after missing", 0.0, zep::MISSING_VALUE, 1},
      {"minus code before dot", special('-'), zep::MISSING_VALUE, -1},
      {"dot before A", zep::MISSING_VALUE, special('A'), -1},
      {"A before Z", special('A'), special('Z'), -1},
      {"underscore after Z", special('_'), special('Z'), 1},
      {"greater-than equals any number", special('>'), 12.0, 0},
      {"number equals greater-than", -7.0, special('>'), 0},
      {"greater-than after every other special", special('>'), special('_'), 1},
  };
  // `SCOPED_TRACE` tags each failure with the case name, so one loop can report many cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compare_doubles(c.a, c.b), c.expected);
  }
}

TEST(CompareSortKeys, IntegersAndBytesAtTheKeyPosition) {
  struct IntRecord {
    char tag[4];
    int32_t key;
  };
  // The extreme values make `a - b` overflow `int32_t`, so the expected -1 shows that the result
  // is not taken from a subtraction. The tags are chosen to order the other way round from the
  // keys.
  IntRecord small{{'z', 'z', 'z', 'z'}, -2147483647 - 1}, large{{'a', 'a', 'a', 'a'}, 2147483647};
  EXPECT_EQ(compare_sort_keys(&small, &large, 0, offsetof(IntRecord, key)), -1);  // no overflow
  EXPECT_EQ(compare_sort_keys(&large, &small, 0, offsetof(IntRecord, key)), 1);
  EXPECT_EQ(compare_sort_keys(&small, &small, 0, offsetof(IntRecord, key)), 0);
  // A positive length compares that many bytes at the offset, here the tags. "zzzz" comes after
  // "aaaa" even though its key is smaller.
  EXPECT_EQ(compare_sort_keys(&small, &large, 4, 0), 1);  // "zzzz" after "aaaa"
  const unsigned char high[] = {0xE9}, low[] = {'e'};
  // 0xE9 is greater than 'e' (0x65) only when bytes are read as unsigned; read as signed char it
  // would be negative.
  EXPECT_EQ(compare_sort_keys(high, low, 1, 0), 1);  // bytes compare unsigned
}

TEST(TextCopyField, PositiveWidthsBlankFillAndNegativeWidthsEndWithNul) {
  struct Case {
    const char* name;
    const char* source;
    int32_t length, width;
    int32_t copied;
    std::string field;  // the bytes written
  } cases[] = {
      {"cut to width", "ABCDEFGHIJ", 10, 4, 4, "ABCD"},
      {"blank-filled", "AB", 2, 5, 2, "AB   "},
      {"negative width keeps room for the NUL", "ABCDEFGHIJ", 10, -5, 4, std::string("ABCD\0", 5)},
      {"short text and a NUL", "AB", 2, -5, 2, std::string("AB\0", 3)},
      {"no source: blanks", nullptr, 3, 3, 0, "   "},
      {"no source: a NUL", nullptr, 3, -4, 0, std::string("\0", 1)},
      {"width zero writes nothing", "AB", 2, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The field is prefilled with '#', so the byte after the expected bytes shows whether anything
    // was written past them.
    char field[16];
    std::memset(field, '#', sizeof field);
    // With a positive width, min(length, width) bytes are copied and the rest is blanks, with no
    // NUL. With width -5, at most 4 bytes are copied and then one NUL, with no blanks. A null
    // source copies 0 bytes.
    EXPECT_EQ(text_copy_field(c.source, c.length, field, c.width), c.copied);
    EXPECT_EQ(std::string(field, c.field.size()), c.field);
    EXPECT_EQ(field[c.field.size()], '#');  // nothing written past the field
  }
}

TEST(TextCopyField, OverlappingAreasCopyCorrectly) {
  // The source starts two bytes into the destination, so the copy must behave like memmove.
  char buffer[] = "..ABCDEF";
  EXPECT_EQ(text_copy_field(buffer + 2, 6, buffer, 6), 6);
  EXPECT_EQ(std::string(buffer, 6), "ABCDEF");
}

}  // namespace
}  // namespace zq

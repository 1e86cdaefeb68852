// Tests converting texts into fixed-width fields: padding, cutting, UTF-8 boundaries and
// never writing past the field.
#include "host/formats/text_convert.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::formats {
namespace {

// Converts into a field of `length` bytes inside a larger buffer, whose guard bytes must
// stay untouched.
std::string convert(std::string_view text, size_t length, size_t* copied) {
  std::string buffer(length + 2, '#');
  *copied = convert_text_into_field(text, buffer.data() + 1, length);
  EXPECT_EQ(buffer.front(), '#');
  EXPECT_EQ(buffer.back(), '#');
  return buffer.substr(1, length);
}

TEST(TextConvert, PadsCutsAndKeepsCharactersWhole) {
  size_t copied = 0;
  EXPECT_EQ(convert("DAY", 8, &copied), "DAY     ");
  EXPECT_EQ(copied, 3u);
  EXPECT_EQ(convert("DTSECONDS", 8, &copied), "DTSECOND");
  EXPECT_EQ(copied, 8u);
  EXPECT_EQ(convert("a\xC3\xA9", 2, &copied), "a ");  // the two-byte character does not fit
  EXPECT_EQ(copied, 1u);
  EXPECT_EQ(convert("a\xC3\xA9", 3, &copied), "a\xC3\xA9");
  EXPECT_EQ(convert("", 4, &copied), "    ");
  EXPECT_EQ(copied, 0u);
  EXPECT_EQ(convert_text_into_field("abc", nullptr, 4), 0u);
}

TEST(TextConvert, PlacesTextInsideALabel) {
  std::string label(35, 'x');
  convert_text_into_field("DAY", label.data() + 27, 8);
  EXPECT_EQ(label, std::string(27, 'x') + "DAY     ");
}

}  // namespace
}  // namespace qor::formats

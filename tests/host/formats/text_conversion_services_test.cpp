// Tests the text conversion services of family 5 as a module calls them: informat reading
// through handles, integers into fixed buffers, prefix comparison and text into a field.
#include <gtest/gtest.h>

#include <string>

#include "host/data/missing_value.h"
#include "host/runtime/services.h"

namespace qor::svc {
namespace {

// Looks up an informat handle with kind 'I'. The table uses handle 0 for "no informat".
int32_t informat(const std::string& name) {
  int32_t handle = 0;
  EXPECT_EQ(host_format_lookup(nullptr, name.data(), static_cast<int64_t>(name.size()), 'I', 0, &handle), 0);
  return handle;
}

// Statuses: 0 read, 1 invalid, 2 out of range, 3 not readable, 4 unknown handle. Status 5 means
// bad arguments, such as a null text with nonzero length, negative decimals or a null output.
// Trailing blanks of a fixed field are ignored, decimals act as implied decimals, and blank or
// empty text reads as missing with status 0.
TEST(TextConversionServices, TextToNumber) {
  struct Case {
    std::string text;
    int32_t decimals;
    int32_t handle;
    int32_t status;
    double expected;  // when status is 0 and the value is present
  };
  std::string padded_duration = "2.5" + std::string(197, ' ');  // an entry field of 200 bytes
  const Case cases[] = {
      {"12.5", 0, 0, 0, 12.5},
      {padded_duration, 0, 0, 0, 2.5},
      {"1234", 2, 0, 0, 12.34},
      {"01MAR2027", 0, informat("DATE"), 0, 24531},
      {"8:30", 0, informat("TIME"), 0, 30600},
      {"abc", 0, 0, 1, 0},
      {"31FEB2027", 0, informat("DATE"), 2, 0},
      {"abc", 0, informat("$8."), 3, 0},
      {"1", 0, 1 << 30, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 0;
    ASSERT_EQ(host_text_to_number(c.text.data(), static_cast<int64_t>(c.text.size()), c.decimals, c.handle, &value),
              c.status);
    if (c.status == 0) {
      EXPECT_EQ(value, c.expected);
    } else {
      EXPECT_TRUE(data::is_missing(value));
    }
  }
  double value = 0;
  EXPECT_EQ(host_text_to_number("  ", 2, 0, 0, &value), 0);
  EXPECT_TRUE(data::is_missing(value));
  EXPECT_EQ(host_text_to_number(nullptr, 0, 0, 0, &value), 0);
  EXPECT_TRUE(data::is_missing(value));
  EXPECT_EQ(host_text_to_number(nullptr, 3, 0, 0, &value), 5);
  EXPECT_EQ(host_text_to_number("1", -1, 0, 0, &value), 5);
  EXPECT_EQ(host_text_to_number("1", 1, 0, 0, nullptr), 5);
}

// host_int_to_text writes the characters left-justified, blank-fills the rest of the capacity and
// returns the characters written, including a minus sign. With capacity 1 only one byte is
// touched. A number longer than the capacity fills it with stars and returns -1, as does a null
// buffer.
TEST(TextConversionServices, IntToText) {
  std::string buffer(17, '#');
  EXPECT_EQ(host_int_to_text(42, buffer.data() + 1, 15), 2);
  EXPECT_EQ(buffer, "#42" + std::string(13, ' ') + "#");
  EXPECT_EQ(host_int_to_text(-7, buffer.data() + 1, 15), 2);
  EXPECT_EQ(buffer.substr(1, 3), "-7 ");
  EXPECT_EQ(host_int_to_text(0, buffer.data() + 1, 1), 1);
  EXPECT_EQ(buffer.substr(0, 3), "#07");  // one byte written: the "7" is left from before
  std::string small(5, '#');
  EXPECT_EQ(host_int_to_text(123456, small.data() + 1, 3), -1);
  EXPECT_EQ(small, "#***#");
  EXPECT_EQ(host_int_to_text(1, nullptr, 3), -1);
}

// Returns 0 when the first n characters match ignoring case, so n of 0 matches anything. A null
// text does not match.
TEST(TextConversionServices, PrefixEqual) {
  EXPECT_EQ(host_text_prefix_equal("a", "A", 1), 0);
  EXPECT_EQ(host_text_prefix_equal("unit", "u", 1), 0);
  EXPECT_NE(host_text_prefix_equal("e", "a", 1), 0);
  EXPECT_EQ(host_text_prefix_equal("x", "y", 0), 0);
  EXPECT_NE(host_text_prefix_equal(nullptr, "y", 1), 0);
}

// Copies the text into a field of the given size, blank-padding to its end without touching the
// bytes before it, and returns the count copied. A null source blanks the field and returns 0, and
// a null field returns 0.
TEST(TextConversionServices, TextConvertPlacesALabel) {
  std::string label(35, 'x');
  EXPECT_EQ(host_text_convert("DAY", 3, label.data() + 27, 8), 3);
  EXPECT_EQ(label, std::string(27, 'x') + "DAY     ");
  EXPECT_EQ(host_text_convert(nullptr, 5, label.data() + 27, 8), 0);
  EXPECT_EQ(label.substr(27), std::string(8, ' '));
  EXPECT_EQ(host_text_convert("DAY", 3, nullptr, 8), 0);
}

}  // namespace
}  // namespace qor::svc

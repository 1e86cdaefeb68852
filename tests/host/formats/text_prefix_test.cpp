// Tests the case-insensitive prefix comparison: position and sign of the first difference,
// and the stop at a NUL byte.
#include "host/formats/text_prefix.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::formats {
namespace {

TEST(TextPrefix, Compare) {
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    int32_t expected;
  };
  const Case cases[] = {
      {"a", "A", 1, 0},    {"abc", "ABD", 3, -3},          {"abd", "ABC", 3, 3}, {"abc", "ABD", 2, 0}, {"u", "t", 1, 1},
      {"", "a", 1, -1},                                     // a shorter text sorts first
      {"ab", "ab", 10, 0},                                  // stops after the NUL of both
      {"x", "y", 0, 0},    {"\xC3\xA9", "\xC3\x89", 2, 2},  // no case for the bytes of UTF-8 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(prefix_compare(c.a, c.b, c.n), c.expected);
  }
}

}  // namespace
}  // namespace qor::formats

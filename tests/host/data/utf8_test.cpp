// Tests the UTF-8 check on the sequences that matter: valid multi-byte texts and each kind of
// invalid sequence.
#include "host/data/utf8.h"

#include <gtest/gtest.h>

namespace qor::data {
namespace {

TEST(Utf8, AcceptsAndRejects) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"ascii", "plain text", true},
      {"two-byte", "caf\xC3\xA9", true},
      {"three-byte", "\xE2\x82\xAC 5", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"latin-1 byte", "caf\xE9", false},
      {"lone continuation", "\x80", false},
      {"truncated sequence", "\xE2\x82", false},
      {"overlong two-byte", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valid_utf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace qor::data

// Tests of the fixed-width text helpers, against a minimal service root that carries only the
// upper-case table, the national-language record and (for the multibyte case) family 5.
#include "base/fixed_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "qor/host_calls.h"

namespace zep {
namespace {

// One recorded call of the multibyte comparison: both texts copied by their given lengths, so
// trailing blanks survive, plus the flags as passed.
struct MbcsCall {
  std::string a;
  std::string b;
  int32_t flags;
};
// Global because a service entry is a plain function pointer with no context to write into; SetUp
// clears it so each test sees only its own calls.
std::vector<MbcsCall> g_mbcs_calls;

// Answers -42, which the local comparison does not give for these short texts, so a result of -42
// shows that the host entry answered.
int32_t recording_compare_mbcs(const char* a, int64_t a_length, const char* b, int64_t b_length, int32_t flags) {
  g_mbcs_calls.push_back({std::string(a, a_length), std::string(b, b_length), flags});
  return -42;
}

// A service root with an ASCII upper-case table and a text family whose multibyte comparison
// records its arguments. Installs itself as the module's root while it lives.
class TextRoot : public ::testing::Test {
 protected:
  // Builds the whole root before installing it; everything not set here keeps its
  // value-initialised zero, so multibyte rules stay off unless a test turns them on.
  void SetUp() override {
    for (int c = 0; c < 256; ++c) upcase_[c] = static_cast<uint8_t>(std::toupper(c));
    // Slot 1 of the text family is the entry the multibyte test reaches: its expected -42 comes
    // from this function.
    text_entries_[1] = reinterpret_cast<QorServiceFn>(&recording_compare_mbcs);
    families_[QOR_FAMILY_TEXT] = {2, 0, text_entries_.data()};
    root_.family_count = QOR_FAMILY_LIMIT;
    root_.families = families_.data();
    root_.usage = usage_.data();
    root_.upcase_table = upcase_.data();
    root_.language = &language_;
    // The previous root is kept so TearDown puts it back, and no later test runs against members
    // of a destroyed fixture.
    saved_root_ = qor_module_root;
    qor_module_root = &root_;
    g_mbcs_calls.clear();
  }
  void TearDown() override { qor_module_root = saved_root_; }

  std::array<uint8_t, 256> upcase_{};
  std::array<QorServiceFn, 2> text_entries_{};
  std::array<QorServiceFamily, QOR_FAMILY_LIMIT> families_{};
  // Per-family usage counters; the multibyte test expects the text family's counter at 1 after one
  // host call.
  std::array<uint8_t, QOR_FAMILY_LIMIT> usage_{};
  QorNationalLanguage language_{};
  ServiceRoot root_{};
  ServiceRoot* saved_root_ = nullptr;
};

using FixedText = TextRoot;

// Takes lengths from the strings, not from a NUL, so embedded bytes such as \x01 take part; flags
// are 0.
int32_t compare(const std::string& a, const std::string& b) {
  return text_compare_padded(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()), 0);
}

TEST_F(FixedText, CompareTable) {
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    int32_t expected;
  };
  // The result is the 1-based position of the first difference, signed by which side is greater,
  // after upper-casing, with blanks padding the shorter side: "ab" against "abc" pads to "ab " and
  // the blank sorts below 'c' at position 3, giving -3, while "a" against "a\x01" gives +2 because
  // the padding blank is above 0x01.
  const Case cases[] = {
      {"equal after upper-casing, shorter padded", "abc", "ABC  ", 0},
      {"padding on the left side", "ABC  ", "abc", 0},
      {"shorter is a prefix of a longer non-blank", "ab", "abc", -3},
      {"longer has a non-blank past the shorter", "abc", "ab", 3},
      {"letter then a byte below the blank", "a", std::string("a\x01", 2), 2},
      {"byte below the blank on the shorter side", std::string("a\x01", 2), "a", -2},
      {"first difference decides", "abd", "abc", 3},
      {"first difference negative", "abc", "abd", -3},
      {"difference at position 1", "b", "a", 1},
      {"bytes compare unsigned", std::string("\xe9", 1), "z", 1},
      {"both empty", "", "", 0},
      {"empty against blanks", "", "   ", 0},
      {"empty against a letter", "", "  x", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compare(c.a, c.b), c.expected);
  }
}

// Under multibyte rules the raw texts go to the host as passed: not padded, not upper-cased, flags
// unchanged.
TEST_F(FixedText, CompareGoesToTheHostUnderMultibyteRules) {
  language_.multibyte = 1;
  EXPECT_EQ(text_compare_padded("ab", 2, "AB ", 3, 7), -42);
  ASSERT_EQ(g_mbcs_calls.size(), 1u);
  EXPECT_EQ(g_mbcs_calls[0].a, "ab");
  EXPECT_EQ(g_mbcs_calls[0].b, "AB ");
  EXPECT_EQ(g_mbcs_calls[0].flags, 7);
  EXPECT_EQ(usage_[QOR_FAMILY_TEXT], 1);
}

TEST_F(FixedText, CompareStaysLocalWithoutMultibyteRules) {
  EXPECT_EQ(compare("ab", "AB "), 0);
  EXPECT_TRUE(g_mbcs_calls.empty());
}

// A zero or negative length counts as all equal, so the result is 1.
TEST_F(FixedText, AllBytesEqual) {
  EXPECT_EQ(text_all_bytes_equal(' ', "        ", 8), 1);
  EXPECT_EQ(text_all_bytes_equal(' ', "   x    ", 8), 0);
  EXPECT_EQ(text_all_bytes_equal('x', "xxx", 3), 1);
  EXPECT_EQ(text_all_bytes_equal(' ', "x", 0), 1);
  EXPECT_EQ(text_all_bytes_equal(' ', "x", -5), 1);
}

// The source is cut to the destination's length, or padded with blanks; length 0 leaves only
// blanks.
TEST_F(FixedText, CopyPadded) {
  char destination[8];
  text_copy_padded("ABC", 3, destination, 8);
  EXPECT_EQ(std::string(destination, 8), "ABC     ");
  text_copy_padded("ABCDEFGHIJ", 10, destination, 8);
  EXPECT_EQ(std::string(destination, 8), "ABCDEFGH");
  text_copy_padded("ABC", 0, destination, 8);
  EXPECT_EQ(std::string(destination, 8), "        ");
}

// The source lies inside the destination, so the result must read as if the source were copied out
// before any byte was written.
TEST_F(FixedText, CopyPaddedWithinOneBuffer) {
  char buffer[] = "xxABCDEF";
  text_copy_padded(buffer + 2, 6, buffer, 8);  // source and destination overlap
  EXPECT_EQ(std::string(buffer, 8), "ABCDEF  ");
}

// trimmed is the length without outer blanks; start is where the text begins afterwards. Centring
// puts floor(spare / 2) blanks in front: 2 letters in 5 leave 3 spare, so start is 1; in 6 they
// leave 4, so start is 2. An unknown mode moves nothing and reports the first non-blank.
TEST_F(FixedText, JustifyTable) {
  struct Case {
    const char* name;
    std::string text;
    char mode;
    std::string expected;
    int32_t trimmed;
    int32_t start;
  };
  const Case cases[] = {
      {"left", "   ab", 'L', "ab   ", 2, 0},
      {"left lower-case mode", "  ab ", 'l', "ab   ", 2, 0},
      {"right", "ab   ", 'R', "   ab", 2, 3},
      {"right lower-case mode", " ab  ", 'r', "   ab", 2, 3},
      {"centre 2 in 5", "ab   ", 'C', " ab  ", 2, 1},
      {"centre 2 in 6", "ab    ", 'c', "  ab  ", 2, 2},
      {"other letter leaves it", "  a b ", 'X', "  a b ", 3, 2},
      {"inner blanks kept", " a b", 'L', "a b ", 3, 0},
      {"all blank is left alone", "     ", 'R', "     ", 0, 0},
      {"full text does not move", "abcde", 'C', "abcde", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string buffer = c.text;
    int32_t trimmed = -1;
    int32_t start = -1;
    text_justify(buffer.data(), static_cast<int32_t>(buffer.size()), c.mode, &trimmed, &start);
    EXPECT_EQ(buffer, c.expected);
    EXPECT_EQ(trimmed, c.trimmed);
    EXPECT_EQ(start, c.start);
  }
}

// A null start pointer is accepted; only the trimmed length comes back.
TEST_F(FixedText, JustifyWithoutStart) {
  char buffer[] = "  ab  ";
  int32_t trimmed = 0;
  text_justify(buffer, 6, 'R', &trimmed, nullptr);
  EXPECT_EQ(std::string(buffer, 6), "    ab");
  EXPECT_EQ(trimmed, 2);
}

// The return value is the trimmed length, and the buffer is left-justified as a side effect.
TEST_F(FixedText, JustifyLengthAlsoLeftJustifiesInPlace) {
  char buffer[] = "   KEY  ";
  EXPECT_EQ(text_justify_length(buffer, 8, 'L'), 3);
  EXPECT_EQ(std::string(buffer, 8), "KEY     ");
}

// The result is a 0-based index or -1. A needle length of -1 reads the needle up to its NUL. A
// null or empty needle matches at 0, and a null or empty haystack never matches a non-empty
// needle.
TEST_F(FixedText, FindTable) {
  struct Case {
    const char* name;
    const char* haystack;
    int32_t haystack_length;
    const char* needle;
    int32_t needle_length;
    int32_t expected;
  };
  const Case cases[] = {
      {"needle at the end", "XXAB", 4, "AB", 2, 2},
      {"needle at the start", "ABXX", 4, "AB", 2, 0},
      {"first of two", "ABAB", 4, "AB", 2, 0},
      {"absent", "XXAB", 4, "BA", 2, -1},
      {"needle longer than the haystack", "AB", 2, "ABC", 3, -1},
      {"NUL-ended needle", "XXAB", 4, "AB", -1, 2},
      {"empty needle", "XXAB", 4, "AB", 0, 0},
      {"null needle", "XXAB", 4, nullptr, 0, 0},
      {"null needle with a negative length", "XXAB", 4, nullptr, -1, 0},
      {"empty haystack", "XXAB", 0, "A", 1, -1},
      {"null haystack", nullptr, 4, "A", 1, -1},
      {"haystack length limits the search", "XXAB", 3, "AB", 2, -1},
      {"case matters", "xxab", 4, "AB", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_find(c.haystack, c.haystack_length, c.needle, c.needle_length), c.expected);
  }
}

TEST_F(FixedText, FindByte) {
  EXPECT_EQ(text_find_byte("ABC.D", 5, '.'), 3);
  EXPECT_EQ(text_find_byte("ABC.D", 3, '.'), -1);
  EXPECT_EQ(text_find_byte(nullptr, 5, '.'), -1);
  // The byte is compared as it is, whatever the sign of char, so 0xFF is found at 0.
  EXPECT_EQ(text_find_byte("\xff", 1, '\xff'), 0);
}

// Only trailing blanks are cut; leading blanks count, so "  AB" stays 4.
TEST_F(FixedText, TrimmedLength) {
  EXPECT_EQ(text_trimmed_length("        ", 8), 0);
  EXPECT_EQ(text_trimmed_length("AB CD   ", 8), 5);
  EXPECT_EQ(text_trimmed_length("  AB", 4), 4);
  EXPECT_EQ(text_trimmed_length(nullptr, 8), 0);
  EXPECT_EQ(text_trimmed_length("AB", 0), 0);
}

// An 8-byte id cut from a text outside ASCII ends on a whole character.
TEST_F(FixedText, WholeCharactersLength) {
  struct Case {
    const char* text;  // its first 8 bytes are measured
    int32_t whole;
  } cases[] = {
      {"SITE    ", 8},
      {"B\xC3\xBCrokr\xC3\xA4tie", 7},  // Bürokrätie: the ä begins at the eighth byte
      {"STRA\xC3\x9F"
       "E-Ost",
       8},                                          // STRAßE-O: ß lies whole within
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 6},  // 日本語: the third takes bytes 7 to 9
      {"\xCE\xA9mega-12", 8},                       // Ωmega-12
      {"1234567\xF0\x9F\x98\x80", 7},               // a four-byte character at the end
  };
  // The limit is 8 bytes, and a multibyte character that would cross it is left out whole.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_whole_characters_length(c.text, 8), c.whole);
  }
  EXPECT_EQ(text_whole_characters_length(nullptr, 8), 0);
  // Continuation bytes with no lead byte leave the length unchanged.
  EXPECT_EQ(text_whole_characters_length("\x80\x80", 2), 2);  // no character begins here: as it is
}

}  // namespace
}  // namespace zep

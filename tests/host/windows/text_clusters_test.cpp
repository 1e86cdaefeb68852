// The letters that the caret of a text entry steps over: each text of the table is split into
// the letters a reader sees, forward and backward alike, and every offset inside a letter
// belongs to its start.
#include "host/windows/model/text_clusters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::windows {
namespace {

struct LetterCase {
  const char* what;
  std::string text;
  std::vector<std::string> letters;
};

std::vector<std::string> letters_forward(std::string_view text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t next = cluster_next(text, at);
    out.emplace_back(text.substr(at, next - at));
    at = next;
  }
  return out;
}

std::vector<std::string> letters_backward(std::string_view text) {
  std::vector<std::string> out;
  for (size_t at = text.size(); at > 0;) {
    const size_t start = cluster_previous(text, at);
    out.insert(out.begin(), std::string(text.substr(start, at - start)));
    at = start;
  }
  return out;
}

TEST(TextClusters, TextsSplitIntoTheLettersAReaderSees) {
  const LetterCase cases[] = {
      {"an accent typed after its letter", "e\u0301x", {"e\u0301", "x"}},
      {"Devanagari conjuncts with a vowel sign", "क्षेत्र", {"क्षे", "त्र"}},
      {"a conjunct with a nukta", "क़्ष", {"क़्ष"}},
      {"a half form asked for by a joiner", "क्\u200Dष", {"क्\u200Dष"}},
      {"a non-joiner keeps the consonants apart", "क्\u200Cष", {"क्\u200C", "ष"}},
      {"a Bengali conjunct of three consonants", "স্ত্রী", {"স্ত্রী"}},
      {"a virama at the end of a word", "क्", {"क्"}},
      {"a vowel after a virama starts a letter", "क्अ", {"क्", "अ"}},
      {"Thai with a tone and SARA AM", "น้ำx", {"น้ำ", "x"}},
      {"flags of two regional indicators", "🇩🇪🇫🇷", {"🇩🇪", "🇫🇷"}},
      {"an odd indicator after a flag", "🇩🇪🇫x", {"🇩🇪", "🇫", "x"}},
      {"Hangul written in conjoining jamo",
       "\u1112\u1161\u11AB\u1100\u1173\u11AF",
       {"\u1112\u1161\u11AB", "\u1100\u1173\u11AF"}},
      {"a precomposed syllable with a trailing jamo", "\uD558\u11AB\uD55C\u11AB", {"\uD558\u11AB", "\uD55C\u11AB"}},
      {"jamo that do not join", "\u11AB\u1112", {"\u11AB", "\u1112"}},
      {"an emoji with its skin tone", "👍🏽x", {"👍🏽", "x"}},
      {"an emoji sequence joined by joiners", "👩\u200D💻x", {"👩\u200D💻", "x"}},
      {"an Arabic number sign before its digits", "\u06001", {"\u06001"}},
      {"a Myanmar vowel sign that starts a letter", "\u1000\u102C", {"\u1000", "\u102C"}},
      {"a line end", "a\r\nb", {"a", "\r\n", "b"}},
      {"a mark after a control", "\t\u0301", {"\t", "\u0301"}},
      {"a byte that is not UTF-8 and a mark after it", "a\xFF\u0301", {"a", "\xFF", "\u0301"}},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(letters_forward(c.text), c.letters);
    EXPECT_EQ(letters_backward(c.text), c.letters);
    size_t start = 0;
    for (const std::string& letter : c.letters) {
      for (size_t at = start; at < start + letter.size(); ++at) EXPECT_EQ(cluster_boundary(c.text, at), start) << at;
      start += letter.size();
    }
  }
}

// What typing one more character does to the letter before the caret: a mark, a consonant after
// a virama and the second indicator of a flag join it; a letter of its own does not.
TEST(TextClusters, ATypedCharacterJoinsTheLetterBeforeIt) {
  struct Case {
    std::string text;
    std::string typed;
    bool joins;
  } cases[] = {
      {"e", "\u0301", true}, {"क्", "ष", true},           {"क", "ष", false},     {"🇩", "🇪", true},
      {"🇩🇪", "🇫", false},    {"\u1112", "\u1161", true}, {"", "\u0301", false}, {"ab", "c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(joins_previous_letter(c.text, c.text.size(), c.typed), c.joins) << c.text << " + " << c.typed;
}

// BackSpace takes back the last character typed, but a flag whole.
TEST(TextClusters, BackSpaceTakesTheLastCharacterOrAWholeFlag) {
  struct Case {
    std::string text;
    std::string kept;
  } cases[] = {
      {"क्षे", "क्ष"}, {"क्ष", "क्"}, {"a🇩🇪", "a"}, {"🇩🇪🇫", "🇩🇪"}, {"\u1112\u1161\u11AB", "\u1112\u1161"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.substr(0, backspace_start(c.text, c.text.size())), c.kept) << c.text;
}

}  // namespace
}  // namespace qor::windows

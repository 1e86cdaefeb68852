// Implements the wording of a syntax error (see syntax_error_text.h).
#include "host/lang/syntax_error_text.h"

#include <algorithm>
#include <string_view>

#include "qor/grammar.h"

namespace qor::lang {
namespace {

constexpr size_t kMaxFoundShown = 40;

// The text in double quotes, built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
// a literal put before a temporary string.
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

bool is_internal_keyword(std::string_view text) { return !text.empty() && text.back() == '$'; }

// The phrases for the token classes among `expected`, in a fixed order; the classes the lexer
// never gives a statement (CATNAME, QORDS, RESERVED1..5) have none.
void class_phrases(const std::vector<bool>& has, std::vector<std::string>& out) {
  auto any = [&](int t) { return has[static_cast<size_t>(t)]; };
  if (any(GRAMMAR_TOKEN_NAMEX)) out.emplace_back("a name");
  if (any(GRAMMAR_TOKEN_VLITERAL)) out.emplace_back("a name literal such as 'my name'n");
  if (any(GRAMMAR_TOKEN_COMPOUND)) out.emplace_back("a two-level name such as work.tasks");
  if (any(GRAMMAR_TOKEN_QS)) out.emplace_back("a quoted string");
  if (any(GRAMMAR_TOKEN_NBR)) {
    out.emplace_back("a number");
  } else if (any(GRAMMAR_TOKEN_INT)) {
    out.emplace_back("a whole number");
  }
  if (any(GRAMMAR_TOKEN_DATE)) {
    out.emplace_back("a date such as '01MAR2027'd");
  } else {
    if (any(GRAMMAR_TOKEN_TIME)) out.emplace_back("a time such as '08:30't");
    if (any(GRAMMAR_TOKEN_DATETIME)) out.emplace_back("a datetime such as '01MAR2027:08:30'dt");
  }
  if (any(GRAMMAR_TOKEN_MISSING)) out.emplace_back("a missing value (.)");
  if (any(GRAMMAR_TOKEN_FMT)) out.emplace_back("a format such as DATE9.");
}

// What `expected` stands for, in the words of the language: the phrases of the token classes,
// then punctuation and keywords in double quotes, then the end of the statement. Where a name is
// expected, "a name" stands for the keywords too: every keyword is written as a name, and where
// any name will do the grammar takes every keyword as one.
std::vector<std::string> expected_phrases(const GrammarTables& tables, const std::vector<int>& expected) {
  std::vector<bool> has(static_cast<size_t>(tables.terminal_count()) + 1, false);
  for (int t : expected) has[static_cast<size_t>(t)] = true;
  std::vector<std::string> out;
  class_phrases(has, out);
  const bool name_expected = has[GRAMMAR_TOKEN_NAMEX];
  for (int t : expected) {
    if (t <= GRAMMAR_TOKEN_CLASS_COUNT || t == tables.end_marker()) continue;
    if (tables.is_keyword(t) && (name_expected || is_internal_keyword(tables.text(t)))) continue;
    out.push_back(quoted(tables.text(t)));
  }
  if (has[GRAMMAR_TOKEN_ENDJB] || has[static_cast<size_t>(tables.end_marker())])
    out.emplace_back("the end of the statement");
  return out;
}

std::string joined(const std::vector<std::string>& phrases) {
  if (phrases.empty()) return "nothing more";
  if (phrases.size() == 1) return phrases[0];
  if (phrases.size() == 2) return phrases[0] + " or " + phrases[1];
  std::string text = "one of ";
  for (size_t i = 0; i < phrases.size(); ++i) text += (i ? ", " : "") + phrases[i];
  return text;
}

// Edits (a letter left out, added or changed, or two neighbours swapped) that turn `a` into
// `b`, both upper case.
size_t slips(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

bool expects_keywords(const GrammarTables& tables, const std::vector<int>& expected) {
  return std::any_of(expected.begin(), expected.end(), [&](int t) { return tables.is_keyword(t); });
}

}  // namespace

std::string found_text(const GrammarTables& tables, const Token& token) {
  if (token.terminal == GRAMMAR_TOKEN_ENDJB || token.terminal == tables.end_marker()) return "the end of the statement";
  std::string_view source = token.source;
  if (source.size() > kMaxFoundShown) return quoted(std::string(source.substr(0, kMaxFoundShown)) + "...");
  return quoted(source);
}

int closest_keyword(const GrammarTables& tables, std::string_view word, const std::vector<int>& expected) {
  const std::string upper = upper_ascii(word);
  const size_t allowed = upper.size() <= 5 ? 1 : 2;
  int best = 0;
  size_t best_slips = allowed + 1;
  for (int t : expected) {
    if (!tables.is_keyword(t) || is_internal_keyword(tables.text(t))) continue;
    const size_t n = slips(upper, tables.text(t));
    if (n < best_slips) {
      best = t;
      best_slips = n;
    }
  }
  return best;
}

std::string syntax_error_text(const GrammarTables& tables, const Token& found, const std::vector<int>& expected) {
  std::string text = "found " + found_text(tables, found);
  if (found.token_class == GRAMMAR_TOKEN_NAMEX && expects_keywords(tables, expected)) {
    const int closest = closest_keyword(tables, found.text, expected);
    if (closest != 0 && closest != found.terminal) return text + "; did you mean " + quoted(tables.text(closest)) + "?";
  }
  text += "; expected " + joined(expected_phrases(tables, expected));
  const auto expects = [&](int t) { return std::find(expected.begin(), expected.end(), t) != expected.end(); };
  if (found.token_class == GRAMMAR_TOKEN_QS && expects(GRAMMAR_TOKEN_DATE)) {
    text += " (a date literal ends in d after its closing quote)";
  } else if (found.token_class == GRAMMAR_TOKEN_QS && expects(GRAMMAR_TOKEN_NAMEX)) {
    text += " (a name is written without quotes)";
  }
  return text;
}

}  // namespace qor::lang

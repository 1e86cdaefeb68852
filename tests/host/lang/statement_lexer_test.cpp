// Tests of the statement lexer with the real ZEP keywords.
#include "host/lang/statement_lexer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/data/missing_value.h"

namespace qor::lang {
namespace {

const GrammarTables& zep_tables() {
  static std::string reason;
  static std::unique_ptr<GrammarTables> tables = GrammarTables::make(qor_grammar_zep_template, reason);
  return *tables;
}

struct Case {
  const char* input;
  LexerMode mode;
  bool after_equals;
  const char* terminal;  // a keyword's text, "#" and a token class's text, or punctuation
  const char* text;      // the token's text
  double value;          // checked for numbers and literals (NaN: not checked)
};

constexpr LexerMode N = LexerMode::normal;
constexpr LexerMode D = LexerMode::data_set_name;
constexpr double kAny = NAN;

int terminal_named(std::string_view text) {
  const GrammarTables& t = zep_tables();
  if (text.front() != '#') return t.keyword(text);
  for (int i = 1; i < GRAMMAR_FIRST_KEYWORD; ++i)
    if (t.text(i) == text.substr(1)) return i;
  return -1;
}

TEST(StatementLexer, ReadsEveryKindOfToken) {
  const Case cases[] = {
      {"acts", N, false, "#NAMEX", "acts", kAny},
      {"  Activity ", N, false, "ACTIVITY", "Activity", kAny},
      {"nactid", N, false, "NACTID$", "nactid", kAny},  // a keyword without its final "$"
      {"NACTID$", N, false, "NACTID$", "NACTID$", kAny},
      {"nactidx", N, false, "#NAMEX", "nactidx", kAny},
      {"time", N, false, "TIME$", "time", kAny},
      {"date", N, false, "DATE", "date", kAny},  // the keyword, not the token class
      // Token-class names are not keywords.
      {"INT", N, false, "#NAMEX", "INT", kAny},
      {"datetime", N, false, "#NAMEX", "datetime", kAny},
      {"endjb", N, false, "#NAMEX", "endjb", kAny},
      {"out", D, false, "#NAMEX", "out", kAny},  // never a keyword in a data-set name
      {"work.acts", D, false, "#COMPOUND", "work.acts", kAny},
      {"'x y'n", N, false, "#VLITERAL", "x y", kAny},
      {"'it''s'", N, false, "#QS", "it's", kAny},
      {"\"dq\"", N, false, "#QS", "dq", kAny},
      {"123", N, false, "#INT", "123", 123},
      {"1.5", N, false, "#NBR", "1.5", 1.5},
      {".5", N, false, "#NBR", ".5", 0.5},
      {"1e3", N, false, "#NBR", "1e3", 1000},
      {"-3", N, true, "#INT", "-3", -3},
      {"+2.5", N, true, "#NBR", "+2.5", 2.5},
      {"-3", N, false, "#-", "-", kAny},
      {"'01MAR2027'd", N, false, "#DATE", "01MAR2027", 24531},
      {"'08:30'T", N, false, "#TIME", "08:30", 30600},
      {"'01jan1960:00:01'dt", N, false, "#DATETIME", "01jan1960:00:01", 60},
      {"DATE9.", N, false, "#FMT", "DATE9.", kAny},
      {"best12.2", N, false, "#FMT", "best12.2", kAny},
      {"$CHAR10.", N, false, "#FMT", "$CHAR10.", kAny},
      {"(", N, false, "#(", "(", kAny},
      {")", N, false, "#)", ")", kAny},
      {"/", N, false, "#/", "/", kAny},
      {":", N, false, "#:", ":", kAny},
      {"=", N, false, "#=", "=", kAny},
      {"   ", N, false, "#ENDJB", "", kAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Token token = lex_token(zep_tables(), c.input, 0, c.mode, c.after_equals, false);
    EXPECT_EQ(token.terminal, terminal_named(c.terminal));
    EXPECT_EQ(token.text, c.text);
    EXPECT_TRUE(token.error.empty()) << token.error;
    EXPECT_FALSE(token.skip);
    if (!std::isnan(c.value)) {
      EXPECT_EQ(token.value, c.value);
    }
  }
}

TEST(StatementLexer, ReadsMissingValues) {
  Token token = lex_token(zep_tables(), ".", 0, N, true, false);
  EXPECT_EQ(token.terminal, GRAMMAR_TOKEN_MISSING);
  EXPECT_EQ(data::missing_code(token.value), '.');
  token = lex_token(zep_tables(), ".b ", 0, N, true, false);
  EXPECT_EQ(token.terminal, GRAMMAR_TOKEN_MISSING);
  EXPECT_EQ(data::missing_code(token.value), 'B');
}

TEST(StatementLexer, GivesTheStatementEndOnceThenTheEndMarker) {
  EXPECT_EQ(lex_token(zep_tables(), "a", 1, N, false, false).terminal, GRAMMAR_TOKEN_ENDJB);
  EXPECT_EQ(lex_token(zep_tables(), "a", 1, N, false, true).terminal, zep_tables().end_marker());
}

TEST(StatementLexer, ReadsDataSetOptionsUpToTheirClosingParenthesis) {
  std::string text = " keep=a (x) 'a)b' ) rest";
  Token token = lex_token(zep_tables(), text, 0, LexerMode::data_set_options, false, false);
  EXPECT_EQ(token.terminal, GRAMMAR_PUNCT_RPAREN);
  EXPECT_EQ(token.text, "keep=a (x) 'a)b'");
  EXPECT_EQ(token.position, text.find(") rest"));
  EXPECT_EQ(token.end, token.position + 1);

  token = lex_token(zep_tables(), "keep=a", 0, LexerMode::data_set_options, false, false);
  EXPECT_EQ(token.terminal, GRAMMAR_TOKEN_ENDJB);  // never closed: the statement ends first
  EXPECT_EQ(token.text, "keep=a");
}

struct ErrorCase {
  const char* input;
  bool skip;            // dropped, or kept as a token with an error
  const char* message;  // a part of the error
};

TEST(StatementLexer, ReportsBadTextAndAlwaysAdvances) {
  const ErrorCase cases[] = {
      {"@", true, "\"@\""},
      {"\xC3\xA9t\xC3\xA9", true, "\"\xC3\xA9\" (U+00E9)"},  // a character as typed
      {"\xE6\x97\xA5\xE6\x9C\xAC", true, "\"\xE6\x97\xA5\" (U+65E5)"},
      {"\xC3"
       "t",
       true, "0xC3"},  // a byte that begins no character
      {"1abc", true, "1abc"},
      {"01MAR2027", false, "'01MAR2027'd"},  // a date without its quotes and d: read as the date
      {"31FEB2027", true, "neither a number nor a name"},
      {"'abc'x", true, "suffix x"},
      {"$.", true, "\"$\""},
      {".ab", true, ".ab"},
      {"'31FEB2027'd", false, "not a valid date"},
      {"'abc", false, "not closed"},
      {"1e999", false, "out of range"},
      {"a23456789012345678901234567890123", false, "longer than 32"},
      {"'a23456789012345678901234567890123'n", false, "longer than 32"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.input);
    Token token = lex_token(zep_tables(), c.input, 0, N, false, false);
    EXPECT_EQ(token.skip, c.skip);
    EXPECT_NE(token.error.find(c.message), std::string::npos) << token.error;
    EXPECT_GT(token.end, 0u);
  }
}

// A date written without its quotes and d is the date it was meant to be, with an error that
// shows the literal to write: the statement then gives no second error where a date belongs.
TEST(StatementLexer, AnUnquotedDateIsReadAsTheDateItNames) {
  struct Case {
    const char* text;
    int terminal;
    double value;  // days or seconds from 1 January 1960
    size_t end;
    const char* error;
  };
  const Case cases[] = {
      {"01mar2027 x", GRAMMAR_TOKEN_DATE, 24531.0, 9,
       "The date 01mar2027 is written as a date literal, in quotes and followed by d: '01mar2027'd."},
      {"01MAR2027:08:30 x", GRAMMAR_TOKEN_DATETIME, 24531.0 * 86400 + 8.5 * 3600, 15,
       "The datetime 01MAR2027:08:30 is written as a datetime literal, in quotes and followed by dt: "
       "'01MAR2027:08:30'dt."},
      {"01MAR2027:", GRAMMAR_TOKEN_DATE, 24531.0, 9, "'01MAR2027'd."},  // no time after the colon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Token token = lex_token(zep_tables(), c.text, 0, N, true, false);
    EXPECT_EQ(token.terminal, c.terminal);
    EXPECT_FALSE(token.skip);
    EXPECT_EQ(token.value, c.value);
    EXPECT_EQ(token.end, c.end);
    EXPECT_NE(token.error.find(c.error), std::string::npos) << token.error;
  }
}

}  // namespace
}  // namespace qor::lang

// Splitting program text into statements: comments, quotes, positions and unclosed text.
#include "host/lang/program_text.h"

#include <gtest/gtest.h>

namespace qor::lang {
namespace {

// Keeps the statements' texts in order, dropping their positions, so whole splits can be compared.
std::vector<std::string> texts(const SplitResult& r) {
  std::vector<std::string> out;
  for (const auto& s : r.statements) out.push_back(s.text);
  return out;
}

TEST(ProgramText, SplitsStatementsAndDropsComments) {
  struct Case {
    const char* program;
    std::vector<std::string> expected;
  } cases[] = {
      {"a; b;", {"a", "b"}},
      {"  a ;\n\n b;", {"a ", "b"}},
      {"/* note; */ a;", {"a"}},
      {"a /* x; y */ b;", {"a   b"}},  // a comment reads as a blank
      {"* a star comment; b;", {"b"}},
      {"b; * comment ; c;", {"b", "c"}},
      {"x = 'semi;colon'; y;", {"x = 'semi;colon'", "y"}},
      {"x = \"it\"\"s;\"; y;", {"x = \"it\"\"s;\"", "y"}},
      {"x = 'a * b';", {"x = 'a * b'"}},
      {";;a;", {"a"}},
      {"", {}},
  };
  // Each program must split with no error and no trailing text, so only the statement texts differ
  // between cases.
  for (const Case& c : cases) {
    SplitResult r = split_statements(c.program);
    EXPECT_TRUE(r.error.empty()) << c.program;
    EXPECT_FALSE(r.trailing_text) << c.program;
    EXPECT_EQ(texts(r), c.expected) << c.program;
  }
}

TEST(ProgramText, KeepsWhereEachStatementStarts) {
  SplitResult r = split_statements("a;\n  bb;\n/* c */ d;");
  ASSERT_EQ(r.statements.size(), 3u);
  // Lines and columns count from 1; bb stands after two blanks, so at column 3.
  EXPECT_EQ(r.statements[1].line, 2);
  EXPECT_EQ(r.statements[1].column, 3);
  EXPECT_EQ(r.statements[2].line, 3);
  EXPECT_EQ(r.statements[2].column, 9);
}

TEST(ProgramText, ReportsUnclosedQuotesAndComments) {
  SplitResult quote = split_statements("a;\nb = 'open;\n");
  EXPECT_NE(quote.error.find("quoted string"), std::string::npos);
  // The error names the line where the unclosed quote or comment began, not the last line of the
  // text.
  EXPECT_EQ(quote.error_line, 2);
  SplitResult comment = split_statements("a;\n\n/* never closed");
  EXPECT_NE(comment.error.find("comment"), std::string::npos);
  EXPECT_EQ(comment.error_line, 3);
}

TEST(ProgramText, FlagsTextAfterTheLastSemicolon) {
  SplitResult r = split_statements("a; proc zep");
  EXPECT_TRUE(r.trailing_text);
  // Text after the last semicolon is still given as a statement, with the flag set; a comment and
  // blanks alone do not set it.
  EXPECT_EQ(texts(r), (std::vector<std::string>{"a", "proc zep"}));
  EXPECT_FALSE(split_statements("a; /* only a comment */ \n").trailing_text);
}

TEST(ProgramText, FirstWordIsUpperCasedAndKeepsMacroPercent) {
  std::string_view rest;
  EXPECT_EQ(first_word("  proc zep data=a", &rest), "PROC");
  // The rest begins just after the word, keeping its leading blank.
  EXPECT_EQ(rest, " zep data=a");
  EXPECT_EQ(first_word("%let x = 1", &rest), "%LET");
  EXPECT_EQ(rest, " x = 1");
}

}  // namespace
}  // namespace qor::lang

// Tests of the LL(1) driver through the real ZEP tables: which statements it accepts, what its
// syntax errors say, that repairs always end, and the traces.
#include "host/lang/statement_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/lang/syntax_error_text.h"

#include "zep_parse.h"

namespace qor::test {
namespace {

struct AcceptCase {
  const char* statement;  // a statement after "PROC ZEP data=acts"
  bool accepted;
};

TEST(StatementParser, AcceptsAndRejectsStatements) {
  const AcceptCase cases[] = {
      {"LAG x", false},                        // LAG starts no statement
      {"ACTUAL TIMENOW='01MAR2027'd", false},  // options of ACTUAL follow a slash
      {"ACTUAL / TIMENOW='01MAR2027'd", true},
      {"BASELINE SET=early", false},
      {"BASELINE / SET=early", true},
      {"ALIGNDATE a1 a2", false},  // one variable only
      {"ALIGNDATE a1", true},
      {"ID a1-a5 _ALL_", true},
      {"DURATION dur", true},  // keywords are names where a name is expected
      {"ACTIVITY act", true},
      {"SUCCESSOR succ / LAG=lag", true},
      {"SUCCESSOR succ / lag=(l1-l3)", true},
      {"SUCC succ / LAG=(l1 l2) ALAGCAL=cal NLAGCAL=.", true},
      {"ID a1--a3 a1-NUMERIC-a5 num1-character-chr1 a: _NUMERIC_ _CHARACTER_ _CHAR_", true},
      {"ID a1-", false},
      {"RESOURCE dur / DELAY=-3 MAXOBS=+4 STEPSIZE=.5", true},
      {"RESOURCE dur / OBSTYPE=rchr PERIOD=rnum ALL E_START", true},
      {"HOLIDAY hnum / HOLIDUR=(hnum hnum2) HOLINAME=hchr", true},
      {"CALID act", true},
      {"PROJECT act / WBS ESO", true},
      {"DURATION dur / START=num1 FINISH=num2 OVERRIDEDUR", true},
      {"DURATION dur /", true},
      {"ACTIVITY act (", false},
      {"ACTIVITY 'act'n", true},
  };
  ZepParser parser;
  ASSERT_TRUE(parser.ready());
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.statement);
    ParsedStep parsed = parser.parse("PROC ZEP data=acts holidata=hols resourcein=res", {c.statement});
    EXPECT_EQ(parsed.errors() == 0, c.accepted) << testing::PrintToString(parsed.log);
  }
}

TEST(StatementParser, AcceptsProcOptionsOfEveryValueForm) {
  ZepParser parser;
  ParsedStep parsed = parser.parse(
      "PROC ZEP DATA=acts(keep=a b) OUT=work.sched INTERVAL=weekday DATE='01MAR2027'd "
      "FBDATE='01MAR2027:08:30'dt DAYSTART='08:30't NNODES=10 INTPER=1.5 ALIGN=early "
      "COLLAPSE NACTID$=3 NATABLE=4 holidata='hols' calendar=cal");
  EXPECT_EQ(parsed.errors(), 0) << testing::PrintToString(parsed.log);
}

TEST(StatementParser, SyntaxErrorNamesLineColumnAndExpectedTerminal) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"ACTUAL TIMENOW='01MAR2027'd"});
  EXPECT_EQ(parsed.errors(), 1);
  EXPECT_TRUE(parsed.logged({"ERROR:", "line 2, column 8", "\"TIMENOW\"", "expected \"/\""}));
}

TEST(StatementParser, ColumnsCountFromTheStatementsPlaceAndItsNewlines) {
  ZepParser parser;
  runtime::StepSource step{"ZEP", {{"PROC ZEP data=acts", 3, 5}, {"ALIGNDATE a1\n   a2", 4, 9}}};
  ParsedStep parsed = parser.parse_step(step);
  EXPECT_EQ(parsed.errors(), 1);
  // a2 stands on the statement's second line, column 4; ALIGNDATE takes one variable, so the
  // end of the statement was expected.
  EXPECT_TRUE(parsed.logged({"line 5, column 4", "\"a2\"", "expected the end of the statement"}));
}

TEST(StatementParser, ErrorListsEveryTerminalThatWouldHaveBeenAccepted) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"SUCCESSOR succ / LAG lag"});
  EXPECT_EQ(parsed.errors(), 1);
  EXPECT_TRUE(parsed.logged({"line 2, column 22", "expected \"=\""}));

  parsed = parser.parse("PROC ZEP data=acts", {"LAG x"});
  ASSERT_EQ(parsed.errors(), 1) << testing::PrintToString(parsed.log);
  EXPECT_TRUE(
      parsed.logged({"line 2, column 1", "found \"LAG\"", "one of", "\"ACTIVITY\"", "\"BASELINE\"", "\"SUCCESSOR\""}));
  EXPECT_FALSE(parsed.logged({"more"}));  // the list is never cut
}

// What a user wrote and what the statement takes there, in the language's words: never a token
// class of the grammar, and one error for one mistake.
TEST(StatementParser, SyntaxErrorsSpeakTheLanguagesWords) {
  struct Case {
    const GrammarDescriptor* language;
    const char* proc;                // the PROC statement
    std::vector<std::string> other;  // the statements after it
    std::vector<std::string> parts;  // of the one ERROR line
  };
  const Case cases[] = {
      {&qor_grammar_zep_template,
       "PROC ZEP data=acts resourcin=res COLLAPSE",
       {},
       {"column 20", "found \"resourcin\"; did you mean \"RESOURCEIN\"?"}},
      {&qor_grammar_zq_template,
       "PROC ZQ data=acts resourcin=res",
       {},
       {"column 19", "found \"resourcin\"; did you mean \"RESOURCEIN\"?"}},
      {&qor_grammar_zep_template, "PROC ZEP data=acts colapse", {}, {"did you mean \"COLLAPSE\"?"}},
      {&qor_grammar_zep_template, "PROC ZEP data=acts", {"ACTIVTY act"}, {"did you mean \"ACTIVITY\"?"}},
      {&qor_grammar_zep_template,
       "PROC ZEP data=acts resourcein=res",
       {"RESOURCE dur / perod=rnum"},
       {"did you mean \"PERIOD\"?"}},
      {&qor_grammar_zep_template,
       "PROC ZEP data=acts date='22MAR2027'",
       {},
       {"found \"'22MAR2027'\"; expected a number or a date such as '01MAR2027'd (a date literal ends in d"}},
      {&qor_grammar_zep_template,
       "PROC ZEP data=acts date=01MAR2027",
       {},
       {"column 25", "The date 01MAR2027 is written as a date literal, in quotes and followed by d: '01MAR2027'd."}},
      // a quoted name once listed every keyword of the language as what was expected
      {&qor_grammar_zep_template,
       "PROC ZEP data=acts",
       {"ACTIVITY 'a'"},
       {"found \"'a'\"; expected one of a name, a name literal such as 'my name'n, the end of the statement "
        "(a name is written without quotes)."}},
      {&qor_grammar_zep_template,
       "PROC ZEP data=acts aact='a'",
       {},
       {"found \"'a'\"; expected a name (a name is written without quotes)."}},
      {&qor_grammar_zep_template, "PROC ZEP data=acts nnodes=many", {}, {"expected a whole number."}},
      {&qor_grammar_zep_template, "PROC ZEP data=acts daystart=8", {}, {"expected a time such as '08:30't."}},
      {&qor_grammar_zep_template,
       "PROC ZEP data=acts unknown=1",
       {},
       {"found \"unknown\"; expected one of", "\"RESOURCEIN\"", "\"XFERVARS\"", "the end of the statement."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proc);
    ZepParser parser(*c.language);
    ParsedStep parsed = parser.parse(c.proc, c.other);
    EXPECT_EQ(parsed.errors(), 1) << testing::PrintToString(parsed.log);
    EXPECT_TRUE(parsed.logged(c.parts)) << testing::PrintToString(parsed.log);
    for (const char* internal : {"ENDJB", "NAMEX", "INT,", "NBR", "DATETIME,", "$$$", "NACTID$", "more"})
      EXPECT_FALSE(parsed.logged({internal})) << internal;
  }
}

TEST(StatementParser, ClosestKeywordAllowsOneSlipInShortWordsAndTwoInLongOnes) {
  std::string reason;
  const std::unique_ptr<lang::GrammarTables> made = lang::GrammarTables::make(qor_grammar_zep_template, reason);
  ASSERT_NE(made, nullptr) << reason;
  const lang::GrammarTables& tables = *made;
  const std::vector<int> expected = {tables.keyword("COLLAPSE"), tables.keyword("DATA"), tables.keyword("RESOURCEIN"),
                                     tables.keyword("RESOURCEOUT")};
  struct Case {
    const char* word;
    const char* closest;  // null: none is close
  };
  const Case cases[] = {
      {"resourcin", "RESOURCEIN"},
      {"RESORUCEIN", "RESOURCEIN"},  // left out; swapped
      {"resourceot", "RESOURCEOUT"},
      {"colapse", "COLLAPSE"},  // the nearer of two
      {"dat", "DATA"},
      {"dta", "DATA"},             // short words: one slip
      {"resource", "RESOURCEIN"},  // long words: two slips
      {"dxx", nullptr},
      {"resour", nullptr},  // two slips; four
      {"xyz", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const int closest = lang::closest_keyword(tables, c.word, expected);
    if (c.closest == nullptr) {
      EXPECT_EQ(closest, 0);
    } else {
      EXPECT_EQ(closest, tables.keyword(c.closest));
    }
  }
}

TEST(StatementParser, EachErrorIsOneLineAndTheCountLandsInTheSession) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"ACTUAL TIMENOW=1", "BASELINE SET=early", "ID a1"});
  EXPECT_EQ(parsed.errors(), 2);
  int error_lines = 0;
  for (const std::string& line : parsed.log) error_lines += line.rfind("ERROR:", 0) == 0;
  EXPECT_EQ(error_lines, 2);
}

TEST(StatementParser, NoSemanticActionRunsAfterTheFirstError) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"SUCCESSOR succ / LAG lag", "ALIGNDATE a1", "ACTUAL /"});
  EXPECT_EQ(parsed.errors(), 1);
  ASSERT_NE(parsed.node(1), nullptr);                // made before the error
  EXPECT_EQ(parsed.node(1)->options[2].present, 0);  // LAG= came after it
  EXPECT_EQ(parsed.node(0)->options[7].present, 0);  // and so did ALIGNDATE
  EXPECT_EQ(parsed.node(2), nullptr);                // and the ACTUAL node
}

TEST(StatementParser, RepairGoesOnToReportLaterErrorsOfTheStatement) {
  ZepParser parser;
  // "=" is missing after NNODES, and the value of INTPER is not a number.
  ParsedStep parsed = parser.parse("PROC ZEP NNODES 10 INTPER=abc COLLAPSE");
  EXPECT_EQ(parsed.errors(), 2);
  EXPECT_TRUE(parsed.logged({"column 17", "expected \"=\""}));
  EXPECT_TRUE(parsed.logged({"column 27", "found \"abc\""}));
}

TEST(StatementParser, LexicalErrorsAreReportedOnceAndStopTheActions) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts DATE='31FEB2027'd COLLAPSE @");
  EXPECT_EQ(parsed.errors(), 2);
  EXPECT_TRUE(parsed.logged({"column 25", "'31FEB2027'd", "not a valid date"}));
  EXPECT_TRUE(parsed.logged({"column 47", "\"@\""}));
  EXPECT_FALSE(bit_set(parsed.node(0), 2));  // COLLAPSE came after the first error
}

// A line of a million bad tokens used to give a million ERROR lines, each counting the newlines
// before it: the step now stops after kMaxStepErrors errors with one line saying so, and the
// positions still name the right line and column.
TEST(StatementParser, AStepStopsReadingAfterTooManyErrors) {
  std::string bad_line;
  for (int i = 0; i < 5 * lang::kMaxStepErrors; ++i) bad_line += " @";
  ZepParser parser;
  runtime::StepSource step{"ZEP", {{"PROC ZEP data=acts", 1, 1}, {"ID a1\n" + bad_line, 2, 1}, {"ACTUAL /", 4, 1}}};
  ParsedStep parsed = parser.parse_step(step);
  EXPECT_EQ(parsed.errors(), lang::kMaxStepErrors + 1);
  int error_lines = 0;
  for (const std::string& line : parsed.log) error_lines += line.rfind("ERROR:", 0) == 0;
  EXPECT_EQ(error_lines, lang::kMaxStepErrors + 1);
  EXPECT_TRUE(parsed.logged({"ERROR:", "line 3, column 2:", "\"@\""}));
  EXPECT_TRUE(parsed.logged({"ERROR:", "More than 300 errors", "the rest of it is not read"}));
  EXPECT_FALSE(parsed.logged({"line 4"}));  // the statement after the cap is not read
}

TEST(StatementParser, ParseAlwaysEndsOnGarbage) {
  const char* garbage[] = {
      "",
      "ZEP",
      "= = = = ( ( ( ) ) ) - - / : :",
      "ZEP data=( ( ( ( keep=a",
      "ZEP data=a(keep='unclosed",
      "ZEP 'unclosed string",
      "ZEP DATE='99XYZ'd DATE= DATE=- DATE=-. ",
      "ZEP \x01\x02\xff\xfe ;;; $ $$ $a. .ab ._ .z 1abc 1e999 9999999999999999999999999",
      "ZEP ACTIVITY ACTIVITY ACTIVITY ( ) ( ) = = LAG LAG DATA=",
      "ZEP data=acts out=data=out=data",
  };
  ZepParser parser;
  for (const char* text : garbage) {
    SCOPED_TRACE(text);
    ParsedStep parsed =
        parser.parse(std::string("PROC ") + text, {text, "ID a1- -- -NUMERIC- : _ALL_ (", "RESOURCE / / /"});
    EXPECT_GT(parsed.errors(), 0);
  }
}

TEST(StatementParser, TracesTokensPredictionsAndActions) {
  ZepParser parser;
  ParsedStep syntax = parser.parse("PROC ZEP COLLAPSE", {}, lang::kTraceSyntax);
  EXPECT_TRUE(syntax.logged({"NOTE: SYN", "token \"COLLAPSE\""}));
  EXPECT_TRUE(syntax.logged({"NOTE: SYN", "predicts rule"}));
  EXPECT_FALSE(syntax.logged({"SEM"}));

  ParsedStep semantics = parser.parse("PROC ZEP COLLAPSE", {}, lang::kTraceSemantics);
  EXPECT_TRUE(semantics.logged({"NOTE: SEM", "SET_BIT (2)"}));
  EXPECT_FALSE(semantics.logged({"SYN"}));
}

}  // namespace
}  // namespace qor::test

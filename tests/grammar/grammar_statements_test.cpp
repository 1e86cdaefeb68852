// Tests that the generated tables drive an LL(1) parse of the statement languages: statements
// that must be accepted and refused, keywords used as names, and the action sequences that the
// host's parser contract (qor/grammar.h) promises.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "qor/grammar.h"

#include "table_recogniser.h"

namespace qor::grammar_test {
namespace {

// A statement in token notation and whether the language's tables must accept it; check_cases runs
// a whole table of these against one language.
struct Case {
  const char* statement;  // token notation of table_recogniser.h
  bool accepted;
};

// Statements both languages read alike.
const Case kSharedCases[] = {
    // Keywords are names wherever a name is expected.
    {"DURATION dur ;", true},
    {"ACTIVITY act ;", true},
    {"ACTIVITY activity ;", true},
    {"SUCCESSOR succ / LAG = lag ;", true},
    {"SUCCESSOR successor / LAG = lag ALAGCAL = actual NLAGCAL = <MISSING> ;", true},
    {"PROJECT parent / all desc ;", true},
    {"CALID calid ;", true},
    {"BASELINE / SET = resource UPDATE = actual COMPARE = early ;", true},
    {"RESOURCE r1 r2 / RULE = actprty OBSTYPE = type$ PERIOD = per ;", true},
    // Variable lists.
    {"ID a1 - a5 _ALL_ ;", true},
    {"ID ;", true},
    {"ID a - ;", false},
    {"ID _ALL_ - b ;", false},
    {"ID a - numeric ;", false},
    {"ID <VLITERAL> b : ;", true},
    {"SUCCESSOR s / LAG = ( l1 - l3 ) ;", true},
    {"SUCCESSOR s / LAG = ( l1 l2 ;", false},
    {"HOLIDAY h / HOLIDUR = ( d1 d2 ) HOLIFIN = f HOLINAME = n ;", true},
    // One variable only.
    {"ALIGNDATE a ;", true},
    {"ALIGNDATE a b ;", false},
    {"ALIGNTYPE ( a ) ;", false},
    {"PROJECT p q ;", false},
    // Statements that start with no statement keyword.
    {"LAG x ;", false},
    {"x ;", false},
    {";", false},
    // Options after a required or optional slash.
    {"ACTUAL TIMENOW = <DATE> ;", false},
    {"ACTUAL / TIMENOW = <DATE> ;", true},
    {"ACTUAL / AS = s AF = f AUTOUPDT ;", true},
    {"BASELINE SET = early ;", false},
    {"DURATION d / START = s FINISH = f OVERRIDEDUR ;", true},
    {"DURATION d START = s ;", false},
    // Exactly one statement per parse.
    {"ACTIVITY a ; ACTIVITY b ;", false},
    {"ACTIVITY a", false},
};

// Statements only the batch language reads: ZEP's options check their value forms (DAYLENGTH takes
// <TIME> but not <INT>, NNODES <INT> but not <NBR>, DATA needs its "="), while NODISPLAY and the
// ZQ procedure belong to the interactive language.
const Case kBatchCases[] = {
    {"ZEP ;", true},
    {"ZEP DATA = a OUT = b ( ) RESOURCEIN = <COMPOUND> CALENDAR = <QS> ;", true},
    {"ZEP DATE = <DATETIME> INTERVAL = weekday FINISHBEFORE COLLAPSE ;", true},
    {"ZEP DAYLENGTH = <TIME> NNODES = <INT> DEBUGLEV$ = <INT> ;", true},
    {"ZEP DAYLENGTH = <INT> ;", false},
    {"ZEP NNODES = <NBR> ;", false},
    {"ZEP DATA a ;", false},
    {"ZEP NODISPLAY ;", false},
    {"ZQ ;", false},
};

// Statements of the interactive language: the ZQ procedure with its own options, PROJECT options
// and TAILNODE; the batch procedure "ZEP ;" is refused here.
const Case kInteractiveCases[] = {
    {"ZQ PROJECT = attr PROJECTNAME = <QS> NODISPLAY ;", true},
    {"ZQ NAME = <QS> DATA = a ;", true},
    {"ZQ PROJECTNAME = name ;", false},
    {"PROJECT p / SUMMARYNAME = <QS> SEPCRIT ;", true},
    {"PROJECT p / SUMMARY = <QS> ;", true},
    {"ZEP ;", false},
    {"TAILNODE t ;", true},
};

// Uses EXPECT rather than ASSERT so one wrong case does not hide the rest; the trace names the
// statement that failed.
void check_cases(const StatementGrammar& grammar, const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->statement);
    EXPECT_EQ(recognise(grammar, tokens_from(grammar, c->statement)).accepted, c->accepted);
  }
}

// Concatenates the parameters of every action of one kind in parse order, so a run of calls
// compares as one flat vector; empty when the parse made no such call.
std::vector<int> params_of_kind(const Recognition& recognition, int kind) {
  std::vector<int> params;
  for (const ActionCall& call : recognition.actions)
    if (call.kind == kind) params.insert(params.end(), call.params.begin(), call.params.end());
  return params;
}

// A refused statement records a failure without stopping the test, so callers check the number of
// actions before indexing them.
std::vector<ActionCall> parse(const StatementGrammar& grammar, const std::string& statement) {
  Recognition recognition = recognise(grammar, tokens_from(grammar, statement));
  EXPECT_TRUE(recognition.accepted) << statement;
  return recognition.actions;
}

// The shared table runs against both languages; each test adds the table of its own language.
TEST(GrammarStatements, BatchLanguageAcceptsAndRefuses) {
  check_cases(qor_grammar_zep, std::begin(kSharedCases), std::end(kSharedCases));
  check_cases(qor_grammar_zep, std::begin(kBatchCases), std::end(kBatchCases));
}

TEST(GrammarStatements, InteractiveLanguageAcceptsAndRefuses) {
  check_cases(qor_grammar_zq, std::begin(kSharedCases), std::end(kSharedCases));
  check_cases(qor_grammar_zq, std::begin(kInteractiveCases), std::end(kInteractiveCases));
}

TEST(GrammarStatements, VariableListElementsReportTheirForms) {
  Recognition recognition =
      recognise(qor_grammar_zep, tokens_from(qor_grammar_zep,
                                             "ID a b - c d - - e f - numeric - g h - character - i "
                                             "j - char - k p : _numeric_ _character_ _char_ _all_ ;"));
  ASSERT_TRUE(recognition.accepted);
  // One form per list element, in order: a 1, b - c 2, d - - e 3, f - numeric - g 4, h - character
  // - i and j - char - k 5 each, p : 6, _numeric_ 7, _character_ and _char_ 8 each, _all_ 9.
  EXPECT_EQ(params_of_kind(recognition, GRAMMAR_ACTION_VARIABLE_FORM),
            (std::vector<int>{1, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9}));
  // Each range gives two names and a single name one, while the underscore lists give none: 1 + 2
  // * 5 + 1 = 12.
  size_t names = 0;
  for (const ActionCall& call : recognition.actions)
    if (call.kind == GRAMMAR_ACTION_VARIABLE_NAME) ++names;
  EXPECT_EQ(names, 12u);  // a, b c, d e, f g, h i, j k, p
}

// The action that begins a name runs right before the name's token, so the host can take the
// next token as the name.
TEST(GrammarStatements, VariableNameRunsBeforeItsToken) {
  // Counting tokens from ID as 0, a is token 1 and b token 5; tokens_matched is the number of
  // tokens consumed when the action runs.
  Recognition recognition = recognise(qor_grammar_zep, tokens_from(qor_grammar_zep, "ID a - numeric - b ;"));
  ASSERT_TRUE(recognition.accepted);
  std::vector<size_t> positions;
  for (const ActionCall& call : recognition.actions)
    if (call.kind == GRAMMAR_ACTION_VARIABLE_NAME) positions.push_back(call.tokens_matched);
  EXPECT_EQ(positions, (std::vector<size_t>{1, 5}));  // before "a" and before "b"
}

// With no DATA= or OUT= written, the parse itself adds two default data sets between BEGIN_PROC
// and END; the languages differ only in BEGIN_PROC's parameter.
TEST(GrammarStatements, ProcStatementSuppliesDefaultDataSetsAtItsEnd) {
  for (auto [grammar, statement, slots] :
       {std::tuple{&qor_grammar_zep, "ZEP ;", 45}, std::tuple{&qor_grammar_zq, "ZQ ;", 47}}) {
    std::vector<ActionCall> actions = parse(*grammar, statement);
    // Checked before indexing, since actions[3] is read below.
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].kind, GRAMMAR_ACTION_BEGIN_PROC);
    EXPECT_EQ(actions[0].params, std::vector<int>{slots});
    EXPECT_EQ(actions[1].kind, GRAMMAR_ACTION_DEFAULT_DATASET);
    // The same parameters as the explicit DATA= in the next test, so the default fills slot 11 the
    // way DATA= would.
    EXPECT_EQ(actions[1].params, (std::vector<int>{11, 1, 1, 2, 2, 2, 0}));
    EXPECT_EQ(actions[2].kind, GRAMMAR_ACTION_DEFAULT_DATASET);
    EXPECT_EQ(actions[2].params, (std::vector<int>{12, 2, 0, 4, 3, 4, 0}));
    EXPECT_EQ(actions[3].kind, GRAMMAR_ACTION_END);
  }
}

// Tokens are ZEP 0, DATA 1, = 2, a 3, ( 4, ) 5, ; 6: the lexer mode changes before the name and
// around the option parentheses, and each DATASET_OPTIONS call falls right after its parenthesis.
TEST(GrammarStatements, DataSetNameAndOptionsFollowTheLexerProtocol) {
  std::vector<ActionCall> actions = parse(qor_grammar_zep, "ZEP DATA = a ( ) ;");
  std::vector<std::pair<int, std::vector<int>>> expected = {
      {GRAMMAR_ACTION_BEGIN_PROC, {45}},    {GRAMMAR_ACTION_DATASET, {11, 1, 1, 2, 2, 2, 0}},
      {GRAMMAR_ACTION_LEXER_MODE, {208}},   {GRAMMAR_ACTION_DATASET_NAME, {}},
      {GRAMMAR_ACTION_LEXER_MODE, {108}},   {GRAMMAR_ACTION_DATASET_OPTIONS, {1}},
      {GRAMMAR_ACTION_LEXER_MODE, {18}},    {GRAMMAR_ACTION_LEXER_MODE, {118}},
      {GRAMMAR_ACTION_DATASET_OPTIONS, {2}}};
  // Only the first nine actions are compared; whatever follows them, END included, is left to
  // other tests.
  ASSERT_GE(actions.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actions[i].kind, expected[i].first) << i;
    EXPECT_EQ(actions[i].params, expected[i].second) << i;
  }
  EXPECT_EQ(actions[5].tokens_matched, 5u);  // right after "("
  EXPECT_EQ(actions[8].tokens_matched, 6u);  // right after ")"
}

// Short keywords (DUR, SUCC, RES, PARENT) are read as the full statements; the type codes match
// type_code of the options test, 1 numeric, 2 character and 3 either.
TEST(GrammarStatements, StatementsStoreWhereTheLanguageSays) {
  struct Store {
    const char* statement;
    int begin_kind;
    std::vector<int> begin_params;
    std::vector<int> variables;  // slot and type of the statement's own variables; empty: none
  };
  // ACTUAL and BASELINE store no variables of their own, so their VARIABLES parameters come back
  // empty.
  const Store stores[] = {
      {"ACTIVITY a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {1, 3}},
      {"TAILNODE a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {3, 3}},
      {"DUR a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {4, 1}},
      {"HEADNODE a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {5, 3}},
      {"ID a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {6, 3}},
      {"ADATE a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {7, 1}},
      {"ATYPE a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {10, 2}},
      {"CALID a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {30, 9}},
      {"PARENT a ;", GRAMMAR_ACTION_BEGIN_SHARED, {}, {39, 3}},
      {"SUCC a ;", GRAMMAR_ACTION_BEGIN_NODE, {5}, {1, 3}},
      {"HOLIDAYS a ;", GRAMMAR_ACTION_BEGIN_NODE, {5}, {1, 1}},
      {"ACTUAL / ;", GRAMMAR_ACTION_BEGIN_NODE, {5}, {}},
      {"BASELINE / ;", GRAMMAR_ACTION_BEGIN_NODE, {5}, {}},
      {"RES a ;", GRAMMAR_ACTION_BEGIN_NODE, {30}, {1, 1}},
  };
  for (const Store& store : stores) {
    SCOPED_TRACE(store.statement);
    Recognition recognition = recognise(qor_grammar_zep, tokens_from(qor_grammar_zep, store.statement));
    ASSERT_TRUE(recognition.accepted);
    ASSERT_FALSE(recognition.actions.empty());
    EXPECT_EQ(recognition.actions.front().kind, store.begin_kind);
    EXPECT_EQ(recognition.actions.front().params, store.begin_params);
    EXPECT_EQ(recognition.actions.front().tokens_matched, 1u);  // right after the keyword
    EXPECT_EQ(recognition.actions.back().kind, GRAMMAR_ACTION_END);
    // A statement with one VARIABLES call flattens to its {slot, type} pair, so a second call
    // would show up as a longer vector.
    EXPECT_EQ(params_of_kind(recognition, GRAMMAR_ACTION_VARIABLES), store.variables);
  }
}

}  // namespace
}  // namespace qor::grammar_test

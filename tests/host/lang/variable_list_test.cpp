// Tests of the resolution of variable-list elements in their nine forms, with type checks.
#include "host/lang/variable_list.h"

#include <gtest/gtest.h>

#include "qor/grammar.h"

namespace qor::lang {
namespace {

// n: numeric, c: character.  1 id(c) 2 x1(n) 3 x2(n) 4 x3(n) 5 name(c) 6 X01(n) 7 x02(n) 8 cost(n)
const std::vector<VariableInfo> kVariables = {{"id", false},   {"x1", true},  {"x2", true},  {"x3", true},
                                              {"name", false}, {"X01", true}, {"x02", true}, {"cost", true}};

// One resolution case: `form` is a GRAMMAR_ELEMENT_* code, `names` are the element's names in
// order, `need` is the type the list asks for, and `numbers` are the expected 1-based positions in
// kVariables. For example, "X2" resolves to 3 because x2 is the third variable.
struct Case {
  const char* label;
  int form;
  std::vector<const char*> names;
  VariableNeed need;
  std::vector<int32_t> numbers;
  std::vector<const char*> problems;  // a word each problem's message must contain
};

// Ranges of positions keep every variable between the two names and then filter by need. For
// example, id-X01 covers positions 1 to 6, and a numeric need drops id (1) and name (5), leaving
// 2, 3, 4, 6. Names match in any case: prefix "x" takes X01 but not cost, and x01-x02 finds X01
// because the digits keep their width.
TEST(VariableList, ResolvesEveryElementForm) {
  const Case cases[] = {
      {"one, any case", GRAMMAR_ELEMENT_ONE, {"X2"}, VariableNeed::numeric, {3}, {}},
      {"numbered range", GRAMMAR_ELEMENT_RANGE, {"x1", "x3"}, VariableNeed::numeric, {2, 3, 4}, {}},
      {"range keeps the width of its numbers",
       GRAMMAR_ELEMENT_RANGE,
       {"x01", "x02"},
       VariableNeed::numeric,
       {6, 7},
       {}},
      {"position range", GRAMMAR_ELEMENT_POSITION_RANGE, {"id", "x2"}, VariableNeed::either, {1, 2, 3}, {}},
      {"numeric range", GRAMMAR_ELEMENT_NUMERIC_RANGE, {"id", "X01"}, VariableNeed::numeric, {2, 3, 4, 6}, {}},
      {"character range", GRAMMAR_ELEMENT_CHARACTER_RANGE, {"id", "cost"}, VariableNeed::character, {1, 5}, {}},
      {"prefix", GRAMMAR_ELEMENT_PREFIX, {"x"}, VariableNeed::numeric, {2, 3, 4, 6, 7}, {}},
      {"all numeric", GRAMMAR_ELEMENT_ALL_NUMERIC, {}, VariableNeed::numeric, {2, 3, 4, 6, 7, 8}, {}},
      {"all character", GRAMMAR_ELEMENT_ALL_CHARACTER, {}, VariableNeed::character, {1, 5}, {}},
      {"all", GRAMMAR_ELEMENT_ALL, {}, VariableNeed::either, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The second member of each name is its offset, which test ProblemsPointAtTheNameTheyConcern
    // checks against the reported problem. Here every offset is 0.
    ListElement element{c.form, {}, 0};
    for (const char* name : c.names) element.names.push_back({name, 0});
    std::vector<int32_t> numbers;
    std::vector<VariableProblem> problems;
    // Results are appended to `numbers` and `problems`, so fresh vectors are needed for each case.
    resolve_element(element, kVariables, c.need, "WORK.ACTS", numbers, problems);
    EXPECT_EQ(numbers, c.numbers);
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when `problems` is not empty.
    EXPECT_TRUE(problems.empty()) << problems.front().message;
  }
}

// Partial results survive a problem. x1-x5 yields 2, 3, 4 and one problem naming x4, the first
// missing name. A numeric position range x3-X01 yields 4 and 6 and reports the character variable
// name at position 5. A range ending at x999999999 still reports only one problem, x4, and no
// more.
TEST(VariableList, ReportsWhatCannotBeResolvedByName) {
  const Case cases[] = {
      {"unknown", GRAMMAR_ELEMENT_ONE, {"nosuch"}, VariableNeed::either, {}, {"nosuch"}},
      {"wrong type", GRAMMAR_ELEMENT_ONE, {"id"}, VariableNeed::numeric, {}, {"id"}},
      {"range with a gap", GRAMMAR_ELEMENT_RANGE, {"x1", "x5"}, VariableNeed::numeric, {2, 3, 4}, {"x4"}},
      {"range without numbers", GRAMMAR_ELEMENT_RANGE, {"id", "name"}, VariableNeed::either, {}, {"id-name"}},
      {"range with two prefixes", GRAMMAR_ELEMENT_RANGE, {"x1", "y3"}, VariableNeed::either, {}, {"x1-y3"}},
      {"backwards range", GRAMMAR_ELEMENT_RANGE, {"x3", "x1"}, VariableNeed::either, {}, {"backwards"}},
      {"position range the wrong way",
       GRAMMAR_ELEMENT_POSITION_RANGE,
       {"x2", "id"},
       VariableNeed::either,
       {},
       {"x2 comes after id"}},
      {"character in a numeric list",
       GRAMMAR_ELEMENT_POSITION_RANGE,
       {"x3", "X01"},
       VariableNeed::numeric,
       {4, 6},
       {"name"}},
      {"prefix matching nothing", GRAMMAR_ELEMENT_PREFIX, {"zz"}, VariableNeed::either, {}, {"zz"}},
      {"huge range stops at the first gap",
       GRAMMAR_ELEMENT_RANGE,
       {"x1", "x999999999"},
       VariableNeed::numeric,
       {2, 3, 4},
       {"x4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ListElement element{c.form, {}, 0};
    for (const char* name : c.names) element.names.push_back({name, 0});
    std::vector<int32_t> numbers;
    std::vector<VariableProblem> problems;
    resolve_element(element, kVariables, c.need, "WORK.ACTS", numbers, problems);
    EXPECT_EQ(numbers, c.numbers);
    // ASSERT rather than EXPECT, so the indexed loop below never reads past either vector;
    // problems are matched to expected words by order.
    ASSERT_EQ(problems.size(), c.problems.size());
    for (size_t i = 0; i < problems.size(); ++i)
      EXPECT_NE(problems[i].message.find(c.problems[i]), std::string::npos) << problems[i].message;
  }
}

// A variable whose type is open (an empty column of a sheet) serves a list of either type;
// settling its type is the caller's.
TEST(VariableList, AVariableOfOpenTypeServesEitherNeed) {
  // The third field marks lag as being of open type. Under numeric, character and either need
  // alike, it resolves to position 2 with no problem.
  const std::vector<VariableInfo> variables = {{"id", false}, {"lag", true, true}};
  for (VariableNeed need : {VariableNeed::numeric, VariableNeed::character, VariableNeed::either}) {
    ListElement element{GRAMMAR_ELEMENT_ONE, {{"lag", 0}}, 0};
    std::vector<int32_t> numbers;
    std::vector<VariableProblem> problems;
    resolve_element(element, variables, need, "WORK.ACTS", numbers, problems);
    EXPECT_EQ(numbers, std::vector<int32_t>{2});
    EXPECT_TRUE(problems.empty());
  }
}

TEST(VariableList, ProblemsPointAtTheNameTheyConcern) {
  // Names sit at offsets 4 and 9 and the element at 15; only "nosuch" is unknown.
  ListElement element{GRAMMAR_ELEMENT_POSITION_RANGE, {{"id", 4}, {"nosuch", 9}}, 15};
  std::vector<int32_t> numbers;
  std::vector<VariableProblem> problems;
  resolve_element(element, kVariables, VariableNeed::either, "WORK.ACTS", numbers, problems);
  ASSERT_EQ(problems.size(), 1u);
  // The problem carries the offset of the name it concerns (9), not the element's offset (15) or
  // the first name's (4).
  EXPECT_EQ(problems[0].offset, 9u);
}

}  // namespace
}  // namespace qor::lang

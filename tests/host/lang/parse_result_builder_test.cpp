// Tests of the parse result: nodes, option slots and bits, variable lists, text lists, data sets
// and the literal callback, through the real parser and the real ZEP tables.
#include "host/lang/parse_result_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "zep_parse.h"

namespace qor::test {
namespace {

// ---- Literal callback --------------------------------------------------------------------

struct CallbackCall {
  int id;
  int token_class;
  double value;
};
// Shared by the tests; each test that checks it clears it before parsing.
std::vector<CallbackCall> g_callbacks;

// Records the callback number that the request passes in, together with the literal's class and
// value, and returns 0 for every call.
int32_t record_callback(void*, const QorParseToken* token, const QorParseRequest* request) {
  g_callbacks.push_back({request->parameter, token->token_class, token->value});
  return 0;
}

// ---- The option tables of grammar/zep.grammar --------------------------------------------

struct OptionLine {
  std::string table;               // the options nonterminal (proc_option, ...)
  std::vector<std::string> names;  // the option and its aliases, "=" removed
  bool is_bit = false;
  int number = 0;                 // bit or slot
  std::vector<std::string> form;  // the words after the slot number
};

// Reads the option tables out of the grammar file, for example a line "PCTCOMP= slot 5 variable
// numeric from 11" inside an open table gives names {PCTCOMP}, a slot, number 5 and form
// {variable, numeric, from, 11}.
std::vector<OptionLine> read_option_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<OptionLine> lines;
  std::string table;
  for (std::string line; std::getline(in, line);) {
    // When there is no '#', find returns npos and the whole line is kept.
    line = line.substr(0, line.find('#'));
    std::istringstream words_in(line);
    std::vector<std::string> words;
    for (std::string w; words_in >> w;) words.push_back(w);
    if (words.empty()) continue;
    // Only a two-word "options NAME" line opens a table; "end" closes it, and words outside any
    // table are ignored.
    if (words[0] == "options" && words.size() == 2) {
      table = words[1];
    } else if (words[0] == "end") {
      table.clear();
    } else if (!table.empty()) {
      OptionLine option{table, {}, false, 0, {}};
      size_t i = 0;
      // Every word before "bit" or "slot" is a name or an alias, and a trailing "=" is dropped so
      // that only the keyword is left.
      for (; i < words.size() && words[i] != "bit" && words[i] != "slot"; ++i)
        option.names.push_back(words[i].back() == '=' ? words[i].substr(0, words[i].size() - 1) : words[i]);
      // A table line without "bit" or "slot", or with nothing after it, has no number and is
      // skipped.
      if (i + 1 >= words.size()) continue;
      option.is_bit = words[i] == "bit";
      option.number = std::stoi(words[i + 1]);
      option.form.assign(words.begin() + static_cast<long>(i) + 2, words.end());
      lines.push_back(option);
    }
  }
  return lines;
}

// Where the options of each table are written, and which node receives them.
struct TableContext {
  std::string statement;  // the statement before the option ("" : the PROC statement itself)
  int node;               // 0: the PROC node; 1: the statement's own node
};

// Maps each options table to the statement that an option is appended to, and to the node that
// must receive it; at() throws on a table missing here, which fails the test.
const std::map<std::string, TableContext>& table_contexts() {
  static const std::map<std::string, TableContext> contexts = {
      {"proc_option", {"", 0}},
      {"duration_option", {"DURATION dur /", 0}},
      {"project_option", {"PROJECT act /", 0}},
      {"successor_option", {"SUCCESSOR succ /", 1}},
      {"holiday_option", {"HOLIDAY hnum /", 1}},
      {"actual_option", {"ACTUAL /", 1}},
      {"baseline_option", {"BASELINE /", 1}},
      {"resource_option", {"RESOURCE dur /", 1}},
  };
  return contexts;
}

// A variable of the fixture's data set in PROC slot `from` with the type the form asks for,
// and its number in that data set.
std::pair<std::string, int> variable_for(int from, const std::string& type) {
  // Any type other than "character" is treated as numeric.
  bool character = type == "character";
  // Slots 13 and 41 hold the HOLIDATA= and RESOURCEIN= data sets (see the data-set test below), so
  // variables taken from them use their own names; every other source uses the DATA= set.
  switch (from) {
    case 13: return character ? std::pair{"hchr", 2} : std::pair{"hnum", 1};
    case 41: return character ? std::pair{"rchr", 2} : std::pair{"rnum", 1};
    default: return character ? std::pair{"chr1", 5} : std::pair{"num1", 4};
  }
}

// The value text written after "NAME" for the form, and a check of the slot it lands in.
struct ValueCase {
  std::string text;
  std::function<void(const OptionSlot&, const FakeDataSets&)> check;
  int callback_class = 0;  // the token class the literal callback must see, if the form has one
};

// Chooses the value text by the first form word; for "time", '08:30't must land as 8*3600+30*60 =
// 30600 seconds.
ValueCase value_case(const OptionLine& option) {
  const std::string& form = option.form.at(0);
  if (form == "number")
    return {"=12.5", [](const OptionSlot& s, const FakeDataSets&) { EXPECT_EQ(s.value.number, 12.5); },
            GRAMMAR_TOKEN_NBR};
  if (form == "number-or-missing")
    return {"=.", [](const OptionSlot& s, const FakeDataSets&) { EXPECT_TRUE(std::isnan(s.value.number)); },
            GRAMMAR_TOKEN_MISSING};
  if (form == "integer")
    return {"=7", [](const OptionSlot& s, const FakeDataSets&) { EXPECT_EQ(s.value.number, 7.0); }, GRAMMAR_TOKEN_INT};
  if (form == "time")
    return {"='08:30't", [](const OptionSlot& s, const FakeDataSets&) { EXPECT_EQ(s.value.number, 30600.0); },
            GRAMMAR_TOKEN_TIME};
  if (form == "name8")
    return {"=early",
            [](const OptionSlot& s, const FakeDataSets&) { EXPECT_EQ(std::string(s.value.name, 8), "early   "); }};
  if (form == "text")
    return {"=weekday", [](const OptionSlot& s, const FakeDataSets&) { EXPECT_EQ(slot_text(s), "weekday"); }};
  if (form == "string")
    return {"='a b'", [](const OptionSlot& s, const FakeDataSets&) { EXPECT_EQ(slot_text(s), "a b"); }};
  if (form == "dataset") {
    // The second form word gives the mode; any word other than "output" means input.
    lang::DataSetMode mode = option.form.at(1) == "output" ? lang::DataSetMode::output : lang::DataSetMode::input;
    return {"=lib.thing", [mode](const OptionSlot& s, const FakeDataSets&) {
              EXPECT_EQ(FakeDataSets::of(s.value.data_set).name, "lib.thing");
              EXPECT_EQ(FakeDataSets::of(s.value.data_set).mode, mode);
            }};
  }
  // variable TYPE from D, variable-or-list TYPE from D
  auto [name, number] = variable_for(std::stoi(option.form.at(3)), option.form.at(1));
  if (form == "variable")
    return {"=" + name, [number](const OptionSlot& s, const FakeDataSets&) {
              EXPECT_EQ(slot_numbers(s), std::vector<int32_t>{number});
            }};
  // The list form names the same variable twice, and both copies must be kept in the slot.
  return {"=(" + name + " " + name + ")", [number](const OptionSlot& s, const FakeDataSets&) {
            EXPECT_EQ(slot_numbers(s), (std::vector<int32_t>{number, number}));
          }};
}

// Every option and alias of the grammar file, written as a user would, lands in the slot or bit
// that the file gives it; a keyword ending in "$" may be written without it.
TEST(ParseResultBuilder, EveryOptionAliasLandsInItsSlotOrBit) {
  // More than 100 lines must be read, so a wrong path or a changed file layout, which would read
  // nothing, fails here instead of checking nothing.
  std::vector<OptionLine> options = read_option_lines(QOR_ZEP_GRAMMAR);
  ASSERT_GT(options.size(), 100u);
  ZepParser parser;
  ASSERT_TRUE(parser.ready());
  int checked = 0;
  for (const OptionLine& option : options) {
    const TableContext& context = table_contexts().at(option.table);
    for (const std::string& keyword : option.names) {
      std::vector<std::string> spellings = {keyword};
      // A keyword ending in "$" is tried both as written and without the "$".
      if (keyword.back() == '$') spellings.push_back(keyword.substr(0, keyword.size() - 1));
      for (const std::string& spelling : spellings) {
        // Bit options take no value, so they get an empty ValueCase whose check is never called.
        ValueCase value = option.is_bit ? ValueCase{} : value_case(option);
        std::string written = spelling + value.text;
        // The PROC statement always names all three data sets, so a variable form whose source is
        // DATA=, HOLIDATA= or RESOURCEIN= can resolve.
        std::string proc = "PROC ZEP data=acts holidata=hols resourcein=res";
        std::vector<std::string> others;
        // A PROC option is appended to the PROC statement; any other option becomes a second
        // statement after its context prefix.
        if (context.statement.empty())
          proc += " " + written;
        else
          others.push_back(context.statement + " " + written);
        SCOPED_TRACE(proc + (others.empty() ? "" : "; " + others[0]));
        g_callbacks.clear();
        ParsedStep parsed = parser.parse(proc, others, 0, record_callback);
        ASSERT_EQ(parsed.errors(), 0) << testing::PrintToString(parsed.log);
        const StatementNode* node = parsed.node(context.node);
        ASSERT_NE(node, nullptr);
        if (option.is_bit) {
          EXPECT_TRUE(bit_set(node, option.number));
        } else {
          const OptionSlot& slot = node->options[option.number];
          ASSERT_TRUE(slot.present);
          value.check(slot, parser.data);
          // A form such as "number callback 3" asks for exactly one callback with number 3; any
          // other form must cause none.
          bool has_callback = option.form.size() >= 3 && option.form[1] == "callback";
          ASSERT_EQ(g_callbacks.size(), has_callback ? 1u : 0u);
          if (has_callback) {
            EXPECT_EQ(g_callbacks[0].id, std::stoi(option.form[2]));
            EXPECT_EQ(g_callbacks[0].token_class, value.callback_class);
          }
        }
        ++checked;
      }
    }
  }
  // Each alias and each "$"-less spelling counts, so this catches a table that was read only in
  // part.
  EXPECT_GT(checked, 250);
}

// ---- Nodes -------------------------------------------------------------------------------

TEST(ParseResultBuilder, ChainsOwnNodesAfterTheProcNodeWithKeywordsAsWritten) {
  // The keywords are written in mixed and lower case and are abbreviated, yet each node stores its
  // keyword upper-cased and blank-padded to 32 bytes.
  ZepParser parser;
  ParsedStep parsed = parser.parse("proc zep data=acts holidata=hols",
                                   {"succ succ", "activity act", "holidays hnum", "Actual /", "res dur"});
  ASSERT_EQ(parsed.errors(), 0) << testing::PrintToString(parsed.log);
  const char* keywords[] = {"ZEP", "SUCC", "HOLIDAYS", "ACTUAL", "RES"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(parsed.node(i), nullptr);
    std::string expected = keywords[i];
    expected.resize(32, ' ');
    EXPECT_EQ(std::string(parsed.node(i)->keyword, 32), expected);
  }
  EXPECT_EQ(parsed.node(5), nullptr);  // ACTIVITY writes into the PROC node
  // ACTIVITY act has no node of its own; it fills the PROC node's slot 1 with variable number 1.
  EXPECT_EQ(slot_numbers(parsed.node(0)->options[1]), std::vector<int32_t>{1});
  EXPECT_EQ(parsed.session.parse_result, parsed.node(0));
}

TEST(ParseResultBuilder, RefusesASecondProcStatementInTheStep) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"ZEP COLLAPSE"});
  EXPECT_EQ(parsed.errors(), 1);
  EXPECT_TRUE(parsed.logged({"line 2", "ZEP statement can only begin the step"}));
  EXPECT_FALSE(bit_set(parsed.node(0), 2));  // the second one wrote nowhere
  EXPECT_EQ(parsed.node(1), nullptr);
}

// PCTCOMP= fills ACTUAL's slot 5, and the slot after it must still be readable and empty, as must
// slot 46 of the PROC node.
TEST(ParseResultBuilder, OptionRecordsHaveOneSlotBeyondTheDeclaredCount) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"ACTUAL / PCTCOMP=num1"});
  ASSERT_EQ(parsed.errors(), 0);
  const StatementNode* actual = parsed.node(1);
  EXPECT_TRUE(actual->options[5].present);   // the last declared slot
  EXPECT_FALSE(actual->options[6].present);  // one more, readable and empty
  EXPECT_FALSE(parsed.node(0)->options[46].present);
}

// ---- Data sets ---------------------------------------------------------------------------

TEST(ParseResultBuilder, SuppliesDefaultDataSetsWhenTheStepNamesNone) {
  // With no data sets named, slot 11 takes the default input from last_created ("acts") and slot
  // 12 takes a default output.
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP");
  ASSERT_EQ(parsed.errors(), 0);
  const OptionSlot* options = parsed.node(0)->options;
  ASSERT_TRUE(options[11].present);
  EXPECT_EQ(FakeDataSets::of(options[11].value.data_set).name, "acts");
  ASSERT_TRUE(options[12].present);
  EXPECT_EQ(FakeDataSets::of(options[12].value.data_set).mode, lang::DataSetMode::output);

  // With last_created empty, default_input returns null without an error, so the step parses
  // cleanly and DATA= stays absent.
  parser.data.last_created.clear();  // no data set created yet: DATA= stays empty
  parsed = parser.parse("PROC ZEP");
  EXPECT_EQ(parsed.errors(), 0);
  EXPECT_FALSE(parsed.node(0)->options[11].present);
}

TEST(ParseResultBuilder, HandsDataSetNamesAndOptionsToTheLibraryAsWritten) {
  ZepParser parser;
  // "out" after DATA= is a data-set name; the text inside the parentheses is handed over without
  // its outer blanks, a quoted path keeps its quotes, and "date" is taken as a name.
  ParsedStep parsed = parser.parse(
      "PROC ZEP data=out( keep=a b rename=(a=c) ) out='/tmp/x y.csv' holidata=lib.hols "
      "resourcein=date");
  ASSERT_EQ(parsed.errors(), 0) << testing::PrintToString(parsed.log);
  const OptionSlot* options = parsed.node(0)->options;
  const FakeDataSet& data = FakeDataSets::of(options[11].value.data_set);
  EXPECT_EQ(data.name, "out");  // a data-set name, never the keyword OUT
  EXPECT_TRUE(data.has_options);
  EXPECT_EQ(data.options, "keep=a b rename=(a=c)");
  EXPECT_EQ(FakeDataSets::of(options[12].value.data_set).name, "'/tmp/x y.csv'");
  EXPECT_FALSE(FakeDataSets::of(options[12].value.data_set).has_options);
  EXPECT_EQ(FakeDataSets::of(options[13].value.data_set).name, "lib.hols");
  EXPECT_EQ(FakeDataSets::of(options[41].value.data_set).name, "date");
}

// "acts" starts at column 15 ("PROC ZEP " is 9 bytes, "data=" takes 10 to 14) and "badname" at
// column 33; both are refused by the fake library, yet COLLAPSE is still set.
TEST(ParseResultBuilder, ReportsBadDataSetsAndKeepsTheOtherOptions) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts(bogus=1) out=badname COLLAPSE");
  EXPECT_EQ(parsed.errors(), 2);
  EXPECT_TRUE(parsed.logged({"column 15", "options of acts are not valid"}));
  EXPECT_TRUE(parsed.logged({"column 33", "badname is not valid"}));
  EXPECT_TRUE(bit_set(parsed.node(0), 2));
  EXPECT_FALSE(parsed.node(0)->options[11].present);
}

// ---- Variable lists ----------------------------------------------------------------------

TEST(ParseResultBuilder, ResolvesVariableListsAgainstTheNamedDataSet) {
  // a2-a4 expands to 7, 8, 9, succ--num1 takes positions 2 to 4, and _CHARACTER_ adds 1, 2, 5 and
  // 11 to 14; the HOLIDAY list keeps the order in which it was written, 3 then 1.
  ZepParser parser;
  ParsedStep parsed =
      parser.parse("PROC ZEP data=acts holidata=hols", {"ID a2-a4 succ--num1 _CHARACTER_", "HOLIDAY hnum2 hnum"});
  ASSERT_EQ(parsed.errors(), 0) << testing::PrintToString(parsed.log);
  EXPECT_EQ(slot_numbers(parsed.node(0)->options[6]),
            (std::vector<int32_t>{7, 8, 9, 2, 3, 4, 1, 2, 5, 11, 12, 13, 14}));
  EXPECT_EQ(slot_numbers(parsed.node(1)->options[1]), (std::vector<int32_t>{3, 1}));
}

// Statement i is on line i+1 after the PROC line; in "DURATION dur nosuch chr1", nosuch starts at
// column 14 and chr1 at 21, and num1 in "ALIGNTYPE num1" at 11.
TEST(ParseResultBuilder, ReportsUnknownAndMistypedVariablesByName) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"DURATION dur nosuch chr1", "ALIGNTYPE num1"});
  EXPECT_EQ(parsed.errors(), 3);
  EXPECT_TRUE(parsed.logged({"line 2, column 14", "nosuch", "not found", "WORK.ACTS"}));
  EXPECT_TRUE(parsed.logged({"line 2, column 21", "chr1", "is character", "numeric"}));
  EXPECT_TRUE(parsed.logged({"line 3, column 11", "num1", "is numeric", "character"}));
  // The valid variable is kept; the others are left out.
  EXPECT_EQ(slot_numbers(parsed.node(0)->options[4]), std::vector<int32_t>{3});
}

TEST(ParseResultBuilder, ReportsVariablesWithoutTheirDataSet) {
  ZepParser parser;
  // HOLIDAY names variables, but the step gives no HOLIDATA= set to find them in.
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"HOLIDAY hnum hnum2"});
  EXPECT_EQ(parsed.errors(), 1);
  EXPECT_TRUE(parsed.logged({"HOLIDAY", "HOLIDATA= data set, but there is none"}));

  // "missing" was never defined, so reading its variables fails; two statements use it, but only
  // one error is reported.
  parsed = parser.parse("PROC ZEP data=missing", {"ACTIVITY act", "ID act"});
  EXPECT_EQ(parsed.errors(), 1);  // the unreadable data set is reported once
  EXPECT_TRUE(parsed.logged({"WORK.MISSING does not exist"}));

  // A data set named but refused has had its error; the statements that use it add none.
  parsed = parser.parse("PROC ZEP data=acts(bogus=1)", {"ACTIVITY act", "DURATION dur"});
  EXPECT_EQ(parsed.errors(), 1);
  EXPECT_TRUE(parsed.logged({"column 15", "options of acts are not valid"}));
}

// CALID keeps its name as text, not as a variable number: one block whose first byte holds the
// length, 8, followed by the bytes of "shiftcal".
TEST(ParseResultBuilder, KeepsCalidAsATextList) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP data=acts", {"CALID shiftcal"});
  ASSERT_EQ(parsed.errors(), 0);
  const OptionSlot& slot = parsed.node(0)->options[30];
  ASSERT_TRUE(slot.present);
  EXPECT_EQ(slot.value.n.count, 1);
  const auto* block = static_cast<const TextListBlock*>(slot.list);
  EXPECT_EQ(block->next, nullptr);
  EXPECT_EQ(block->last_index, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->texts + 1), block->texts[0]), "shiftcal");
}

// ---- Values ------------------------------------------------------------------------------

TEST(ParseResultBuilder, RefusesEightCharacterNamesThatAreLonger) {
  ZepParser parser;
  ParsedStep parsed = parser.parse("PROC ZEP ALIGN=toolongname", {"BASELINE / SET=late"});
  EXPECT_EQ(parsed.errors(), 1);
  EXPECT_TRUE(parsed.logged({"column 16", "toolongname", "ALIGN=", "longer than 8"}));
  EXPECT_FALSE(parsed.node(0)->options[24].present);
  EXPECT_EQ(std::string(parsed.node(1)->options[1].value.name, 8), "late    ");
}

// Dates count days and datetimes count seconds from 01JAN1960, so 02JAN1960 gives 1 and
// 02JAN1960:00:01 gives 86400+60 = 86460; the negative integer keeps its sign in the slot.
TEST(ParseResultBuilder, CallsTheLiteralCallbackWithTheLiteralsClassAndValue) {
  ZepParser parser;
  g_callbacks.clear();
  ParsedStep parsed = parser.parse("PROC ZEP DATE='02JAN1960'd FBDATE='02JAN1960:00:01'dt", {"ACTUAL / TIMENOW=-3"}, 0,
                                   record_callback);
  ASSERT_EQ(parsed.errors(), 0);
  ASSERT_EQ(g_callbacks.size(), 3u);
  EXPECT_EQ(g_callbacks[0].id, GRAMMAR_CALLBACK_DATE);
  EXPECT_EQ(g_callbacks[0].token_class, GRAMMAR_TOKEN_DATE);
  EXPECT_EQ(g_callbacks[0].value, 1.0);
  EXPECT_EQ(g_callbacks[1].id, GRAMMAR_CALLBACK_FBDATE);
  EXPECT_EQ(g_callbacks[1].token_class, GRAMMAR_TOKEN_DATETIME);
  EXPECT_EQ(g_callbacks[1].value, 86460.0);
  EXPECT_EQ(g_callbacks[2].id, GRAMMAR_CALLBACK_TIMENOW);
  EXPECT_EQ(g_callbacks[2].token_class, GRAMMAR_TOKEN_INT);
  EXPECT_EQ(parsed.node(1)->options[1].value.number, -3.0);
}

// The interactive language is the same parser with other tables.
TEST(ParseResultBuilder, ParsesTheInteractiveLanguageWithItsOwnTables) {
  // Under the ZQ tables the keyword is stored as "ZQ " padded, the two names land in text slots 46
  // and 47, and NODISPLAY sets bit 22.
  ZepParser parser(qor_grammar_zq_template);
  ASSERT_TRUE(parser.ready());
  ParsedStep parsed =
      parser.parse("PROC ZQ data=acts PROJECTNAME='My plan' NODISPLAY", {"PROJECT act / SUMMARYNAME='Sum'"});
  ASSERT_EQ(parsed.errors(), 0) << testing::PrintToString(parsed.log);
  const StatementNode* proc = parsed.node(0);
  EXPECT_EQ(std::string(proc->keyword, 3), "ZQ ");
  EXPECT_EQ(slot_text(proc->options[46]), "My plan");
  EXPECT_EQ(slot_text(proc->options[47]), "Sum");
  EXPECT_TRUE(bit_set(proc, 22));
  EXPECT_FALSE(proc->options[48].present);  // one slot beyond the 47 declared

  // The same parser given the ZQ tables must refuse a ZEP step.
  EXPECT_GT(parser.parse("PROC ZEP data=acts").errors(), 0);  // ZEP is not this language
}

}  // namespace
}  // namespace qor::test

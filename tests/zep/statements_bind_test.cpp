// The statement binding: the parse's outcome, the PROC statement's data sets and variable lists,
// the walk over the other statements, the network form and the checks of option combinations.
// Cases are changes to a small valid activity-on-node project (bind_fixture.h).
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/statement_options.h"
#include "tests/zep/bind_fixture.h"

namespace zep::test {
namespace {

using StatementsBind = BindFixture;

// ---- the parse and DATA= ----

TEST_F(StatementsBind, ASyntaxErrorEndsTheStepWithTheSyntaxCode) {
  // Any nonzero parser error count, here 2, ends the step with EXIT_SYNTAX and the SYNTAX_ERROR
  // status. No context is bound.
  error_count = 2;
  EXPECT_EQ(bind(), EXIT_SYNTAX);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=SYNTAX_ERROR ");
  EXPECT_FALSE(bound_valid);
}

TEST_F(StatementsBind, NoParseResultIsASyntaxError) {
  // A parse that gives back no result at all is treated like a syntax error.
  parse_result_missing = true;
  EXPECT_EQ(bind(), EXIT_SYNTAX);
}

TEST_F(StatementsBind, NoDataSetEndsWithBadDataAndMessage1) {
  // An empty DATA= slot draws message 1 and ends with EXIT_BAD_DATA before any other statement is
  // read.
  parse.data_set(parse.proc(), PROC_SLOT_DATA, nullptr);
  EXPECT_EQ(bind(), EXIT_BAD_DATA);
  EXPECT_TRUE(issued(1));
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=BADDATA_ERROR ");
}

TEST_F(StatementsBind, DataSetsAndVariableListsLandInTheContext) {
  QorDataSet* out = handle(3);
  QorDataSet* holidays = handle(4);
  // HOLIDATA= has its own HSTART variable so the HOLIDAY statement's start variable can be bound.
  data_sets[holidays].numbers = {{"HSTART", 1}};
  parse.data_set(parse.proc(), PROC_SLOT_OUT, out);
  parse.data_set(parse.proc(), PROC_SLOT_HOLIDATA, holidays);
  parse.variables(parse.proc(), PROC_SLOT_ID, {1, 3});
  TestNode& holiday = parse.add("HOLIDAY", 5);
  parse.variables(holiday, 1, {1});
  // A B_START variable at position 7 in DATA= becomes the default baseline start. B_FINISH is
  // absent, so the default finish stays 0.
  data_sets[data].numbers["B_START"] = 7;
  EXPECT_EQ(bind(), EXIT_OK);
  EXPECT_EQ(bound.data_ds, data);
  EXPECT_EQ(bound.out_ds, out);
  EXPECT_EQ(bound.calendar.holidata_ds, holidays);
  ASSERT_EQ(bound.id_var_count, 2);
  // ID=1 3 keeps both variables in order, and the second one is 3.
  EXPECT_EQ(bound.id_vars[1], 3);
  // The activity and duration counts of one each come from the fixture's default project.
  EXPECT_EQ(bound.activity_var_count, 1);
  EXPECT_EQ(bound.duration_var_count, 1);
  EXPECT_EQ(bound.calendar.holiday_var_count, 1);
  EXPECT_EQ(bound.default_bstart_var, 7);
  EXPECT_EQ(bound.default_bfinish_var, 0);
  // No usage output is asked for by default.
  EXPECT_EQ(bound.usage_output, 0);
}

TEST_F(StatementsBind, InputFailuresEndWithTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(StatementsBind&)> given;
    int32_t code;
    int32_t message;
    const char* option = nullptr;  // the message's argument
  } cases[] = {
      {"DATA= cannot be opened", [](StatementsBind& f) { f.data_sets[f.data].open_result = -1; }, EXIT_IO, 0},
      {"DATA= is not usable", [](StatementsBind& f) { f.data_sets[f.data].usable = -1; }, EXIT_BAD_DATA, 3},
      // The calendar inputs are data sets of the run like DATA=: a failure is an input
      // failure, named by its option, not an internal error.
      {"HOLIDATA= cannot be opened",
       [](StatementsBind& f) {
         f.data_sets[f.handle(4)].open_result = -1;
         f.parse.data_set(f.parse.proc(), PROC_SLOT_HOLIDATA, f.handle(4));
       },
       EXIT_IO, 344, "HOLIDATA"},
      {"CALENDAR= cannot be opened",
       [](StatementsBind& f) {
         f.data_sets[f.handle(5)].open_result = -1;
         f.parse.data_set(f.parse.proc(), PROC_SLOT_CALENDAR, f.handle(5));
       },
       EXIT_IO, 344, "CALENDAR"},
      {"WORKDATA= cannot be described",
       [](StatementsBind& f) {
         f.data_sets[f.handle(6)].variable_count_result = -1;
         f.parse.data_set(f.parse.proc(), PROC_SLOT_WORKDATA, f.handle(6));
       },
       EXIT_IO, 344, "WORKDATA"},
  };
  // All cases share one fixture, so each case saves and restores DATA='s fake data set and clears
  // the three calendar slots afterwards.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatementsBind& f = *this;
    FakeDataSet saved = data_sets[data];
    // Messages are cleared so issued() and messages.back() see only this case's messages.
    host.messages.clear();
    c.given(f);
    EXPECT_EQ(bind(), c.code);
    if (c.message != 0) {
      EXPECT_TRUE(issued(c.message));
    }
    if (c.option != nullptr) {
      ASSERT_FALSE(host.messages.empty());
      // For the calendar inputs, message 344 is the last one drawn, and its only argument is the
      // option's name.
      EXPECT_EQ(host.messages.back().args, std::vector<std::string>{c.option});
    }
    // The restore matters because cases such as "DATA= is not usable" edit DATA= itself.
    data_sets[data] = saved;
    parse.clear(parse.proc(), PROC_SLOT_HOLIDATA);
    parse.clear(parse.proc(), PROC_SLOT_CALENDAR);
    parse.clear(parse.proc(), PROC_SLOT_WORKDATA);
  }
}

// ---- the statement walk and the checks, as one table ----

using Case = BindCase<std::function<void(BindFixture&, ParseResult&)>>;

// The SUCCESSOR node of the default project.
TestNode& second(ParseResult& p) { return p.node(1); }

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"ACTIVITY, SUCCESSOR and one TAILNODE: node form, 175",
       [](BindFixture&, ParseResult& p) { p.variables(p.proc(), PROC_SLOT_TAILNODE, {1}); },
       EXIT_OK,
       {175},
       {"TAILNODE"},
       [](const ProjectContext& c) {
         // ACTIVITY and SUCCESSOR already make a complete node form, so the extra TAILNODE is
         // named in 175 and dropped, and the arc form stays off.
         EXPECT_EQ(c.node_form, 1);
         EXPECT_EQ(c.arc_form, 0);
         EXPECT_EQ(c.tailnode_var_count, 0);
       }},
      {"one ACTIVITY and no SUCCESSOR: node form without links, 5",
       [](BindFixture&, ParseResult& p) { p.proc().node.next = nullptr; },
       EXIT_OK,
       {5},
       {},
       [](const ProjectContext& c) {
         // Unlinking the PROC node's next removes the default SUCCESSOR statement. One activity
         // alone still gives the node form, with message 5 and no successor variables.
         EXPECT_EQ(c.node_form, 1);
         EXPECT_EQ(c.successor_var_count, 0);
       }},
      {"two SUCCESSOR statements: 61, the second is not read",
       [](BindFixture&, ParseResult& p) {
         // A second SUCCESSOR statement listing 1 and 3 draws 61. The first statement's single
         // variable, 2, is kept.
         TestNode& again = p.add("SUCC", 5);
         p.variables(again, 1, {1, 3});
       },
       EXIT_OK,
       {61},
       {"SUCCESSOR"},
       [](const ProjectContext& c) {
         ASSERT_EQ(c.successor_var_count, 1);
         EXPECT_EQ(c.successor_vars[0], 2);
       }},
      {"LAG= variables beyond the successors are cut",
       [](BindFixture&, ParseResult& p) {
         // Three LAG= variables against one successor are cut to one. ALAGCAL= stays blank and
         // NLAGCAL= stays missing.
         p.variables(second(p), 2, {1, 2, 3});
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.lag_var_count, 1);
         EXPECT_EQ(c.lags_present, 1);
         EXPECT_EQ(std::string(c.alagcal_value, 8), "        ");
         EXPECT_TRUE(is_missing(c.nlagcal_value));
       }},
      {"ALAGCAL= without LAG= draws 200",
       [](BindFixture&, ParseResult& p) { p.name8(second(p), 3, "STD"); },
       EXIT_OK,
       {200},
       {"ALAGCAL="},
       [](const ProjectContext& c) { EXPECT_EQ(std::string(c.alagcal_value, 8), "        "); }},
      {"ALAGCAL= and NLAGCAL= with LAG=",
       [](BindFixture&, ParseResult& p) {
         // With a LAG= variable present, ALAGCAL= is stored as "STD     " and NLAGCAL= as 3.
         p.variables(second(p), 2, {1});
         p.name8(second(p), 3, "STD");
         p.number(second(p), 4, 3);
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(std::string(c.alagcal_value, 8), "STD     ");
         EXPECT_EQ(c.nlagcal_value, 3.0);
       }},
      {"ACTUAL / AUTOUPDT NOAUTOUPDT: 55, automatic update on",
       [](BindFixture&, ParseResult& p) {
         // The first two switches of the ACTUAL statement are set together, which draws 55.
         // Automatic update ends on, and the one variable in slot 2 counts as an actual-start
         // variable that turns on progress mode.
         TestNode& actual = p.add("ACTUAL", 5);
         p.bit(actual, 1);
         p.bit(actual, 2);
         p.variables(actual, 2, {3});
       },
       EXIT_OK,
       {55},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.options->autoupdt, 1);
         EXPECT_EQ(c.progress_mode, 1);
         EXPECT_EQ(c.progress_var_total, 1);
         EXPECT_EQ(c.astart_var_count, 1);
       }},
      {"ACTUAL / NOAUTOUPDT and TIMENOW=",
       [](BindFixture&, ParseResult& p) {
         // With only the second switch, automatic update is off. TIMENOW=100 is copied, and the
         // variable in slot 5 is counted as the only percent-complete variable.
         TestNode& actual = p.add("ACTUAL", 5);
         p.bit(actual, 2);
         p.number(actual, 1, 100);
         p.variables(actual, 5, {3});
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.options->autoupdt, 0);
         EXPECT_EQ(c.timenow, 100.0);
         EXPECT_EQ(c.pctcomp_var_count, 1);
       }},
      {"ACTUAL without progress variables: 86, no progress mode",
       [](BindFixture&, ParseResult& p) { p.add("ACTUAL", 5); },
       EXIT_OK,
       {86},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.options->autoupdt, 0);
         EXPECT_EQ(c.progress_mode, 0);
         EXPECT_TRUE(is_missing(c.timenow));
       }},
      {"TIMENOWSPLT without RESOURCEIN=: 57",
       [](BindFixture&, ParseResult& p) {
         TestNode& actual = p.add("ACTUAL", 5);
         // The third switch needs a resource input. Without one it draws 57 and is cleared, while
         // the progress variable still binds.
         p.bit(actual, 3);
         p.variables(actual, 2, {3});
       },
       EXIT_OK,
       {57},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.timenowsplt, 0); }},
      {"BASELINE / UPDATE=LATE without B_START: 193, set from the late schedule",
       [](BindFixture& f, ParseResult& p) {
         // UPDATE=late, in lower case, finds B_FINISH but no B_START, drawing 193 and 194. The
         // baseline is then set from the late schedule instead of being updated.
         f.data_sets[f.data].numbers["B_FINISH"] = 9;
         TestNode& base = p.add("BASELINE", 5);
         p.name8(base, 2, "late");
       },
       EXIT_OK,
       {193, 194},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.baseline_set, BASELINE_LATE);
         EXPECT_EQ(c.baseline_update, 0);
         EXPECT_EQ(c.bfinish_var_count, 0);  // SET= makes the baseline: the variable is not read
         EXPECT_EQ(c.baseline_active, 1);
       }},
      {"BASELINE / UPDATE=EARLY with both default variables updates them",
       [](BindFixture& f, ParseResult& p) {
         // With both default baseline variables in DATA=, UPDATE=EARLY updates them, and
         // COMPARE=LATE turns on the comparison against the late schedule.
         f.data_sets[f.data].numbers["B_FINISH"] = 9;
         f.data_sets[f.data].numbers["B_START"] = 8;
         TestNode& base = p.add("BASELINE", 5);
         p.name8(base, 2, "EARLY");
         p.name8(base, 3, "LATE");
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.baseline_update, BASELINE_EARLY);
         EXPECT_EQ(c.baseline_set, 0);
         // the lists are the default variables, kept in the context (gone with it after the run)
         EXPECT_EQ(c.bstart_var_count, 1);
         EXPECT_EQ(c.bfinish_var_count, 1);
         EXPECT_EQ(c.default_bstart_var, 8);
         EXPECT_EQ(c.default_bfinish_var, 9);
         EXPECT_EQ(c.baseline_compare, 1);
         EXPECT_EQ(c.baseline_compare_with, BASELINE_LATE);
       }},
      {"SET=RESOURCE without RESOURCEIN=: 187, the early schedule",
       [](BindFixture&, ParseResult& p) { p.name8(p.add("BASELINE", 5), 1, "RESOURCE"); },
       EXIT_OK,
       {187},
       {"SET="},
       [](const ProjectContext& c) { EXPECT_EQ(c.baseline_set, BASELINE_EARLY); }},
      {"SET=ACTUAL without progress data: 188",
       [](BindFixture&, ParseResult& p) { p.name8(p.add("BASELINE", 5), 1, "ACTUAL"); },
       EXIT_OK,
       {188},
       {"SET="},
       [](const ProjectContext& c) { EXPECT_EQ(c.baseline_set, BASELINE_EARLY); }},
      {"SET= with an unknown schedule: 184",
       [](BindFixture&, ParseResult& p) { p.name8(p.add("BASELINE", 5), 1, "SOON"); },
       EXIT_OK,
       {184},
       {"SET=", "SOON"},
       [](const ProjectContext& c) { EXPECT_EQ(c.baseline_set, BASELINE_EARLY); }},
      {"UPDATE= with SET=: 185, ignored",
       [](BindFixture&, ParseResult& p) {
         // SET= and UPDATE= together draw 185. SET= is kept and UPDATE= is ignored.
         TestNode& base = p.add("BASELINE", 5);
         p.name8(base, 1, "EARLY");
         p.name8(base, 2, "LATE");
       },
       EXIT_OK,
       {185},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.baseline_set, BASELINE_EARLY);
         EXPECT_EQ(c.baseline_update, 0);
       }},
      {"COMPARE= with nothing to compare: 186",
       [](BindFixture&, ParseResult& p) { p.name8(p.add("BASELINE", 5), 3, "EARLY"); },
       EXIT_OK,
       {186},
       {},
       [](const ProjectContext& c) {
         // COMPARE= with neither SET= nor UPDATE= draws 186, and the baseline stays inactive.
         EXPECT_EQ(c.baseline_compare, 0);
         EXPECT_EQ(c.baseline_active, 0);
       }},
      {"HOLIDATA= without a HOLIDAY statement: 60, fatal",
       [](BindFixture& f, ParseResult& p) {
         // Indexing data_sets creates a default fake set for handle 4, so HOLIDATA= opens. The
         // step fails only because no HOLIDAY statement uses it.
         f.data_sets[f.handle(4)];
         p.data_set(p.proc(), PROC_SLOT_HOLIDATA, f.handle(4));
       },
       EXIT_BAD_DATA,
       {60},
       {},
       nullptr},
      {"a HOLIDAY statement without start variables: 60, fatal",
       [](BindFixture&, ParseResult& p) { p.add("HOLIDAYS", 5); },
       EXIT_BAD_DATA,
       {60},
       {},
       nullptr},
      {"no DURATION and no WORK= variable: 4, fatal",
       [](BindFixture&, ParseResult& p) { p.clear(p.proc(), PROC_SLOT_DURATION); },
       EXIT_BAD_DATA,
       {4},
       {},
       nullptr},
      {"TAILNODE, HEADNODE and SUCCESSOR: arc form, 176",
       [](BindFixture&, ParseResult& p) {
         // Without ACTIVITY, the TAILNODE and HEADNODE pair gives the arc form. The leftover
         // SUCCESSOR is named in 176 and dropped.
         p.clear(p.proc(), PROC_SLOT_ACTIVITY);
         p.variables(p.proc(), PROC_SLOT_TAILNODE, {1});
         p.variables(p.proc(), PROC_SLOT_HEADNODE, {2});
       },
       EXIT_OK,
       {176},
       {"SUCCESSOR"},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.arc_form, 1);
         EXPECT_EQ(c.node_form, 0);
         EXPECT_EQ(c.successor_var_count, 0);
       }},
      {"both forms complete: 174, the node form",
       [](BindFixture&, ParseResult& p) {
         // When both forms are complete, 174 is drawn and the node form wins, so the arc variables
         // are dropped.
         p.variables(p.proc(), PROC_SLOT_TAILNODE, {1});
         p.variables(p.proc(), PROC_SLOT_HEADNODE, {2});
       },
       EXIT_OK,
       {174},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.node_form, 1);
         EXPECT_EQ(c.arc_form, 0);
         EXPECT_EQ(c.headnode_var_count, 0);
       }},
      {"SUCCESSOR without ACTIVITY: 6, fatal",
       [](BindFixture&, ParseResult& p) { p.clear(p.proc(), PROC_SLOT_ACTIVITY); },
       EXIT_BAD_DATA,
       {6},
       {},
       nullptr},
      {"no network variables at all: 166, fatal",
       [](BindFixture&, ParseResult& p) {
         // With ACTIVITY cleared and the SUCCESSOR statement unlinked, no network variables are
         // left, which draws 166.
         p.clear(p.proc(), PROC_SLOT_ACTIVITY);
         p.proc().node.next = nullptr;
       },
       EXIT_BAD_DATA,
       {166},
       {},
       nullptr},
      {"a TAILNODE without a HEADNODE: 7, fatal",
       [](BindFixture&, ParseResult& p) {
         p.clear(p.proc(), PROC_SLOT_ACTIVITY);
         p.proc().node.next = nullptr;
         // In the arc form, each node variable needs its partner: a lone tail node draws 7, and a
         // lone head node draws 8.
         p.variables(p.proc(), PROC_SLOT_TAILNODE, {1});
       },
       EXIT_BAD_DATA,
       {7},
       {},
       nullptr},
      {"a HEADNODE without a TAILNODE: 8, fatal",
       [](BindFixture&, ParseResult& p) {
         p.clear(p.proc(), PROC_SLOT_ACTIVITY);
         p.proc().node.next = nullptr;
         p.variables(p.proc(), PROC_SLOT_HEADNODE, {1});
       },
       EXIT_BAD_DATA,
       {8},
       {},
       nullptr},
      {"PROJECT variables without ACTIVITY: 242, fatal",
       [](BindFixture&, ParseResult& p) {
         p.clear(p.proc(), PROC_SLOT_ACTIVITY);
         p.proc().node.next = nullptr;
         p.variables(p.proc(), PROC_SLOT_TAILNODE, {1});
         p.variables(p.proc(), PROC_SLOT_HEADNODE, {2});
         // PROJECT= needs ACTIVITY, even in an otherwise complete arc-form network.
         p.variables(p.proc(), PROC_SLOT_PROJECT, {1});
       },
       EXIT_BAD_DATA,
       {242},
       {},
       nullptr},
      {"ALIGNDATE without ALIGNTYPE: 9",
       [](BindFixture&, ParseResult& p) { p.variables(p.proc(), PROC_SLOT_ALIGNDATE, {3}); },
       EXIT_OK,
       {9},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.aligndate_var_count, 1); }},
      {"ALIGNTYPE without ALIGNDATE: 10, fatal",
       [](BindFixture&, ParseResult& p) { p.variables(p.proc(), PROC_SLOT_ALIGNTYPE, {1}); },
       EXIT_BAD_DATA,
       {10},
       {},
       nullptr},
      {"START= without FINISH=: 244, dropped",
       [](BindFixture&, ParseResult& p) { p.variables(p.proc(), PROC_SLOT_START, {3}); },
       EXIT_OK,
       {244},
       {},
       [](const ProjectContext& c) {
         // START= without FINISH= draws 244, and both the count and the pointer are cleared.
         EXPECT_EQ(c.start_finish_vars, 0);
         EXPECT_EQ(c.start_var, nullptr);
       }},
      {"START= and FINISH= together",
       [](BindFixture&, ParseResult& p) {
         p.variables(p.proc(), PROC_SLOT_START, {3});
         p.variables(p.proc(), PROC_SLOT_FINISH, {3});
       },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.start_finish_vars, 2);
         ASSERT_NE(c.start_var, nullptr);
         // start_var points at the PROC statement's option slot itself, so its variable count is
         // read through the slot.
         EXPECT_EQ(static_cast<const OptionSlot*>(c.start_var)->value.n.count, 1);
       }},
      {"CALID names the calendar-id variable",
       [](BindFixture&, ParseResult& p) { p.text_list(p.proc(), PROC_SLOT_CALID, {"MyCal"}, 1); },
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         // CALID gives the calendar-id name with its true length of 5, blank-padded to 32
         // characters.
         EXPECT_EQ(c.calendar.calid_given, 1);
         EXPECT_EQ(c.calendar.calid_name_length, 5);
         EXPECT_EQ(std::string(c.calendar.calid_name, 32), "MyCal" + std::string(27, ' '));
       }},
      {"a CALID name longer than 32 characters is refused",
       [](BindFixture&, ParseResult& p) { p.text_list(p.proc(), PROC_SLOT_CALID, {std::string(40, 'C')}, 1); },
       EXIT_BAD_DATA,
       {300},
       {"CALID", "40", "32"},
       nullptr},
      {"an anchor without DATE=: 30, the anchor is dropped",
       [](BindFixture&, ParseResult& p) { p.text(p.proc(), PROC_SLOT_AACTIVITY, "A1"); },
       EXIT_OK,
       {30},
       {"AACTIVITY =", "parameter is", "parameter is"},
       [](const ProjectContext& c) {
         // An anchor given without DATE= draws 30 and is dropped entirely, so no anchor search is
         // pending.
         EXPECT_EQ(c.options->aactivity_given, 0);
         EXPECT_EQ(c.anchor_state, 0);
       }},
      {"FINISHBEFORE without DATE=: 30",
       [](BindFixture&, ParseResult& p) { p.bit(p.proc(), PROC_BIT_FINISHBEFORE); },
       EXIT_OK,
       {30},
       {"FINISHBEFORE", "parameter is", "parameter is"},  // shown without the pair's trailing blank
       [](const ProjectContext& c) { EXPECT_EQ(c.options->finishbefore, 0); }},
      {"a node anchor in a node-form network: 31, fatal",
       [](BindFixture&, ParseResult& p) {
         // A numeric node anchor is meaningless in the node form and draws 31, named by the pair.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.number(p.proc(), PROC_SLOT_NTAILNODE, 1);
         p.number(p.proc(), PROC_SLOT_NHEADNODE, 2);
       },
       EXIT_BAD_DATA,
       {31},
       {"NTAILNODE/NHEADNODE"},
       nullptr},
      {"an activity anchor in an arc-form network: 32, fatal",
       [](BindFixture&, ParseResult& p) {
         // An activity anchor in the arc form draws 32, named by the option it came from.
         p.clear(p.proc(), PROC_SLOT_ACTIVITY);
         p.proc().node.next = nullptr;
         p.variables(p.proc(), PROC_SLOT_TAILNODE, {1});
         p.variables(p.proc(), PROC_SLOT_HEADNODE, {2});
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.number(p.proc(), PROC_SLOT_NACTIVITY, 4);
       },
       EXIT_BAD_DATA,
       {32},
       {"NACTIVITY="},
       nullptr},
      {"an anchor with ALIGNDATE variables: 77, the anchor is sought",
       [](BindFixture&, ParseResult& p) {
         // An anchor together with alignment variables draws 77. The anchor is still sought (state
         // -1), and NACTIVITY= is kept as 4.0.
         p.number(p.proc(), PROC_SLOT_DATE, 1);
         p.number(p.proc(), PROC_SLOT_NACTIVITY, 4);
         p.variables(p.proc(), PROC_SLOT_ALIGNDATE, {3});
         p.variables(p.proc(), PROC_SLOT_ALIGNTYPE, {1});
       },
       EXIT_OK,
       {77},
       {},
       [](const ProjectContext& c) {
         EXPECT_EQ(c.anchor_state, -1);
         EXPECT_EQ(c.options->nactivity_value, 4.0);
       }},
      {"USEPROJDUR without SEPCRIT: 64, SEPCRIT on",
       [](BindFixture&, ParseResult& p) { p.bit(p.proc(), PROC_BIT_USEPROJDUR); },
       EXIT_OK,
       {64},
       {},
       [](const ProjectContext& c) { EXPECT_EQ(c.options->sepcrit, 1); }},
      {"RESOURCEIN= without a RESOURCE statement: 105, fatal",
       [](BindFixture& f, ParseResult& p) {
         // The RESOURCEIN= data set exists and opens, but with no RESOURCE statement to read it
         // the step fails with 105. RESOURCESCHED= fails the same way with 227.
         f.data_sets[f.handle(2)];
         p.data_set(p.proc(), PROC_SLOT_RESOURCEIN, f.handle(2));
       },
       EXIT_BAD_DATA,
       {105},
       {},
       nullptr},
      {"RESOURCESCHED= without a RESOURCE statement: 227, fatal",
       [](BindFixture& f, ParseResult& p) { p.data_set(p.proc(), PROC_SLOT_RESOURCESCHED, f.handle(7)); },
       EXIT_BAD_DATA,
       {227},
       {},
       nullptr},
      {"without a RESOURCE statement the resource fields take their defaults",
       [](BindFixture&, ParseResult&) {},
       EXIT_OK,
       {},
       {},
       [](const ProjectContext& c) {
         // With no resources, STEPINT= is marked not given with -1. The delay limit and the date
         // bounds are wide open, from -DBL_MAX to DBL_MAX, and the step size, MAXOBS= and the rule
         // are zero.
         EXPECT_EQ(c.resource_count, 0);
         EXPECT_EQ(c.options->stepint_given, -1);
         EXPECT_EQ(c.delay_limit, DBL_MAX);
         EXPECT_EQ(c.mindate, -DBL_MAX);
         EXPECT_EQ(c.maxdate, DBL_MAX);
         EXPECT_EQ(c.stepsize, 0.0);
         EXPECT_EQ(c.options->maxobs, 0);
         EXPECT_EQ(c.rule, 0);
       }},
  };
  return table;
}

// Same pattern as the PROC options table: a size_t parameter indexes cases().
class WalkAndChecks : public BindFixture, public ::testing::WithParamInterface<size_t> {};

TEST_P(WalkAndChecks, Case) {
  const Case& c = cases()[GetParam()];
  SCOPED_TRACE(c.name);
  c.given(*this, parse);
  // The whole row goes to the fixture's expect_outcome, which compares it with the bind.
  expect_outcome(c);
}

INSTANTIATE_TEST_SUITE_P(Table, WalkAndChecks, ::testing::Range<size_t>(0, cases().size()));

TEST_F(StatementsBind, HolinameWarnsInTheLog) {
  data_sets[handle(4)].numbers = {{"H", 1}};
  parse.data_set(parse.proc(), PROC_SLOT_HOLIDATA, handle(4));
  TestNode& holiday = parse.add("HOLIDAY", 5);
  parse.variables(holiday, 1, {1});
  // Slot 4 of the HOLIDAY statement is HOLINAME. It is not bound, but it must leave this exact
  // warning line in the log while the step still ends EXIT_OK.
  parse.variables(holiday, 4, {2});
  EXPECT_EQ(bind(), EXIT_OK);
  bool warned = false;
  for (const std::string& line : host.log_lines)
    warned |= line == "WARNING: The HOLINAME option is not supported by ZEP.";
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace zep::test

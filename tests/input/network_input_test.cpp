// Whole activity inputs in activity-on-node form against the fake host: the numbering of
// activities, repeated observations, successors over several variables and rows, durations,
// id types, missing keys, read errors, the sizing of the name stores and results that do not
// depend on the memory figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/read_layout.h"
#include "input/run_options_edit.h"
#include "tests/input/network_test.h"

namespace zep::test {
namespace {

using NetworkInputTest = NetworkRunTest;

TEST_F(NetworkInputTest, ActivitiesAreNumberedInOrderOfFirstMention) {
  NetworkRun run = node_run({{t("C"), 2.0, t("A"), t("")}, {t("A"), 3.0, t("B"), t("")}, {t("B"), 1.0, t(""), t("")}});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.status, "STATUS=SUCCESSFUL ");
  EXPECT_EQ(run.names(), (Strings{"C", "A", "B"}));
  EXPECT_EQ(successor_names(run["C"]), Strings{"A"});
  EXPECT_EQ(successor_names(run["A"]), Strings{"B"});
  EXPECT_EQ(run["B"].predecessors, Strings{"A"});
  EXPECT_EQ(run["A"].duration, 3.0);
  EXPECT_EQ(run["C"].flags & (ACT_NO_PREDECESSORS | ACT_NO_SUCCESSORS), ACT_NO_PREDECESSORS);
  EXPECT_EQ(run["B"].flags & (ACT_NO_PREDECESSORS | ACT_NO_SUCCESSORS), ACT_NO_SUCCESSORS);
  EXPECT_EQ(run["A"].pending_predecessors, 1);
  EXPECT_EQ(run["A"].successor_count, 1);
  EXPECT_NE(run["A"].flags & ACT_SEEN_IN_INPUT, 0u);
  EXPECT_TRUE(messages_of(host, 573, 1).empty());
}

TEST_F(NetworkInputTest, RepeatedObservationsKeepTheFirstDurationAndAddSuccessors) {
  NetworkRun run = node_run({{t("A"), 3.0, t("B"), t("")},
                             {t("A"), 5.0, t("C"), t("")},
                             {t("B"), 1.0, t(""), t("")},
                             {t("C"), 1.0, t(""), t("")}});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.names(), (Strings{"A", "B", "C"}));
  EXPECT_EQ(run["A"].duration, 3.0);
  EXPECT_EQ(messages_of(host, 224, 44), Strings{"2"});
  EXPECT_EQ(successor_names(run["A"]), (Strings{"C", "B"}));  // newest first
  EXPECT_EQ(run["A"].successor_count, 2);
}

TEST_F(NetworkInputTest, SuccessorsOverSeveralVariablesAndRows) {
  NetworkRun run =
      node_run({{t("A"), 1.0, t("B"), t("C")}, {t("A"), kNone, t(""), t("D")}, {t("D"), 1.0, t("B"), t("")}});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.names(), (Strings{"A", "B", "C", "D"}));
  EXPECT_EQ(successor_names(run["A"]), (Strings{"D", "C", "B"}));
  EXPECT_EQ(run["B"].predecessors, (Strings{"D", "A"}));
  EXPECT_EQ(run["B"].pending_predecessors, 2);
  EXPECT_EQ(messages_of(host, 224, 37), Strings{"2"});  // every observation without a duration
  EXPECT_EQ(run["A"].duration, 1.0);
}

TEST_F(NetworkInputTest, MissingDurationsBecomeZeroAndAreListed) {
  NetworkRun run = node_run({{t("A"), kNone, t("B"), t("")}, {t("B"), 2.0, t("C"), t("")}});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(messages_of(host, 224, 37), Strings{"1"});
  EXPECT_EQ(messages_of(host, 224, 93).size(), 1u);  // C is only named as a successor
  EXPECT_EQ(messages_of(host, 224, 222).size(), 1u);
  EXPECT_EQ(messages_of(host, 573, 20), (Strings{"A", "C"}));
  EXPECT_EQ(run["A"].duration, 0.0);
  EXPECT_EQ(run["A"].duration_given, 0.0);
  EXPECT_EQ(run["C"].duration, 0.0);
  EXPECT_EQ(run["C"].flags & ACT_SEEN_IN_INPUT, 0u);
}

TEST_F(NetworkInputTest, SuppressedWarningsAreSummarised) {
  NetworkRun run = node_run({{t("A"), -2.0, t("B"), t("")}, {t("B"), kNone, t(""), t("")}});
  run.configure = [](ProjectContext* c) { zep::run_options_edit(*c).suppressobswarn = 1; };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_FALSE(host.has_message(224, 37));
  EXPECT_FALSE(host.has_message(224, 38));
  EXPECT_TRUE(host.has_message(224, 65));
  EXPECT_FALSE(host.has_message(224, 222));
  EXPECT_FALSE(host.has_message(573, 20));
  EXPECT_EQ(messages_of(host, 224, 207).size(), 1u);  // the negative duration was a warning condition
  EXPECT_EQ(run["A"].duration, 0.0);
}

// A negative duration, or one whose size after INTPER= scaling reaches the limit where date
// arithmetic stops being exact, is warned about and treated as missing.
TEST_F(NetworkInputTest, DurationsThatCannotBeScheduledAreTreatedAsMissing) {
  struct Case {
    double duration;
    double intper;
    double expected;   // the activity's duration after the input
    int32_t message;   // (224, message) issued for observation 1; 0 for none
    const char* args;  // its arguments joined by "|"
  } cases[] = {
      {-2.0, 1.0, 0.0, 38, "1"},
      {1e200, 1.0, 0.0, 49, "1|1e+200"},
      {1e10, 1.0, 0.0, 49, "1|10000000000"},
      {9999999999, 1.0, 9999999999, 0, ""},
      {2e9, 5.0, 0.0, 49, "1|2000000000"},
      {1999999999, 5.0, 9999999995, 0, ""},
      {DBL_MAX, 2.0, 0.0, 49, "1|1.79769313486232e+308"},  // the scaled value overflows to infinity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    host.messages.clear();
    NetworkRun run = node_run({{t("A"), c.duration, t("B"), t("")}, {t("B"), 1.0, t(""), t("")}});
    double intper = c.intper;
    run.configure = [intper](ProjectContext* context) { zep::run_options_edit(*context).intper = intper; };
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK);
    EXPECT_EQ(run.status, "STATUS=SUCCESSFUL ");
    EXPECT_EQ(run["A"].duration, c.expected);
    EXPECT_EQ(run["B"].duration, c.intper);
    Strings refused = messages_of(host, 224, 38);
    Strings too_large = messages_of(host, 224, 49);
    EXPECT_EQ(c.message == 38 ? refused : too_large, c.message == 0 ? Strings{} : Strings{c.args});
    EXPECT_TRUE((c.message == 38 ? too_large : refused).empty());
    EXPECT_FALSE(host.has_message(224, 207));
  }
}

TEST_F(NetworkInputTest, DurationsAreTakenTimesIntper) {
  struct Case {
    double intper;
    double duration;
    double expected;
    uint8_t fractional;
  } cases[] = {{2.0, 2.5, 5.0, 0}, {1.0, 1.5, 1.5, 1}, {1.0, 4.0, 4.0, 0}, {3.0, 0.1, 0.30000000000000004, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    NetworkRun run = node_run({{t("A"), c.duration, t(""), t("")}});
    double intper = c.intper;
    run.configure = [intper](ProjectContext* context) { zep::run_options_edit(*context).intper = intper; };
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK);
    EXPECT_EQ(run["A"].duration, c.expected);
    EXPECT_EQ(run.fractional_durations, c.fractional);
  }
}

TEST_F(NetworkInputTest, NumericIds) {
  NetworkRun run;
  run.columns = {{"ACT", true, 8}, {"DUR", true, 8}, {"S1", true, 8}};
  run.activity = "ACT";
  run.successors = {"S1"};
  run.rows = {{20.0, 1.0, 10.0}, {10.0, 2.0, kNone}, {30.0, 1.0, 10.0}};
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.names(), (Strings{"20", "10", "30"}));
  EXPECT_EQ(run["10"].predecessors, (Strings{"30", "20"}));
  EXPECT_EQ(messages_of(host, 573, 2), Strings{"start activities"});
}

TEST_F(NetworkInputTest, IdVariablesOfDifferentTypesEndTheRun) {
  NetworkRun run;
  run.columns = {{"ACT", true, 8}, {"DUR", true, 8}, {"S1", false, 8}};
  run.activity = "ACT";
  run.successors = {"S1"};
  run.rows = {{1.0, 1.0, t("B")}};
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(run.status, "STATUS=ERROR_EXIT REASON=BADDATA_ERROR ");
  EXPECT_EQ(messages_of(host, 224, 33), Strings{"SUCCESSOR|S1|ACTIVITY|ACT"});
  EXPECT_FALSE(run.snapshot_taken);
}

TEST_F(NetworkInputTest, LongerSuccessorIdsWidenTheKey) {
  NetworkRun run;
  run.columns = {{"ACT", false, 4}, {"DUR", true, 8}, {"S1", false, 12}};
  run.activity = "ACT";
  run.successors = {"S1"};
  run.rows = {{t("A"), 1.0, t("ABCDEFGHIJ")}, {t("B"), 1.0, t("ABCD")}, {t("ABCD"), 1.0, t("A")}};
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.names(), (Strings{"A", "ABCDEFGHIJ", "B", "ABCD"}));
  EXPECT_EQ(run["ABCD"].predecessors, Strings{"B"});
  EXPECT_EQ(run["ABCDEFGHIJ"].predecessors, Strings{"A"});
}

// The reader starts the name lookups of an observation the host holds ahead from the ids' own
// places in it (qor/data_set.h, convention (4)): after the values of the variables before
// them, whatever their types and lengths. The observation given here is exactly as long as
// one of DATA=, so reading past it fails under the address sanitizer; the network is the one
// read without observations ahead.
TEST_F(NetworkInputTest, IdsAheadAreTakenFromTheirPlacesInTheObservation) {
  auto network = [] {
    NetworkRun run;
    run.columns = {{"NOTE", false, 5}, {"ACT", false, 12}, {"X", true, 8},
                   {"DUR", true, 8},   {"S1", false, 3},   {"S2", false, 12}};
    run.activity = "ACT";
    run.successors = {"S1", "S2"};
    run.rows = {{t("n"), t("ACTIVITY-ONE"), 1.5, 2.0, t("B"), t("C")},
                {t("o"), t("B"), kNone, 1.0, t(""), t("D")},
                {t("p"), t("C"), 2.0, 3.0, t("D"), t("")},
                {t("q"), t("D"), 0.0, 1.0, t(""), t("")}};
    return run;
  };
  NetworkRun plain = network();
  run_network(host, plain);
  ASSERT_EQ(plain.code, EXIT_OK);

  NetworkRun run = network();
  ProjectContext* context = nullptr;
  run.configure = [&](ProjectContext* c) { context = c; };
  std::vector<char> ahead(48, ' ');  // NOTE 0, ACT 5, X 17, DUR 25, S1 33, S2 36
  std::memcpy(ahead.data() + 5, "B           ", 12);
  std::memcpy(ahead.data() + 33, "D  ", 3);
  std::memcpy(ahead.data() + 36, "ACTIVITY-ONE", 12);
  std::vector<int32_t> asked;
  std::vector<int32_t> offsets;
  host.hooks.host_ds_peek = [&](QorDataSet*, int32_t count) -> const void* {
    asked.push_back(count);
    offsets.clear();
    for (int32_t k = 0; k < 3; ++k) offsets.push_back(context->read_layout.read_slots[k].data_offset);
    return ahead.data();
  };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.activities, plain.activities);
  EXPECT_EQ(asked, std::vector<int32_t>(4, 2));
  EXPECT_EQ(offsets, (std::vector<int32_t>{5, 33, 36}));
}

TEST_F(NetworkInputTest, EveryMissingActivityKeyIsReportedBeforeTheRunEnds) {
  NetworkRun run = node_run({{t("A"), 1.0, t("B"), t("")},
                             {t(""), 1.0, t("C"), t("")},
                             {t("B"), 1.0, t(""), t("")},
                             {t("  "), 1.0, t(""), t("")},
                             {t("C"), 1.0, t(""), t("")}});
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(messages_of(host, 224, 43), (Strings{"2", "4"}));
  EXPECT_FALSE(run.snapshot_taken);
}

// A read error in the middle of DATA= used to pass for the end of the data: the first rows
// were scheduled and the run reported success.
TEST_F(NetworkInputTest, ReadErrorInTheMiddleEndsWithIoError) {
  NetworkRun run = node_run({{t("A"), 1.0, t("B"), t("")},
                             {t("B"), 1.0, t("C"), t("")},
                             {t("C"), 1.0, t("D"), t("")},
                             {t("D"), 1.0, t(""), t("")}});
  run.read_error_at_row = 3;
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_IO);
  EXPECT_EQ(run.status, "STATUS=ERROR_EXIT REASON=IO_ERROR ");
  EXPECT_FALSE(run.snapshot_taken);
}

// The host gives -1 observations when it does not know the count; the pages of the name store
// are sized from the context's count (the work storage's estimate), never from -1.
TEST_F(NetworkInputTest, PagesAreSizedFromTheContextsObservationCount) {
  std::vector<std::vector<Cell>> rows = {{t("A"), 1.0, t("B"), t("")}, {t("B"), 1.0, t(""), t("")}};
  struct Case {
    bool known;
    int32_t nnodes;
    int32_t records_per_page;
  } cases[] = {{true, 0, 3 * 2 + 1}, {false, 0, 3 * 300 + 1}, {false, 51, 51}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records_per_page);
    NetworkRun run = node_run(rows);
    run.count_known = c.known;
    int32_t nnodes = c.nnodes;
    run.configure = [nnodes](ProjectContext* context) { zep::run_options_edit(*context).nnodes_limit = nnodes; };
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK);
    EXPECT_EQ(run.records_per_page, c.records_per_page);
    EXPECT_EQ(run.names(), (Strings{"A", "B"}));
  }
}

TEST_F(NetworkInputTest, NoRoomForOneNameEndsWithMemoryError) {
  NetworkRun run = node_run({{t("A"), 1.0, t(""), t("")}});
  run.memory = 4096;  // a quarter of it, less 1024 bytes, holds no name record
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_NO_MEMORY);
  EXPECT_EQ(run.status, "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ");
}

// A network large enough that, with a small memory figure, the activity and link windows and
// the name-store pages all spill; the result must not change.
TEST_F(NetworkInputTest, ResultsDoNotDependOnTheMemoryFigure) {
  std::vector<std::vector<Cell>> rows;
  constexpr int kActivities = 160;
  // row i describes activity p(i) of a permutation p; its successors come later in the rows
  auto name = [](int i) { return Cell(std::string("T") + std::to_string((i * 37) % kActivities)); };
  for (int i = 0; i < kActivities; ++i) {
    Cell first = i + 7 < kActivities ? name(i + 7) : t("");
    Cell second = i + 3 < kActivities ? name((i * 31) % (kActivities - i - 3) + i + 3) : t("");
    rows.push_back({name(i), static_cast<double>(i % 5), first, second});
  }
  NetworkRun plenty = node_run(rows);
  run_network(host, plenty);
  ASSERT_EQ(plenty.code, EXIT_OK);
  NetworkRun small = node_run(rows);
  small.memory = 6000;
  host.calls.clear();
  run_network(host, small);
  ASSERT_EQ(small.code, EXIT_OK);
  // the names lie on several pages
  EXPECT_LT(small.records_per_page, kActivities / 4);
  EXPECT_GE(std::count(host.calls.begin(), host.calls.end(), "host_util_open"), 3);  // names, activities, links
  EXPECT_EQ(small.activities, plenty.activities);
  EXPECT_EQ(plenty.activities.size(), static_cast<size_t>(kActivities));
}

}  // namespace
}  // namespace zep::test

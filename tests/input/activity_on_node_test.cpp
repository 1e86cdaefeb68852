// Activity-on-node networks with lags, lag calendars, parents and start/end warnings, read
// whole through the fake host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "calendar/calendar_context.h"
#include "engine/network_checks.h"
#include "host/runtime/services.h"
#include "input/activity_record.h"
#include "input/run_options_edit.h"
#include "tests/input/network_test.h"

namespace zep::test {
namespace {

constexpr int32_t kSS = LAG_PRESENT | LAG_SS;
constexpr int32_t kFF = LAG_PRESENT | LAG_FF;
constexpr int32_t kSF = LAG_PRESENT | LAG_SF;

// ACT, DUR, two SUCCESSOR variables and LAG variables for the first `lags` of them.
NetworkRun lag_run(std::vector<std::vector<Cell>> rows, int lags = 2) {
  NetworkRun run;
  run.columns = {{"ACT", false, 8}, {"DUR", true, 8},  {"S1", false, 8}, {"S2", false, 8},
                 {"L1", false, 16}, {"L2", false, 16}, {"CAL", false, 8}};
  run.activity = "ACT";
  run.successors = {"S1", "S2"};
  run.lags = lags == 2 ? Strings{"L1", "L2"} : Strings{"L1"};
  run.rows = std::move(rows);
  return run;
}

std::vector<Cell> row(const char* activity, double duration, const char* s1, const char* s2, const char* l1,
                      const char* l2, const char* calendar = "") {
  return {t(activity), duration, t(s1), t(s2), t(l1), t(l2), t(calendar)};
}

class ActivityOnNodeTest : public NetworkRunTest {
 protected:
  // Character calendar ids: DEFAULT (index 0) and NIGHT (index 1).
  void calendars_in(ProjectContext* c) {
    std::memcpy(standard.id.text, "DEFAULT ", 8);
    std::memcpy(night.id.text, "NIGHT   ", 8);
    standard.definition = &standard_definition;
    night.definition = &night_definition;
    night.index = 1;
    standard.next = &night;
    c->calendar.calendar_list = &standard;
    c->calendar.id_type = 2;
    c->calendar.calendar_count = 2;
  }

  CalendarDefinition standard_definition{};
  CalendarDefinition night_definition{};
  CalendarEntry standard{};
  CalendarEntry night{};
};

TEST_F(ActivityOnNodeTest, LagsAreStoredOnTheirLinksInIntervalUnits) {
  NetworkRun run = lag_run({row("A", 2, "B", "C", "ss_2", "FF_1"), row("B", 1, "", "", "", ""),
                            row("C", 5, "D", "", "XY_2", ""), row("D", 1, "", "", "", "")});
  run.configure = [](ProjectContext* c) { zep::run_options_edit(*c).intper = 2.0; };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(messages_of(host, 224, 62).size(), 1u);
  EXPECT_EQ(run["A"].successors, (std::vector<LinkView>{{"C", kFF, 2.0, -1}, {"B", kSS, 4.0, -1}}));
  EXPECT_NE(run["A"].flags & ACT_HAS_LAGS, 0u);
  // an unreadable text gives a plain link and its message
  EXPECT_EQ(run["C"].successors, (std::vector<LinkView>{{"D", 0, 0.0, 0}}));
  EXPECT_EQ(run["C"].flags & ACT_HAS_LAGS, 0u);
  EXPECT_EQ(messages_of(host, 224, 63), Strings{"3|XY_2"});
  // FF 2 into C of duration 10 lets C finish before A: a backward lag
  EXPECT_EQ(run.has_backward_lags, 1);
}

TEST_F(ActivityOnNodeTest, BackwardLags) {
  struct Case {
    const char* text;
    uint8_t backward;
  } cases[] = {{"SS_-1", 1}, {"FS_1", 0}, {"FF_2", 1}, {"FF_5", 0}, {"SF_6", 0}, {"SF_4", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NetworkRun run = lag_run({row("A", 1, "B", "", c.text, ""), row("B", 5, "", "", "", "")});
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK);
    EXPECT_EQ(run.has_backward_lags, c.backward);
  }
}

// Once a backward lag is noted the completion reaches no more links where that changes nothing
// (INTPER=1); the lags of later activities are still brought to interval units otherwise.
TEST_F(ActivityOnNodeTest, LagsAfterABackwardLagAreInIntervalUnits) {
  for (double intper : {1.0, 2.0, 0.5}) {
    SCOPED_TRACE(intper);
    NetworkRun run =
        lag_run({row("A", 1, "B", "", "SS_-1", ""), row("B", 5, "C", "", "FF_1", ""),
                 row("C", 2, "D", "E", "SS_2", "FF_3"), row("D", 1, "", "", "", ""), row("E", 4, "", "", "", "")});
    run.configure = [intper](ProjectContext* c) { zep::run_options_edit(*c).intper = intper; };
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK);
    EXPECT_EQ(run.has_backward_lags, 1);
    EXPECT_EQ(run["A"].successors, (std::vector<LinkView>{{"B", kSS, -1.0 * intper, -1}}));
    EXPECT_EQ(run["B"].successors, (std::vector<LinkView>{{"C", kFF, 1.0 * intper, -1}}));
    EXPECT_EQ(run["C"].successors, (std::vector<LinkView>{{"E", kFF, 3.0 * intper, -1}, {"D", kSS, 2.0 * intper, -1}}));
    EXPECT_NE(run["C"].flags & ACT_HAS_LAGS, 0u);
  }
}

TEST_F(ActivityOnNodeTest, SuccessorWithoutLagVariableGivesPlainLinks) {
  NetworkRun run =
      lag_run({row("A", 1, "B", "C", "SS_3", "SS_3"), row("B", 1, "", "", "", ""), row("C", 1, "", "", "", "")}, 1);
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run["A"].successors, (std::vector<LinkView>{{"C", 0, 0.0, 0}, {"B", kSS, 3.0, -1}}));
}

TEST_F(ActivityOnNodeTest, LagCalendarsByNameAndTheDefaultLagCalendar) {
  NetworkRun run = lag_run({row("A", 1, "B", "C", "SS_1", "SF_2_NIGHT"), row("B", 1, "D", "", "FF_1_NOSUCH", ""),
                            row("C", 1, "", "", "", ""), row("D", 1, "", "", "", "")});
  run_network(host, run);  // no calendars: lags have no calendar
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run["A"].successors, (std::vector<LinkView>{{"C", kSF, 2.0, -1}, {"B", kSS, 1.0, -1}}));

  run.configure = [this](ProjectContext* c) {
    calendars_in(c);
    std::memcpy(c->alagcal_value, "night   ", 8);
  };
  host.messages.clear();
  run.activities.clear();
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run["A"].successors, (std::vector<LinkView>{{"C", kSF, 2.0, 1}, {"B", kSS, 1.0, 1}}));
  EXPECT_EQ(run["B"].successors, (std::vector<LinkView>{{"D", kFF, 1.0, 0}}));  // unknown: DEFAULT
  EXPECT_EQ(messages_of(host, 187, 20), Strings{"2|NOSUCH"});
}

TEST_F(ActivityOnNodeTest, LagCalendarOptionOfTheWrongIdTypeIsIgnored) {
  NetworkRun run = lag_run({row("A", 1, "B", "", "SS_1", ""), row("B", 1, "", "", "", "")});
  run.configure = [this](ProjectContext* c) {
    calendars_in(c);
    c->nlagcal_value = 1;
  };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(messages_of(host, 224, 201), Strings{"NLAGCAL="});
  EXPECT_EQ(run["A"].successors, (std::vector<LinkView>{{"B", kSS, 1.0, 0}}));
}

TEST_F(ActivityOnNodeTest, ActivityCalendarsByTheCalendarIdVariable) {
  NetworkRun run = lag_run(
      {row("A", 1, "B", "", "", "", "night"), row("B", 1, "C", "", "", "", "NOSUCH"), row("C", 1, "", "", "", "", "")});
  run.calid = "CAL";
  run.configure = [this](ProjectContext* c) { calendars_in(c); };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run["A"].calendar_index, 1);
  EXPECT_EQ(run["B"].calendar_index, 0);
  EXPECT_EQ(run["C"].calendar_index, 0);
  EXPECT_EQ(messages_of(host, 187, 20), Strings{"2|NOSUCH"});
}

TEST_F(ActivityOnNodeTest, StartAndEndActivities) {
  struct Case {
    std::vector<std::vector<Cell>> rows;
    int32_t message;  // 0 none
    const char* text;
  } cases[] = {
      {{row("A", 1, "B", "C", "", ""), row("B", 1, "D", "", "", ""), row("C", 1, "D", "", "", "")}, 0, ""},
      {{row("A", 1, "B", "", "", ""), row("C", 1, "D", "", "", "")}, 1, "start and end activities"},
      {{row("A", 1, "C", "", "", ""), row("B", 1, "C", "", "", "")}, 2, "start activities"},
      {{row("A", 1, "B", "C", "", "")}, 3, "end activities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.messages.clear();
    NetworkRun run = lag_run(c.rows);
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK);
    for (int32_t m = 1; m <= 3; ++m) {
      EXPECT_EQ(messages_of(host, 573, m), m == c.message ? Strings{c.text} : Strings{});
    }
  }
}

// The links' lists and counts are those that adding the links one by one makes (each new link
// goes first on both its lists), whether the successor side is settled through the table of
// one pair per activity or, when the work pool refuses that table, one link at a time. Activity
// A comes back in a second observation, and successors are named before their own rows.
TEST_F(ActivityOnNodeTest, LinkListsAreThoseOfLinksAddedOneByOne) {
  for (bool refuse_table : {false, true}) {
    SCOPED_TRACE(refuse_table ? "one link at a time" : "table");
    int refused = 0;
    host.hooks.host_pool_allocate = [&](MemoryPool* pool, int64_t size, uint32_t flags) -> void* {
      // five activities and the reserved element 0: the settling table's two numbers each
      const uint32_t table_flags = QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO;
      if (refuse_table && size == 6 * 8 && (flags & table_flags) == table_flags) {
        ++refused;
        return nullptr;
      }
      return qor::svc::host_pool_allocate(pool, size, flags);
    };
    NetworkRun run = node_run({{t("A"), 1.0, t("C"), t("B")},
                               {t("B"), 1.0, t("C"), t("D")},
                               {t("C"), 1.0, t("D"), t("")},
                               {t("A"), 1.0, t("E"), t("")},
                               {t("E"), 1.0, t("D"), t("C")},
                               {t("D"), 1.0, t(""), t("")}});
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK) << run.status;
    EXPECT_EQ(refused, refuse_table ? 1 : 0);
    struct Expected {
      const char* name;
      Strings successors;
      Strings predecessors;
      int32_t pending;
    } expected[] = {
        {"A", {"E", "B", "C"}, {}, 0}, {"B", {"D", "C"}, {"A"}, 1}, {"C", {"D"}, {"E", "B", "A"}, 3},
        {"D", {}, {"E", "C", "B"}, 3}, {"E", {"C", "D"}, {"A"}, 1},
    };
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.name);
      EXPECT_EQ(successor_names(run[e.name]), e.successors);
      EXPECT_EQ(run[e.name].predecessors, e.predecessors);
      EXPECT_EQ(run[e.name].pending_predecessors, e.pending);
      EXPECT_EQ(run[e.name].successor_count, static_cast<int32_t>(e.successors.size()));
    }
  }
}

// The completion of the activities (missing durations to 0, lags in interval units, backward
// lags, successors never described, the start and end counts) runs within the settling of the
// links: it must give the same network whether the links are settled through the table or, when
// the work pool refuses it, one link at a time, and also when there is no link to settle.
TEST_F(ActivityOnNodeTest, ActivitiesAreCompletedWhicheverWayTheLinksAreSettled) {
  struct Case {
    const char* name;
    std::vector<std::vector<Cell>> rows;
    int64_t table_bytes;  // the settling table of the case (none without links)
    uint8_t backward;
    int32_t start_end_message;  // 573's message number, 0 none
    bool successor_only;        // message 224/93
  };
  const Case cases[] = {
      {"lags, a missing duration, a successor never described",
       {row("A", MISSING_VALUE, "B", "C", "FF_2", ""), row("B", 5, "D", "", "SS_1", "")},
       5 * 8,
       1,
       3,
       true},
      {"no lag, one start and one end",
       {row("A", 2, "B", "", "", ""), row("B", 1, "", "", "", "")},
       3 * 8,
       0,
       0,
       false},
      {"no link at all", {row("A", 2, "", "", "", ""), row("B", MISSING_VALUE, "", "", "", "")}, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    std::vector<ActivityView> by_table;
    for (bool refuse_table : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (refuse_table ? ", one link at a time" : ", table"));
      host.messages.clear();
      host.hooks.host_pool_allocate = [&](MemoryPool* pool, int64_t size, uint32_t flags) -> void* {
        const uint32_t table_flags = QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO;
        if (refuse_table && size == c.table_bytes && (flags & table_flags) == table_flags) return nullptr;
        return qor::svc::host_pool_allocate(pool, size, flags);
      };
      NetworkRun run = lag_run(c.rows);
      run_network(host, run);
      ASSERT_EQ(run.code, EXIT_OK) << run.status;
      EXPECT_EQ(run.has_backward_lags, c.backward);
      for (int32_t m = 1; m <= 3; ++m) EXPECT_EQ(messages_of(host, 573, m).size(), m == c.start_end_message ? 1u : 0u);
      EXPECT_EQ(messages_of(host, 224, 93).size(), c.successor_only ? 1u : 0u);
      for (const ActivityView& a : run.activities) EXPECT_FALSE(is_missing(a.duration)) << a.name;
      if (!refuse_table) {
        by_table = run.activities;
      } else {
        EXPECT_EQ(run.activities, by_table);
      }
    }
  }
}

// Without a PROJECT variable the successors of an observation are looked up before the
// activity's own record is reached; with one (whose lookup comes in between) one after another
// as they are linked. Both ways number the activities by first mention and give an
// observation's messages in the same order: the duration that differs from the first one,
// then the unreadable lag texts of its successors.
TEST_F(ActivityOnNodeTest, SuccessorsLookedUpEarlyOrNotGiveTheSameNetworkAndMessages) {
  for (bool with_project : {false, true}) {
    SCOPED_TRACE(with_project ? "with a PROJECT variable" : "without");
    host.messages.clear();
    NetworkRun run = lag_run({row("A", 1, "B", "", "", ""), row("B", 2, "C", "D", "XY_1", ""),
                              row("B", 3, "E", "C", "ZZ", "SS_1"), row("E", 1, "", "", "", "")});
    if (with_project) {
      run.columns.push_back({"P", false, 8});
      for (std::vector<Cell>& cells : run.rows) cells.push_back(t(""));
      run.project = "P";
    }
    run_network(host, run);
    ASSERT_EQ(run.code, EXIT_OK) << run.status;
    Strings names = run.names();
    names.resize(5);  // a tree adds its root after them
    EXPECT_EQ(names, (Strings{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(successor_names(run["B"]), (Strings{"C", "E", "D", "C"}));
    EXPECT_EQ(run["B"].duration, 2.0);
    Strings sequence;
    for (const qor::test::RecordedMessage& m : host.messages) {
      if (m.catalogue == 224 && (m.number == 44 || m.number == 63)) {
        sequence.push_back(std::to_string(m.number) + " " + m.args.at(0));
      }
    }
    EXPECT_EQ(sequence, (Strings{"63 2", "44 3", "63 3"}));
  }
}

TEST_F(ActivityOnNodeTest, AnchorActivityIsFoundByItsId) {
  NetworkRun run = lag_run({row("A", 1, "B", "", "", ""), row("B", 1, "", "", "", "")});
  run.configure = [](ProjectContext* c) {
    zep::run_options_edit(*c).aactivity_given = 1;
    c->anchor_state = -1;
    zep::run_options_edit(*c).aactivity_text.length = 1;
    std::memset(zep::run_options_edit(*c).aactivity_text.text, ' ', sizeof c->options->aactivity_text.text);
    zep::run_options_edit(*c).aactivity_text.text[0] = 'B';
  };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.anchor_index, 2);
}

TEST_F(ActivityOnNodeTest, AnchorOptionOfTheWrongIdTypeEndsTheRun) {
  NetworkRun run = lag_run({row("A", 1, "", "", "", "")});
  run.configure = [](ProjectContext* c) { zep::run_options_edit(*c).nactivity_given = 1; };
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(messages_of(host, 224, 41), Strings{"AACTIVITY="});
}

// ---- parents ----

NetworkRun parent_run(std::vector<std::vector<Cell>> rows) {
  NetworkRun run;
  run.columns = {{"ACT", false, 8}, {"DUR", true, 8}, {"S1", false, 8}, {"L1", false, 8}, {"PAR", false, 8}};
  run.activity = "ACT";
  run.successors = {"S1"};
  run.lags = {"L1"};
  run.project = "PAR";
  run.rows = std::move(rows);
  // the structural pass needs the completed project tree, which is not part of the input
  run.after_input = [](ProjectContext* c) {
    network_classify_activities(c);
    return EXIT_OK;
  };
  return run;
}

std::vector<Cell> child(const char* activity, const char* parent, const char* successor = "", const char* lag = "") {
  return {t(activity), 1.0, t(successor), t(lag), t(parent)};
}

TEST_F(ActivityOnNodeTest, ChildrenArePlacedUnderTheirFirstParent) {
  NetworkRun run = parent_run({child("A", "P"), child("B", "P"), child("P", "")});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.names(), (Strings{"A", "P", "B"}));
  EXPECT_EQ(run["A"].parent, "P");
  EXPECT_EQ(run["B"].parent, "P");
  EXPECT_EQ(run["P"].child_count, 2);
  EXPECT_NE(run["P"].flags & ACT_SUMMARY, 0u);
  EXPECT_NE(run["A"].flags & ACT_HAS_PARENT, 0u);
  EXPECT_FALSE(host.has_message(224, 226));
}

// A second parent given by a new name used to create a stray activity silently, while a known
// one was reported: both are reported now, and the first parent stays.
TEST_F(ActivityOnNodeTest, SecondParentIsReportedWhetherItsNameIsNewOrKnown) {
  NetworkRun run = parent_run({child("A", "P"), child("Q", ""), child("A", "Q"), child("A", "R"), child("A", "P")});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(messages_of(host, 573, 24), (Strings{"3|PROJECT", "4|PROJECT"}));
  EXPECT_EQ(run["A"].parent, "P");
  EXPECT_EQ(run["P"].child_count, 1);
  EXPECT_EQ(run["R"].child_count, 0);
  EXPECT_EQ(messages_of(host, 224, 226).size(), 1u);  // P and R are only named as parents
}

TEST_F(ActivityOnNodeTest, ActivityNamedAsItsOwnParentIsIgnored) {
  NetworkRun run = parent_run({child("A", "A")});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(messages_of(host, 573, 25), Strings{"1"});
  EXPECT_EQ(run["A"].parent, "");
  EXPECT_EQ(run["A"].child_count, 0);
}

// A finish-to-finish link into a summary was taken off the predecessor's list only: it stayed
// on the summary's predecessor list and could make the next pass see a false cycle.
TEST_F(ActivityOnNodeTest, FinishLinksIntoSummariesAreTakenOffBothLists) {
  NetworkRun run =
      parent_run({child("S", ""), child("C", "S"), child("X", "", "S", "FF_1"), child("Y", "", "S", "SS_1")});
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_TRUE(run["X"].successors.empty());
  EXPECT_EQ(run["X"].successor_count, 0);
  EXPECT_EQ(run["X"].flags & ACT_HAS_LAGS, 0u);
  EXPECT_NE(run["X"].flags & ACT_NO_SUCCESSORS, 0u);
  EXPECT_EQ(run["S"].predecessors, Strings{"Y"});
  EXPECT_EQ(run["S"].pending_predecessors, 1);
  EXPECT_EQ(run["Y"].successors, (std::vector<LinkView>{{"S", kSS, 1.0, -1}}));
  EXPECT_EQ(messages_of(host, 224, 67).size(), 1u);
  EXPECT_EQ(messages_of(host, 573, 20), Strings{"S"});
}

TEST_F(ActivityOnNodeTest, FinishLinksIntoSummariesWithWarningsSuppressed) {
  NetworkRun run = parent_run({child("S", ""), child("C", "S"), child("X", "", "S", "SF_1")});
  run.configure = [](ProjectContext* c) { zep::run_options_edit(*c).suppressobswarn = 1; };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 66));
  EXPECT_FALSE(host.has_message(224, 67));
  EXPECT_FALSE(host.has_message(573, 20));
  EXPECT_TRUE(run["S"].predecessors.empty());
  EXPECT_NE(run["S"].flags & ACT_NO_PREDECESSORS, 0u);
}

}  // namespace
}  // namespace zep::test

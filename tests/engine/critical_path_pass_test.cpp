// Hand cases of the critical-path pass: plain and calendar arithmetic, lags, the order of the
// ready list, FIXFINISH, the finish bound, finish milestones, cycles and failed calendar results.
#include "engine/critical_path_pass.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "calendar/interval_code.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "input/schedule_dates.h"
#include "tests/calendar/test_calendar.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

// Day 0 is a Friday: day 3 is a Monday.
constexpr double kMonday = 3.0;

class CriticalPathPass : public NetworkTest {
 protected:
  void SetUp() override {
    step.context.calendar.interval_code = INTERVAL_DAY;
    step.context.finish_offset = 1.0;
  }

  int32_t structural(const TestNetwork& n, int32_t window = 64) {
    return run(
        n, [](ProjectContext* c) { schedule_critical_path_pass(c, true); }, window);
  }

  int32_t timed(const TestNetwork& n, double start) {
    return run(n, [start](ProjectContext* c) {
      seed_time_pass(c, start);
      schedule_critical_path_pass(c, false);
    });
  }
};

TEST_F(CriticalPathPass, OneActivityWithoutLinks) {
  ASSERT_EQ(structural({{{4.0}}, {}}), EXIT_OK);
  expect_times(1, 0.0, 4.0, 0.0, 4.0);
  EXPECT_DOUBLE_EQ(step.result.project_finish, 4.0);
}

TEST_F(CriticalPathPass, StructuralTimesAndRestoredCounts) {
  // 1 -> 2 -> 4, 1 -> 3 -> 4: 3 has float 2.
  TestNetwork n{{{2.0}, {5.0}, {3.0}, {1.0}}, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}};
  ASSERT_EQ(structural(n), EXIT_OK);
  expect_times(1, 0, 2, 0, 2);
  expect_times(2, 2, 7, 2, 7);
  expect_times(3, 2, 5, 4, 7);
  expect_times(4, 7, 8, 7, 8);
  EXPECT_EQ(at(4).pending_predecessors, 2);
  EXPECT_EQ(at(2).pending_predecessors, 1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(at(i).processed_link, 0);
  EXPECT_EQ(step.result.processed_top, 0);
}

TEST_F(CriticalPathPass, ThreeActivitiesOnSevenDayCalendar) {
  // The engine keeps finishes exclusive: an activity of 3 days from day 100 ends at 103, which
  // the schedule shows as day 102 (finish less the finish offset).
  auto week = day_calendar({true, true, true, true, true, true, true});
  TestNetwork n{{{3.0, &week->definition}, {2.0, &week->definition}, {1.0, &week->definition}}, {{1, 2}, {2, 3}}};
  ASSERT_EQ(timed(n, 100.0), EXIT_OK);
  expect_times(1, 100, 103, 100, 103);
  expect_times(2, 103, 105, 103, 105);
  expect_times(3, 105, 106, 105, 106);
  EXPECT_DOUBLE_EQ(at(3).early_finish - step.result.finish_offset, 105.0);
}

TEST_F(CriticalPathPass, WeekdayCalendarSkipsTheWeekend) {
  auto weekdays = monday_to_friday_days();
  const CalendarDefinition* w = &weekdays->definition;
  // Starts on a Saturday: moved to Monday; 4 days end with Thursday (exclusive: Friday). The
  // successor works Friday and Monday (exclusive finish: Tuesday).
  TestNetwork n{{{4.0, w}, {2.0, w}}, {{1, 2}}};
  ASSERT_EQ(timed(n, kMonday - 2), EXIT_OK);
  expect_times(1, kMonday, kMonday + 4, kMonday, kMonday + 4);
  expect_times(2, kMonday + 4, kMonday + 8, kMonday + 4, kMonday + 8);
}

TEST_F(CriticalPathPass, StartActivitiesInDescendingOrderGiveTheSameTimes) {
  TestNetwork n{{{3.0}, {1.0}, {2.0}}, {{1, 3}, {2, 3}}};
  ASSERT_EQ(structural(n), EXIT_OK);
  expect_times(3, 3, 5, 3, 5);
  expect_times(2, 0, 1, 2, 3);
}

TEST_F(CriticalPathPass, TinyFinishToStartLagActsAsPlainLink) {
  TestNetwork plain{{{2.0}, {1.0}}, {{1, 2}}};
  TestNetwork tiny{{{2.0}, {1.0}}, {{1, 2, LAG_FS, 1e-6}}};
  ASSERT_EQ(timed(plain, 10.0), EXIT_OK);
  double plain_start = at(2).early_start;
  ASSERT_EQ(timed(tiny, 10.0), EXIT_OK);
  EXPECT_EQ(at(2).early_start, plain_start);
}

TEST_F(CriticalPathPass, LagKindsStructural) {
  struct Case {
    int32_t kind;
    double lag;
    double successor_start;
  };
  // predecessor 0..4, successor duration 3
  const Case cases[] = {{0, 0, 4}, {LAG_FS, 2, 6}, {LAG_SS, 1, 1}, {LAG_SF, 5, 2}, {LAG_FF, 1, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    ASSERT_EQ(structural({{{4.0}, {3.0}}, {{1, 2, k.kind, k.lag}}}), EXIT_OK);
    EXPECT_DOUBLE_EQ(at(2).early_start, k.successor_start);
  }
}

TEST_F(CriticalPathPass, FinishToFinishPlacesSuccessorBeforeTheProjectStart) {
  // Only activities without predecessors are seeded with the start: an FF link may place its
  // successor earlier.
  ASSERT_EQ(timed({{{2.0}, {5.0}}, {{1, 2, LAG_FF, 0.0}}}, 10.0), EXIT_OK);
  EXPECT_DOUBLE_EQ(at(2).early_start, 7.0);
  EXPECT_DOUBLE_EQ(at(2).early_finish, 12.0);
}

TEST_F(CriticalPathPass, FixFinishKeepsEndActivitiesAtTheirEarlyFinish) {
  TestNetwork n{{{1.0}, {5.0}}, {}};
  ASSERT_EQ(structural(n), EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).late_finish, 5.0);
  zep::run_options_edit(step.context).fixfinish = 1;
  ASSERT_EQ(structural(n), EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).late_finish, 1.0);
}

TEST_F(CriticalPathPass, FinishBoundGivesNegativeFloat) {
  step.context.finish_bound = 12.0;
  step.context.finish_bound_set = 1;
  ASSERT_EQ(timed({{{4.0}, {3.0}}, {{1, 2}}}, 10.0), EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.project_finish, 12.0);
  expect_times(1, 10, 14, 5, 9);
  expect_times(2, 14, 17, 9, 12);
}

TEST_F(CriticalPathPass, FinishMilestoneSitsAtTheEndOfThePredecessorsWork) {
  auto weekdays = monday_to_friday_days();
  const CalendarDefinition* w = &weekdays->definition;
  zep::run_options_edit(step.context).setfinishmilestone = 1;
  // 5 days from Monday end on Friday; the milestone stays there rather than moving to Monday.
  ASSERT_EQ(timed({{{5.0, w}, {0.0, w}}, {{1, 2}}}, kMonday), EXIT_OK);
  EXPECT_DOUBLE_EQ(at(2).early_start, kMonday + 5);
  EXPECT_EQ(at(2).milestone_flags & (FINMILE_EARLY | FINMILE_LATE), FINMILE_EARLY | FINMILE_LATE);
  EXPECT_DOUBLE_EQ(at(2).late_start, kMonday + 5);
  zep::run_options_edit(step.context).setfinishmilestone = 0;
  ASSERT_EQ(timed({{{5.0, w}, {0.0, w}}, {{1, 2}}}, kMonday), EXIT_OK);
  EXPECT_DOUBLE_EQ(at(2).early_start, kMonday + 7);
}

TEST_F(CriticalPathPass, ProgressModeTakesThePastAsDone) {
  use_progress_blocks(&step.context);
  step.context.timenow = 13.0;
  // 1: 10..12, done by TIMENOW; 2: 12..15, in progress.
  TestNetwork n{{{2.0}, {3.0}, {1.0}}, {{1, 2}, {2, 3}}};
  ASSERT_EQ(run(n,
                [](ProjectContext* c) {
                  seed_time_pass(c, 10.0);
                  schedule_critical_path_pass(c, false);
                }),
            EXIT_OK);
  EXPECT_EQ(at(1).flags & (ACT_STARTED | ACT_FINISHED), ACT_STARTED | ACT_FINISHED);
  EXPECT_DOUBLE_EQ(at(1).progress_block.actual_finish, 12.0);
  EXPECT_EQ(at(2).flags & (ACT_STARTED | ACT_FINISHED), ACT_STARTED);
  EXPECT_DOUBLE_EQ(at(2).progress_block.actual_start, 12.0);
  EXPECT_EQ(at(3).flags & ACT_STARTED, 0u);
}

TEST_F(CriticalPathPass, StructuralCycleIsNamedAndEndsTheRun) {
  TestNetwork n{{{1.0}, {1.0}, {1.0}}, {{1, 2}, {2, 3}, {3, 2}}};
  int32_t code = run(n, [](ProjectContext* c) {
    name_activities(c);
    schedule_critical_path_pass(c, true);
  });
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(host.has_message(573, 10));
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=CYCLE ");
}

TEST_F(CriticalPathPass, TimedCycleReturnsAndTheCheckEndsTheRun) {
  TestNetwork n{{{1.0}, {1.0}}, {{1, 2}, {2, 1}}};
  int32_t state = 0;
  int32_t code = run(n, [&state](ProjectContext* c) {
    name_activities(c);
    seed_time_pass(c, 0.0);
    schedule_critical_path_pass(c, false);
    state = c->run_state;
    schedule_end_on_cycle(c);
  });
  EXPECT_EQ(state, RUN_CYCLE);
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(573, 10));
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=CYCLE ");
}

TEST_F(CriticalPathPass, CycleCheckLeavesAnOrderedRunAlone) {
  ASSERT_EQ(run({{{1.0}}, {}},
                [](ProjectContext* c) {
                  seed_time_pass(c, 0.0);
                  schedule_critical_path_pass(c, false);
                  schedule_end_on_cycle(c);
                }),
            EXIT_OK);
  EXPECT_EQ(step.result.run_state, RUN_STARTED);
}

TEST_F(CriticalPathPass, CalendarWithoutWorkEndsTheRunWithMessage266) {
  auto idle = day_calendar({false, false, false, false, false, false, false});
  int32_t code = timed({{{2.0}, {1.0, &idle->definition}}, {{1, 2}}}, 10.0);
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 266));
}

TEST_F(CriticalPathPass, StartedActivityOnCalendarWithoutWorkEndsTheRun) {
  // A started activity's early finish comes from the calendar as well: checked like the others.
  auto idle = day_calendar({false, false, false, false, false, false, false});
  use_progress_blocks(&step.context);
  step.context.timenow = 20.0;
  int32_t code = run({{{2.0, &idle->definition}}, {}}, [](ProjectContext* c) {
    ActivityRecord* a = activity_at(c->activities, 1, RECORD_MODIFY);
    a->flags |= ACT_STARTED;
    a->progress_block.actual_start = 11.0;
    seed_time_pass(c, 10.0);
    schedule_critical_path_pass(c, false);
  });
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 266));
}

TEST_F(CriticalPathPass, ShowfloatKeepsTheFloatOfStartedActivities) {
  use_progress_blocks(&step.context);
  step.context.timenow = 11.0;
  // 1 (started at 10, 2 days) and 2 (5 days) both end the project; 1 has float 3.
  TestNetwork n{{{2.0}, {5.0}}, {}};
  auto body = [](ProjectContext* c) {
    ActivityRecord* a = activity_at(c->activities, 1, RECORD_MODIFY);
    a->flags |= ACT_STARTED;
    a->progress_block.actual_start = 10.0;
    seed_time_pass(c, 10.0);
    schedule_critical_path_pass(c, false);
  };
  ASSERT_EQ(run(n, body), EXIT_OK);
  expect_times(1, 10, 12, 10, 12);
  zep::run_options_edit(step.context).showfloat = 1;
  ASSERT_EQ(run(n, body), EXIT_OK);
  expect_times(1, 10, 12, 13, 15);
}

TEST_F(CriticalPathPass, FixedAlignmentHoldsItsBounds) {
  step.context.aligndate_var_count = 1;
  use_alignment_blocks(&step.context);
  TestNetwork n{{{2.0}, {3.0}}, {{1, 2}}};
  ASSERT_EQ(run(n,
                [](ProjectContext* c) {
                  ActivityRecord* b = activity_at(c->activities, 2, RECORD_MODIFY);
                  b->flags |= ACT_FIXED_ALIGNMENT;
                  b->align_block.start_bound = 11.0;
                  b->align_block.finish_bound = 14.0;
                  seed_time_pass(c, 10.0);
                  schedule_critical_path_pass(c, false);
                }),
            EXIT_OK);
  expect_times(2, 11, 14, 11, 14);
  expect_times(1, 10, 12, 9, 11);
}

// The passes copy only the blocks they use out of a record and back: the later blocks must come
// through both passes untouched, also when the arrays spill.
TEST_F(CriticalPathPass, BlocksThePassesDoNotUseComeThroughUnchanged) {
  TestNetwork n{{{2.0}, {3.0}, {1.0}}, {{1, 2}, {1, 3}, {2, 3}}};
  auto fill = [](int32_t i) { return static_cast<uint8_t>(0x40 + i); };
  ASSERT_EQ(run(
                n,
                [&](ProjectContext* c) {
                  for (int32_t i = 1; i <= 3; ++i) {
                    auto* bytes = reinterpret_cast<uint8_t*>(activity_at(c->activities, i, RECORD_MODIFY));
                    std::memset(bytes + ACT_BASELINE_BLOCK, fill(i), ACTIVITY_RECORD_SIZE - ACT_BASELINE_BLOCK);
                  }
                  schedule_critical_path_pass(c, true);
                  seed_time_pass(c, 10.0);
                  schedule_critical_path_pass(c, false);
                },
                1),
            EXIT_OK);
  expect_times(3, 15, 16, 15, 16);
  for (int32_t i = 1; i <= 3; ++i) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&at(i));
    for (int32_t b = ACT_BASELINE_BLOCK; b < ACTIVITY_RECORD_SIZE; ++b) ASSERT_EQ(bytes[b], fill(i)) << i << " " << b;
  }
}

// A batch run with dates replaces the structural times in the time-constrained pass. Its
// structural pass then only shows that the network can be ordered (the order check), or, when a
// finish bound reads the structural early times, gives the counts back without a backward
// sweep. The records after both passes must be those of a run whose structural pass computes
// everything, on the record way with spilled arrays and on the compact way.
struct UnreadTimesCase {
  const char* name;
  TestNetwork network;
};

std::vector<UnreadTimesCase> unread_times_cases() {
  return {
      {"diamond", {{{2.0}, {5.0}, {3.0}, {1.0}}, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}}},
      {"lags of each kind",
       {{{4.0}, {2.0}, {3.0}, {1.0}, {2.0}},
        {{1, 2, LAG_FS, 2.0}, {1, 3, LAG_SS, 1.0}, {2, 4, LAG_FF, 3.0}, {3, 4, LAG_SF, 5.0}, {4, 5}}}},
      {"more successors than a node holds",
       {{{1.0}, {2.0}, {3.0}, {4.0}, {5.0}, {6.0}, {7.0}, {1.0}},
        {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}}}},
      {"two start activities and a link given twice", {{{3.0}, {1.0}, {2.0}}, {{1, 3}, {2, 3}, {2, 3}}}},
  };
}

// The fields the passes leave in a record.
void expect_same_pass_fields(const ActivityRecord& got, const ActivityRecord& want) {
  EXPECT_EQ(got.pending_predecessors, want.pending_predecessors);
  EXPECT_EQ(got.processed_link, want.processed_link);
  EXPECT_EQ(got.flags, want.flags);
  EXPECT_EQ(got.milestone_flags, want.milestone_flags);
  for (double ActivityRecord::*time :
       {&ActivityRecord::early_start, &ActivityRecord::early_finish, &ActivityRecord::late_start,
        &ActivityRecord::late_finish, &ActivityRecord::ind_early_start, &ActivityRecord::ind_early_finish,
        &ActivityRecord::ind_late_start, &ActivityRecord::ind_late_finish}) {
    EXPECT_EQ(got.*time, want.*time);
  }
}

// Which structural times a run reads before the time-constrained pass.
enum class Reads { EVERYTHING, EARLY_TIMES, NOTHING };

class UnreadTimes : public CriticalPathPass, public ::testing::WithParamInterface<int32_t> {
 protected:
  // The records before the structural pass, after it, and after the time-constrained pass from
  // day 10, in a batch run with DATE=.
  struct Passes {
    std::vector<ActivityRecord> before;
    std::vector<ActivityRecord> structural;
    std::vector<ActivityRecord> timed;
  };
  Passes both_passes(const TestNetwork& n, Reads reads) {
    run_options_edit(step.context).date_given = 1;
    run_options_edit(step.context).fbdate_given = reads == Reads::EARLY_TIMES ? 1 : 0;
    // an anchor activity sought: the date preparation may read any of its structural times
    step.context.anchor_state = reads == Reads::EVERYTHING ? -1 : 0;
    Passes p;
    EXPECT_EQ(run(
                  n,
                  [&p](ProjectContext* c) {
                    p.before = network_records(c);
                    schedule_critical_path_pass(c, true);
                    p.structural = network_records(c);
                    seed_time_pass(c, 10.0);
                    schedule_critical_path_pass(c, false);
                  },
                  GetParam()),
              EXIT_OK);
    p.timed = records;
    return p;
  }
};

TEST_P(UnreadTimes, TimedPassGivesWhatItGivesAfterAFullStructuralPass) {
  for (const UnreadTimesCase& k : unread_times_cases()) {
    SCOPED_TRACE(k.name);
    Passes full = both_passes(k.network, Reads::EVERYTHING);
    Passes early = both_passes(k.network, Reads::EARLY_TIMES);
    Passes none = both_passes(k.network, Reads::NOTHING);
    ASSERT_EQ(early.timed.size(), full.timed.size());
    ASSERT_EQ(none.timed.size(), full.timed.size());
    for (size_t i = 1; i < full.timed.size(); ++i) {
      SCOPED_TRACE(i);
      // the order check leaves the records as they were
      expect_same_pass_fields(none.structural[i], none.before[i]);
      // the counts given back without a backward sweep, the late times left for the next pass
      EXPECT_EQ(early.structural[i].pending_predecessors, full.structural[i].pending_predecessors);
      EXPECT_EQ(early.structural[i].processed_link, 0);
      EXPECT_EQ(early.structural[i].early_finish, full.structural[i].early_finish);
      EXPECT_EQ(early.structural[i].late_finish, DBL_MAX);
      expect_same_pass_fields(early.timed[i], full.timed[i]);
      expect_same_pass_fields(none.timed[i], full.timed[i]);
    }
  }
}

// A cycle found where the order check stands in for the structural pass is reported by the pass,
// as in any other run.
TEST_P(UnreadTimes, CycleIsNamedAndEndsTheRun) {
  run_options_edit(step.context).date_given = 1;
  TestNetwork n{{{1.0}, {1.0}, {1.0}, {1.0}}, {{1, 2}, {2, 3}, {3, 4}, {3, 2}}};
  int32_t code = run(
      n,
      [](ProjectContext* c) {
        name_activities(c);
        schedule_critical_path_pass(c, true);
      },
      GetParam());
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(573, 10));
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=CYCLE ");
}

// Windows of one record (the record way, the arrays spilling) and of the whole network (the
// compact way).
INSTANTIATE_TEST_SUITE_P(Ways, UnreadTimes, ::testing::Values(1, 64));

// The time-constrained pass whose set-up gives the seeds the date preparation left to it finds
// what the preparation's own seeds give: from DATE=, and from FBDATE= alone (the start fitted to
// the finish bound, the second pass seeded by the move of the start); on the record way, spilled
// or not, and where the compact way is open (progress blocks), which takes the seeds first.
class SeedsBySetUp : public CriticalPathPass, public ::testing::WithParamInterface<int32_t> {
 protected:
  std::vector<ActivityRecord> timed_records(const TestNetwork& n, const std::function<void(ProjectContext*)>& setup,
                                            bool by_set_up) {
    EXPECT_EQ(run(
                  n,
                  [&](ProjectContext* c) {
                    setup(c);
                    schedule_critical_path_pass(c, true);
                    if (by_set_up) {
                      schedule_time_constrained_pass(c);
                    } else {
                      schedule_prepare_dates(c);
                      schedule_critical_path_pass(c, false);
                    }
                  },
                  GetParam()),
              EXIT_OK);
    return records;
  }
};

TEST_P(SeedsBySetUp, GiveWhatThePreparationsSeedsGive) {
  struct Dates {
    const char* name;
    std::function<void(ProjectContext*)> setup;
  };
  const std::vector<Dates> dates = {
      {"DATE=",
       [](ProjectContext* c) {
         run_options_edit(*c).date_given = 1;
         c->project_start = 10.0;
       }},
      {"FBDATE= alone",
       [](ProjectContext* c) {
         run_options_edit(*c).fbdate_given = 1;
         c->finish_before_date = 40.0;
       }},
      {"DATE= with progress blocks",
       [](ProjectContext* c) {
         use_progress_blocks(c);
         run_options_edit(*c).date_given = 1;
         c->project_start = 10.0;
       }},
  };
  for (const Dates& d : dates) {
    for (const UnreadTimesCase& k : unread_times_cases()) {
      SCOPED_TRACE(std::string(d.name) + ": " + k.name);
      std::vector<ActivityRecord> want = timed_records(k.network, d.setup, false);
      std::vector<ActivityRecord> got = timed_records(k.network, d.setup, true);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 1; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        expect_same_pass_fields(got[i], want[i]);
        EXPECT_EQ(got[i].early_start, want[i].early_start);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, SeedsBySetUp, ::testing::Values(1, 64));

// Every run that reads the structural times before the time-constrained pass, or has no such
// pass, gets them: the early times from the forward sweep, and the late times from the backward
// sweep where they are read.
TEST_F(CriticalPathPass, StructuralTimesWhereTheyAreRead) {
  struct Case {
    const char* name;
    std::function<void(ProjectContext*)> set;
    bool late_times;
  };
  const Case cases[] = {
      {"no dates", [](ProjectContext* c) { run_options_edit(*c).date_given = 0; }, true},
      {"the interactive procedure", [](ProjectContext* c) { run_options_edit(*c).embedded_mode = 1; }, true},
      {"an anchor activity sought", [](ProjectContext* c) { c->anchor_state = -1; }, true},
      {"an anchor activity found", [](ProjectContext* c) { c->anchor_state = 1; }, true},
      {"requirement schedules", [](ProjectContext* c) { c->req_schedules = 1; }, true},
      {"a finish bound", [](ProjectContext* c) { run_options_edit(*c).fbdate_given = 1; }, false},
      {"DATE= with FINISHBEFORE", [](ProjectContext* c) { run_options_edit(*c).finishbefore = 1; }, false},
  };
  TestNetwork n{{{2.0}, {5.0}, {3.0}, {1.0}}, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    run_options_edit(step.context).date_given = 1;
    run_options_edit(step.context).embedded_mode = 0;
    run_options_edit(step.context).fbdate_given = 0;
    run_options_edit(step.context).finishbefore = 0;
    step.context.anchor_state = 0;
    step.context.req_schedules = 0;
    k.set(&step.context);
    ASSERT_EQ(structural(n), EXIT_OK);
    EXPECT_DOUBLE_EQ(step.result.project_finish, 8.0);
    if (k.late_times) {
      expect_times(3, 2, 5, 4, 7);
      expect_times(4, 7, 8, 7, 8);
    } else {
      EXPECT_DOUBLE_EQ(at(3).early_finish, 5.0);
      EXPECT_DOUBLE_EQ(at(4).early_start, 7.0);
      EXPECT_EQ(at(3).late_finish, DBL_MAX);
      EXPECT_EQ(at(4).pending_predecessors, 2);
    }
  }
}

}  // namespace
}  // namespace zep::test

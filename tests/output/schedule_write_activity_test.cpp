// Tests the rows the per-activity writer makes from activity records built by hand: inclusive
// finishes, datetime output, finish milestones, snapping, progress, floats, ordering values,
// baseline values and COLLAPSE.
#include "output/schedule_write_activity.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "base/missing_value.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "output/schedule_define_out.h"
#include "tests/output/output_step.h"

namespace zep::test {
namespace {

class ScheduleWriteActivity : public OutputStep {
 protected:
  ScheduleWriteActivity() { put_data({"ACT:$8", "DUR", "PARENT:$8"}, {"A,1,P"}); }

  // Defines OUT= after `configure`, builds the records with `build` and writes `rows` (activity
  // numbers, in order); gives OUT= as committed.
  ReadDataSet write(const std::function<void(ProjectContext*)>& configure,
                    const std::function<void(ProjectContext*)>& build, const std::vector<int32_t>& rows) {
    int32_t code = run([&](ProjectContext* c) {
      c->activity_var_count = 1;
      c->activity_vars = variables(c, {"ACT"});
      c->duration_var_count = 1;
      c->duration_vars = variables(c, {"DUR"});
      configure(c);
      build(c);
      schedule_define_out(c);
      for (int32_t a : rows) schedule_write_activity(c, nullptr, a);
      after_(c);
    });
    EXPECT_EQ(code, 0);
    return read_out();
  }

  // Runs inside the step after the rows are written (to look at the records).
  std::function<void(ProjectContext*)> after_ = [](ProjectContext*) {};
};

void nothing(ProjectContext*) {}

// One activity of `duration` days from day `start`, its late dates `slack` days later.
std::function<void(ProjectContext*)> one_activity(double start, double duration, double slack,
                                                  std::function<void(ActivityRecord&)> more = {}) {
  return [=](ProjectContext* c) {
    OutputStep::add_activities(c, 1, [&](int32_t, ActivityRecord& r) {
      r.duration_given = r.duration = r.effective_duration = duration;
      r.early_start = r.ind_early_start = start;
      r.early_finish = r.ind_early_finish = start + duration;
      r.late_start = r.ind_late_start = start + slack;
      r.late_finish = r.ind_late_finish = start + duration + slack;
      if (more) more(r);
    });
  };
}

TEST_F(ScheduleWriteActivity, FinishesAreWrittenInclusive) {
  ReadDataSet out = write(nothing, one_activity(10, 1, 2), {1});
  ASSERT_EQ(out.numbers.size(), 1u);
  EXPECT_EQ(out.number(0, "E_START"), 10);
  EXPECT_EQ(out.number(0, "E_FINISH"), 10);  // internal finish 11
  EXPECT_EQ(out.number(0, "L_START"), 12);
  EXPECT_EQ(out.number(0, "L_FINISH"), 12);
  EXPECT_EQ(out.number(0, "T_FLOAT"), 2);
  EXPECT_EQ(out.number(0, "F_FLOAT"), 2);  // no successor: up to the late finish
  EXPECT_EQ(out.number(0, "DUR"), 1);
}

TEST_F(ScheduleWriteActivity, DatetimeOutputEndsAtTheLastSecondOfTheDay) {
  ReadDataSet out = write([](ProjectContext* c) { c->output_datetime = 1; }, one_activity(10, 1, 2), {1});
  EXPECT_EQ(out.number(0, "E_START"), 10 * 86400.0);
  EXPECT_EQ(out.number(0, "E_FINISH"), 11 * 86400.0 - 1);
  EXPECT_EQ(out.number(0, "L_FINISH"), 13 * 86400.0 - 1);
  EXPECT_EQ(out.number(0, "T_FLOAT"), 2);
}

TEST_F(ScheduleWriteActivity, RunWithoutIntervalKeepsExclusiveFinishes) {
  ReadDataSet out = write([](ProjectContext* c) { c->calendar.interval_code = 0; }, one_activity(10, 1, 2), {1});
  EXPECT_EQ(out.number(0, "E_FINISH"), 11);
}

TEST_F(ScheduleWriteActivity, ZeroDurationActivityIsNotShifted) {
  ReadDataSet out = write(nothing, one_activity(5, 0, 0), {1});
  EXPECT_EQ(out.number(0, "E_START"), 5);
  EXPECT_EQ(out.number(0, "E_FINISH"), 5);
}

// A milestone tied to a predecessor's finish (internal 5) sits on the predecessor's last day.
TEST_F(ScheduleWriteActivity, FinishMilestoneMovesToThePredecessorsLastDay) {
  ReadDataSet out = write([](ProjectContext* c) { zep::run_options_edit(*c).setfinishmilestone = 1; },
                          one_activity(5, 0, 0, [](ActivityRecord& r) { r.milestone_flags = FINMILE_EARLY; }), {1});
  EXPECT_EQ(out.number(0, "E_START"), 4);
  EXPECT_EQ(out.number(0, "E_FINISH"), 4);
  EXPECT_EQ(out.number(0, "L_START"), 5);  // not a late finish milestone
  EXPECT_EQ(out.number(0, "EFINMILE"), 1);
  EXPECT_TRUE(is_missing(out.number(0, "LFINMILE")));
}

TEST_F(ScheduleWriteActivity, ValuesNearWholeUnitsAreSnapped) {
  ReadDataSet out = write(nothing, one_activity(4.9999999, 1, 0.000001), {1});
  EXPECT_EQ(out.number(0, "E_START"), 5);
  EXPECT_EQ(out.number(0, "E_FINISH"), 5);
  EXPECT_EQ(out.number(0, "T_FLOAT"), 0);
  EXPECT_FALSE(std::signbit(out.number(0, "T_FLOAT")));
}

TEST_F(ScheduleWriteActivity, FreeFloatStopsAtTheEarliestSuccessor) {
  ReadDataSet out = write(nothing,
                          [](ProjectContext* c) {
                            add_activities(c, 3, [](int32_t i, ActivityRecord& r) {
                              double es[] = {0, 7, 6};
                              r.duration = r.effective_duration = r.duration_given = i == 1 ? 5 : 1;
                              r.early_start = r.ind_early_start = es[i - 1];
                              r.early_finish = r.ind_early_finish = es[i - 1] + r.duration;
                              r.late_finish = r.ind_late_finish = i == 1 ? 9 : 10;
                              r.late_start = r.ind_late_start = r.late_finish - r.duration;
                            });
                            add_link(c, 1, 2);
                            add_link(c, 1, 3);
                          },
                          {1});
  EXPECT_EQ(out.number(0, "T_FLOAT"), 4);
  EXPECT_EQ(out.number(0, "F_FLOAT"), 1);
}

// A link with a lag bounds the free float through the engine's lag rule: finish-to-start with a
// lag of 2 days before a successor that starts on day 8 lets the predecessor finish by day 6.
TEST_F(ScheduleWriteActivity, FreeFloatFollowsTheLagOfALink) {
  ReadDataSet out = write(nothing,
                          [](ProjectContext* c) {
                            add_activities(c, 2, [](int32_t i, ActivityRecord& r) {
                              r.duration = r.effective_duration = r.duration_given = i == 1 ? 5 : 1;
                              r.early_start = r.ind_early_start = i == 1 ? 0 : 8;
                              r.early_finish = r.ind_early_finish = r.early_start + r.duration;
                              r.late_finish = r.ind_late_finish = i == 1 ? 9 : 10;
                              r.late_start = r.ind_late_start = r.late_finish - r.duration;
                            });
                            add_link(c, 1, 2, LAG_PRESENT | LAG_FS, 2);
                          },
                          {1});
  EXPECT_EQ(out.number(0, "T_FLOAT"), 4);
  EXPECT_EQ(out.number(0, "F_FLOAT"), 1);
}

TEST_F(ScheduleWriteActivity, ProgressAgainstTimenow) {
  after_ = [](ProjectContext* c) {
    const ActivityRecord* in_progress = activity_at(c->activities, 1, RECORD_READ);
    EXPECT_NE(in_progress->flags & ACT_STARTED, 0u);
    EXPECT_EQ(in_progress->flags & ACT_FINISHED, 0u);
  };
  ReadDataSet out = write(
      [](ProjectContext* c) {
        c->progress_mode = 1;
        zep::run_options_edit(*c).estpctcomp = 1;
        c->timenow = 12;
      },
      [](ProjectContext* c) {
        add_activities(c, 5, [](int32_t i, ActivityRecord& r) {
          double es[] = {10, 5, 20, 12, 11};
          double d[] = {4, 3, 2, 0, 0};
          r.duration = r.effective_duration = r.duration_given = d[i - 1];
          r.early_start = r.ind_early_start = es[i - 1];
          r.early_finish = r.ind_early_finish = es[i - 1] + d[i - 1];
          r.late_start = r.ind_late_start = r.early_start + 1;
          r.late_finish = r.ind_late_finish = r.early_finish + 1;
        });
      },
      {1, 2, 3, 4, 5});
  ASSERT_EQ(out.numbers.size(), 5u);
  EXPECT_EQ(out.text(0, "STATUS"), "In Progress");
  EXPECT_EQ(out.number(0, "A_START"), 10);
  EXPECT_TRUE(is_missing(out.number(0, "A_FINISH")));
  EXPECT_EQ(out.number(0, "PCT_COMP"), 50);
  EXPECT_EQ(out.number(0, "T_FLOAT"), 0);  // started, SHOWFLOAT off

  EXPECT_EQ(out.text(1, "STATUS"), "Completed");
  EXPECT_EQ(out.number(1, "A_START"), 5);
  EXPECT_EQ(out.number(1, "A_FINISH"), 7);
  EXPECT_EQ(out.number(1, "A_DUR"), 3);
  EXPECT_EQ(out.number(1, "PCT_COMP"), 100);

  EXPECT_EQ(out.text(2, "STATUS"), "Pending");
  EXPECT_TRUE(is_missing(out.number(2, "A_START")));
  EXPECT_EQ(out.number(2, "PCT_COMP"), 0);
  EXPECT_EQ(out.number(2, "T_FLOAT"), 1);

  // Without duration: at TIMENOW still to come (an actual start there would be dropped when the
  // row is read back), before it done, with both actual dates.
  EXPECT_EQ(out.text(3, "STATUS"), "Pending");
  EXPECT_TRUE(is_missing(out.number(3, "A_START")));
  EXPECT_TRUE(is_missing(out.number(3, "A_FINISH")));
  EXPECT_EQ(out.text(4, "STATUS"), "Completed");
  EXPECT_EQ(out.number(4, "A_START"), 11);
  EXPECT_EQ(out.number(4, "A_FINISH"), 11);
}

// PCT_COMP and REM_DUR of a task that has not started (TIMENOW 12, early start 20). The batch
// procedure writes 0 percent for every such task. The interactive save leaves both missing, so
// that a task read back is scheduled as its predecessors allow, but gives a task held back to
// TIMENOW 0 percent and all of its working duration left (3 days where 3 were said to remain of
// a task planned for 2), which read back hold it there again with that duration. A held task
// without working duration gets 0 percent and no remaining duration, which read back hold it
// too, where 0 left of nothing would read as finished.
TEST_F(ScheduleWriteActivity, ProgressOfAPendingTask) {
  struct Case {
    const char* name;
    uint8_t interactive;
    bool held;
    double given;
    double duration;
    double percent;
    double remaining;
  };
  const double none = MISSING_VALUE;
  const Case cases[] = {
      {"batch", 0, false, 2, 2, 0, none},
      {"batch, held", 0, true, 2, 2, 0, none},
      {"interactive", 1, false, 2, 2, none, none},
      {"interactive, held", 1, true, 2, 2, 0, 2},
      {"interactive, held with more left than planned", 1, true, 2, 3, 0, 3},
      {"interactive, held without duration", 1, true, 0, 0, 0, none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ReadDataSet out = write(
        [&k](ProjectContext* c) {
          c->progress_mode = 1;
          zep::RunOptions& options = zep::run_options_edit(*c);
          options.embedded_mode = k.interactive;
          options.estpctcomp = 1;
          c->timenow = 12;
        },
        one_activity(20, k.duration, 1,
                     [&k](ActivityRecord& r) {
                       r.duration_given = k.given;
                       if (k.held) r.flags |= ACT_NOT_BEFORE_TIMENOW;
                     }),
        {1});
    ASSERT_EQ(out.numbers.size(), 1u);
    EXPECT_EQ(out.text(0, "STATUS"), "Pending");
    const std::pair<const char*, double> expected[] = {{"PCT_COMP", k.percent}, {"REM_DUR", k.remaining}};
    for (const auto& [name, value] : expected) {
      if (!k.interactive && std::string(name) == "REM_DUR") continue;  // not a variable of batch OUT=
      double written = out.number(0, name);
      if (is_missing(value))
        EXPECT_TRUE(is_missing(written)) << name << " " << written;
      else
        EXPECT_EQ(written, value) << name;
    }
  }
}

// A finished task without duration whose actual dates span days (6 to 10, three work days)
// keeps its finishes exclusive (11) like any other: the row shows its last day, in days and as
// the last second of that day, while DURATION stays as given.
TEST_F(ScheduleWriteActivity, DayEndFinishIsWrittenAsItsDay) {
  for (uint8_t datetimes : {0, 1}) {
    SCOPED_TRACE(datetimes ? "datetimes" : "days");
    ReadDataSet out = write(
        [datetimes](ProjectContext* c) {
          c->progress_mode = 1;
          zep::run_options_edit(*c).showfloat = 1;
          c->timenow = 20;
          c->output_datetime = datetimes;
        },
        one_activity(6, 0, 0,
                     [](ActivityRecord& r) {
                       r.duration = 3;
                       r.early_finish = r.ind_early_finish = r.late_finish = r.ind_late_finish = 11;
                       r.flags |= ACT_STARTED | ACT_FINISHED | ACT_FINISH_DAY_END;
                       r.progress_block.actual_start = 6;
                       r.progress_block.actual_finish = 11;
                       r.progress_block.actual_duration = 3;
                     }),
        {1});
    double last_day = datetimes ? 11 * 86400.0 - 1 : 10;
    for (const char* finish : {"E_FINISH", "L_FINISH", "A_FINISH"})
      EXPECT_EQ(out.number(0, finish), last_day) << finish;
    EXPECT_EQ(out.number(0, "A_DUR"), 3);
    EXPECT_EQ(out.number(0, "DUR"), 0);
    EXPECT_EQ(out.number(0, "T_FLOAT"), 0);
  }
}

TEST_F(ScheduleWriteActivity, ActualDatesFollowTheEarlyDatesAsDatetimes) {
  ReadDataSet out = write(
      [](ProjectContext* c) {
        c->progress_mode = 1;
        c->output_datetime = 1;
        c->timenow = 20;
      },
      one_activity(10, 1, 0), {1});
  EXPECT_EQ(out.text(0, "STATUS"), "Completed");
  EXPECT_EQ(out.number(0, "A_START"), out.number(0, "E_START"));
  EXPECT_EQ(out.number(0, "A_FINISH"), 11 * 86400.0 - 1);
}

TEST_F(ScheduleWriteActivity, OrderingValuesReachTheirOwnVariables) {
  ReadDataSet out = write(
      [](ProjectContext* c) {
        c->project_var_count = 1;
        c->project_vars = variables(c, {"PARENT"});
        c->esorder = c->lsorder = c->descending = 1;
      },
      one_activity(0, 2, 0,
                   [](ActivityRecord& r) {
                     r.order_values = {1, 2, 3, 4, 5, 6};  // ES_ASC, ES_DESC, LS_ASC, LS_DESC, SS_ASC, SS_DESC
                     r.tree_block.level = 3;
                     r.flags |= ACT_SUMMARY;
                   }),
      {1});
  EXPECT_EQ(out.number(0, "ES_ASC"), 1);
  EXPECT_EQ(out.number(0, "ES_DESC"), 2);
  EXPECT_EQ(out.number(0, "LS_ASC"), 3);
  EXPECT_EQ(out.number(0, "LS_DESC"), 4);
  EXPECT_EQ(out.number(0, "PROJ_LEV"), 3);
  EXPECT_EQ(out.number(0, "PROJ_DUR"), 2);
}

TEST_F(ScheduleWriteActivity, BaselineFromTheEarlyScheduleComparedWithTheLateOne) {
  ReadDataSet out = write(
      [](ProjectContext* c) {
        c->baseline_active = 1;
        c->baseline_set = BASELINE_EARLY;
        c->baseline_compare = 1;
        c->baseline_compare_with = BASELINE_LATE;
      },
      [](ProjectContext* c) {
        one_activity(10, 2, 3)(c);
        one_activity(10, 2, 3, [](ActivityRecord& r) { r.baseline_block = {8, 9}; })(c);
      },
      {1, 2});
  EXPECT_EQ(out.number(0, "B_START"), 10);
  EXPECT_EQ(out.number(0, "B_FINISH"), 11);
  EXPECT_EQ(out.number(0, "S_VAR"), 3);
  EXPECT_EQ(out.number(0, "F_VAR"), 3);
  EXPECT_EQ(out.number(1, "B_START"), 8);  // given in DATA=: kept
  EXPECT_EQ(out.number(1, "B_FINISH"), 9);
  EXPECT_EQ(out.number(1, "S_VAR"), 5);
}

// A baseline taken from the early schedule ends where the early finish ends, in seconds too.
TEST_F(ScheduleWriteActivity, BaselineAsDatetimesEndsWithTheEarlyFinish) {
  ReadDataSet out = write(
      [](ProjectContext* c) {
        c->output_datetime = 1;
        c->baseline_active = 1;
        c->baseline_set = BASELINE_EARLY;
      },
      one_activity(10, 1, 0), {1});
  EXPECT_EQ(out.number(0, "B_START"), out.number(0, "E_START"));
  EXPECT_EQ(out.number(0, "B_FINISH"), out.number(0, "E_FINISH"));
  EXPECT_EQ(out.number(0, "B_FINISH"), 11 * 86400.0 - 1);
}

// SET= makes a new baseline and DATA='s own B_START and B_FINISH (datetimes here) are not read:
// the computed dates follow the run's dates, converted to seconds like the others.
TEST_F(ScheduleWriteActivity, NewBaselineIgnoresTheKindOfUnreadBaselineVariables) {
  put_data({"ACT:$8", "DUR", "PARENT:$8", "B_START:DATETIME19.", "B_FINISH:DATETIME19."}, {"A,1,P,,"});
  ReadDataSet out = write(
      [](ProjectContext* c) {
        c->output_datetime = 1;
        c->baseline_active = 1;
        c->baseline_set = BASELINE_EARLY;
        c->default_bstart_var = variable_number(c, "B_START");
        c->default_bfinish_var = variable_number(c, "B_FINISH");
      },
      one_activity(10, 1, 0), {1});
  EXPECT_EQ(out.number(0, "B_START"), 10 * 86400.0);
  EXPECT_EQ(out.number(0, "B_FINISH"), 11 * 86400.0 - 1);
}

TEST_F(ScheduleWriteActivity, CollapseWritesAnActivityOnce) {
  ReadDataSet twice = write(nothing, one_activity(0, 1, 0), {1, 1});
  EXPECT_EQ(twice.numbers.size(), 2u);
  ReadDataSet once =
      write([](ProjectContext* c) { zep::run_options_edit(*c).collapse = 1; }, one_activity(0, 1, 0), {1, 1});
  EXPECT_EQ(once.numbers.size(), 1u);
}

// A row reads its record in place while the activity array is resident, and works on a copy
// once the array has spilled: the floats then move the window to the successors, so an address
// into it would go stale. Both ways give the same rows and leave the same flags in the records.
TEST_F(ScheduleWriteActivity, SpilledRecordsGiveTheSameRowsAndFlags) {
  struct Outcome {
    ReadDataSet out;
    std::vector<uint32_t> flags;  // flags and milestone flags of activities 1..4
  };
  auto write_all = [this](bool spill) {
    Outcome o;
    after_ = [&o](ProjectContext* c) {
      for (int32_t a = 1; a <= 4; ++a) {
        const ActivityRecord* r = activity_at(c->activities, a, RECORD_READ);
        o.flags.push_back(r->flags);
        o.flags.push_back(r->milestone_flags);
      }
    };
    o.out = write(
        [](ProjectContext* c) {
          c->progress_mode = 1;
          zep::run_options_edit(*c).estpctcomp = 1;
          zep::run_options_edit(*c).setfinishmilestone = 1;
          zep::run_options_edit(*c).showfloat =
              1;  // floats of started activities too, so every row walks its successors
          c->timenow = 12;
        },
        [spill](ProjectContext* c) {
          add_activities(c, 4, [](int32_t i, ActivityRecord& r) {
            double es[] = {10, 5, 20, 8};
            double d[] = {4, 3, 2, 0};
            r.duration = r.effective_duration = r.duration_given = d[i - 1];
            r.early_start = r.ind_early_start = es[i - 1];
            r.early_finish = r.ind_early_finish = es[i - 1] + d[i - 1];
            r.late_start = r.ind_late_start = r.early_start + 20;
            r.late_finish = r.ind_late_finish = r.early_finish + 20;
            if (i == 4) r.milestone_flags = FINMILE_EARLY;
          });
          add_link(c, 1, 3);
          add_link(c, 2, 3, LAG_PRESENT | LAG_FS, 2);
          add_link(c, 4, 1);
          if (spill) {
            ASSERT_EQ(windowed_array_flush(c->activities), 0);
            ASSERT_EQ(windowed_array_load(c->activities, 1, 1), 0);
            ASSERT_EQ(c->activities->flags & WA_RESIDENT, 0);
          }
        },
        {1, 2, 3, 4});
    return o;
  };
  Outcome resident = write_all(false);
  Outcome spilled = write_all(true);
  ASSERT_EQ(resident.out.numbers.size(), 4u);
  EXPECT_EQ(resident.out.text(0, "STATUS"), "In Progress");
  EXPECT_EQ(resident.out.number(0, "F_FLOAT"), 6);   // to its successor's start on day 20
  EXPECT_EQ(resident.out.number(1, "F_FLOAT"), 10);  // finish to start with 2 days of lag
  EXPECT_EQ(resident.out.number(2, "F_FLOAT"), 20);  // no successor: to its late finish
  EXPECT_EQ(resident.out.number(3, "F_FLOAT"), 2);
  ASSERT_EQ(spilled.out.numbers.size(), resident.out.numbers.size());
  for (size_t row = 0; row < resident.out.numbers.size(); ++row) {
    for (const auto& [name, value] : resident.out.numbers[row]) {
      SCOPED_TRACE(::testing::Message() << "row " << row << ", " << name);
      double other = spilled.out.number(row, name);
      EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(other));  // missing values too
    }
  }
  EXPECT_EQ(resident.out.texts, spilled.out.texts);
  EXPECT_EQ(resident.flags, spilled.flags);
  EXPECT_NE(resident.flags[0] & ACT_STARTED, 0u);
  EXPECT_NE(resident.flags[0] & ACT_OUTPUT_WRITTEN, 0u);
  EXPECT_NE(resident.flags[7] & FINMILE_ACTUAL, 0u);
}

}  // namespace
}  // namespace zep::test

// Tests the rows the resource-constrained writer makes from records built by hand: the
// scheduled span written inclusive, missing dates of unscheduled activities, the status of an
// infeasible run, finish milestones, datetime output, the resource delay and the segment rows of
// a split activity.
#include "output/schedule_write_activity_rcs.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "output/schedule_define_out.h"
#include "tests/output/output_step.h"

namespace zep::test {
namespace {

class ScheduleWriteActivityRcs : public OutputStep {
 protected:
  // One DATA= observation: activity A, its id a character variable of length 8, with a duration of
  // 4.
  ScheduleWriteActivityRcs() { put_data({"ACT:$8", "DUR"}, {"A,4"}); }

  // Defines OUT= for a resource-constrained run after `configure`, builds the records with
  // `build` and writes the rows of activity 1; gives OUT= as committed.
  ReadDataSet write(const std::function<void(ProjectContext*)>& configure,
                    const std::function<void(ProjectContext*)>& build) {
    // The order matters. `configure` runs before `build`, so a builder can still override options,
    // as the infeasible test does with run_state. Both run before schedule_define_out, so the OUT=
    // variables follow the options set; T_FLOAT, for example, is absent unless its option is on.
    int32_t code = run([&](ProjectContext* c) {
      c->activity_var_count = 1;
      c->activity_vars = variables(c, {"ACT"});
      c->duration_var_count = 1;
      c->duration_vars = variables(c, {"DUR"});
      c->resource_scheduling = 1;
      // This is a default. A case's `build` may replace it after the records exist.
      c->run_state = RUN_STARTED;
      configure(c);
      build(c);
      schedule_define_out(c);
      schedule_write_activity_rcs(c, nullptr, 1);
    });
    EXPECT_EQ(code, 0);
    // A nonzero return code is reported, but OUT= is read and returned anyway, so the later
    // expectations still run.
    return read_out();
  }
};

// Activity 1: early dates [10, 14), scheduled [start, finish), in `state`.
std::function<void(ProjectContext*)> scheduled(double start, double finish, uint8_t state,
                                               std::function<void(ActivityRecord&)> more = {}) {
  // The lambda captures by value, so each call builds one record.
  return [=](ProjectContext* c) {
    // The early and late dates coincide, so any difference in the row comes from the scheduled
    // span alone.
    OutputStep::add_activities(c, 1, [&](int32_t, ActivityRecord& r) {
      r.duration_given = r.duration = r.effective_duration = 4;
      r.early_start = r.late_start = 10;
      r.early_finish = r.late_finish = 14;
      r.ressched_block.rcs_start = start;
      r.ressched_block.rcs_finish = finish;
      r.ressched_block.first_try = DBL_MAX;
      r.ressched_block.requested = r.ressched_block.allocated = -1;
      r.rcs_state = state;
      // This hook runs after the defaults, so it can overwrite any field set above (first_try,
      // flags, durations).
      if (more) more(r);
    });
  };
}

TEST_F(ScheduleWriteActivityRcs, TheScheduledSpanIsWrittenInclusive) {
  ReadDataSet out = write([](ProjectContext* c) { c->e_start_out = 1; }, scheduled(12, 16, RCS_FINISHED));
  ASSERT_EQ(out.numbers.size(), 1u);
  // The scheduled start 12 is written as it is.
  EXPECT_EQ(out.number(0, "S_START"), 12);
  // The finish is exclusive inside and written minus one day: 16 becomes 15.
  EXPECT_EQ(out.number(0, "S_FINISH"), 15);
  // The early finish gets the same shift: 14 becomes 13.
  EXPECT_EQ(out.number(0, "E_FINISH"), 13);
  EXPECT_EQ(out.variable("T_FLOAT"), nullptr);  // only with the T_FLOAT option
}

// With UNSCHEDMISS an activity the scheduler did not finish has no finish, and one it did not
// place has no start either.
TEST_F(ScheduleWriteActivityRcs, UnscheduledActivitiesHaveMissingDates) {
  // The two expected flags are checked against is_missing of the written S_START and S_FINISH.
  struct Case {
    uint8_t state;
    bool unschedmiss;
    bool start_missing;
    bool finish_missing;
  };
  const Case cases[] = {
      {RCS_FINISHED, true, false, false},
      {RCS_IN_PROGRESS, true, false, true},
      {RCS_UNPLACED, true, true, true},
      {RCS_UNPLACED, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.state) << " " << k.unschedmiss);
    ReadDataSet out = write([&](ProjectContext* c) { zep::run_options_edit(*c).unschedmiss = k.unschedmiss; },
                            scheduled(12, 16, k.state));
    EXPECT_EQ(is_missing(out.number(0, "S_START")), k.start_missing);
    EXPECT_EQ(is_missing(out.number(0, "S_FINISH")), k.finish_missing);
  }
}

TEST_F(ScheduleWriteActivityRcs, AnUnscheduledActivityOfAnInfeasibleRunIsInfeasible) {
  struct Case {
    int32_t run_state;
    const char* status;
  };
  // The two cases differ only in run_state, so STATUS must come from the run, not from the record.
  for (const Case& k : {Case{RUN_RES_INFEASIBLE, "Infeasible"}, Case{RUN_STARTED, "Pending"}}) {
    SCOPED_TRACE(k.status);
    ReadDataSet out = write(
        [&](ProjectContext* c) {
          zep::run_options_edit(*c).unschedmiss = 1;
          c->progress_mode = 1;
          c->timenow = 20;
        },
        [&](ProjectContext* c) {
          // The record is unplaced, so with UNSCHEDMISS it has no start, and A_START stays missing
          // although TIMENOW 20 lies past the scheduled span.
          scheduled(12, 16, RCS_UNPLACED)(c);
          c->run_state = k.run_state;
        });
    EXPECT_EQ(out.text(0, "STATUS"), k.status);
    EXPECT_TRUE(is_missing(out.number(0, "A_START")));
  }
}

// With TIMENOW 20 after the span [12, 16), a started and finished activity takes its actual dates
// from the scheduled span, not from the early dates 10 and 14.
TEST_F(ScheduleWriteActivityRcs, AStartedActivityIsCompletedByItsScheduledDates) {
  ReadDataSet out = write(
      [](ProjectContext* c) {
        c->progress_mode = 1;
        c->timenow = 20;
      },
      scheduled(12, 16, RCS_FINISHED, [](ActivityRecord& r) { r.flags |= ACT_STARTED | ACT_FINISHED; }));
  EXPECT_EQ(out.text(0, "STATUS"), "Completed");
  EXPECT_EQ(out.number(0, "A_START"), 12);
  // The actual finish is also inclusive: 16 becomes 15.
  EXPECT_EQ(out.number(0, "A_FINISH"), 15);
}

// A zero-duration activity that is a resource-constrained finish milestone sits on the last day
// of the work before it.
TEST_F(ScheduleWriteActivityRcs, AFinishMilestoneMovesToThePreviousDay) {
  ReadDataSet out = write([](ProjectContext* c) { zep::run_options_edit(*c).setfinishmilestone = 1; },
                          scheduled(12, 12, RCS_FINISHED, [](ActivityRecord& r) {
                            r.duration_given = r.duration = r.effective_duration = 0;
                            r.milestone_flags = FINMILE_RCS;
                          }));
  // The milestone moves back one day, from 12 to 11, for both dates, and SFINMILE records that it
  // did.
  EXPECT_EQ(out.number(0, "S_START"), 11);
  EXPECT_EQ(out.number(0, "S_FINISH"), 11);
  EXPECT_EQ(out.number(0, "SFINMILE"), 1);
}

TEST_F(ScheduleWriteActivityRcs, DatetimeOutputEndsAtTheLastSecondOfTheDay) {
  ReadDataSet out = write([](ProjectContext* c) { c->output_datetime = 1; }, scheduled(12, 16, RCS_FINISHED));
  // Days are written as seconds: 12 × 86400.
  EXPECT_EQ(out.number(0, "S_START"), 12 * 86400.0);
  // The exclusive finish 16 becomes the second before day 16, not day 15's start.
  EXPECT_EQ(out.number(0, "S_FINISH"), 16 * 86400.0 - 1);
}

TEST_F(ScheduleWriteActivityRcs, TheResourceDelayCountsFromTheFirstTry) {
  ReadDataSet out = write([](ProjectContext* c) { zep::run_options_edit(*c).slipinf = 1; },
                          scheduled(13, 17, RCS_FINISHED, [](ActivityRecord& r) { r.ressched_block.first_try = 10; }));
  EXPECT_EQ(out.number(0, "R_DELAY"), 3);
  // DELAY_R is written empty here.
  EXPECT_EQ(out.text(0, "DELAY_R"), "");
}

// Records 1 -> 2 -> 3 -> 4 of one activity: 1 and 2 are one segment (number 1), 3 has no
// length, 4 is the second segment. The activity's row spans them all; a row per segment
// follows.
TEST_F(ScheduleWriteActivityRcs, ASplitActivityGetsOneRowPerSegment) {
  // SPLITFLAG and splitting are both on. Without them there are no segment rows to expect.
  ReadDataSet out = write([](ProjectContext* c) { zep::run_options_edit(*c).splitflag = c->splitting = 1; },
                          [](ProjectContext* c) {
                            struct Piece {
                              double start, finish, duration;
                              int32_t number;
                            };
                            // Each piece is {start, finish, duration, segment number}. Piece 3 is
                            // empty, and piece 4 carries number 3.
                            const Piece pieces[] = {{10, 12, 2, 1}, {12, 13, 1, 1}, {13, 13, 0, 2}, {15, 16, 1, 3}};
                            add_activities(c, 4, [&](int32_t i, ActivityRecord& r) {
                              const Piece& p = pieces[i - 1];
                              r.duration_given = 4;
                              // Record 1 holds the whole duration of 4; each continuation holds
                              // only its own piece.
                              r.duration = r.effective_duration = i == 1 ? 4 : p.duration;
                              r.early_start = r.late_start = 10;
                              r.early_finish = r.late_finish = 14;
                              r.ressched_block.rcs_start = p.start;
                              r.ressched_block.rcs_finish = p.finish;
                              r.ressched_block.first_try = DBL_MAX;
                              r.ressched_block.requested = r.ressched_block.allocated = -1;
                              r.rcs_state = RCS_FINISHED;
                              // Records 2 to 4 are marked as continuations, and only record 1 is
                              // counted as an activity.
                              r.flags |= ACT_SPLIT | ACT_SPLITTABLE | (i > 1 ? ACT_CONTINUATION : 0);
                              r.split_block.duration_left = p.duration;
                              r.split_block.segment_no = p.number;
                              r.split_block.origin = i - 1;
                              // Each record points to the next, and record 4 ends the chain with
                              // 0.
                              r.split_block.last_segment = i < 4 ? i + 1 : 0;
                            });
                            // Only activity 1 is an activity, so the continuation records 2 to 4
                            // appear only as segment rows.
                            c->activity_count = 1;
                          });
  // The result is one activity row plus two segment rows; the empty piece gets no row.
  ASSERT_EQ(out.numbers.size(), 3u);
  EXPECT_TRUE(is_missing(out.number(0, "SEGMT_NO")));
  EXPECT_EQ(out.number(0, "S_START"), 10);
  // The activity row ends at piece 4's finish: 16 becomes 15.
  EXPECT_EQ(out.number(0, "S_FINISH"), 15);
  EXPECT_EQ(out.number(1, "SEGMT_NO"), 1);
  // Pieces 1 and 2 share segment number 1 and merge: their durations 2 + 1 give 3, and they span
  // 10 to 13, written as 12.
  EXPECT_EQ(out.number(1, "DUR"), 3);
  EXPECT_EQ(out.number(1, "S_START"), 10);
  EXPECT_EQ(out.number(1, "S_FINISH"), 12);
  EXPECT_EQ(out.number(2, "SEGMT_NO"), 2);  // renumbered after the empty piece
  EXPECT_EQ(out.number(2, "DUR"), 1);
  EXPECT_EQ(out.number(2, "S_START"), 15);
  // Piece 4 spans [15, 16), written as 15 to 15.
  EXPECT_EQ(out.number(2, "S_FINISH"), 15);
}

}  // namespace
}  // namespace zep::test

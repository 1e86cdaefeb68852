// Tests of the document's progress edits on small projects run as PROC ZQ steps
// (zq_step_fixture.h) in progress mode: each edit changes one progress value, as the table
// would, and the tests check the other values, the duration and the schedule that follows.
// Questions are answered No (the fixture shows no dialog), so every question refuses its edit.
#include <gtest/gtest.h>

#include <cstring>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

using test::activity;
using zep::MISSING_VALUE;

using DocumentProgressEditTest = test::ZqStep;

enum class Edit { start, finish, remaining, percent, none };

TEST_F(DocumentProgressEditTest, TheOtherValuesFollowTheEditedOne) {
  struct Case {
    const char* name;
    Edit edit;
    double value;           // days after the project start (dates), or the amount
    bool started_at_start;  // the task already has an actual start on the project start
    int32_t result;
    double duration;  // the given duration afterwards
  };
  const Case cases[] = {
      {"percent of a started task", Edit::percent, 50, true, 0, 20},
      {"percent without a start", Edit::percent, 50, false, 1, 30},
      {"remaining work of a started task", Edit::remaining, 3, true, 0, 13},
      {"fractional remaining work is cut", Edit::remaining, 3.7, true, 0, 13},
      {"finish before the date line", Edit::finish, 8, true, 0, 8},
      {"start not before the date line", Edit::start, 12, false, 1, 30},
      {"start before the date line", Edit::start, 4, false, 0, 30},
  };
  write_data("acts", "ACT,DUR\nA,30\n");
  ASSERT_EQ(run("data=acts out=sched date='01MAR2027'd nodisplay", {"activity act", "duration dur"},
                [&](ProjectDocument* d) {
                  ASSERT_EQ(document_ops(d)->enter_progress_mode(d), 0);
                  zep::ProjectContext* c = d->context;
                  double start = c->project_start;
                  for (const Case& k : cases) {
                    SCOPED_TRACE(k.name);
                    d->date_line = start + 10;
                    c->timenow = d->date_line;
                    zep::ActivityRecord* a = activity(d, 1);
                    a->duration_given = 30;
                    a->progress_block = {k.started_at_start ? start : MISSING_VALUE, MISSING_VALUE, MISSING_VALUE,
                                         MISSING_VALUE, MISSING_VALUE};
                    a->flags &= ~(zep::ACT_STARTED | zep::ACT_FINISHED);
                    if (k.started_at_start) a->flags |= zep::ACT_STARTED;
                    std::memcpy(d->saved_activity, a, static_cast<size_t>(d->activity_record_size));
                    zep::ObsProgressValues& slots = c->obs_progress_values;
                    switch (k.edit) {
                      case Edit::start: a->progress_block.actual_start = slots.actual_start = start + k.value; break;
                      case Edit::finish: a->progress_block.actual_finish = slots.actual_finish = start + k.value; break;
                      case Edit::remaining:
                        a->progress_block.remaining_duration = slots.remaining_duration = k.value;
                        break;
                      case Edit::percent: a->progress_block.percent_complete = slots.percent_complete = k.value; break;
                      case Edit::none: break;
                    }
                    EXPECT_EQ(document_ops(d)->apply_activity_edit(d, 1), k.result);
                    EXPECT_EQ(activity(d, 1)->duration_given, k.duration);
                    EXPECT_TRUE(zep::is_missing(slots.actual_start) && zep::is_missing(slots.actual_finish) &&
                                zep::is_missing(slots.remaining_duration) && zep::is_missing(slots.percent_complete));
                  }
                }),
            zep::EXIT_OK);
  EXPECT_EQ(texts_asked(443, 37), 1);  // the percentage without a start
  EXPECT_EQ(texts_asked(443, 27), 1);  // the start on the far side of the date line
}

// A percentage of the days worked gives a duration that is a whole number of days: worked out
// in binary fractions it may lie just below it (29 / 50 x 100 is 57.99999999999999), and the
// whole-day run must not cut it to the day before.
TEST_F(DocumentProgressEditTest, APercentageOfWholeDaysWorkedGivesTheirWholeDuration) {
  struct Case {
    double worked;   // days from the actual start to the date line
    double percent;  // typed
    double duration;
  };
  const Case cases[] = {{29, 50, 58}, {29, 25, 116}, {23, 10, 230}, {23, 20, 115}, {10, 50, 20}};
  write_data("acts", "ACT,DUR\nA,300\n");
  ASSERT_EQ(run("data=acts out=sched date='01MAR2027'd nodisplay", {"activity act", "duration dur"},
                [&](ProjectDocument* d) {
                  ASSERT_EQ(document_ops(d)->enter_progress_mode(d), 0);
                  zep::ProjectContext* c = d->context;
                  double start = c->project_start;
                  for (const Case& k : cases) {
                    SCOPED_TRACE(testing::Message() << k.percent << "% of " << k.worked << " days");
                    d->date_line = start + k.worked;
                    c->timenow = d->date_line;
                    zep::ActivityRecord* a = activity(d, 1);
                    a->duration_given = 300;
                    a->progress_block = {start, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
                    a->flags &= ~zep::ACT_FINISHED;
                    a->flags |= zep::ACT_STARTED;
                    std::memcpy(d->saved_activity, a, static_cast<size_t>(d->activity_record_size));
                    a->progress_block.percent_complete = c->obs_progress_values.percent_complete = k.percent;
                    EXPECT_EQ(document_ops(d)->apply_activity_edit(d, 1), 0);
                    EXPECT_EQ(activity(d, 1)->duration_given, k.duration);
                  }
                }),
            zep::EXIT_OK);
}

TEST_F(DocumentProgressEditTest, AFinishMarksTheTaskDone) {
  write_data("acts", "ACT,DUR\nA,30\n");
  ASSERT_EQ(run("data=acts out=sched date='01MAR2027'd nodisplay", {"activity act", "duration dur"},
                [](ProjectDocument* d) {
                  ASSERT_EQ(document_ops(d)->enter_progress_mode(d), 0);
                  zep::ProjectContext* c = d->context;
                  d->date_line = c->timenow = c->project_start + 10;
                  zep::ActivityRecord* a = activity(d, 1);
                  a->progress_block.actual_start = c->project_start;
                  a->flags |= zep::ACT_STARTED;
                  std::memcpy(d->saved_activity, a, static_cast<size_t>(d->activity_record_size));
                  a->progress_block.actual_finish = c->obs_progress_values.actual_finish = c->project_start + 8;
                  ASSERT_EQ(document_ops(d)->apply_activity_edit(d, 1), 0);
                  a = activity(d, 1);
                  EXPECT_NE(a->flags & zep::ACT_FINISHED, 0u);
                  EXPECT_EQ(a->progress_block.remaining_duration, 0);
                  EXPECT_EQ(a->progress_block.percent_complete, 100);
                  EXPECT_EQ(document_ops(d)->reschedule(d), 0);
                }),
            zep::EXIT_OK);
}

// A finish entered later than planned moves the date line past the successors' old starts; the
// successors were not running then (their predecessor had not finished), so the reschedule
// must leave them pending and start them after the finish, as a run with that time-now does.
TEST_F(DocumentProgressEditTest, ALateFinishDoesNotStartItsSuccessors) {
  write_data("acts", "ACT,SUCC,DUR\nA,B,3\nB,C,2\nC,,4\n");
  ASSERT_EQ(run("data=acts out=sched date='01MAR2027'd nodisplay", {"activity act", "successor succ", "duration dur"},
                [](ProjectDocument* d) {
                  ASSERT_EQ(document_ops(d)->enter_progress_mode(d), 0);
                  zep::ProjectContext* c = d->context;
                  const double start = c->project_start;
                  zep::ActivityRecord* a = activity(d, 1);
                  a->progress_block.actual_start = start;
                  a->flags |= zep::ACT_STARTED;
                  d->date_line = c->timenow = start + 1;
                  ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                  ASSERT_EQ(activity(d, 2)->early_start, start + 3);  // B as planned
                  // the finish edit after its question is answered Yes (the fixture answers No)
                  a = activity(d, 1);
                  a->duration_given = 5;
                  a->progress_block.actual_finish = start + 5;
                  a->progress_block.remaining_duration = 0;
                  a->flags |= zep::ACT_FINISHED;
                  d->date_line = start + 5;  // past B's planned start
                  ASSERT_EQ(document_ops(d)->reschedule(d), 0);
                  const zep::ActivityRecord* b = activity(d, 2);
                  EXPECT_EQ(b->flags & zep::ACT_STARTED, 0u);
                  EXPECT_TRUE(zep::is_missing(b->progress_block.actual_start));
                  EXPECT_GE(b->early_start, activity(d, 1)->progress_block.actual_finish);
                  EXPECT_GE(activity(d, 1)->late_finish, activity(d, 1)->early_finish);  // no negative float
                }),
            zep::EXIT_OK);
}

}  // namespace
}  // namespace zq

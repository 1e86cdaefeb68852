// Tests of the document's display modes on a small project run as a PROC ZQ step
// (zq_step_fixture.h): progress mode on and off, the baseline hidden and set from a schedule.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

using test::activity;

// A -> B -> C; activities numbered in the order of the rows.
constexpr const char* kChain =
    "ACT,SUCC,DUR\n"
    "A,B,3\n"
    "B,C,2\n"
    "C,,4\n";

class DocumentModesTest : public test::ZqStep {
 protected:
  DocumentModesTest() { write_data("acts", kChain); }

  int32_t run(std::function<void(ProjectDocument*)> body) {
    return ZqStep::run("data=acts out=sched date='01MAR2027'd nodisplay",
                       {"activity act", "successor succ", "duration dur"}, std::move(body));
  }
};

TEST_F(DocumentModesTest, ProgressModeSwitchesOnceEachWay) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              ProjectDocumentClass* ops = document_ops(d);
              EXPECT_EQ(d->progress, 0);
              EXPECT_EQ(ops->leave_progress_mode(d), 1);  // already off
              EXPECT_EQ(ops->enter_progress_mode(d), 0);
              EXPECT_EQ(d->progress, 1);
              EXPECT_EQ(d->context->progress_mode, 1);
              EXPECT_EQ(d->date_line, d->context->project_start);  // time-now defaults to the start
              EXPECT_EQ(ops->enter_progress_mode(d), 1);           // already on
              d->date_line += 4;                                   // A started before the line
              EXPECT_EQ(ops->reschedule(d), 0);
              EXPECT_NE(activity(d, 1)->flags & zep::ACT_STARTED, 0u);
              EXPECT_EQ(ops->leave_progress_mode(d), 0);
              for (int32_t i = 1; i <= 3; ++i) {
                SCOPED_TRACE(i);
                EXPECT_TRUE(zep::is_missing(activity(d, i)->progress_block.actual_start));
                EXPECT_TRUE(zep::is_missing(activity(d, i)->progress_block.remaining_duration));
                EXPECT_EQ(activity(d, i)->flags & (zep::ACT_STARTED | zep::ACT_FINISHED), 0u);
              }
              EXPECT_TRUE(zep::is_missing(d->context->timenow));
            }),
            zep::EXIT_OK);
}

TEST_F(DocumentModesTest, TheBaselineIsHiddenAndSetFromAChosenSchedule) {
  ASSERT_EQ(run([](ProjectDocument* d) {
              ProjectDocumentClass* ops = document_ops(d);
              EXPECT_EQ(d->baseline_shown, 0);  // no baseline dates in the data
              EXPECT_EQ(ops->baseline_on(d), 0);
              EXPECT_EQ(ops->set_baseline(d, 1, 7078), 0);  // from the early schedule
              zep::ActivityRecord* b = activity(d, 2);
              EXPECT_EQ(b->baseline_block.baseline_start, b->early_start);
              EXPECT_EQ(b->baseline_block.baseline_finish, b->early_finish);
              b->baseline_block.baseline_start = 1.0;  // kept by a fill of missing dates
              b->baseline_block.baseline_finish = zep::MISSING_VALUE;
              EXPECT_EQ(ops->set_baseline(d, 0, 7083), 0);  // missing ones from the late schedule
              b = activity(d, 2);
              EXPECT_EQ(b->baseline_block.baseline_start, 1.0);
              EXPECT_EQ(b->baseline_block.baseline_finish, b->late_finish);
              EXPECT_EQ(ops->baseline_off(d), 0);
              EXPECT_EQ(d->baseline_shown, 0);
              EXPECT_TRUE(zep::is_missing(activity(d, 2)->baseline_block.baseline_start));
              EXPECT_TRUE(zep::is_missing(activity(d, 2)->baseline_block.baseline_finish));
            }),
            zep::EXIT_OK);
}

}  // namespace
}  // namespace zq

// The critical-path pass over a project tree: summaries span their children forward and bound
// them backward, in plain and calendar arithmetic; SEPCRIT and USEPROJDUR seed a summary's late
// finish; a finished summary that a child outlasts is reopened; a summary's finish is worked out
// anew in each pass; a milestone child ends its summary with the work before it; parents that
// form a loop end the run as a cycle.
#include "engine/project_tree_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "engine/critical_path_pass.h"
#include "input/project_tree.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "tests/calendar/test_calendar.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

constexpr double kMonday = 3.0;  // day 0 is a Friday

using Parents = std::vector<std::pair<int32_t, int32_t>>;  // (child, parent) in input order

// Links each child under its parent as the input does and completes the tree (a root is added
// when several activities have no parent).
void tree_build(ProjectContext* c, const Parents& parents) {
  for (const auto& [child, parent] : parents) tree_link(c, child, parent);
  c->tree_root = 0;
  for (int32_t a = 1; a <= c->activity_count; ++a) {
    ActivityRecord* record = activity_at(c->activities, a, RECORD_MODIFY);
    if (record->tree_block.child_count != 0) {
      record->duration_given = MISSING_VALUE;  // as read: a summary's duration is its span
      c->tree_max_children = std::max(c->tree_max_children, record->tree_block.child_count);
    }
  }
  c->activity_record_count = c->activity_count;
  project_tree_finish(c, true);
}

class ProjectTreeSteps : public NetworkTest {
 protected:
  void SetUp() override {
    step.context.project_var_count = 1;
    step.context.calendar.interval_code = INTERVAL_DAY;
    step.context.finish_offset = 1.0;
  }

  int32_t structural(const TestNetwork& n, const Parents& parents,
                     const std::function<void(ProjectContext*)>& options = nullptr) {
    return run(n, [&](ProjectContext* c) {
      tree_build(c, parents);
      if (options) options(c);
      schedule_critical_path_pass(c, true);
    });
  }
};

// 1 S is a summary of 2 A -> 3 B; 4 X precedes S, S precedes 5 Y. S, X and Y have no parent, so
// an added root 6 holds them.
TEST_F(ProjectTreeSteps, SummarySpansItsChildrenBetweenItsLinks) {
  TestNetwork n{{{0.0}, {3.0}, {2.0}, {4.0}, {1.0}}, {{4, 1}, {2, 3}, {1, 5}}};
  ASSERT_EQ(structural(n, {{2, 1}, {3, 1}}), EXIT_OK);
  ASSERT_EQ(step.result.activity_count, 6);
  expect_times(4, 0, 4, 0, 4);
  expect_times(2, 4, 7, 4, 7);  // no earlier than its summary
  expect_times(3, 7, 9, 7, 9);
  expect_times(1, 4, 9, 4, 9);
  expect_times(5, 9, 10, 9, 10);
  expect_times(6, 0, 10, 0, 10);
  EXPECT_DOUBLE_EQ(at(1).duration, 5.0);
  EXPECT_DOUBLE_EQ(at(6).duration, 10.0);
  EXPECT_DOUBLE_EQ(step.result.project_finish, 10.0);
  for (int32_t i = 1; i <= 6; ++i) EXPECT_EQ(at(i).processed_link, 0) << i;
}

// A child with float inside its summary gets the summary's late finish as its bound, and an
// unconstrained summary below the root is bounded by the project's finish.
TEST_F(ProjectTreeSteps, ChildrenAreBoundedByTheirSummarysLateFinish) {
  // 1 S holds 2 A (2) and 3 B (5) side by side; 4 Z (10) runs beside S; 4 -> nothing.
  TestNetwork n{{{0.0}, {2.0}, {5.0}, {10.0}}, {}};
  ASSERT_EQ(structural(n, {{2, 1}, {3, 1}}), EXIT_OK);
  expect_times(1, 0, 5, 5, 10);
  expect_times(2, 0, 2, 8, 10);
  expect_times(3, 0, 5, 5, 10);
}

TEST_F(ProjectTreeSteps, SepcritAndUseprojdurSeedTheSummarysLateFinish) {
  struct Case {
    const char* name;
    bool sepcrit;
    bool useprojdur;
    double given;  // the summary's given duration
    double late_finish;
  };
  const Case cases[] = {
      {"project finish bounds the summary", false, false, MISSING_VALUE, 10},
      {"SEPCRIT: its own span", true, false, MISSING_VALUE, 5},
      {"USEPROJDUR: its given duration", true, true, 8, 8},
      {"USEPROJDUR without a given duration: its span", true, true, MISSING_VALUE, 5},
  };
  TestNetwork n{{{0.0}, {2.0}, {5.0}, {10.0}}, {}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(structural(n, {{2, 1}, {3, 1}},
                         [&k](ProjectContext* c) {
                           zep::run_options_edit(*c).sepcrit = k.sepcrit;
                           zep::run_options_edit(*c).useprojdur = k.useprojdur;
                           activity_at(c->activities, 1, RECORD_MODIFY)->duration_given = k.given;
                         }),
              EXIT_OK);
    EXPECT_DOUBLE_EQ(at(1).late_finish, k.late_finish);
    EXPECT_DOUBLE_EQ(at(3).late_finish, k.late_finish);  // B has no float left within S
    EXPECT_DOUBLE_EQ(at(2).late_start, k.late_finish - 2.0);
    EXPECT_DOUBLE_EQ(step.result.project_finish, 10.0);
  }
}

// In the time-constrained pass the seed of a SEPCRIT summary (here the root, 1 S over 2 A (2)
// and 3 B (5)) comes from its alignment finish bound, else from the project's finish bound,
// else from its span on its calendar.
TEST_F(ProjectTreeSteps, SepcritSeedsInTheTimedPass) {
  struct Case {
    const char* name;
    std::function<void(ProjectContext*)> configure;
    double late_finish;  // of the summary's children
  };
  const Case cases[] = {
      {"its span", [](ProjectContext*) {}, 5},
      {"the project's finish bound",
       [](ProjectContext* c) {
         c->finish_bound = 20;
         c->finish_bound_set = 1;
       },
       20},
      {"its alignment finish bound",
       [](ProjectContext* c) {
         AlignmentBlock& align = activity_at(c->activities, 1, RECORD_MODIFY)->align_block;
         align.align_type = ALIGN_FLE;
         align.finish_bound = 8;
       },
       8},
  };
  use_alignment_blocks(&step.context);
  step.context.aligndate_var_count = 1;  // alignment blocks in every record, unbounded unless set
  zep::run_options_edit(step.context).sepcrit = 1;
  TestNetwork n{{{0.0}, {2.0}, {5.0}}, {}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(run(n,
                  [&k](ProjectContext* c) {
                    tree_build(c, {{2, 1}, {3, 1}});
                    k.configure(c);
                    seed_time_pass(c, 0.0);
                    schedule_critical_path_pass(c, false);
                  }),
              EXIT_OK);
    EXPECT_DOUBLE_EQ(at(2).late_finish, k.late_finish);
    EXPECT_DOUBLE_EQ(at(3).late_finish, k.late_finish);
  }
}

// On a Monday-to-Friday calendar the summary's duration is the work between its first start
// and its last finish, not the calendar days.
TEST_F(ProjectTreeSteps, SummaryDurationIsWorkTimeOnItsCalendar) {
  auto weekdays = monday_to_friday_days();
  const CalendarDefinition* w = &weekdays->definition;
  TestNetwork n{{{0.0, w}, {2.0, w}, {4.0, w}}, {{2, 3}}};
  ASSERT_EQ(run(n,
                [](ProjectContext* c) {
                  tree_build(c, {{2, 1}, {3, 1}});
                  seed_time_pass(c, kMonday);
                  schedule_critical_path_pass(c, false);
                }),
            EXIT_OK);
  expect_times(2, kMonday, kMonday + 2, kMonday, kMonday + 2);
  expect_times(3, kMonday + 2, kMonday + 8, kMonday + 2, kMonday + 8);  // Wednesday to Monday
  expect_times(1, kMonday, kMonday + 8, kMonday, kMonday + 8);
  EXPECT_DOUBLE_EQ(at(1).duration, 6.0);
}

// A milestone sits at the start of the work after it, Monday after a weekend; for its summary
// it ends with the work before it. Day 0 is a Friday, so 3 is Monday, 7 Friday, 8 the end of
// Friday's work and 10 the next Monday. Children are listed before their summaries.
TEST_F(ProjectTreeSteps, MilestoneChildEndsItsSummaryWithTheWorkBeforeIt) {
  struct Times {
    int32_t activity;
    double es, ef, ls, lf;
  };
  struct Case {
    const char* name;
    std::vector<double> durations;  // the last one is the summary (several when nested)
    std::vector<TestLink> links;
    Parents parents;
    bool completed;  // activities 1 and 2 are reported done: 3 to 8, and at 10
    std::vector<Times> expected;
  };
  const Case cases[] = {
      {"milestone last, after a weekend",
       {5, 0, 0},
       {{1, 2}},
       {{1, 3}, {2, 3}},
       false,
       {{2, 10, 10, 10, 10}, {3, 3, 8, 3, 8}}},
      {"completed milestone last", {5, 0, 0}, {{1, 2}}, {{1, 3}, {2, 3}}, true, {{2, 10, 10, 10, 10}, {3, 3, 8, 3, 8}}},
      {"milestone in the middle",
       {5, 0, 2, 0},
       {{1, 2}, {2, 3}},
       {{1, 4}, {2, 4}, {3, 4}},
       false,
       {{2, 10, 10, 10, 10}, {4, 3, 12, 3, 12}}},
      {"milestone on a Friday: the work before ends on Thursday",
       {4, 0, 0},
       {{1, 2}},
       {{1, 3}, {2, 3}},
       false,
       {{2, 7, 7, 7, 7}, {3, 3, 7, 3, 7}}},
      {"summary of milestones only keeps its start and finish together",
       {0, 0, 0},
       {},
       {{1, 3}, {2, 3}},
       false,
       {{3, 3, 3, 3, 3}}},
      {"summary of a milestone after a weekend, inside a summary",
       {5, 0, 0, 0},
       {{1, 3}},
       {{2, 3}, {1, 4}, {3, 4}},
       false,
       {{3, 10, 10, 10, 10}, {4, 3, 8, 3, 8}}},
  };
  auto weekdays = monday_to_friday_days();
  const CalendarDefinition* w = &weekdays->definition;
  use_progress_blocks(&step.context);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestNetwork n{{}, k.links};
    for (double d : k.durations) n.activities.push_back({d, w});
    ASSERT_EQ(run(n,
                  [&k](ProjectContext* c) {
                    tree_build(c, k.parents);
                    if (k.completed) {
                      const double done[][2] = {{kMonday, kMonday + 5}, {kMonday + 7, kMonday + 7}};
                      for (int32_t i = 1; i <= 2; ++i) {
                        ActivityRecord* r = activity_at(c->activities, i, RECORD_MODIFY);
                        r->flags |= ACT_STARTED | ACT_FINISHED;
                        r->progress_block.actual_start = done[i - 1][0];
                        r->progress_block.actual_finish = done[i - 1][1];
                      }
                    }
                    seed_time_pass(c, kMonday);
                    schedule_critical_path_pass(c, false);
                  }),
              EXIT_OK);
    for (const Times& t : k.expected) expect_times(t.activity, t.es, t.ef, t.ls, t.lf);
  }
}

// A finish left by an earlier pass used to hold a summary open past its children: with the
// child shortened (as progress data do), the summary must end with it.
TEST_F(ProjectTreeSteps, SummaryFinishFollowsItsChildrenInALaterPass) {
  TestNetwork n{{{0.0}, {10.0}}, {}};
  ASSERT_EQ(run(n,
                [](ProjectContext* c) {
                  tree_build(c, {{2, 1}});
                  schedule_critical_path_pass(c, true);
                  activity_at(c->activities, 2, RECORD_MODIFY)->duration = 4.0;
                  seed_time_pass(c, 0.0);
                  schedule_critical_path_pass(c, false);
                }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(2).early_finish, 4.0);
  EXPECT_DOUBLE_EQ(at(1).early_finish, 4.0);
  EXPECT_DOUBLE_EQ(at(1).duration, 4.0);
  EXPECT_DOUBLE_EQ(step.result.project_finish, 4.0);
}

// A summary reported finished on day 3 whose child runs to day 5 is not finished after all.
TEST_F(ProjectTreeSteps, FinishedSummaryOutlastedByAChildIsReopened) {
  use_progress_blocks(&step.context);
  TestNetwork n{{{0.0}, {5.0}}, {}};
  ASSERT_EQ(run(n,
                [](ProjectContext* c) {
                  tree_build(c, {{2, 1}});
                  ActivityRecord* s = activity_at(c->activities, 1, RECORD_MODIFY);
                  s->flags |= ACT_STARTED | ACT_FINISHED;
                  s->progress_block.actual_start = 0.0;
                  s->progress_block.actual_finish = 3.0;
                  s->progress_block.percent_complete = 100.0;
                  seed_time_pass(c, 0.0);
                  schedule_critical_path_pass(c, false);
                }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).early_finish, 5.0);
  EXPECT_EQ(at(1).flags & ACT_FINISHED, 0u);
  EXPECT_TRUE(is_missing(at(1).progress_block.actual_finish));
  EXPECT_TRUE(is_missing(at(1).progress_block.percent_complete));
}

// 2 and 3 name each other as parents: neither ever becomes ready, and the search names the loop.
TEST_F(ProjectTreeSteps, ParentsThatFormALoopEndTheRunAsACycle) {
  TestNetwork n{{{1.0}, {1.0}, {1.0}}, {}};
  int32_t code = run(n, [](ProjectContext* c) {
    name_activities(c);
    tree_build(c, {{2, 3}, {3, 2}});
    schedule_critical_path_pass(c, true);
  });
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_EQ(count_messages(573, 10), 1);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=CYCLE ");
}

}  // namespace
}  // namespace zep::test

// Tests of the lag rules on their own: links into summaries, lags on their own calendars, and the
// free-float bound of each link kind.
#include "engine/lag_rules.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "base/exit_codes.h"
#include "calendar/interval_code.h"
#include "input/link_lags.h"
#include "input/record_access.h"
#include "tests/calendar/test_calendar.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

constexpr double kFriday = 7.0;  // day 0 is a Friday

class LagRules : public NetworkTest {
 protected:
  void SetUp() override {
    step.context.calendar.interval_code = INTERVAL_DAY;
    step.context.finish_offset = 1.0;
  }
};

// A link from 1 to 2 outside the link array, its lag in a slot of the run's lag array.
PrecedenceLink link_of(ProjectContext* c, int32_t kind, double lag, const CalendarDefinition* calendar = nullptr) {
  PrecedenceLink link{};
  link.successor = 2;
  link.predecessor = 1;
  link.lag_flags = kind == 0 ? 0 : (LAG_PRESENT | kind);
  EXPECT_EQ(link_set_lag(c, &link, LagSpec{lag, const_cast<CalendarDefinition*>(calendar), 0}), 0);
  return link;
}

TEST_F(LagRules, FinishLinksIntoASummaryBoundNothing) {
  ASSERT_EQ(run({{{2.0}, {3.0}}, {}},
                [](ProjectContext* c) {
                  activity_at(c->activities, 2, RECORD_MODIFY)->flags |= ACT_SUMMARY;
                  const ActivityRecord summary = *activity_at(c->activities, 2, RECORD_READ);
                  for (int32_t kind : {LAG_SF, LAG_FF}) {
                    SCOPED_TRACE(kind);
                    PrecedenceLink link = link_of(c, kind, 1.0);
                    EXPECT_EQ(lag_forward_time(c, 10.0, 12.0, 2, link, -1), -DBL_MAX);
                    EXPECT_EQ(lag_backward_time(c, 2.0, nullptr, 20.0, 23.0, 2, link, -1), DBL_MAX);
                    EXPECT_EQ(lag_free_float_bound(c, 1, 2, link, -1), DBL_MAX);
                    EXPECT_EQ(structural_forward_bound(c, link, 10.0, 12.0, summary), -DBL_MAX);
                    EXPECT_EQ(structural_backward_bound(c, link, 2.0, 20.0, 23.0, true), DBL_MAX);
                  }
                  // a start link into a summary still binds it
                  EXPECT_EQ(lag_forward_time(c, 10.0, 12.0, 2, link_of(c, LAG_SS, 1.0), -1), 11.0);
                }),
            EXIT_OK);
}

TEST_F(LagRules, LagCountsOnItsOwnCalendar) {
  auto weekdays = monday_to_friday_days();
  const CalendarDefinition* w = &weekdays->definition;
  ASSERT_EQ(run({{{1.0}, {1.0}}, {}},
                [w](ProjectContext* c) {
                  // a lag of 2 work days after Friday's finish ends with Monday and Tuesday
                  EXPECT_EQ(lag_forward_time(c, kFriday, kFriday + 1, 2, link_of(c, LAG_FS, 2.0, w), -1), kFriday + 5);
                  // without a lag calendar the lag is plain days
                  EXPECT_EQ(lag_forward_time(c, kFriday, kFriday + 1, 2, link_of(c, LAG_FS, 2.0), -1), kFriday + 3);
                  // backward, the same lag from a Wednesday start goes back to Monday
                  EXPECT_EQ(
                      lag_backward_time(c, 1.0, nullptr, kFriday + 5, kFriday + 6, 2, link_of(c, LAG_FS, 2.0, w), -1),
                      kFriday + 3);
                }),
            EXIT_OK);
}

TEST_F(LagRules, FreeFloatBoundOfEachKind) {
  // predecessor 1: 2 days; successor 2 scheduled 20..23.
  struct Case {
    int32_t kind;
    double lag;
    double bound;
  };
  const Case cases[] = {{0, 0, 20}, {LAG_FS, 1, 19}, {LAG_SS, 1, 21}, {LAG_SF, 1, 24}, {LAG_FF, 1, 22}};
  ASSERT_EQ(run({{{2.0}, {3.0}}, {}},
                [&cases](ProjectContext* c) {
                  ActivityRecord* s = activity_at(c->activities, 2, RECORD_MODIFY);
                  s->early_start = 20.0;
                  s->early_finish = 23.0;
                  for (const Case& k : cases) {
                    SCOPED_TRACE(k.kind);
                    EXPECT_EQ(lag_free_float_bound(c, 1, 2, link_of(c, k.kind, k.lag), -1), k.bound);
                  }
                }),
            EXIT_OK);
}

// A lag on a weekday calendar taken back from a Tuesday ends on Monday, the latest instant from
// which the lag still reaches Tuesday; the end of Friday's work (Saturday) is the same instant to
// the lag calendar, but a predecessor that works weekends could go on to Monday without moving
// its successor, so the bound is Monday. The predecessor's own 2 days are plain arithmetic.
TEST_F(LagRules, FreeFloatBoundTakesTheLatestInstantOfTheLagCalendar) {
  auto weekdays = monday_to_friday_days();
  const CalendarDefinition* w = &weekdays->definition;
  constexpr double kMonday = kFriday + 3, kTuesday = kFriday + 4;
  struct Case {
    int32_t kind;
    double bound;
  };
  const Case cases[] = {{LAG_FS, kMonday}, {LAG_SS, kMonday + 2}, {LAG_SF, kMonday + 2}, {LAG_FF, kMonday}};
  ASSERT_EQ(run({{{2.0}, {0.0}}, {}},
                [&cases, w](ProjectContext* c) {
                  ActivityRecord* s = activity_at(c->activities, 2, RECORD_MODIFY);
                  s->early_start = kTuesday;
                  s->early_finish = kTuesday;
                  for (const Case& k : cases) {
                    SCOPED_TRACE(k.kind);
                    EXPECT_EQ(lag_free_float_bound(c, 1, 2, link_of(c, k.kind, 1.0, w), -1), k.bound);
                  }
                }),
            EXIT_OK);
}

}  // namespace
}  // namespace zep::test

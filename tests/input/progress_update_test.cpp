// Tests of the progress update against TIMENOW: derived actual dates, remaining durations and
// percentages, TIMENOW defaults and kinds, actual dates after TIMENOW and the warning that names
// them, finishes in another unit, the summary check, and the update run again over what an
// update left.
#include "input/progress_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "calendar/interval_code.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "tests/calendar/test_calendar.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

constexpr double kDay = 86400.0;
constexpr double kNewYear2027 = 24472.0;  // 1 January 2027
const double kMissing = MISSING_VALUE;

struct Progress {
  double actual_start = kMissing;
  double actual_finish = kMissing;
  double remaining = kMissing;
  double percent = kMissing;
};

void give(ProjectContext* c, int32_t i, Progress p) {
  ProgressBlock& b = activity_at(c->activities, i, RECORD_MODIFY)->progress_block;
  b.actual_start = p.actual_start;
  b.actual_finish = p.actual_finish;
  b.remaining_duration = p.remaining;
  b.percent_complete = p.percent;
}

class ProgressUpdate : public NetworkTest {
 protected:
  void SetUp() override {
    ProjectContext& c = step.context;
    use_progress_blocks(&c);
    c.calendar.interval_code = INTERVAL_DAY;
    c.finish_offset = 1.0;
    c.time_unit_kind = TIME_UNIT_DAYS;
    c.astart_kind = c.afinish_kind = VALUE_KIND_DATE;
    zep::run_options_edit(c).autoupdt = 1;
    timenow(20.0);
    host.hooks.host_date_today = [] { return kNewYear2027; };
  }

  void timenow(double t, int32_t kind = VALUE_KIND_DATE) {
    step.context.timenow = t;
    step.context.timenow_literal_kind = kind;
  }

  // The update alone, after `setup` has given the progress values.
  int32_t update(const TestNetwork& n, const std::function<void(ProjectContext*)>& setup) {
    return run(n, [&setup, this](ProjectContext* c) {
      setup(c);
      progress_update_actuals(c, &earliest);
    });
  }

  const ProgressBlock& progress(int32_t i) { return at(i).progress_block; }
  bool flagged(int32_t i, uint32_t flags) { return (at(i).flags & flags) == flags; }

  double earliest = 0.0;
};

TEST_F(ProgressUpdate, FiftyPercentWithTimenow) {
  ASSERT_EQ(schedule({{{10.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.percent = 50.0}); }), EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).remaining_duration, 5.0);
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 15.0);
  EXPECT_TRUE(flagged(1, ACT_STARTED));
  EXPECT_FALSE(flagged(1, ACT_FINISHED));
  EXPECT_DOUBLE_EQ(at(1).early_start, 15.0);
  EXPECT_DOUBLE_EQ(at(1).early_finish, 25.0);
  EXPECT_DOUBLE_EQ(at(1).late_start, 15.0);
  EXPECT_DOUBLE_EQ(at(1).late_finish, 25.0);
  EXPECT_DOUBLE_EQ(step.result.start_bound, 15.0);
}

TEST_F(ProgressUpdate, FortyPercentOfTenDays) {
  ASSERT_EQ(update({{{10.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.percent = 40.0}); }), EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).remaining_duration, 6.0);
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 16.0);
  EXPECT_DOUBLE_EQ(at(1).duration, 10.0);
  EXPECT_TRUE(flagged(1, ACT_STARTED));
  EXPECT_DOUBLE_EQ(earliest, 16.0);
}

TEST_F(ProgressUpdate, RemainingEqualToTheDurationIsNotStarted) {
  zep::run_options_edit(step.context).date_given = 1;
  step.context.project_start = 15.0;
  ASSERT_EQ(schedule({{{4.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.remaining = 4.0}); }), EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).percent_complete, 0.0);
  EXPECT_TRUE(flagged(1, ACT_NOT_BEFORE_TIMENOW));
  EXPECT_FALSE(flagged(1, ACT_STARTED));
  EXPECT_DOUBLE_EQ(at(1).early_start, 20.0);
}

TEST_F(ProgressUpdate, ActualDatesAfterTimenowAreDropped) {
  zep::run_options_edit(step.context).autoupdt = 0;
  ASSERT_EQ(update({{{2.0}, {2.0}}, {}},
                   [](ProjectContext* c) {
                     give(c, 1, {.actual_start = 25.0});
                     give(c, 2, {.actual_start = 12.0, .actual_finish = 21.0});
                   }),
            EXIT_OK);
  EXPECT_TRUE(is_missing(progress(1).actual_start));
  EXPECT_TRUE(flagged(1, ACT_NOT_BEFORE_TIMENOW));
  // Its finish (21, exclusive 22) is after TIMENOW; what stays is the start, from which the
  // activity, planned to end on 14, is taken as finished then.
  EXPECT_DOUBLE_EQ(progress(2).actual_start, 12.0);
  EXPECT_DOUBLE_EQ(progress(2).actual_finish, 14.0);
  EXPECT_TRUE(flagged(2, ACT_STARTED | ACT_FINISHED));
}

// The rules, not the worked example that says 17: a finish on day 20 is exclusive 21, and 3 work
// days back from it is day 18.
TEST_F(ProgressUpdate, ActualFinishOnly) {
  timenow(25.0);
  ASSERT_EQ(update({{{3.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.actual_finish = 20.0}); }), EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, 21.0);
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 18.0);
  EXPECT_DOUBLE_EQ(progress(1).remaining_duration, 0.0);
  EXPECT_DOUBLE_EQ(progress(1).percent_complete, 100.0);
  EXPECT_DOUBLE_EQ(progress(1).actual_duration, 3.0);
  EXPECT_TRUE(flagged(1, ACT_STARTED | ACT_FINISHED));
}

TEST_F(ProgressUpdate, BothActualDatesGiveTheDuration) {
  ASSERT_EQ(update({{{2.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.actual_start = 10.0, .actual_finish = 14.0}); }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).duration, 5.0);
  EXPECT_DOUBLE_EQ(progress(1).actual_duration, 5.0);
  EXPECT_TRUE(flagged(1, ACT_STARTED | ACT_FINISHED));
}

TEST_F(ProgressUpdate, StartedActivityRunsAsPlanned) {
  ASSERT_EQ(update({{{3.0}, {8.0}}, {}},
                   [](ProjectContext* c) {
                     give(c, 1, {.actual_start = 10.0});  // planned to finish at 13: done by TIMENOW
                     give(c, 2, {.actual_start = 15.0});  // planned to finish at 23: 3 days remain
                   }),
            EXIT_OK);
  EXPECT_TRUE(flagged(1, ACT_FINISHED));
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, 13.0);
  EXPECT_FALSE(flagged(2, ACT_FINISHED));
  EXPECT_DOUBLE_EQ(progress(2).remaining_duration, 3.0);
}

TEST_F(ProgressUpdate, StartedActivityWithRemainingDuration) {
  ASSERT_EQ(update({{{2.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.actual_start = 15.0, .remaining = 4.0}); }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).duration, 9.0);
  EXPECT_TRUE(is_missing(progress(1).actual_duration));
}

// A zero-duration activity reported complete without dates gets an actual start as well: a
// started activity never lacks one.
TEST_F(ProgressUpdate, CompleteMilestoneWithoutDates) {
  ASSERT_EQ(schedule({{{0.0}, {2.0}}, {{1, 2}}}, [](ProjectContext* c) { give(c, 1, {.percent = 100.0}); }), EXIT_OK);
  EXPECT_TRUE(flagged(1, ACT_STARTED | ACT_FINISHED));
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 20.0);
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, 20.0);
  EXPECT_DOUBLE_EQ(at(1).early_start, 20.0);
  EXPECT_DOUBLE_EQ(at(2).early_start, 20.0);
}

// A zero-duration activity without dates: 0 percent complete says it has not started (it waits
// for TIMENOW, whatever AUTOUPDT says), 100 percent or nothing left that it is done at TIMENOW.
TEST_F(ProgressUpdate, MilestoneWithoutDatesByItsProgressValues) {
  struct Case {
    const char* name;
    Progress given;
    bool done;
  };
  const Case cases[] = {
      {"0 percent", {.percent = 0.0}, false},
      {"100 percent", {.percent = 100.0}, true},
      {"nothing left", {.remaining = 0.0}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(update({{{0.0}}, {}}, [&k](ProjectContext* c) { give(c, 1, k.given); }), EXIT_OK);
    EXPECT_EQ(flagged(1, ACT_STARTED | ACT_FINISHED), k.done);
    EXPECT_EQ(flagged(1, ACT_NOT_BEFORE_TIMENOW), !k.done);
    EXPECT_EQ(is_missing(progress(1).actual_finish), !k.done);
    EXPECT_DOUBLE_EQ(at(1).duration, 0.0);
  }
}

// A zero-duration activity done on day 15: a saved schedule marks a finish milestone
// (FINMILE_ACTUAL_DAY_END), done at the end of that day, the instant 16; without the mark it is
// done at the start of the day.
TEST_F(ProgressUpdate, FinishMilestoneDoneIsAtTheEndOfItsDay) {
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "not marked");
    ASSERT_EQ(update({{{0.0}}, {}},
                     [marked](ProjectContext* c) {
                       give(c, 1, {.actual_start = 15.0, .actual_finish = 15.0});
                       if (marked)
                         activity_at(c->activities, 1, RECORD_MODIFY)->milestone_flags |= FINMILE_ACTUAL_DAY_END;
                     }),
              EXIT_OK);
    double instant = marked ? 16.0 : 15.0;
    EXPECT_DOUBLE_EQ(progress(1).actual_start, instant);
    EXPECT_DOUBLE_EQ(progress(1).actual_finish, instant);
    EXPECT_DOUBLE_EQ(at(1).duration, 0.0);
    EXPECT_TRUE(flagged(1, ACT_STARTED | ACT_FINISHED));
    EXPECT_FALSE(flagged(1, ACT_FINISH_DAY_END));
  }
}

TEST_F(ProgressUpdate, FractionalDurationInARunInDays) {
  ASSERT_EQ(update({{{2.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.actual_start = 10.0, .remaining = 2.5}); }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).duration, 12.5);
  EXPECT_EQ(step.result.output_datetime, 1);
  EXPECT_TRUE(host.has_message(224, 261));
}

// ---- TIMENOW ----

TEST_F(ProgressUpdate, TimenowDefaultsToToday) {
  timenow(kMissing, VALUE_KIND_NONE);
  ASSERT_EQ(update({{{2.0}}, {}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.timenow, kNewYear2027);
  ASSERT_TRUE(host.has_message(224, 167));
  for (const auto& m : host.messages) {
    if (m.number == 167) {
      EXPECT_EQ(m.args, std::vector<std::string>{"01JAN2027"});
    }
  }
}

TEST_F(ProgressUpdate, TimenowDefaultsToTheLatestActualDate) {
  timenow(kMissing, VALUE_KIND_NONE);
  ASSERT_EQ(update({{{2.0}, {1.0}}, {}},
                   [](ProjectContext* c) {
                     give(c, 1, {.actual_start = 10.0});
                     give(c, 2, {.actual_start = 3.0, .actual_finish = 6.0});
                   }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.timenow, 11.0);  // the start of 1 plus a unit
}

TEST_F(ProgressUpdate, TimenowOfTheWrongKindIsIgnored) {
  timenow(36000.0, VALUE_KIND_TIME);
  ASSERT_EQ(update({{{2.0}}, {}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 164));
  EXPECT_DOUBLE_EQ(step.result.timenow, kNewYear2027);
}

TEST_F(ProgressUpdate, PlainNumbersWithoutTimenowEndTheRun) {
  ProjectContext& c = step.context;
  c.time_unit_kind = 0;
  c.calendar.interval_code = INTERVAL_BLANK;
  c.astart_kind = c.afinish_kind = VALUE_KIND_NONE;
  timenow(kMissing, VALUE_KIND_NONE);
  EXPECT_EQ(update({{{2.0}}, {}}, [](ProjectContext*) {}), EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 85));
}

TEST_F(ProgressUpdate, DatetimeTimenowInARunInDays) {
  timenow(20.0 * kDay + 3600.0, VALUE_KIND_DATETIME);
  ASSERT_EQ(update({{{2.0}}, {}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.timenow, 20.0);
  EXPECT_FALSE(host.has_message(224, 167));
}

// ---- finishes in another unit ----

// A date finish in a run in seconds ends at the midnight after its day, whatever the finish
// offset: the unit is converted first, then the offset is added in the run's unit.
TEST_F(ProgressUpdate, DateFinishInARunInSeconds) {
  ProjectContext& c = step.context;
  c.time_unit_kind = TIME_UNIT_SECONDS;
  c.calendar.interval_code = INTERVAL_DTDAY;
  c.finish_offset = 0.01;
  timenow(20.0, VALUE_KIND_DATE);
  ASSERT_EQ(
      update({{{2.0}}, {}}, [](ProjectContext* ctx) { give(ctx, 1, {.actual_start = 13.0, .actual_finish = 14.0}); }),
      EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 13.0 * kDay);
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, 15.0 * kDay);
  EXPECT_DOUBLE_EQ(at(1).duration, 2.0);
  EXPECT_DOUBLE_EQ(step.result.timenow, 20.0 * kDay);
  EXPECT_EQ(step.result.afinish_kind, TIME_UNIT_SECONDS);
}

TEST_F(ProgressUpdate, DatetimeFinishInARunInDays) {
  step.context.afinish_kind = VALUE_KIND_DATETIME;
  ASSERT_EQ(
      update({{{2.0}}, {}},
             [](ProjectContext* c) { give(c, 1, {.actual_start = 13.0, .actual_finish = 14.0 * kDay + 36000.0}); }),
      EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, 15.0);
  EXPECT_DOUBLE_EQ(at(1).duration, 2.0);
}

TEST_F(ProgressUpdate, StartAfterFinishIsReported) {
  ASSERT_EQ(update({{{2.0}}, {}}, [](ProjectContext* c) { give(c, 1, {.actual_start = 16.0, .actual_finish = 12.0}); }),
            EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 177));
}

// ---- finishes of activities without duration ----

// A zero-duration activity whose actual dates span time ran until the end of the day its finish
// names: the finish is exclusive like any other and the working duration counts that day. On a
// Monday-to-Friday calendar with TIMENOW on Thursday 20 (day 10 is a Monday).
struct DayEndCase {
  const char* name;
  Progress given;
  double actual_finish;  // exclusive
  double working_duration;
  bool day_end;  // ACT_FINISH_DAY_END
};

class ProgressUpdateDayEnd : public ProgressUpdate, public ::testing::WithParamInterface<DayEndCase> {};

TEST_P(ProgressUpdateDayEnd, MakesTheFinishExclusive) {
  const DayEndCase& k = GetParam();
  auto week = monday_to_friday_days();
  ASSERT_EQ(update({{{0.0, &week->definition}}, {}}, [&k](ProjectContext* c) { give(c, 1, k.given); }), EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).actual_start, k.given.actual_start);
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, k.actual_finish);
  EXPECT_DOUBLE_EQ(at(1).duration, k.working_duration);
  EXPECT_DOUBLE_EQ(progress(1).actual_duration, k.working_duration);
  EXPECT_TRUE(flagged(1, ACT_STARTED | ACT_FINISHED));
  EXPECT_EQ(flagged(1, ACT_FINISH_DAY_END), k.day_end);
  EXPECT_FALSE(host.has_message(224, 87));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressUpdateDayEnd,
    ::testing::Values(DayEndCase{"OverAWeekend", {.actual_start = 6.0, .actual_finish = 10.0}, 11.0, 3.0, true},
                      DayEndCase{"NextDay", {.actual_start = 13.0, .actual_finish = 14.0}, 15.0, 2.0, true},
                      // Kept although TIMENOW is the start of that day: the data report it finished.
                      DayEndCase{"OnTimenowsDay", {.actual_start = 17.0, .actual_finish = 20.0}, 21.0, 4.0, true},
                      // Like any finish, one on a Saturday ends with Friday's work.
                      DayEndCase{"FinishOnASaturday", {.actual_start = 6.0, .actual_finish = 8.0}, 8.0, 2.0, true},
                      // An instant milestone keeps its finish at its start.
                      DayEndCase{"InstantMilestone", {.actual_start = 12.0, .actual_finish = 12.0}, 12.0, 0.0, false}),
    [](const ::testing::TestParamInfo<DayEndCase>& info) { return std::string(info.param.name); });

// The latest actual date, of which TIMENOW defaults, is the end of that day.
TEST_F(ProgressUpdate, DayEndFinishIsTheLatestActualDate) {
  timenow(kMissing, VALUE_KIND_NONE);
  auto week = monday_to_friday_days();
  ASSERT_EQ(update({{{0.0, &week->definition}}, {}},
                   [](ProjectContext* c) { give(c, 1, {.actual_start = 6.0, .actual_finish = 10.0}); }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.timenow, 11.0);
}

// A date finish in a run in seconds stands for the end of that day's work.
TEST_F(ProgressUpdate, DayEndFinishInARunInSeconds) {
  ProjectContext& c = step.context;
  c.time_unit_kind = TIME_UNIT_SECONDS;
  c.calendar.interval_code = INTERVAL_DTDAY;
  c.calendar.day_end = 61200.0;  // 17:00
  c.finish_offset = 0.01;
  timenow(20.0, VALUE_KIND_DATE);
  ASSERT_EQ(
      update({{{0.0}}, {}}, [](ProjectContext* ctx) { give(ctx, 1, {.actual_start = 13.0, .actual_finish = 14.0}); }),
      EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 13.0 * kDay);
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, 14.0 * kDay + 61200.0);
  EXPECT_TRUE(flagged(1, ACT_FINISH_DAY_END));
}

// The warning names the first activity whose dates were dropped and counts the others, or,
// with the names no longer at hand, counts them all; it is issued once, however many there are.
TEST_F(ProgressUpdate, DroppedDatesNameTheFirstActivityAndCountTheRest) {
  using Given = std::vector<std::pair<int32_t, Progress>>;
  const Given one = {{1, {.actual_start = 12.0}}, {2, {.actual_start = 25.0}}};
  const Given three = {{1, {.actual_start = 12.0, .actual_finish = 21.0}},
                       {2, {.actual_start = 15.0}},
                       {3, {.actual_start = 30.0}},
                       {4, {.actual_start = 21.0}}};
  struct Case {
    const char* name;
    const Given& given;
    bool named;
    int32_t number;                 // the warning of catalogue 224
    std::vector<std::string> args;  // its arguments
    std::string listed;             // the activity named after it ("" for none)
  };
  const Case cases[] = {
      {"one, named", one, true, 281, {}, "20"},
      {"a finish and two starts, named", three, true, 282, {"2"}, "10"},
      {"one, names closed", one, false, 87, {}, ""},
      {"a finish and two starts, names closed", three, false, 283, {"3"}, ""},
  };
  zep::run_options_edit(step.context).autoupdt = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    host.messages.clear();
    ASSERT_EQ(update({{{2.0}, {2.0}, {2.0}, {2.0}}, {}},
                     [&k](ProjectContext* c) {
                       if (k.named) name_activities(c);
                       for (const auto& [i, p] : k.given) give(c, i, p);
                     }),
              EXIT_OK);
    for (int32_t number : {87, 281, 282, 283}) {
      EXPECT_EQ(count_messages(224, number), number == k.number ? 1 : 0) << number;
    }
    auto warning = std::find_if(host.messages.begin(), host.messages.end(), [&k](const qor::test::RecordedMessage& m) {
      return m.catalogue == 224 && m.number == k.number;
    });
    ASSERT_NE(warning, host.messages.end());
    EXPECT_EQ(warning->args, k.args);
    EXPECT_EQ(count_messages(573, 19), k.listed.empty() ? 0 : 1);
    if (k.listed.empty()) continue;
    ASSERT_NE(warning + 1, host.messages.end());
    EXPECT_EQ((warning + 1)->catalogue, 573);
    EXPECT_EQ((warning + 1)->number, 19);
    EXPECT_EQ((warning + 1)->args, std::vector<std::string>{k.listed});
  }
}

// A finish after TIMENOW's day is dropped and takes its mark along: the activity, planned
// without duration, finished where it started (Monday 17), and stays there when the update runs
// again.
TEST_F(ProgressUpdate, DayEndFinishAfterTimenowIsDropped) {
  auto week = monday_to_friday_days();
  ASSERT_EQ(run({{{0.0, &week->definition}}, {}},
                [this](ProjectContext* c) {
                  give(c, 1, {.actual_start = 17.0, .actual_finish = 21.0});
                  progress_update_actuals(c, &earliest);
                  const ActivityRecord* first = activity_at(c->activities, 1, RECORD_READ);
                  EXPECT_DOUBLE_EQ(first->progress_block.actual_finish, 17.0);
                  EXPECT_EQ(first->flags & ACT_FINISH_DAY_END, 0u);
                  progress_update_again(c, &earliest);
                }),
            EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 87));
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 17.0);
  EXPECT_DOUBLE_EQ(progress(1).actual_finish, 17.0);
  EXPECT_DOUBLE_EQ(at(1).duration, 0.0);
}

// Scheduled after the update, such an activity ends at the end of its day: its successor starts
// the day after, the project ends no earlier, and with SHOWFLOAT it has no float when its
// successor follows directly. 1 ran from Thursday 6 to Monday 10; 2 (two days, no progress)
// follows it; TIMENOW is Tuesday 11.
TEST_F(ProgressUpdate, DayEndFinishReleasesItsSuccessorsTheDayAfter) {
  for (uint8_t showfloat : {0, 1}) {
    SCOPED_TRACE(showfloat ? "SHOWFLOAT" : "without SHOWFLOAT");
    zep::run_options_edit(step.context).showfloat = showfloat;
    timenow(11.0);
    auto week = monday_to_friday_days();
    const CalendarDefinition* w = &week->definition;
    ASSERT_EQ(schedule({{{0.0, w}, {2.0, w}}, {{1, 2}}},
                       [](ProjectContext* c) { give(c, 1, {.actual_start = 6.0, .actual_finish = 10.0}); }),
              EXIT_OK);
    expect_times(1, 6.0, 11.0, 6.0, 11.0);
    EXPECT_FALSE(flagged(2, ACT_STARTED));
    expect_times(2, 11.0, 13.0, 11.0, 13.0);
    EXPECT_DOUBLE_EQ(step.result.project_finish, 13.0);
  }
}

// Alone, it ends the project at the end of its last day, with or without SHOWFLOAT.
TEST_F(ProgressUpdate, DayEndFinishEndsTheProjectAtTheEndOfItsDay) {
  for (uint8_t showfloat : {0, 1}) {
    SCOPED_TRACE(showfloat ? "SHOWFLOAT" : "without SHOWFLOAT");
    zep::run_options_edit(step.context).showfloat = showfloat;
    timenow(11.0);
    auto week = monday_to_friday_days();
    ASSERT_EQ(schedule({{{0.0, &week->definition}}, {}},
                       [](ProjectContext* c) { give(c, 1, {.actual_start = 6.0, .actual_finish = 10.0}); }),
              EXIT_OK);
    expect_times(1, 6.0, 11.0, 6.0, 11.0);
    EXPECT_DOUBLE_EQ(step.result.project_finish, 11.0);
  }
}

// ---- summary check ----

TEST_F(ProgressUpdate, SummaryStartMovesToItsChilds) {
  step.context.project_var_count = 1;
  ASSERT_EQ(update({{{5.0}, {2.0}}, {}},
                   [](ProjectContext* c) {
                     name_activities(c);
                     tree_link(c, 2, 1);
                     give(c, 1, {.actual_start = 12.0});
                     give(c, 2, {.actual_start = 10.0});
                   }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(progress(1).actual_start, 10.0);
  EXPECT_EQ(count_messages(224, 69), 1);
  EXPECT_TRUE(host.has_message(573, 34));
}

// ---- the update again ----

// The interactive procedure updates again before every pass, from what the last update left.
// Whatever the progress, the second update must keep the dates and durations of the first. On a
// Monday-to-Friday calendar with TIMENOW on Thursday 20: day 10 is a Monday, 15 and 16 a weekend.
struct AgainCase {
  const char* name;
  double duration;
  Progress given;
  double actual_start;  // after either update
  double actual_finish;
  double working_duration;
};

bool same(double a, double b) { return is_missing(a) ? is_missing(b) : a == b; }

class ProgressUpdateAgain : public ProgressUpdate, public ::testing::WithParamInterface<AgainCase> {
 protected:
  void expect_result(const ActivityRecord& a, const char* when) {
    const AgainCase& k = GetParam();
    const ProgressBlock& p = a.progress_block;
    EXPECT_TRUE(same(p.actual_start, k.actual_start)) << when << ": " << p.actual_start;
    EXPECT_TRUE(same(p.actual_finish, k.actual_finish)) << when << ": " << p.actual_finish;
    EXPECT_DOUBLE_EQ(a.duration, k.working_duration) << when;
  }
};

TEST_P(ProgressUpdateAgain, KeepsTheDatesAndDurations) {
  const AgainCase& k = GetParam();
  auto week = monday_to_friday_days();
  ActivityRecord first{};
  ASSERT_EQ(run({{{k.duration, &week->definition}}, {}},
                [&](ProjectContext* c) {
                  give(c, 1, k.given);
                  progress_update_actuals(c, &earliest);
                  first = *activity_at(c->activities, 1, RECORD_READ);
                  progress_update_again(c, &earliest);
                }),
            EXIT_OK);
  expect_result(first, "first update");
  expect_result(at(1), "second update");
  const ProgressBlock& again = progress(1);
  EXPECT_TRUE(same(again.actual_duration, first.progress_block.actual_duration));
  EXPECT_TRUE(same(again.remaining_duration, first.progress_block.remaining_duration));
  EXPECT_TRUE(same(again.percent_complete, first.progress_block.percent_complete));
  EXPECT_EQ(at(1).flags & (ACT_STARTED | ACT_FINISHED), first.flags & (ACT_STARTED | ACT_FINISHED));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressUpdateAgain,
    ::testing::Values(
        // A zero-duration activity reported from Thursday 6 to Monday 10 took three work days;
        // its finish stands for the end of Monday (exclusive: Tuesday 11).
        AgainCase{"ZeroDurationOverAWeekend", 0.0, {.actual_start = 6.0, .actual_finish = 10.0}, 6.0, 11.0, 3.0},
        AgainCase{"BothDates", 2.0, {.actual_start = 10.0, .actual_finish = 14.0}, 10.0, 15.0, 5.0},
        // A finish on Sunday ends with Friday's work.
        AgainCase{"FinishOnAWeekend", 3.0, {.actual_start = 10.0, .actual_finish = 16.0}, 10.0, 15.0, 5.0},
        AgainCase{"FinishOnly", 3.0, {.actual_finish = 13.0}, 11.0, 14.0, 3.0},
        // A milestone given only its finish happened at that instant, its start with it.
        AgainCase{"MilestoneFinishOnly", 0.0, {.actual_finish = 12.0}, 12.0, 12.0, 0.0},
        AgainCase{"StartAndRemaining", 2.0, {.actual_start = 13.0, .remaining = 4.0}, 13.0, kMissing, 9.0},
        AgainCase{"PercentOnly", 10.0, {.percent = 40.0}, 14.0, kMissing, 10.0}),
    [](const ::testing::TestParamInfo<AgainCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zep::test

// Tables of the amounts of work as the schedule data sets write them: per interval code of the
// run, with and without fractional durations, amounts with the noise of subtracting or adding
// times come back as the decimals a planner wrote, amounts between whole seconds as the fraction
// or decimals they stand for; whole units of runs that count them, and percentages of runs in
// whole days are left as they were.
#include "engine/work_in_units.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "tests/calendar/test_calendar.h"

namespace zep::test {
namespace {

constexpr double kHour = 3600;
constexpr double kMonthDays = 365.0 / 12;

struct RunUnit {
  int32_t code;        // the run's interval code
  double unit_length;  // 0: durations are whole
};

std::unique_ptr<ProjectContext> context_of(RunUnit run) {
  auto c = std::make_unique<ProjectContext>();
  c->calendar.interval_code = run.code;
  c->fractional_durations = run.unit_length > 0 ? 1 : 0;
  c->unit_length = run.unit_length > 0 ? run.unit_length : 1.0;
  return c;
}

TEST(WorkInUnits, WholeSecondsOfWorkAreWrittenAsTheirDecimal) {
  auto eight_hours = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  struct Case {
    RunUnit run;
    double work, expected;
  };
  const Case cases[] = {
      {{INTERVAL_WORKDAY, 0}, 3.0 - 1.2, 1.8},                      // work days of eight hours
      {{INTERVAL_DTHOUR, 0}, 0.1 + 0.2, 0.3},                       // hours of work
      {{INTERVAL_DAY, kMonthDays}, 2.9 * kMonthDays + 1e-12, 2.9},  // fractional months count days
      {{INTERVAL_DAY, 7}, 0.8 * 7 - 0.1 * 7, 0.7},                  // fractional weeks
      {{INTERVAL_MINUTE, 60}, 33.599999999999994, 0.56},            // fractional hours count minutes
      {{INTERVAL_SECOND, 60}, 42.00000000000001, 0.7},              // fractional minutes count seconds
      {{INTERVAL_HOUR, 0}, 1.3 - 1.2, 0.1},                         // plain hours of a time of day
      {{INTERVAL_SECOND, 60}, 0.5, 0.5 / 60},                       // half a second: 1/120 minute
      {{INTERVAL_DAY, 0}, 3.0 - 1.2, 1.8},                          // part days of a part-day lag
      {{INTERVAL_WEEKDAY, 0}, 2.6 - 0.3, 2.3},                      // in a run of whole days
      {{INTERVAL_DAY, 0}, 17.0, 17.0},                              // whole days stay
      {{INTERVAL_MONTH, 0}, 3.0 - 1.2, 3.0 - 1.2},                  // whole months: never touched
  };
  for (const Case& k : cases) {
    auto c = context_of(k.run);
    EXPECT_EQ(work_in_units(c.get(), k.work, &eight_hours->definition), k.expected)
        << "code " << k.run.code << " unit length " << k.run.unit_length << " work " << k.work;
  }
  auto month = context_of({INTERVAL_DAY, kMonthDays});
  EXPECT_TRUE(is_missing(work_in_units(month.get(), MISSING_VALUE, nullptr)));
}

// Amounts between whole seconds (measured from a finish the rule put after a share of the work,
// or from a part of a second) are written as the fraction or the decimals they stand for, not
// with the rounding of the instants: a float, a delay, a part-second amount.
TEST(WorkInUnits, AmountsBetweenSecondsAsWhatTheyStandFor) {
  auto eight_hours = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  struct Case {
    RunUnit run;
    double work, expected;
  };
  const Case cases[] = {
      {{INTERVAL_WORKDAY, 0}, -1.2405303030295505, -655.0 / 528.0},  // 35727 3/11 s of 8-hour days
      {{INTERVAL_SECOND, 60}, 139.19999999999709, 2.32},             // a delay of part minutes
      {{INTERVAL_SECOND, 0}, 1.8000000000029104, 1.8},               // seconds of a clock
      {{INTERVAL_DTSECOND, 0}, 2.4000000953674316, 2.4},             // seconds of datetimes
      {{INTERVAL_DAY, 0}, 0.123456789, 0.123456789},                 // a part-day lag's decimals
  };
  for (const Case& k : cases) {
    auto c = context_of(k.run);
    EXPECT_EQ(work_in_units(c.get(), k.work, &eight_hours->definition), k.expected)
        << "code " << k.run.code << " unit length " << k.run.unit_length << " work " << k.work;
  }
  auto dtminute = context_of({INTERVAL_DTSECOND, 60});
  EXPECT_EQ(units_in_whole_seconds(dtminute.get(), 2.319999996821086, nullptr), 2.32);
}

// An actual duration already divided by the unit length (2.9 months of 365/12 days measured
// between two dates) is brought to whole seconds the same way.
TEST(WorkInUnits, DividedAmountsComeBackToWholeSeconds) {
  auto month = context_of({INTERVAL_DAY, kMonthDays});
  EXPECT_EQ(units_in_whole_seconds(month.get(), 2.8999999999999995, nullptr), 2.9);
  auto workday = context_of({INTERVAL_WORKDAY, 0});
  EXPECT_EQ(units_in_whole_seconds(workday.get(), 3.0 - 1.2, nullptr), 1.8);
  auto days = context_of({INTERVAL_DAY, 0});
  EXPECT_EQ(units_in_whole_seconds(days.get(), 3.0 - 1.2, nullptr), 1.8);
  auto months = context_of({INTERVAL_MONTH, 0});
  EXPECT_EQ(units_in_whole_seconds(months.get(), 3.0 - 1.2, nullptr), 3.0 - 1.2);
}

// The percentage of work done: whole seconds divide once (a tenth of two days is 10%, not
// 10.000000000000009); amounts between whole seconds as the share they stand for (33% of work
// that ends 3/11 of a second past a whole one); in whole days the plain quotient, in part days of
// a run of whole days (a duration progress made fractional) the share they stand for.
TEST(WorkInUnits, PercentDoneOfWholeSeconds) {
  struct Case {
    RunUnit run;
    double done, whole, expected;
  };
  const Case cases[] = {
      {{INTERVAL_WORKDAY, 0}, 3.0 - 2.8, 2.0, 10.0},
      {{INTERVAL_DTHOUR, 0}, 1.3 - 1.2, 1.0, 10.0},
      {{INTERVAL_DAY, kMonthDays}, 0.3 * kMonthDays, 0.4 * kMonthDays, 75.0},
      {{INTERVAL_DAY, 0}, 1.0, 3.0, 1.0 / 3.0 * 100.0},               // whole days: the plain quotient
      {{INTERVAL_DAY, 0}, 2.0, 6.060606060607824, 33.0},              // 2 days of a whole 2 / 0.33
      {{INTERVAL_WEEKDAY, 0}, 0.5, 1.5000000000000002, 100.0 / 3.0},  // 12 hours of 36
      {{INTERVAL_SECOND, 60}, 0.5, 2.0, 25.0},                        // half a second
      {{INTERVAL_WORKDAY, 0}, 1.75, 5.303030303030461, 33.0},         // 14 hours of 42 14/33
      {{INTERVAL_DTSECOND, 0}, 0.1, 0.1 + 0.30000000000000004, 25.0},
  };
  for (const Case& k : cases) {
    auto c = context_of(k.run);
    EXPECT_EQ(work_percent(c.get(), k.done, k.whole, nullptr), k.expected)
        << "code " << k.run.code << " done " << k.done << " of " << k.whole;
  }
}

}  // namespace
}  // namespace zep::test

// Tests the period grid of RESOURCEOUT=: thousands of steps that are not exact in binary (a
// tenth, a quarter, a third of a day) land on the whole seconds they mean, as whole steps do,
// for times counted in days and in seconds, on plain time and on a work calendar with holidays.
// Adding the step again and again drifts past the tolerance within a hundred tenths of a day.
#include "output/usage_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "qor/host_calls.h"
#include "qor/time_values.h"

#include "calendar/calendar_arithmetic.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/holiday_finalise.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "output/written_values.h"
#include "tests/calendar/test_calendar.h"
#include "tests/support/fake_host.h"

namespace zep::test {
namespace {

constexpr int64_t kSteps = 3000;
constexpr double kFirstDay = 24202.0;  // Monday 6 April 2026, days since 1 January 1960
constexpr double kSecondTolerance = 1e-6;

// A step of `step_days` days as whole seconds.
double step_seconds(double step_days) { return std::round(step_days * QOR_SECONDS_PER_DAY); }

struct Step {
  const char* name;
  double days;  // STEPSIZE= in days
};

const Step kStepSizes[] = {{"tenth", 0.1}, {"quarter", 0.25}, {"third", 1.0 / 3.0}, {"day", 1.0}, {"week", 7.0}};

// Plain time: point k is k whole-second steps from the first, whether times count days (DAY)
// or seconds (DTDAY, the same step in days of 86,400 seconds), and a date in days is written
// as its whole second.
TEST(UsageGrid, PointsOnPlainTimeAreWholeSecondsFromTheFirst) {
  struct Interval {
    int32_t code;
    double first;
    double seconds_per_value;  // 86,400 for days, 1 for seconds
  };
  const Interval intervals[] = {{INTERVAL_DAY, kFirstDay, QOR_SECONDS_PER_DAY},
                                {INTERVAL_DTDAY, kFirstDay * QOR_SECONDS_PER_DAY, 1.0}};
  for (const Interval& interval : intervals) {
    for (const Step& step : kStepSizes) {
      SCOPED_TRACE(std::string(step.name) + " code " + std::to_string(interval.code));
      UsageGrid grid(interval.code, step.days, interval.first, nullptr, HolidayList{nullptr, 0});
      for (int64_t k = 0; k <= kSteps; ++k) {
        double point = grid.next();
        double seconds = (point - interval.first) * interval.seconds_per_value;
        ASSERT_NEAR(seconds, static_cast<double>(k) * step_seconds(step.days), kSecondTolerance) << "point " << k;
        ASSERT_EQ(point, grid.point(k)) << "point " << k;
        if (interval.code != INTERVAL_DAY) continue;
        double written = day_date_in_whole_seconds(point, TIME_TOLERANCE);
        double whole = std::round((written - std::floor(written)) * QOR_SECONDS_PER_DAY);
        ASSERT_EQ(written, std::floor(written) + whole / QOR_SECONDS_PER_DAY) << "point " << k;
      }
    }
  }
}

// The amount of k steps is the double nearest to the decimal, in one rounding.
TEST(UsageGrid, OffsetsAreTheDecimalsMeant) {
  EXPECT_EQ(usage_grid_offset(INTERVAL_DAY, 0.1, 3, nullptr), 0.3);  // 3 x 0.1 is 0.30000000000000004
  EXPECT_EQ(usage_grid_offset(INTERVAL_DAY, 0.1, 70, nullptr), 7.0);
  EXPECT_EQ(usage_grid_offset(INTERVAL_DTHOUR, 0.1, 7, nullptr), 0.7);
  EXPECT_EQ(usage_grid_offset(INTERVAL_DAY, 1.0 / 3.0, 3000, nullptr), 1000.0);
  // no whole seconds in it: k x step as it is
  EXPECT_EQ(usage_grid_offset(INTERVAL_DAY, 1e-7, 3, nullptr), 3 * 1e-7);
  EXPECT_EQ(usage_grid_offset(INTERVAL_BLANK, 0.1, 3, nullptr), 3 * 0.1);
}

// Monday to Friday in day units with a holiday on each Wednesday of the first weeks: every
// point lies on a work day and k steps of work after the first.
TEST(UsageGrid, PointsOnAWorkCalendarAreStepsOfWorkFromTheFirst) {
  auto calendar = monday_to_friday_days();
  std::vector<Period> holidays;
  for (double wednesday = kFirstDay + 2; wednesday < kFirstDay + 7 * 40; wednesday += 7)
    holidays.push_back({wednesday, wednesday + 1});
  calendar->set_holidays(holidays);
  CalendarContext context{};
  context.interval_code = INTERVAL_DAY;
  context.unit_kind = TIME_UNIT_DAYS;
  context.unit_length = 1.0;
  holiday_normalise(&context, &calendar->definition);
  const CalendarDefinition* d = &calendar->definition;
  for (const Step& step : kStepSizes) {
    SCOPED_TRACE(step.name);
    UsageGrid grid(INTERVAL_WEEKDAY, step.days, kFirstDay, d, holidays_of(d));
    for (int64_t k = 0; k <= kSteps; ++k) {
      double point = grid.next();
      double work = calendar_duration_with_holidays(INTERVAL_WEEKDAY, kFirstDay, point, d, holidays_of(d));
      ASSERT_NEAR(work * QOR_SECONDS_PER_DAY, static_cast<double>(k) * step_seconds(step.days), kSecondTolerance)
          << "point " << k;
      ASSERT_EQ(point, calendar_add_with_holidays(INTERVAL_WEEKDAY, point, 0.0, d, holidays_of(d), CALENDAR_START))
          << "point " << k << " is not in work";
    }
  }
}

// Monday to Friday 08:00 to 16:00 in seconds: a tenth of a work day is 2,880 seconds of work.
TEST(UsageGrid, PointsInWorkSecondsAreStepsOfWorkFromTheFirst) {
  auto calendar = monday_to_friday_seconds({{28800, 57600}}, 28800);
  const CalendarDefinition* d = &calendar->definition;
  double first = kFirstDay * QOR_SECONDS_PER_DAY + 28800;
  for (const Step& step : kStepSizes) {
    SCOPED_TRACE(step.name);
    UsageGrid grid(INTERVAL_DTDAY, step.days, first, d, holidays_of(d));
    double work_step = std::round(step.days * 28800);
    for (int64_t k = 0; k <= kSteps; ++k) {
      double point = grid.next();
      ASSERT_EQ(calendar_work_seconds(first, point, d), static_cast<double>(k) * work_step) << "point " << k;
      ASSERT_EQ(point, std::round(point)) << "point " << k;
    }
  }
}

// Month steps go on from the point before: a day clipped to a shorter month carries on.
TEST(UsageGrid, MonthStepsCarryAClippedDayOn) {
  qor::test::FakeHost host;
  double first = host_date_make(1, 31, 2027);
  UsageGrid grid(INTERVAL_MONTH, 1.0, first, nullptr, HolidayList{nullptr, 0});
  const double expected[] = {first, host_date_make(3, 1, 2027), host_date_make(4, 1, 2027), host_date_make(5, 1, 2027)};
  for (int64_t k = 0; k < 4; ++k) {
    EXPECT_EQ(grid.next(), expected[k]) << "point " << k;
    EXPECT_EQ(grid.point(k), expected[k]) << "point " << k;
  }
}

}  // namespace
}  // namespace zep::test

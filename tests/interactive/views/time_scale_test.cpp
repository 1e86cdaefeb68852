// Tests the shared time scale: the interval a project opens with, the unit factors, and the
// span test at the edge of the pixel range.
#include "interactive/views/time_scale.h"

#include <gtest/gtest.h>

#include "calendar/interval_code.h"
#include "tests/base/step_pools.h"

namespace zq {
namespace {

// Each test case gets the set-up and tear-down of the StepPools base; the tests add nothing to it.
class TimeScaleTest : public zep::test::StepPools {};

// Each case is traced through opening_interval and then interval_unit_factor. For example,
// INTERVAL_DAY under DATETIME becomes INTERVAL_DTDAY with 86400 seconds a unit, and the
// lower-case, blank-padded "datetime  " is matched like "DATETIME". The option -1 under MMDDYY
// gives INTERVAL_BLANK with a factor of 1. A DATE month is 365/12 days, and a DATETIME month is
// 365/12 × 86400 = 2628000 seconds.
TEST_F(TimeScaleTest, OpeningIntervalFollowsTheOptionAndTheDateFormat) {
  struct Case {
    int32_t option;
    const char* format;
    int32_t interval;
    double factor;
  } cases[] = {
      {zep::INTERVAL_DAY, "DATETIME", zep::INTERVAL_DTDAY, 86400.0},
      {zep::INTERVAL_MONTH, "datetime  ", zep::INTERVAL_DTMONTH, 2628000.0},
      {zep::INTERVAL_WORKDAY, "DATE", zep::INTERVAL_DAY, 1.0},
      {zep::INTERVAL_WORKDAY, "TIME", zep::INTERVAL_HOUR, 3600.0},
      {zep::INTERVAL_WEEKDAY, "DATETIME", zep::INTERVAL_DTDAY, 86400.0},
      {-1, "MMDDYY", zep::INTERVAL_BLANK, 1.0},
      {zep::INTERVAL_WEEK, "DATE", zep::INTERVAL_WEEK, 7.0},
      {zep::INTERVAL_MONTH, "DATE", zep::INTERVAL_MONTH, 365.0 / 12.0},
      {zep::INTERVAL_DTHOUR, "DATETIME", zep::INTERVAL_DTHOUR, 3600.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.option));
    const int32_t interval = opening_interval(c.option, c.format);
    EXPECT_EQ(interval, c.interval);
    EXPECT_DOUBLE_EQ(interval_unit_factor(interval), c.factor);
  }
}

// A month step goes by the calendar, not by the 365/12 factor: one month back from the first of
// March lands 28 days earlier. Three week steps back are 21 days.
TEST_F(TimeScaleTest, MonthlyIntervalsStepByTheCalendar) {
  const double first_of_march_2027 = 24531.0;
  EXPECT_DOUBLE_EQ(step_time(zep::INTERVAL_MONTH, 365.0 / 12.0, first_of_march_2027, -1), first_of_march_2027 - 28);
  EXPECT_DOUBLE_EQ(step_time(zep::INTERVAL_WEEK, 7.0, first_of_march_2027, -3), first_of_march_2027 - 21);
}

// From 100 to 110 is 10 units; with the three units before the range that makes 13 units, at 24
// pixels each.
TEST_F(TimeScaleTest, TheSpanCountsThreeUnitsBeforeTheRange) {
  EXPECT_DOUBLE_EQ(span_pixels(100.0, 110.0, 24, zep::INTERVAL_BLANK, 1.0), 13.0 * 24);
  const double widest = kLargestSpan;
  // A span of exactly kLargestSpan is still accepted, and one unit more is refused.
  EXPECT_FALSE(span_too_wide(widest, span_tolerance(widest)));
  EXPECT_TRUE(span_too_wide(widest + 1.0, span_tolerance(widest + 1.0)));
}

}  // namespace
}  // namespace zq

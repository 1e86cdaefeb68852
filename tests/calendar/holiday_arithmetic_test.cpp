// Hand tables of the arithmetic over holidays (day units, Monday to Friday unless said).
#include "calendar/holiday_arithmetic.h"

#include <gtest/gtest.h>

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/holiday_finalise.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "tests/calendar/test_calendar.h"

namespace zep::test {
namespace {

// Day 10 is a Monday, day 14 a Friday, day 17 the Monday after.
std::unique_ptr<TestCalendar> with_holidays(std::unique_ptr<TestCalendar> c, const std::vector<Period>& raw) {
  c->set_holidays(raw);
  CalendarContext context{};
  context.interval_code = INTERVAL_DAY;
  context.unit_kind = TIME_UNIT_DAYS;
  context.unit_length = 1.0;
  holiday_normalise(&context, &c->definition);
  return c;
}

TEST(HolidayArithmetic, SevenDayWeekHolidayIsJumped) {
  auto c = with_holidays(day_calendar({true, true, true, true, true, true, true}), {{10, 12}});
  const CalendarDefinition* d = &c->definition;
  EXPECT_EQ(calendar_add_with_holidays(INTERVAL_DAY, 9, 2, d, holidays_of(d), CALENDAR_START), 13);
  EXPECT_EQ(calendar_duration_with_holidays(INTERVAL_DAY, 9, 13, d, holidays_of(d)), 2);
}

TEST(HolidayArithmetic, HolidaysAreJumpedAndWeekendsMergeThem) {
  // Monday 10, Friday 14 and Monday 17 off: Friday's holiday reaches over the weekend to
  // Monday's, so the two merge and no work lies between them.
  auto c = with_holidays(monday_to_friday_days(), {{17, 18}, {10, 11}, {14, 15}});
  const CalendarDefinition* d = &c->definition;
  ASSERT_EQ(d->holiday_count, 2);
  EXPECT_EQ(d->holidays[1].start, 14);
  EXPECT_EQ(d->holidays[1].end, 18);
  EXPECT_EQ(d->holidays[1].accumulated_work, 3);  // Tuesday to Thursday
  HolidayList h = holidays_of(d);
  struct Case {
    double a, days;
    int32_t flags;
    double expected;
  };
  const Case cases[] = {
      {10, 0, CALENDAR_START, 11},                                  // out of the holiday into work
      {10, 1, CALENDAR_START, 12},   {11, 3, CALENDAR_START, 18},   // Thursday's end passes both holiday days
      {11, 3, CALENDAR_FINISH, 14},                                 // ... or stops at it
      {11, 4, CALENDAR_FINISH, 19},  {19, -2, CALENDAR_START, 13},  // back over the holidays
      {19, -1, CALENDAR_FINISH, 14},                                // back to the end of the work before the holidays
      {15, 0, CALENDAR_FINISH, 14},  // Saturday inside the holiday: back to the end of Thursday
      {8, 3, CALENDAR_START, 18},    // from Saturday: Tuesday to Thursday, then the holidays
  };
  for (const Case& k : cases) {
    EXPECT_EQ(calendar_add_with_holidays(INTERVAL_DAY, k.a, k.days, d, h, k.flags), k.expected)
        << k.a << " + " << k.days << " flags " << k.flags;
  }
  EXPECT_EQ(calendar_duration_with_holidays(INTERVAL_DAY, 10, 21, d, h), 6);
  EXPECT_EQ(calendar_duration_with_holidays(INTERVAL_DAY, 21, 10, d, h), -6);
  EXPECT_EQ(calendar_duration_with_holidays(INTERVAL_DAY, 15, 17, d, h), 0);
}

// Both times between two holidays: the accumulated work of the holiday after the earlier time
// was subtracted from that of the one before it, giving 1 for two days of work.
TEST(HolidayArithmetic, DurationBetweenTwoHolidaysCountsTheGapOnly) {
  auto c = with_holidays(monday_to_friday_days(), {{10, 11}, {14, 15}});
  const CalendarDefinition* d = &c->definition;
  EXPECT_EQ(calendar_duration_with_holidays(INTERVAL_DAY, 11, 13, d, holidays_of(d)), 2);
  EXPECT_EQ(calendar_duration_with_holidays(INTERVAL_DAY, 13, 11, d, holidays_of(d)), -2);
}

// Part-day steps in days before a holiday: Monday 5 April 2027 (day 24566) with Thursday
// 8 April off. The work up to the holiday is worked out from dates with a time of day, whose
// rounding leaves the amount to add from the holiday a hair off a whole number of days: that
// must neither add a day more nor stop on the holiday.
TEST(HolidayArithmetic, PartDayStepsBeforeAHolidayLoseNoDay) {
  constexpr double kMonday = 24566, kTuesday = 24567, kThursday = 24569, kFriday = 24570;
  auto c = with_holidays(monday_to_friday_days(), {{kThursday, kFriday}});
  const CalendarDefinition* d = &c->definition;
  double evening = kMonday;  // 21:36 as nine steps of a tenth of a day reach it, a hair early
  for (int k = 0; k < 9; ++k) evening += 0.1;
  struct Case {
    double a, days;
    int32_t flags;
    double expected;
  };
  const Case cases[] = {
      {evening, 0.1, CALENDAR_START, kTuesday},  // the last tenth of Monday
      {evening, 0.1, CALENDAR_FINISH, kTuesday},
      {evening, 0.35, CALENDAR_START, kTuesday + 0.25},
      {kMonday, 1 - 1e-9, CALENDAR_START, kTuesday},
      {kMonday, 3 - 5e-7, CALENDAR_START, kFriday},         // a hair short of the holiday passes it
      {kMonday, 3 - 5e-7, CALENDAR_FINISH, kThursday},      // ... or stops at the end of Wednesday
      {kFriday, -5e-7, CALENDAR_START, kFriday},            // back a hair: still after the holiday
      {kFriday + 0.5, -1.5, CALENDAR_START, kTuesday + 1},  // back over it to Wednesday
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(calendar_add_with_holidays(INTERVAL_DAY, k.a, k.days, d, holidays_of(d), k.flags), k.expected, 1e-9)
        << k.a << " + " << k.days << " flags " << k.flags;
  }
  EXPECT_NEAR(calendar_duration_with_holidays(INTERVAL_DAY, evening, kFriday + 0.5, d, holidays_of(d)), 2.6, 1e-9);
}

TEST(HolidayArithmetic, WorkSecondsHolidayInTheMiddleOfADay) {
  constexpr double kHour = 3600;
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  double monday = 3 * 86400.0;
  c->set_holidays({{monday + 12 * kHour, monday + 14 * kHour}});
  CalendarContext context{};
  context.interval_code = INTERVAL_DTDAY;
  context.unit_kind = TIME_UNIT_SECONDS;
  holiday_normalise(&context, &c->definition);
  const CalendarDefinition* d = &c->definition;
  EXPECT_EQ(calendar_add_with_holidays(INTERVAL_DTHOUR, monday + 9 * kHour, 3, d, holidays_of(d), CALENDAR_START),
            monday + 14 * kHour);
  EXPECT_EQ(calendar_add_with_holidays(INTERVAL_DTHOUR, monday + 9 * kHour, 3, d, holidays_of(d), CALENDAR_FINISH),
            monday + 12 * kHour);
  EXPECT_DOUBLE_EQ(calendar_duration_with_holidays(INTERVAL_DTDAY, monday, monday + 86400, d, holidays_of(d)), 0.75);
}

// Work days of eight hours with Tuesday 11 and Thursday 13 off: a duration from Monday to Friday
// is Monday's part, Wednesday and Friday's part. Their seconds are added before the one division,
// so the duration is the decimal a planner wrote (1.8 days, not 1.7999999999999998 as the sum of
// 0.2, 1 and 0.6 days gives).
TEST(HolidayArithmetic, WorkSecondsAcrossHolidaysDivideOnce) {
  constexpr double kHour = 3600;
  constexpr double kMonday = 10 * 86400.0, kFriday = 14 * 86400.0;
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  c->set_holidays({{11 * 86400.0, 12 * 86400.0}, {13 * 86400.0, 14 * 86400.0}});
  CalendarContext context{};
  context.interval_code = INTERVAL_WORKDAY;
  context.unit_kind = TIME_UNIT_SECONDS;
  holiday_normalise(&context, &c->definition);
  const CalendarDefinition* d = &c->definition;
  struct Case {
    int32_t code;
    double from, to, expected;
  };
  const Case cases[] = {
      {INTERVAL_WORKDAY, kMonday + 16.2 * kHour, kFriday + 11.4 * kHour, 1.4},  // 0.1 + 1 + 0.3
      {INTERVAL_DTDAY, kMonday + 15.4 * kHour, kFriday + 13.8 * kHour, 1.8},    // 0.2 + 1 + 0.6
      {INTERVAL_DTWRKDAY, kFriday + 13.8 * kHour, kMonday + 15.4 * kHour, -1.8},
      {INTERVAL_DTHOUR, kMonday + 16 * kHour, kFriday + 9.3 * kHour, 9.3},
      {INTERVAL_DTSECOND, kMonday + 16 * kHour, kFriday + 9.3 * kHour, 33480},
  };
  for (const Case& k : cases)
    EXPECT_EQ(calendar_duration_with_holidays(k.code, k.from, k.to, d, holidays_of(d)), k.expected)
        << "code " << k.code << " from " << k.from << " to " << k.to;
}

TEST(HolidayArithmetic, MissingInputsGiveMissing) {
  auto c = with_holidays(monday_to_friday_days(), {{10, 11}});
  const CalendarDefinition* d = &c->definition;
  EXPECT_TRUE(
      is_missing(calendar_add_with_holidays(INTERVAL_DAY, MISSING_VALUE, 1, d, holidays_of(d), CALENDAR_START)));
  EXPECT_TRUE(
      is_missing(calendar_add_with_holidays(INTERVAL_DAY, 9, MISSING_VALUE, d, holidays_of(d), CALENDAR_START)));
  EXPECT_TRUE(is_missing(calendar_duration_with_holidays(INTERVAL_DAY, MISSING_VALUE, 9, d, holidays_of(d))));
}

TEST(HolidayArithmetic, AnEmptyListIsPlainCalendarArithmetic) {
  auto c = monday_to_friday_days();
  const CalendarDefinition* d = &c->definition;
  EXPECT_EQ(calendar_add_with_holidays(INTERVAL_DAY, 7, 1, d, HolidayList{nullptr, 0}, CALENDAR_START), 10);
  EXPECT_EQ(calendar_duration_with_holidays(INTERVAL_DAY, 7, 10, d, holidays_of(nullptr)), 1);
}

}  // namespace
}  // namespace zep::test

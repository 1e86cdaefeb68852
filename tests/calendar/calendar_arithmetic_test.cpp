// Hand tables of the calendar arithmetic: day counting and day stepping on a Monday-to-Friday
// calendar, work seconds with a lunch break and a night shift, plain arithmetic, missing
// inputs, days before the epoch, and amounts brought back to whole seconds of work.
#include "calendar/calendar_arithmetic.h"

#include <gtest/gtest.h>

#include "base/missing_value.h"
#include "calendar/calendar_time.h"
#include "calendar/interval_code.h"
#include "tests/calendar/test_calendar.h"

namespace zep::test {
namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
// Day 0 (1 January 1960) is a Friday; day 3 a Monday.
constexpr double kFriday = 0, kSaturday = 1, kMonday = 3, kTuesday = 4, kNextFriday = 7;

double at(double day, double hours) { return day * kDay + hours * kHour; }

TEST(CalendarTime, WeekdaysAroundTheEpoch) {
  struct Case {
    double day;
    int32_t weekday;
  };
  const Case cases[] = {{0, 5},
                        {1, 6},
                        {2, 0},
                        {3, 1},
                        {-1, 4},
                        {-5, 0},
                        {-6, 6},
                        {-7, 5},
                        {-700, 5},
                        // where the integer remainder gives way to the floating one (2^52 = 2 mod 7)
                        {0x1p52 - 1, 6},
                        {0x1p52, 0},
                        {-(0x1p52 - 1), 4},
                        {-0x1p52, 3}};
  for (const Case& c : cases) EXPECT_EQ(weekday_of_day(c.day), c.weekday) << "day " << c.day;
}

TEST(CalendarTime, TimesBeforeTheEpochBelongToTheEarlierDay) {
  EXPECT_EQ(day_of_datetime(-1.0), -1.0);
  EXPECT_EQ(day_of_date(-0.5), -1.0);
  EXPECT_EQ(day_of_date(2.9999999999999996), 3.0);
}

TEST(CalendarDuration, DayCountsWorkDays) {
  auto c = monday_to_friday_days();
  struct Case {
    double a, b, expected;
  };
  const Case cases[] = {
      {kFriday, kNextFriday, 5},       // day 0 to day 7
      {kSaturday, kMonday, 0},         // the weekend
      {kMonday, kMonday + 14, 10},     // two whole weeks
      {kNextFriday, kFriday, -5},      // reversed
      {-7, 0, 5},                      // the week before the epoch
      {-3, -1, 2},                     // Tuesday to Thursday before the epoch
      {kMonday + 0.5, kTuesday, 0.5},  // fractions count as they stand
  };
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(calendar_duration(INTERVAL_DAY, k.a, k.b, &c->definition), k.expected) << k.a << " to " << k.b;
    EXPECT_DOUBLE_EQ(calendar_duration(INTERVAL_WEEKDAY, k.a, k.b, &c->definition), k.expected);
  }
}

TEST(CalendarAdd, DayStepping) {
  auto c = monday_to_friday_days();
  struct Case {
    double a, d;
    int32_t flags;
    double expected;
  };
  const Case cases[] = {
      {kMonday, 1, CALENDAR_START, kTuesday},
      {kMonday, 1, CALENDAR_FINISH, kTuesday},
      {kFriday, 1, CALENDAR_START, kMonday},       // over the weekend
      {kFriday, 1, CALENDAR_FINISH, kSaturday},    // the end of Friday
      {kSaturday, 0, CALENDAR_START, kMonday},     // into work
      {kSaturday, 0, CALENDAR_FINISH, kSaturday},  // back to the end of Friday
      {kMonday, 0, CALENDAR_FINISH, kSaturday},    // Monday's start is Friday's end
      {kMonday, 5, CALENDAR_START, kMonday + 7},
      {kMonday, 12, CALENDAR_START, kMonday + 16},
      {kMonday, -1, CALENDAR_START, kFriday},
      {kMonday, -6, CALENDAR_START, -7},  // the Friday a week before the epoch
      {kMonday + 0.5, 0.75, CALENDAR_START, kTuesday + 0.25},
      {kMonday, 0.5, CALENDAR_FINISH, kMonday + 0.5},
  };
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(calendar_add(INTERVAL_DAY, k.a, k.d, &c->definition, k.flags), k.expected)
        << k.a << " + " << k.d << " flags " << k.flags;
  }
}

// Dates with a time of day in runs counted in days: a work day's time of day is its part of
// the day's work, a time on a day off stands where the next work starts, and the end of a work
// day is (start semantics) the start of the next one.
TEST(CalendarAdd, DayStepsAtPartDayTimes) {
  auto c = monday_to_friday_days();
  struct Case {
    double a, d;
    int32_t flags;
    double expected;
  };
  const Case cases[] = {
      {kFriday + 0.9, 0.1, CALENDAR_START, kMonday},        // Friday's end: on to Monday
      {kFriday + 0.9, 0.1, CALENDAR_FINISH, kSaturday},     // ... or the end of Friday
      {kFriday + 0.9, 0.5, CALENDAR_START, kMonday + 0.4},  // the rest of Friday, then Monday
      {kFriday + 0.9, 0.5, CALENDAR_FINISH, kMonday + 0.4}, {kFriday + 0.75, 1.25, CALENDAR_START, kTuesday},
      {kSaturday + 0.5, 0, CALENDAR_START, kMonday},  // from the weekend into work
      {kSaturday + 0.5, 0, CALENDAR_FINISH, kSaturday},     {kSaturday + 0.5, 0.5, CALENDAR_START, kMonday + 0.5},
      {kSaturday + 0.5, 1, CALENDAR_FINISH, kSaturday + 3},  // the end of Monday
      {kMonday + 0.4, -0.5, CALENDAR_START, kFriday + 0.9},  // back over the weekend
      {kMonday + 0.4, -0.4, CALENDAR_START, kMonday},       {kMonday + 0.4, -0.4, CALENDAR_FINISH, kSaturday},
      {kMonday, 1 - 1e-9, CALENDAR_START, kTuesday},  // a hair below a whole day adds no day more
      {kMonday, 2 + 1e-9, CALENDAR_START, kMonday + 2},     {kTuesday, -(1 - 1e-9), CALENDAR_START, kMonday},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(calendar_add(INTERVAL_DAY, k.a, k.d, &c->definition, k.flags), k.expected, 1e-9)
        << k.a << " + " << k.d << " flags " << k.flags;
    EXPECT_NEAR(calendar_add(INTERVAL_WEEKDAY, k.a, k.d, &c->definition, k.flags), k.expected, 1e-9);
  }
}

// Spans that start or end at a time of day: the part of a day off holds no work, so a span
// within a weekend counts none and no span counts less than none.
TEST(CalendarDuration, DaySpansAtPartDayTimes) {
  auto c = monday_to_friday_days();
  struct Case {
    double a, b, expected;
  };
  const Case cases[] = {
      {kSaturday + 0.9, kSaturday + 1, 0},  // the last tenth of Saturday
      {kSaturday + 0.5, kMonday, 0},
      {kSaturday + 0.25, kSaturday + 0.75, 0},
      {kFriday + 0.9, kSaturday + 0.5, 0.1},  // the rest of Friday
      {kFriday + 0.9, kMonday + 0.25, 0.35},
      {kSaturday + 0.5, kTuesday + 0.5, 1.5},
      {kNextFriday + 1.5, kMonday + 0.5, -4.5},  // reversed, from the next Saturday
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(calendar_duration(INTERVAL_DAY, k.a, k.b, &c->definition), k.expected, 1e-9) << k.a << " to " << k.b;
    EXPECT_NEAR(calendar_duration(INTERVAL_WEEKDAY, k.a, k.b, &c->definition), k.expected, 1e-9);
  }
}

TEST(CalendarAdd, DtdayFromMondayMorning) {
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  EXPECT_EQ(calendar_add(INTERVAL_DTDAY, at(kMonday, 9), 1, &c->definition, CALENDAR_START), at(kTuesday, 9));
  EXPECT_EQ(calendar_add(INTERVAL_DTDAY, at(kMonday, 9), 1, &c->definition, CALENDAR_FINISH), at(kMonday, 17));
  EXPECT_EQ(calendar_add(INTERVAL_WORKDAY, at(kFriday, 13), 1, &c->definition, CALENDAR_START), at(kMonday, 13));
  EXPECT_EQ(calendar_add(INTERVAL_DTHOUR, at(kMonday, 9), -1, &c->definition, CALENDAR_START), at(kFriday, 16));
}

TEST(CalendarWorkSeconds, LunchBreak) {
  auto c = monday_to_friday_seconds({{8 * kHour, 12 * kHour}, {13 * kHour, 17 * kHour}}, 8 * kHour);
  struct Case {
    double a, b, hours;
  };
  const Case cases[] = {
      {at(kMonday, 8), at(kMonday, 17), 8},
      {at(kMonday, 11), at(kMonday, 14), 2},  // the lunch hour does not count
      {at(kMonday, 12), at(kMonday, 13), 0},
      {at(kFriday, 16), at(kMonday, 9), 2},          // over the weekend
      {at(kMonday, 10), at(kMonday + 21, 10), 120},  // three whole weeks
  };
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(calendar_work_seconds(k.a, k.b, &c->definition), k.hours * kHour);
  // Landing exactly on the lunch break: start semantics go on after it, finish semantics stop.
  EXPECT_EQ(calendar_add_work_seconds(at(kMonday, 8), 4 * kHour, &c->definition, CALENDAR_START), at(kMonday, 13));
  EXPECT_EQ(calendar_add_work_seconds(at(kMonday, 8), 4 * kHour, &c->definition, CALENDAR_FINISH), at(kMonday, 12));
}

// Amounts counted by subtraction (3 - 1.2 is 1.7999999999999998) come back as whole seconds of
// work in the unit, so they equal the decimal the planner wrote; codes that count days or plain
// time, and amounts that are not whole seconds, stay as they are.
TEST(CalendarWholeWork, WorkSecondCodesDropTheNoiseOfSubtraction) {
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  struct Case {
    int32_t code;
    double amount, expected;
  };
  const Case cases[] = {
      {INTERVAL_DTDAY, 3.0 - 1.2, 1.8},
      {INTERVAL_WORKDAY, 3.0 - 1.7999999999999998, 1.2},
      {INTERVAL_DTWRKDAY, 3.0 - 2.4, 0.6},
      {INTERVAL_DTHOUR, 0.1 + 0.2, 0.3},
      {INTERVAL_DTMINUTE, 0.1 + 0.2, 0.3},
      {INTERVAL_DTSECOND, 7.000000000000001, 7.0},
      {INTERVAL_DTSECOND, 0.5, 0.5},         // half a second of work is kept
      {INTERVAL_DTDAY, 1.00001, 1.00001},    // 28800.288 seconds: not whole, kept
      {INTERVAL_DAY, 3.0 - 1.2, 3.0 - 1.2},  // whole days: never touched
      {INTERVAL_WEEKDAY, 3.0 - 1.2, 3.0 - 1.2},
      {INTERVAL_HOUR, 0.1 + 0.2, 0.1 + 0.2},  // plain time
  };
  for (const Case& k : cases)
    EXPECT_EQ(calendar_whole_work(k.code, k.amount, &c->definition), k.expected)
        << "code " << k.code << " amount " << k.amount;
  EXPECT_TRUE(is_missing(calendar_whole_work(INTERVAL_DTDAY, MISSING_VALUE, &c->definition)));
  EXPECT_EQ(calendar_whole_work(INTERVAL_DTDAY, 3.0 - 1.2, nullptr), 1.8);  // a plain day of 86400 seconds
}

// A float counted in a finer unit and divided by the unit length: whole seconds within the
// tolerance give the decimal in one division (88.20833 days of 365/12 per month are 2.9 months,
// where the amount with the noise of subtracting dates divides to 2.89999999999996); anything
// else is only divided.
TEST(WholeSecondsQuotient, WholeSecondsDivideInOneStep) {
  constexpr double kMonthDays = 365.0 / 12;
  constexpr double kDay = 86400.0;
  struct Case {
    double amount, unit_seconds, per, expected;
  };
  const Case cases[] = {
      {2.9 * kMonthDays + 1e-12, kDay, kMonthDays, 2.9},
      {2.9 - 4e-16, 28800.0, 1.0, 2.9},      // work days of eight hours
      {174.0 + 1e-13, 60.0, 60.0, 2.9},      // minutes of a run in hours
      {0.5, 1.0, 60.0, 0.5 / 60.0},          // half a second: only divided
      {1.00001, 28800.0, 2.0, 1.00001 / 2},  // 28800.288 seconds: only divided
      {3.0 - 1.2, 0.0, 1.0, 3.0 - 1.2},      // a code without seconds of work
      {3.0 - 1.2, 0.0, 4.0, (3.0 - 1.2) / 4.0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(whole_seconds_quotient(k.amount, k.unit_seconds, k.per), k.expected)
        << "amount " << k.amount << " unit " << k.unit_seconds << " per " << k.per;
  EXPECT_TRUE(is_missing(whole_seconds_quotient(MISSING_VALUE, kDay, kMonthDays)));
}

TEST(CalendarWorkSeconds, NightShiftAcrossMidnight) {
  // Sunday off, Monday from 22:00, Tuesday to Friday 00:00-06:00 and 22:00-24:00, Saturday to 06:00.
  WeekPeriods week;
  week[1] = {{22 * kHour, kDay}};
  for (int d = 2; d <= 5; ++d) week[d] = {{0, 6 * kHour}, {22 * kHour, kDay}};
  week[6] = {{0, 6 * kHour}};
  auto c = seconds_calendar(week, 8 * kHour);
  EXPECT_DOUBLE_EQ(c->definition.week_work, 40 * kHour);
  EXPECT_DOUBLE_EQ(calendar_work_seconds(at(kMonday, 22), at(kTuesday, 6), &c->definition), 8 * kHour);
  EXPECT_EQ(calendar_add(INTERVAL_WORKDAY, at(kMonday, 22), 1, &c->definition, CALENDAR_START), at(kTuesday, 22));
  EXPECT_EQ(calendar_add(INTERVAL_WORKDAY, at(kMonday, 22), 1, &c->definition, CALENDAR_FINISH), at(kTuesday, 6));
  EXPECT_EQ(calendar_add(INTERVAL_DTHOUR, at(kTuesday, 23), 2, &c->definition, CALENDAR_START), at(kTuesday + 1, 1));
}

// Finish semantics used to step back a whole second and add it again, which put a result
// within a second after a work start into the preceding non-work time.
TEST(CalendarWorkSeconds, FinishWithinASecondOfAWorkStart) {
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  EXPECT_DOUBLE_EQ(calendar_add_work_seconds(at(kMonday, 9), 0.5, &c->definition, CALENDAR_FINISH),
                   at(kMonday, 9) + 0.5);
  EXPECT_DOUBLE_EQ(calendar_add(INTERVAL_DTSECOND, at(kFriday, 17), 0.25, &c->definition, CALENDAR_FINISH),
                   at(kMonday, 9) + 0.25);
}

TEST(CalendarArithmetic, PlainCodesIgnoreTheCalendar) {
  auto c = monday_to_friday_days();
  struct Case {
    int32_t code;
    double a, d, sum;
  };
  const Case cases[] = {
      {INTERVAL_BLANK, 10, 2, 12}, {INTERVAL_SECOND, 10, 2, 12}, {INTERVAL_MINUTE, 0, 2, 120},
      {INTERVAL_HOUR, 0, 2, 7200}, {INTERVAL_WEEK, 1, 2, 15},    {INTERVAL_DTWEEK, 0, 0.5, 302400},
  };
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(calendar_add(k.code, k.a, k.d, &c->definition, CALENDAR_START), k.sum) << k.code;
    EXPECT_DOUBLE_EQ(calendar_duration(k.code, k.a, k.sum, &c->definition), k.d) << k.code;
  }
}

TEST(CalendarArithmetic, WithoutACalendarEverythingIsPlain) {
  EXPECT_DOUBLE_EQ(calendar_add(INTERVAL_DAY, kFriday, 1, nullptr, CALENDAR_START), kSaturday);
  EXPECT_DOUBLE_EQ(calendar_duration(INTERVAL_DTDAY, 0, 2 * kDay, nullptr), 2.0);
  EXPECT_DOUBLE_EQ(calendar_add(INTERVAL_DTHOUR, 0, 1.5, nullptr, CALENDAR_FINISH), 5400.0);
  EXPECT_DOUBLE_EQ(calendar_work_seconds(10, 4, nullptr), -6.0);
}

TEST(CalendarArithmetic, MissingResults) {
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  auto empty = seconds_calendar(WeekPeriods{}, 8 * kHour);
  const CalendarDefinition* d = &c->definition;
  EXPECT_TRUE(is_missing(calendar_add(INTERVAL_DTDAY, MISSING_VALUE, 1, d, CALENDAR_START)));
  EXPECT_TRUE(is_missing(calendar_add(INTERVAL_DTDAY, 0, MISSING_VALUE, d, CALENDAR_START)));
  EXPECT_TRUE(is_missing(calendar_duration(INTERVAL_DTDAY, MISSING_VALUE, 0, d)));
  EXPECT_TRUE(is_missing(calendar_duration(INTERVAL_DAY, 0, MISSING_VALUE, nullptr)));
  EXPECT_TRUE(is_missing(calendar_add(INTERVAL_WORKDAY, 0, 1, &empty->definition, CALENDAR_START)));
  EXPECT_TRUE(is_missing(calendar_add(20, 0, 1, d, CALENDAR_START)));
  EXPECT_TRUE(is_missing(calendar_duration(-1, 0, 1, d)));
  EXPECT_EQ(calendar_duration(INTERVAL_DTDAY, 0, kDay, &empty->definition), 0.0);
  EXPECT_EQ(calendar_duration(INTERVAL_DTDAY, 5, 5, d), 0.0);
}

// Amounts so large that doubles lose the part left after whole weeks walked day by day for
// practically ever.
TEST(CalendarArithmetic, HugeAmountsEndAtOnce) {
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 8 * kHour);
  auto days = monday_to_friday_days();
  double later = calendar_add(INTERVAL_DTSECOND, 0, 1e300, &c->definition, CALENDAR_START);
  EXPECT_TRUE(is_missing(later) || later > 1e299);
  EXPECT_TRUE(is_missing(calendar_add(INTERVAL_DTSECOND, 0, -3.3e250, &c->definition, CALENDAR_START)));
  double earlier = calendar_add(INTERVAL_DAY, 0, -1e300, &days->definition, CALENDAR_FINISH);
  EXPECT_TRUE(is_missing(earlier) || earlier < -1e299);
  EXPECT_GT(calendar_duration(INTERVAL_DAY, -1e300, 1e300, &days->definition), 0);
}

TEST(CalendarArithmetic, ZeroDayLengthGivesMissingDurations) {
  auto c = monday_to_friday_seconds({{9 * kHour, 17 * kHour}}, 0.0);
  EXPECT_TRUE(is_missing(calendar_duration(INTERVAL_DTDAY, 0, kDay, &c->definition)));
}

}  // namespace
}  // namespace zep::test

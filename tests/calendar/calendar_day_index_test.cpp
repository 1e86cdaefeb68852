// Tests of the calendars' day index: on every calendar it accepts, its additions and work
// counts must equal the holiday arithmetic's to the value (random day calendars and holidays,
// whole times on both sides of the epoch, amounts either way, both semantics, ranges that grow
// both ways); what it cannot answer exactly it must decline.
#include "calendar/calendar_day_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/checked_calendar.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "tests/calendar/module_step.h"
#include "tests/calendar/test_calendar.h"
#include "tests/support/fake_host.h"

namespace zep::test {
namespace {

constexpr int kCalendars = 60;

// A calendar in day units with random work days and up to eight holidays (some overlapping,
// some on days off), finalised as a run finalises them.
std::unique_ptr<TestCalendar> random_day_calendar(std::mt19937& random, int32_t code) {
  std::array<bool, 7> works{};
  while (std::none_of(works.begin(), works.end(), [](bool w) { return w; }))
    for (bool& w : works) w = std::bernoulli_distribution(0.6)(random);
  auto calendar = day_calendar(works);
  std::vector<Period> spans;
  int n = std::uniform_int_distribution<int>(0, 8)(random);
  for (int i = 0; i < n; ++i) {
    double start = std::uniform_int_distribution<int>(-150, 200)(random);
    spans.push_back({start, start + std::uniform_int_distribution<int>(1, 6)(random)});
  }
  calendar->set_holidays(spans);
  finalise_holidays(*calendar, code, TIME_UNIT_DAYS, HolidayFinalise::Normal);
  return calendar;
}

using CalendarDayIndexTest = ModuleStepTest;

TEST_F(CalendarDayIndexTest, AgreesWithTheHolidayArithmeticOnWholeDays) {
  std::mt19937 random(21);
  for (int n = 0; n < kCalendars; ++n) {
    int32_t code = n % 2 == 0 ? INTERVAL_DAY : INTERVAL_WEEKDAY;
    auto calendar = random_day_calendar(random, code);
    const CalendarDefinition* d = &calendar->definition;
    run(code, [&](ProjectContext* c) {
      for (double a = -220; a <= 260; a += 1) {
        for (double work = -30; work <= 30; work += 1) {
          for (int32_t flags : {CALENDAR_START, CALENDAR_FINISH}) {
            double got = 0.0;
            ASSERT_TRUE(day_index_add(c->calendar, a, work, d, flags, &got)) << a << " " << work;
            double expected = calendar_add_with_holidays(code, a, work, d, holidays_of(d), flags);
            ASSERT_EQ(got, expected) << "calendar " << n << " a " << a << " work " << work << " flags " << flags;
            // the range now holds the answer: the inline path gives it as well
            double at_hand = 0.0;
            ASSERT_TRUE(day_index_add_at_hand(c->calendar, a, work, d, flags, &at_hand));
            ASSERT_EQ(at_hand, expected) << "calendar " << n << " a " << a << " work " << work << " flags " << flags;
          }
        }
        for (double b = a - 40; b <= a + 40; b += 1) {
          double got = 0.0;
          ASSERT_TRUE(day_index_duration(c->calendar, a, b, d, &got));
          ASSERT_EQ(got, calendar_duration_with_holidays(code, a, b, d, holidays_of(d)))
              << "calendar " << n << " a " << a << " b " << b;
        }
      }
    });
  }
}

TEST_F(CalendarDayIndexTest, GrowsItsRangeBothWays) {
  std::mt19937 random(5);
  auto calendar = random_day_calendar(random, INTERVAL_WEEKDAY);
  const CalendarDefinition* d = &calendar->definition;
  run(INTERVAL_WEEKDAY, [&](ProjectContext* c) {
    // first near the epoch, then decades later and earlier, then an amount of many years
    const double cases[][2] = {{10, 3}, {20000, 4}, {-15000, -7}, {100, 9000}, {5000, -9000}};
    for (const auto& [a, work] : cases) {
      for (int32_t flags : {CALENDAR_START, CALENDAR_FINISH}) {
        double got = 0.0;
        ASSERT_TRUE(day_index_add(c->calendar, a, work, d, flags, &got));
        EXPECT_EQ(got, calendar_add_with_holidays(INTERVAL_WEEKDAY, a, work, d, holidays_of(d), flags))
            << a << " " << work;
      }
      double span = 0.0;
      ASSERT_TRUE(day_index_duration(c->calendar, a, -a, d, &span));
      EXPECT_EQ(span, calendar_duration_with_holidays(INTERVAL_WEEKDAY, a, -a, d, holidays_of(d)));
    }
  });
}

TEST_F(CalendarDayIndexTest, DeclinesWhatItCannotAnswerExactly) {
  auto days = monday_to_friday_days();
  auto seconds = monday_to_friday_seconds({{9 * 3600.0, 17 * 3600.0}}, 8 * 3600.0);
  auto half_holiday = monday_to_friday_days();
  half_holiday->set_holidays({{10.5, 12.0}});
  struct Case {
    const char* what;
    int32_t code;
    const CalendarDefinition* calendar;
    double a;
    double work;
  };
  const Case cases[] = {
      {"work-time interval", INTERVAL_DTDAY, &days->definition, 10, 2},
      {"calendar in seconds", INTERVAL_DAY, &seconds->definition, 10, 2},
      {"holiday on part of a day", INTERVAL_DAY, &half_holiday->definition, 10, 2},
      {"no calendar", INTERVAL_DAY, nullptr, 10, 2},
      {"time within a day", INTERVAL_DAY, &days->definition, 10.5, 2},
      {"part of a day of work", INTERVAL_DAY, &days->definition, 10, 2.25},
      {"no bound", INTERVAL_DAY, &days->definition, 1.7976931348623157e308, 2},
      {"missing time", INTERVAL_DAY, &days->definition, MISSING_VALUE, 2},
      {"beyond the longest range", INTERVAL_DAY, &days->definition, 10, 4e6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    run(k.code, [&](ProjectContext* c) {
      double got = 0.0;
      EXPECT_FALSE(day_index_add(c->calendar, k.a, k.work, k.calendar, CALENDAR_START, &got));
      EXPECT_FALSE(day_index_add_at_hand(c->calendar, k.a, k.work, k.calendar, CALENDAR_START, &got));
      EXPECT_FALSE(day_index_duration(c->calendar, k.a, k.a + k.work, k.calendar, &got));
    });
  }
}

TEST_F(CalendarDayIndexTest, FollowsAChangeOfHolidays) {
  auto calendar = monday_to_friday_days();
  const CalendarDefinition* d = &calendar->definition;
  const double monday = 3.0;  // day 0 is a Friday
  run(INTERVAL_DAY, [&](ProjectContext* c) {
    double got = 0.0;
    ASSERT_TRUE(day_index_add(c->calendar, monday, 2, d, CALENDAR_START, &got));
    EXPECT_EQ(got, monday + 2);
    calendar->set_holidays({{monday, monday + 1}, {monday + 7, monday + 8}});
    ASSERT_TRUE(day_index_add(c->calendar, monday, 2, d, CALENDAR_START, &got));
    EXPECT_EQ(got, monday + 3);
    // the checked step of the passes goes through the index as well
    EXPECT_EQ(checked_add_finish(c, monday, 5, d), monday + 9);
    EXPECT_EQ(checked_work(c, monday, monday + 14, d), 8.0);
    // one holiday less in the same array: only the count tells the change
    calendar->set_holidays({{monday, monday + 1}});
    ASSERT_EQ(d->holidays, calendar->holidays.data());
    EXPECT_EQ(checked_add_finish(c, monday, 5, d), monday + 8);
    EXPECT_EQ(checked_work(c, monday, monday + 14, d), 9.0);
  });
}

// The passes step on several calendars in turn; each step must take its own calendar's index, and
// a calendar whose weekday now points at another pattern must get a new one.
TEST_F(CalendarDayIndexTest, TakesEachCalendarsOwnIndexWhenStepsAlternate) {
  std::mt19937 random(8);
  std::vector<std::unique_ptr<TestCalendar>> calendars;
  for (int n = 0; n < 3; ++n) calendars.push_back(random_day_calendar(random, INTERVAL_WEEKDAY));
  calendars.push_back(monday_to_friday_days());
  auto every_day = day_calendar({true, true, true, true, true, true, true});
  auto agree = [&](ProjectContext* c, const char* when) {
    SCOPED_TRACE(when);
    for (double a = -40; a <= 60; a += 1) {
      for (size_t n = 0; n < calendars.size(); ++n) {
        const CalendarDefinition* d = &calendars[n]->definition;
        for (int32_t flags : {CALENDAR_START, CALENDAR_FINISH}) {
          double got = 0.0;
          ASSERT_TRUE(day_index_add(c->calendar, a, 3, d, flags, &got));
          ASSERT_EQ(got, calendar_add_with_holidays(INTERVAL_WEEKDAY, a, 3, d, holidays_of(d), flags))
              << "calendar " << n << " a " << a << " flags " << flags;
        }
        double span = 0.0;
        ASSERT_TRUE(day_index_duration(c->calendar, a, a + 9, d, &span));
        ASSERT_EQ(span, calendar_duration_with_holidays(INTERVAL_WEEKDAY, a, a + 9, d, holidays_of(d)))
            << "calendar " << n << " a " << a;
      }
    }
  };
  run(INTERVAL_WEEKDAY, [&](ProjectContext* c) {
    agree(c, "as built");
    // the week without holidays gets a whole work day on Saturday
    CalendarDefinition& d = calendars.back()->definition;
    d.week_work += 1;
    d.days[6] = every_day->definition.days[6];
    agree(c, "with Saturday worked");
  });
}

}  // namespace
}  // namespace zep::test

// Tests of the checked calendar steps of the passes at times part way through a day, as runs in
// day units hold them when durations are parts of weeks, months or years: a finish step is
// monotone in its time (a later time never gives an earlier finish), on every week of work days
// and days off, with and without holidays, for amounts of none, parts of a day and whole days
// either way; and the cases where a zero step from a later instant once gave an earlier finish.
#include "calendar/checked_calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "tests/calendar/module_step.h"
#include "tests/calendar/test_calendar.h"
#include "tests/support/fake_host.h"

namespace zep::test {
namespace {

constexpr double kMonday = 157.0;  // day 0 is a Friday

// A calendar in day units working on the weekdays of `mask` (bit 0 Sunday), with `holidays`
// (whole days), finalised as a run in `code` finalises it.
std::unique_ptr<TestCalendar> week_of(int mask, const std::vector<Period>& holidays, int32_t code) {
  std::array<bool, 7> works{};
  for (int w = 0; w < 7; ++w) works[static_cast<size_t>(w)] = ((mask >> w) & 1) != 0;
  auto calendar = day_calendar(works);
  calendar->set_holidays(holidays);
  finalise_holidays(*calendar, code, TIME_UNIT_DAYS, HolidayFinalise::Normal);
  return calendar;
}

using CheckedCalendarTest = ModuleStepTest;

// Monday to Friday with Wednesday kMonday + 2 a holiday: a zero finish step goes back to the end
// of the last work before the time, and forward from none.
TEST_F(CheckedCalendarTest, AZeroFinishStepEndsAtTheWorkBeforeTheTime) {
  struct Case {
    const char* what;
    double t;
    double work;
    double finish;
  } cases[] = {
      {"midday on a work day stays", kMonday + 1.5, 0, kMonday + 1.5},
      {"midnight after a work day stays", kMonday + 2, 0, kMonday + 2},
      {"midday on the holiday: the end of Tuesday", kMonday + 2.5, 0, kMonday + 2},
      {"midnight after the holiday: the end of Tuesday", kMonday + 3, 0, kMonday + 2},
      {"midday on Thursday stays", kMonday + 3.5, 0, kMonday + 3.5},
      {"midday on Saturday: the end of Friday", kMonday + 5.5, 0, kMonday + 5},
      {"midnight before Monday: the end of Friday", kMonday + 7, 0, kMonday + 5},
      {"half a day from Tuesday noon ends at the holiday's start", kMonday + 1.5, 0.5, kMonday + 2},
      {"one day from Tuesday noon passes over the holiday", kMonday + 1.5, 1, kMonday + 3.5},
      {"half a day from the holiday's noon: Thursday noon", kMonday + 2.5, 0.5, kMonday + 3.5},
      {"two and a half days from Friday noon", kMonday + 4.5, 2.5, kMonday + 9},
  };
  auto calendar = week_of(0b0111110, {{kMonday + 2, kMonday + 3}}, INTERVAL_DAY);
  run(INTERVAL_DAY, [&](ProjectContext* c) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      EXPECT_EQ(checked_add_finish(c, k.t, k.work, &calendar->definition), k.finish);
    }
  });
}

// On every week that holds work, with and without holidays, a finish step from a later time never
// ends earlier, whatever the amount.
TEST_F(CheckedCalendarTest, AFinishStepFromALaterTimeNeverEndsEarlier) {
  const std::vector<std::vector<Period>> holiday_sets = {
      {}, {{kMonday + 2, kMonday + 3}}, {{kMonday - 1, kMonday + 1}, {kMonday + 4, kMonday + 8}}};
  for (int32_t code : {INTERVAL_DAY, INTERVAL_WEEKDAY}) {
    for (int mask = 1; mask < 128; ++mask) {
      for (const std::vector<Period>& holidays : holiday_sets) {
        auto calendar = week_of(mask, holidays, code);
        run(code, [&](ProjectContext* c) {
          for (double work : {0.0, 0.5, -0.5, 1.0, -1.0, 2.5, -2.5}) {
            double last = -1.0e300;
            for (double t = kMonday - 10; t <= kMonday + 20; t += 0.125) {
              double finish = checked_add_finish(c, t, work, &calendar->definition);
              ASSERT_GE(finish, last) << "interval " << code << " week " << mask << " holidays " << holidays.size()
                                      << " work " << work << " time " << t;
              last = finish;
            }
          }
        });
      }
    }
  }
}

}  // namespace
}  // namespace zep::test

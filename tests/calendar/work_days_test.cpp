// Tests of the work days counted between two times of a run in day units: a work day counts
// once however many work periods it comes in, so a calendar with a lunch break (two periods a
// day) counts the same days as one without, whole weeks and the days of a part week alike.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "calendar/calendar_arithmetic.h"
#include "calendar/interval_code.h"
#include "tests/calendar/test_calendar.h"

namespace zep::test {
namespace {

constexpr double kMonday = 157.0;  // day 0 is a Friday

// Monday to Friday in day units, each work day in two periods around a lunch break.
std::unique_ptr<TestCalendar> weekdays_with_lunch() {
  auto calendar = monday_to_friday_days();
  for (int d = 1; d <= 5; ++d) {
    calendar->week[d] = {{0.0, 43200.0}, {46800.0, 86400.0}};
    calendar->storage[d] = {0.0, 43200.0, 46800.0, 86400.0};
    calendar->patterns[d] = DayPattern{1.0, 2, calendar->storage[d].data()};
  }
  return calendar;
}

TEST(WorkDaysTest, AWorkDayCountsOnceWhateverItsPeriods) {
  struct Case {
    const char* what;
    double a, b;
    double days;
  } cases[] = {
      {"Monday to Wednesday", kMonday, kMonday + 2, 2},
      {"Monday to the next Monday", kMonday, kMonday + 7, 5},
      {"Thursday to Tuesday, over a weekend", kMonday + 3, kMonday + 8, 3},
      {"three weeks and a day", kMonday, kMonday + 22, 16},
      {"Monday noon to Tuesday noon", kMonday + 0.5, kMonday + 1.5, 1},
      {"Friday noon to Monday noon", kMonday + 4.5, kMonday + 7.5, 1},
      {"Saturday to Sunday", kMonday + 5, kMonday + 6, 0},
  };
  auto one_period = monday_to_friday_days();
  auto lunch = weekdays_with_lunch();
  for (int32_t code : {INTERVAL_DAY, INTERVAL_WEEKDAY}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      EXPECT_EQ(calendar_duration(code, k.a, k.b, &lunch->definition), k.days);
      EXPECT_EQ(calendar_duration(code, k.a, k.b, &one_period->definition), k.days);
    }
  }
}

}  // namespace
}  // namespace zep::test

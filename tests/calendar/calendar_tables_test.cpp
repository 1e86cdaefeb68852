// Tests of the lookup tables of calendars in seconds: every step taken with a calendar's tables
// must give the walk's result to the bit (the arithmetic without tables is the reference).
// Random calendars with several periods a day, breaks, night shifts and days off; holidays of
// whole days and parts of days, overlapping, touching, on days off and at the ends of the
// range; times at period bounds, holiday bounds, midnight and fractions of a second, on both
// sides of the epoch; amounts either way, zero, a few seconds to many years, and amounts that
// land exactly on a period's or a holiday's bound; both semantics; every work-time interval.
#include "calendar/calendar_tables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "base/host_access.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/checked_calendar.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/holiday_day_hints.h"
#include "calendar/holiday_finalise.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "tests/calendar/module_step.h"
#include "tests/calendar/test_calendar.h"
#include "tests/support/fake_host.h"

namespace zep::test {
namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
constexpr double kYear = 365.0 * kDay;

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int64_t between(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(engine_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }
  template <class T>
  const T& pick(const std::vector<T>& values) {
    return values[static_cast<size_t>(between(0, static_cast<int64_t>(values.size()) - 1))];
  }

 private:
  std::mt19937 engine_;
};

// A day of work: none, the whole day, office hours with a break, a night shift across
// midnight, or up to four random periods on a grid of `grid` seconds.
std::vector<Period> random_day(Random& r, double grid) {
  switch (r.between(0, 6)) {
    case 0: return {};
    case 1: return {{0.0, kDay}};
    case 2: return {{8 * kHour, 12 * kHour}, {13 * kHour, 17 * kHour}};
    case 3: return {{0.0, 6 * kHour}, {22 * kHour, kDay}};
    default: {
      std::vector<Period> day;
      auto steps = static_cast<int64_t>(kDay / grid);
      int64_t t = 0;
      for (int64_t n = r.between(1, 4); n > 0 && t < steps - 1; --n) {
        int64_t start = r.between(t, t + (steps - t) / 2);
        int64_t end = r.between(start + 1, std::min(steps, start + steps / 3));
        day.push_back({grid * static_cast<double>(start), grid * static_cast<double>(end)});
        t = end + r.between(0, 2);  // periods may touch
      }
      return day;
    }
  }
}

WeekPeriods random_week(Random& r, double grid) {
  WeekPeriods week;
  bool any = false;
  while (!any) {
    for (auto& day : week) {
      day = r.chance(0.25) ? std::vector<Period>{} : random_day(r, grid);
      any = any || !day.empty();
    }
  }
  return week;
}

// Holidays over about `years` years from before the epoch: whole days (some spanning a few,
// some touching the next, some overlapping it) and parts of days on the grid.
std::vector<Period> random_holidays(Random& r, double grid, double years) {
  std::vector<Period> spans;
  double t = -2 * kYear + kDay * static_cast<double>(r.between(0, 30));
  double end = t + years * kYear;
  while (t < end) {
    double start = r.chance(0.6) ? std::floor(t / kDay) * kDay : std::floor(t / grid) * grid;
    double length = r.chance(0.6) ? kDay * static_cast<double>(r.between(1, 4))
                                  : grid * static_cast<double>(r.between(1, static_cast<int64_t>(kDay / grid)));
    spans.push_back({start, start + length});
    switch (r.between(0, 5)) {
      case 0: t = start + length; break;      // the next one touches it
      case 1: t = start + length / 2; break;  // the next one overlaps it
      default: t = start + length + kDay * static_cast<double>(r.between(1, 60));
    }
  }
  return spans;
}

using Finalise = HolidayFinalise;

void finalise(TestCalendar& c, int32_t code, Finalise mode) { finalise_holidays(c, code, TIME_UNIT_SECONDS, mode); }

double unit_of(int32_t code, double day_length) {
  switch (code) {
    case INTERVAL_DTSECOND: return 1.0;
    case INTERVAL_DTMINUTE: return 60.0;
    case INTERVAL_DTHOUR: return 3600.0;
    default: return day_length;
  }
}

bool same_bits(double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); }

std::string describe(int32_t code, double a, double x, int32_t flags) {
  std::ostringstream s;
  s.precision(17);
  s << "code " << code << " a " << a << " amount or b " << x << " flags " << flags;
  return s.str();
}

// Where steps start and end: the bounds of work periods and holidays, midnights, and grid times.
struct Times {
  std::vector<double> bounds;  // period bounds over some weeks, holiday bounds, midnights
  double first;
  double last;
};

Times times_of(const TestCalendar& c) {
  Times times{{}, -3 * kYear, 40 * kYear};
  for (int64_t day = -40; day < 40; ++day) {
    int w = static_cast<int>(((day + 5) % 7 + 7) % 7);
    double midnight = static_cast<double>(day) * kDay;
    times.bounds.push_back(midnight);
    for (const Period& p : c.week[static_cast<size_t>(w)]) {
      times.bounds.push_back(midnight + p.first);
      times.bounds.push_back(midnight + p.second);
    }
  }
  for (int32_t i = 0; i < c.definition.holiday_count; ++i) {
    times.bounds.push_back(c.definition.holidays[i].start);
    times.bounds.push_back(c.definition.holidays[i].end);
  }
  return times;
}

double random_time(Random& r, const Times& times) {
  switch (r.between(0, 5)) {
    case 0:
    case 1: return r.pick(times.bounds);
    case 2: return r.pick(times.bounds) + static_cast<double>(r.between(-90, 90));
    case 3: return 0.5 * static_cast<double>(r.between(-10, 10)) + r.pick(times.bounds);  // fractions of a second
    default: return static_cast<double>(r.between(static_cast<int64_t>(times.first), static_cast<int64_t>(times.last)));
  }
}

// An amount of work in seconds: zero, a few seconds, days, years, or the work up to a bound.
double random_seconds(Random& r, const TestCalendar& c, const Times& times, double a) {
  double week = c.definition.week_work;
  switch (r.between(0, 7)) {
    case 0: return 0.0;
    case 1: return static_cast<double>(r.between(-120, 120));
    case 2: return std::round(week * static_cast<double>(r.between(-300, 300)) / 100.0);
    case 3: return std::round(week * static_cast<double>(r.between(-5000, 5000)) / 10.0);  // up to ten years
    case 4: return 0.5 * static_cast<double>(r.between(-7, 7)) + static_cast<double>(r.between(-200000, 200000));
    default:
      return calendar_duration_with_holidays(INTERVAL_DTSECOND, a, random_time(r, times), &c.definition,
                                             holidays_of(&c.definition));
  }
}

class CalendarTablesTest : public ModuleStepTest {
 protected:
  // Steps on `c` in interval `code` with and without its tables, `cases` of them.
  void compare(Random& r, TestCalendar& c, int32_t code, int cases) {
    const CalendarDefinition* d = &c.definition;
    HolidayList list = holidays_of(d);
    Times times = times_of(c);
    double unit = unit_of(code, d->day_length);
    run(code, [&](ProjectContext* context) {
      const CalendarTables* tables = calendar_tables(context->calendar, d);
      ASSERT_NE(tables, nullptr);
      for (int k = 0; k < cases; ++k) {
        double a = random_time(r, times);
        double b = r.chance(0.5) ? random_time(r, times) : a + static_cast<double>(r.between(-400000, 400000));
        double amount = random_seconds(r, c, times, a) / unit;
        int32_t flags = r.chance(0.5) ? CALENDAR_START : CALENDAR_FINISH;
        double with = calendar_add_with_holidays(code, a, amount, d, list, flags, tables);
        double without = calendar_add_with_holidays(code, a, amount, d, list, flags);
        ASSERT_TRUE(same_bits(with, without)) << describe(code, a, amount, flags) << ": " << with << " " << without;
        double span_with = calendar_duration_with_holidays(code, a, b, d, list, tables);
        double span_without = calendar_duration_with_holidays(code, a, b, d, list);
        ASSERT_TRUE(same_bits(span_with, span_without)) << describe(code, a, b, 0) << ": " << span_with;
        double seconds = amount * unit;
        ASSERT_TRUE(same_bits(calendar_add_work_seconds(a, seconds, d, flags, tables->week),
                              calendar_add_work_seconds(a, seconds, d, flags)))
            << describe(code, a, seconds, flags);
        ASSERT_TRUE(same_bits(calendar_work_seconds(a, b, d, tables->week), calendar_work_seconds(a, b, d)))
            << describe(code, a, b, 0);
      }
    });
  }
};

const int32_t kCodes[] = {INTERVAL_WORKDAY, INTERVAL_DTSECOND, INTERVAL_DTMINUTE,
                          INTERVAL_DTHOUR,  INTERVAL_DTDAY,    INTERVAL_DTWRKDAY};

// Calendars on grids of seconds, minutes and hours, with holidays over a few or many years.
TEST_F(CalendarTablesTest, StepsWithTablesEqualTheWalksToTheBit) {
  Random r(31);
  const double grids[] = {1.0, 60.0, 900.0, 3600.0};
  for (int n = 0; n < 240; ++n) {
    double grid = grids[n % 4];
    int32_t code = kCodes[r.between(0, 5)];
    double day_length = r.chance(0.3) ? kDay : 60.0 * static_cast<double>(r.between(1, 1440));
    auto c = seconds_calendar(random_week(r, grid), day_length);
    if (n % 5 != 0) {
      c->set_holidays(random_holidays(r, grid, n % 3 == 0 ? 40.0 : 3.0));
      finalise(*c, code, n % 2 == 0 ? Finalise::Normal : Finalise::Caltest);
    }
    SCOPED_TRACE("calendar " + std::to_string(n));
    compare(r, *c, code, 400);
    if (HasFailure()) return;
  }
}

// The benchmark's shape: whole work days Monday to Friday (and a calendar with Mondays off),
// about ten holidays a year over two centuries, times and amounts on half days.
TEST_F(CalendarTablesTest, HalfDaysOnWorkDayCalendarsEqualTheWalksToTheBit) {
  Random r(32);
  for (int n = 0; n < 8; ++n) {
    WeekPeriods week;
    for (int w = n % 2 == 0 ? 1 : 2; w <= 5; ++w) week[static_cast<size_t>(w)] = {{0.0, kDay}};
    auto c = seconds_calendar(week, kDay);
    std::vector<Period> spans;
    for (double day = 10; day < 73000; day += static_cast<double>(r.between(5, 70)))
      spans.push_back({day * kDay, (day + static_cast<double>(r.between(1, 9))) * kDay});
    c->set_holidays(spans);
    finalise(*c, INTERVAL_WORKDAY, Finalise::Normal);
    const CalendarDefinition* d = &c->definition;
    run(INTERVAL_WORKDAY, [&](ProjectContext* context) {
      const CalendarTables* tables = calendar_tables(context->calendar, d);
      ASSERT_NE(tables, nullptr);
      for (int k = 0; k < 20000; ++k) {
        double a = kDay / 2 * static_cast<double>(r.between(-400, 150000));
        double amount = 0.5 * static_cast<double>(r.between(-400, 400));
        int32_t flags = r.chance(0.5) ? CALENDAR_START : CALENDAR_FINISH;
        ASSERT_TRUE(
            same_bits(checked_add_start(context, a, amount, d),
                      calendar_add_with_holidays(INTERVAL_WORKDAY, a, amount, d, holidays_of(d), CALENDAR_START)))
            << describe(INTERVAL_WORKDAY, a, amount, CALENDAR_START);
        ASSERT_TRUE(
            same_bits(checked_add_finish(context, a, amount, d),
                      calendar_add_with_holidays(INTERVAL_WORKDAY, a, amount, d, holidays_of(d), CALENDAR_FINISH)))
            << describe(INTERVAL_WORKDAY, a, amount, CALENDAR_FINISH);
        double b = a + kDay / 2 * static_cast<double>(r.between(-100, 100));
        ASSERT_TRUE(same_bits(checked_work(context, a, b, d),
                              calendar_duration_with_holidays(INTERVAL_WORKDAY, a, b, d, holidays_of(d))))
            << describe(INTERVAL_WORKDAY, a, b, flags);
      }
    });
  }
}

// Long steps across thousands of holidays eight hours of work apart: each gap is a third of a
// day, which no double holds, so the walk's sum of gaps drifts from the whole seconds; where its
// result is no longer a whole second the folded step must have left the step to the walk.
TEST_F(CalendarTablesTest, LongStepsAcrossManyHolidaysStayTheWalks) {
  WeekPeriods week;
  for (auto& day : week) day = {{0.0, kDay}};
  auto c = seconds_calendar(week, kDay);
  std::vector<Period> spans;
  for (double day = 0; day < 40000; ++day) spans.push_back({day * kDay + 8 * kHour, (day + 1) * kDay});
  c->set_holidays(spans);
  finalise(*c, INTERVAL_WORKDAY, Finalise::Normal);
  const CalendarDefinition* d = &c->definition;
  run(INTERVAL_WORKDAY, [&](ProjectContext* context) {
    const CalendarTables* tables = calendar_tables(context->calendar, d);
    ASSERT_NE(tables, nullptr);
    int differing = 0;  // walks that end between whole seconds
    for (int thirds = 1; thirds < 110000; thirds += 193) {
      for (double a : {0.0, 1800.0, 3 * kHour, 39999 * kDay + 1800}) {
        for (int32_t flags : {CALENDAR_START, CALENDAR_FINISH}) {
          double amount = (a > kDay ? -thirds : thirds) / 3.0;
          double walked = calendar_add_with_holidays(INTERVAL_WORKDAY, a, amount, d, holidays_of(d), flags);
          ASSERT_TRUE(same_bits(
              calendar_add_with_holidays(INTERVAL_WORKDAY, a, amount, d, holidays_of(d), flags, tables), walked))
              << describe(INTERVAL_WORKDAY, a, amount, flags);
          if (walked != std::floor(walked)) ++differing;
        }
      }
    }
    EXPECT_GT(differing, 0);  // the walk does drift here
  });
}

// The searches for the holidays around a time start from the hint of the time's day and must
// end where the binary searches do: several holidays in one day, one of no length at midnight
// (as CALTEST finalising leaves one whose end came before its start), touching holidays, and
// times before, inside and after the list.
TEST_F(CalendarTablesTest, HolidaySearchesFromDayHintsEqualTheBinarySearches) {
  const std::vector<HolidayEntry> holidays = {
      {2 * kDay, 2 * kDay, 0, nullptr},                          // no length, at midnight
      {2 * kDay + 3 * kHour, 2 * kDay + 5 * kHour, 0, nullptr},  // two in one day
      {2 * kDay + 9 * kHour, 4 * kDay, 0, nullptr},
      {4 * kDay, 4 * kDay + 12 * kHour, 0, nullptr},  // touches the one before
      {9 * kDay + 12 * kHour, 9 * kDay + 12 * kHour, 0, nullptr},
      {30 * kDay, 31 * kDay, 0, nullptr}};
  HolidayList list{holidays.data(), static_cast<int32_t>(holidays.size())};
  run(INTERVAL_DTHOUR, [&](ProjectContext*) {  // a step, for the pool
    const HolidayDayHints* hints = holiday_day_hints_build(host_pool_create(0, 1024, 2), list);
    ASSERT_NE(hints, nullptr);
    std::vector<double> times;
    for (double t = -2 * kDay; t <= 34 * kDay; t += kHour / 2) times.push_back(t);
    for (const HolidayEntry& h : holidays) times.insert(times.end(), {h.start, h.end, h.start - 0.5, h.end + 0.5});
    for (double t : times) {
      SCOPED_TRACE(t);
      EXPECT_EQ(holiday_first_ending_after(hints, list, t), holiday_first_ending_after(nullptr, list, t));
      EXPECT_EQ(holiday_last_starting_before(hints, list, t, false),
                holiday_last_starting_before(nullptr, list, t, false));
      EXPECT_EQ(holiday_last_starting_before(hints, list, t, true),
                holiday_last_starting_before(nullptr, list, t, true));
    }
  });
}

// Weeks the table does not hold (periods between whole seconds) and holidays of a changed list
// still give the walks' results: the table is left out, and the tables follow the definition.
TEST_F(CalendarTablesTest, FollowsTheCalendarAndLeavesOutWhatItCannotHold) {
  auto fractional = monday_to_friday_seconds({{8.5 * kHour + 0.25, 17 * kHour}}, 8 * kHour);
  auto whole = monday_to_friday_seconds({{8 * kHour, 17 * kHour}}, 9 * kHour);
  const double monday = 3 * kDay;  // day 0 is a Friday
  run(INTERVAL_DTHOUR, [&](ProjectContext* context) {
    const CalendarTables* tables = calendar_tables(context->calendar, &fractional->definition);
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->week, nullptr);
    EXPECT_EQ(checked_add_finish(context, monday + 9 * kHour, 10, &fractional->definition),
              calendar_add_with_holidays(INTERVAL_DTHOUR, monday + 9 * kHour, 10, &fractional->definition,
                                         holidays_of(&fractional->definition), CALENDAR_FINISH));
    EXPECT_EQ(checked_add_finish(context, monday + 9 * kHour, 10, &whole->definition), monday + kDay + 10 * kHour);
    whole->set_holidays({{monday + kDay, monday + 2 * kDay}});
    finalise(*whole, INTERVAL_DTHOUR, Finalise::Normal);
    EXPECT_EQ(checked_add_finish(context, monday + 9 * kHour, 10, &whole->definition), monday + 2 * kDay + 10 * kHour);
    EXPECT_EQ(checked_work(context, monday, monday + 3 * kDay, &whole->definition), 18.0);
  });
  run(INTERVAL_DAY,
      [&](ProjectContext* context) { EXPECT_EQ(calendar_tables(context->calendar, &whole->definition), nullptr); });
}

}  // namespace
}  // namespace zep::test

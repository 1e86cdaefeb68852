// The calendar arithmetic against the brute-force work timeline: random weekly calendars (day
// units, periods with breaks, shifts across midnight, days off), random holidays, random times
// before and after the epoch (in day units also at quarter days), and random durations
// (positive, negative, zero, and amounts that land exactly on the end of a work period), with
// start and finish semantics, for every interval code that uses a calendar.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "calendar/calendar_arithmetic.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/holiday_finalise.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "tests/calendar/test_calendar.h"
#include "tests/calendar/work_timeline.h"

namespace zep::test {
namespace {

constexpr double kMinute = 60.0;
constexpr double kDay = 86400.0;
constexpr int64_t kFirstDay = -200;  // the timelines cover these days
constexpr int64_t kLastDay = 260;
constexpr int kCalendars = 120;
constexpr int kCasesPerCalendar = 60;

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  int64_t between(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(engine_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(engine_); }

 private:
  std::mt19937 engine_;
};

// Whole minutes in `seconds`.
int64_t minutes_in(double seconds) { return static_cast<int64_t>(seconds / kMinute); }

// Up to three periods on a minute grid, sorted and apart.
std::vector<Period> random_day(Random& r) {
  switch (r.between(0, 5)) {
    case 0: return {};
    case 1: return {{9 * 3600.0, 17 * 3600.0}};
    case 2: return {{8 * 3600.0, 12 * 3600.0}, {13 * 3600.0, 17 * 3600.0}};
    case 3: return {{0.0, 6 * 3600.0}, {22 * 3600.0, kDay}};  // a night shift across midnight
    default: {
      std::vector<Period> day;
      double t = 0;
      int n = static_cast<int>(r.between(1, 3));
      for (int i = 0; i < n && t < kDay - 2 * kMinute; ++i) {
        double start = t + kMinute * static_cast<double>(r.between(0, minutes_in(kDay - t) / 2));
        double end = start + kMinute * static_cast<double>(r.between(1, minutes_in(kDay - start)));
        day.push_back({start, end});
        t = end + kMinute;
      }
      return day;
    }
  }
}

WeekPeriods random_week(Random& r) {
  WeekPeriods week;
  bool any = false;
  while (!any) {
    for (auto& day : week) {
      day = random_day(r);
      any = any || !day.empty();
    }
  }
  return week;
}

std::array<bool, 7> random_work_days(Random& r) {
  std::array<bool, 7> works{};
  bool any = false;
  while (!any) {
    for (bool& w : works) {
      w = r.chance(0.6);
      any = any || w;
    }
  }
  return works;
}

// The week of a day-unit calendar as the timeline takes it: work days are (0, 1).
WeekPeriods day_week(const std::array<bool, 7>& works) {
  WeekPeriods week;
  for (int d = 0; d < 7; ++d)
    if (works[d]) week[d] = {{0.0, 1.0}};
  return week;
}

// Raw holidays on the grid of `step` units, possibly overlapping, inside the timeline.
std::vector<Period> random_holidays(Random& r, double unit, int64_t grid_per_day) {
  std::vector<Period> spans;
  int n = static_cast<int>(r.between(0, 10));
  for (int i = 0; i < n; ++i) {
    double step = unit / static_cast<double>(grid_per_day);
    double start =
        step * static_cast<double>(r.between((kFirstDay + 40) * grid_per_day, (kLastDay - 60) * grid_per_day));
    double length = step * static_cast<double>(r.between(1, 5 * grid_per_day));
    spans.push_back({start, start + length});
  }
  return spans;
}

// Work per interval unit of a work-time code.
double unit_of(int32_t code, double day_length) {
  switch (code) {
    case INTERVAL_DTMINUTE: return 60.0;
    case INTERVAL_DTHOUR: return 3600.0;
    case INTERVAL_DTSECOND: return 1.0;
    default: return day_length;
  }
}

// A work amount: zero, a random one either way, one that ends exactly on a grid time, or one
// that ends exactly at a holiday.
double random_amount(Random& r, const WorkTimeline& line, double a, double grid, double span,
                     const CalendarDefinition& d) {
  int64_t steps = static_cast<int64_t>(span / grid);
  switch (r.between(0, 5)) {
    case 0: return 0.0;
    case 5:
      if (d.holiday_count > 0) {
        const HolidayEntry& h = d.holidays[r.between(0, d.holiday_count - 1)];
        return line.work(a, r.chance(0.5) ? h.start : h.end);
      }
      return 0.0;
    case 1: return line.work(a, a + grid * static_cast<double>(r.between(-steps, steps)));
    default: return grid * static_cast<double>(r.between(-steps, steps));
  }
}

std::string describe(int32_t code, double a, double amount, int32_t flags) {
  std::ostringstream s;
  s << "code " << code << " a " << a << " amount " << amount << " flags " << flags;
  return s.str();
}

struct Setup {
  std::unique_ptr<TestCalendar> calendar;
  WorkTimeline line;
};

enum class Holidays { None, Normal, Caltest };

// Finalises the calendar's raw holidays: normal mode through holiday_normalise, CALTEST mode
// through holiday_finalise on a calendar list of one.
void finalise(TestCalendar& c, int32_t code, int32_t unit_kind, Holidays mode) {
  finalise_holidays(c, code, unit_kind, mode == Holidays::Normal ? HolidayFinalise::Normal : HolidayFinalise::Caltest);
}

// Checks add and duration at one time against the timeline.
void check_case(int32_t code, double unit, double a, double amount, double b, int32_t flags, const Setup& s,
                Holidays holidays) {
  SCOPED_TRACE(describe(code, a, amount, flags));
  const CalendarDefinition* d = &s.calendar->definition;
  double expected = (flags & CALENDAR_FINISH) ? s.line.add_finish(a, amount) : s.line.add_start(a, amount);
  bool with_holidays = holidays != Holidays::None;
  double got = with_holidays ? calendar_add_with_holidays(code, a, amount / unit, d, holidays_of(d), flags)
                             : calendar_add(code, a, amount / unit, d, flags);
  EXPECT_NEAR(got, expected, 1e-4);
  double span =
      with_holidays ? calendar_duration_with_holidays(code, a, b, d, holidays_of(d)) : calendar_duration(code, a, b, d);
  EXPECT_NEAR(span, s.line.work(a, b) / unit, 1e-7) << "b " << b;
}

void run_seconds_calendars(uint32_t seed, Holidays holidays) {
  Random r(seed);
  const int32_t codes[] = {INTERVAL_WORKDAY, INTERVAL_DTSECOND, INTERVAL_DTMINUTE,
                           INTERVAL_DTHOUR,  INTERVAL_DTDAY,    INTERVAL_DTWRKDAY};
  for (int n = 0; n < kCalendars; ++n) {
    WeekPeriods week = random_week(r);
    double day_length = kMinute * static_cast<double>(r.between(60, 1440));
    std::vector<Period> raw = holidays != Holidays::None ? random_holidays(r, kDay, 24 * 60) : std::vector<Period>{};
    Setup s{seconds_calendar(week, day_length), WorkTimeline(week, kFirstDay, kLastDay, kDay, raw)};
    s.calendar->set_holidays(raw);
    int32_t code = codes[r.between(0, 5)];
    if (holidays != Holidays::None) finalise(*s.calendar, code, TIME_UNIT_SECONDS, holidays);
    double unit = unit_of(code, day_length);
    for (int k = 0; k < kCasesPerCalendar; ++k) {
      double a = kMinute * static_cast<double>(r.between(-60 * 1440, 120 * 1440));
      double amount =
          random_amount(r, s.line, a, kMinute, 3 * s.calendar->definition.week_work, s.calendar->definition);
      double b = kMinute * static_cast<double>(r.between(-60 * 1440, 120 * 1440));
      int32_t flags = r.chance(0.5) ? CALENDAR_START : CALENDAR_FINISH;
      check_case(code, unit, a, amount, b, flags, s, holidays);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Day-unit calendars; times and amounts on a grid of `parts_per_day` parts of a day (1: whole
// dates and days; 4: quarters, which binary fractions hold exactly, so the timeline is exact).
void run_day_calendars(uint32_t seed, Holidays holidays, int64_t parts_per_day = 1) {
  Random r(seed);
  const double part = 1.0 / static_cast<double>(parts_per_day);
  for (int n = 0; n < kCalendars; ++n) {
    std::array<bool, 7> works = random_work_days(r);
    auto calendar = day_calendar(works);
    std::vector<Period> raw = holidays != Holidays::None ? random_holidays(r, 1.0, 1) : std::vector<Period>{};
    Setup s{std::move(calendar), WorkTimeline(day_week(works), kFirstDay, kLastDay, 1.0, raw)};
    s.calendar->set_holidays(raw);
    int32_t code = r.chance(0.5) ? INTERVAL_DAY : INTERVAL_WEEKDAY;
    if (holidays != Holidays::None) finalise(*s.calendar, code, TIME_UNIT_DAYS, holidays);
    for (int k = 0; k < kCasesPerCalendar; ++k) {
      double a = part * static_cast<double>(r.between(-60 * parts_per_day, 120 * parts_per_day));
      double amount = random_amount(r, s.line, a, part, 3 * s.calendar->definition.week_work, s.calendar->definition);
      double b = part * static_cast<double>(r.between(-60 * parts_per_day, 120 * parts_per_day));
      int32_t flags = r.chance(0.5) ? CALENDAR_START : CALENDAR_FINISH;
      check_case(code, 1.0, a, amount, b, flags, s, holidays);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(CalendarOracle, WorkTimeCodesMatchTheTimeline) { run_seconds_calendars(11, Holidays::None); }
TEST(CalendarOracle, WorkTimeCodesWithHolidaysMatchTheTimeline) { run_seconds_calendars(12, Holidays::Normal); }
TEST(CalendarOracle, WorkTimeCodesWithCaltestHolidaysMatchTheTimeline) { run_seconds_calendars(15, Holidays::Caltest); }
TEST(CalendarOracle, DayCodesMatchTheTimeline) { run_day_calendars(13, Holidays::None); }
TEST(CalendarOracle, DayCodesWithHolidaysMatchTheTimeline) { run_day_calendars(14, Holidays::Normal); }
TEST(CalendarOracle, DayCodesWithCaltestHolidaysMatchTheTimeline) { run_day_calendars(16, Holidays::Caltest); }
// Quarter days in runs counted in days: a time of day on a day off stands where the next work
// starts, and a time of day plus a part of a day may reach past the end of a work day.
TEST(CalendarOracle, DayCodesAtPartDayTimesMatchTheTimeline) { run_day_calendars(17, Holidays::None, 4); }
TEST(CalendarOracle, DayCodesAtPartDayTimesWithHolidaysMatchTheTimeline) { run_day_calendars(18, Holidays::Normal, 4); }
TEST(CalendarOracle, DayCodesAtPartDayTimesWithCaltestHolidaysMatchTheTimeline) {
  run_day_calendars(19, Holidays::Caltest, 4);
}

}  // namespace
}  // namespace zep::test

// Calendars for tests: a weekly calendar described by its work periods per weekday, owning the
// day patterns and holidays that its CalendarDefinition points to.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "calendar/calendar_context.h"

namespace zep::test {

using Period = std::pair<double, double>;                // start, end: seconds after midnight
using WeekPeriods = std::array<std::vector<Period>, 7>;  // Sunday first

struct TestCalendar {
  WeekPeriods week;  // what the calendar was built from
  std::array<std::vector<double>, 7> storage;
  std::array<DayPattern, 7> patterns{};
  std::vector<HolidayEntry> holidays;
  CalendarDefinition definition{};

  // Replaces the holidays (start, end) and points the definition at them.
  void set_holidays(const std::vector<Period>& spans);
};

// A calendar in seconds: each weekday works the given periods.
std::unique_ptr<TestCalendar> seconds_calendar(const WeekPeriods& week, double day_length);

// A calendar in day units: whole work days where `works` says so (Sunday first).
std::unique_ptr<TestCalendar> day_calendar(const std::array<bool, 7>& works, double day_length = 86400.0);

// Monday to Friday in day units.
std::unique_ptr<TestCalendar> monday_to_friday_days();

// Monday to Friday, the given periods each day, in seconds.
std::unique_ptr<TestCalendar> monday_to_friday_seconds(const std::vector<Period>& day, double day_length);

// How a test finalises a calendar's raw holidays: as a normal run does (holiday_normalise), or
// as a CALTEST run does (holiday_finalise on a calendar list of one).
enum class HolidayFinalise { Normal, Caltest };

// Finalises the holidays of `c` for a run in interval `code` whose calendar counts in `unit_kind`.
void finalise_holidays(TestCalendar& c, int32_t code, int32_t unit_kind, HolidayFinalise mode);

}  // namespace zep::test

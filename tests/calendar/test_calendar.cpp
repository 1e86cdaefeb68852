// Calendars for tests (see test_calendar.h).
#include "tests/calendar/test_calendar.h"

#include "calendar/holiday_finalise.h"

namespace zep::test {

// The definition points into `holidays`, so a later change to that vector must be followed by this
// call. Each span becomes an entry whose other two fields are 0.0 and null. No spans gives a null
// pointer and a count of 0.
void TestCalendar::set_holidays(const std::vector<Period>& spans) {
  holidays.clear();
  for (const Period& s : spans) holidays.push_back(HolidayEntry{s.first, s.second, 0.0, nullptr});
  definition.holidays = holidays.empty() ? nullptr : holidays.data();
  definition.holiday_count = static_cast<int32_t>(holidays.size());
}

// Each weekday's periods are laid out flat as start, end pairs in `storage[d]`. For example,
// {{28800,43200},{46800,61200}} gives {28800,43200,46800,61200}, 2 periods and a work of 28800.
// `week_work` sums the daily work.
std::unique_ptr<TestCalendar> seconds_calendar(const WeekPeriods& week, double day_length) {
  auto c = std::make_unique<TestCalendar>();
  c->week = week;
  c->definition.day_length = day_length;
  for (int d = 0; d < 7; ++d) {
    double work = 0;
    for (const Period& p : week[d]) {
      c->storage[d].push_back(p.first);
      c->storage[d].push_back(p.second);
      work += p.second - p.first;
    }
    c->patterns[d] =
        DayPattern{work, static_cast<int32_t>(week[d].size()), c->storage[d].empty() ? nullptr : c->storage[d].data()};
    // The definition points into `patterns` and `storage` of the heap object, which is why the
    // calendar is returned through a unique_ptr that keeps it in place.
    c->definition.days[d] = &c->patterns[d];
    c->definition.week_work += work;
  }
  return c;
}

std::unique_ptr<TestCalendar> day_calendar(const std::array<bool, 7>& works, double day_length) {
  auto c = std::make_unique<TestCalendar>();
  c->definition.day_length = day_length;
  for (int d = 0; d < 7; ++d) {
    if (works[d]) {
      // A work day is one whole-day period in seconds but counts a work of 1.0, so `week_work`
      // counts work days, for example 5 for Monday to Friday.
      c->week[d] = {{0.0, 86400.0}};
      c->storage[d] = {0.0, 86400.0};
      c->patterns[d] = DayPattern{1.0, 1, c->storage[d].data()};
      c->definition.week_work += 1.0;
    } else {
      c->patterns[d] = DayPattern{0.0, 0, nullptr};
    }
    c->definition.days[d] = &c->patterns[d];
  }
  return c;
}

std::unique_ptr<TestCalendar> monday_to_friday_days() {
  return day_calendar({false, true, true, true, true, true, false});
}

std::unique_ptr<TestCalendar> monday_to_friday_seconds(const std::vector<Period>& day, double day_length) {
  WeekPeriods week;
  // Index 0 (Sunday) and index 6 (Saturday) are left with no periods.
  for (int d = 1; d <= 5; ++d) week[d] = day;
  return seconds_calendar(week, day_length);
}

void finalise_holidays(TestCalendar& c, int32_t code, int32_t unit_kind, HolidayFinalise mode) {
  CalendarContext context{};
  context.interval_code = code;
  context.unit_kind = unit_kind;
  context.unit_length = 1.0;
  // The Normal mode normalises the definition directly. The other mode builds a one-entry calendar
  // list on this stack frame and runs holiday_finalise over it.
  if (mode == HolidayFinalise::Normal) {
    holiday_normalise(&context, &c.definition);
    return;
  }
  CalendarEntry entry{};
  entry.definition = &c.definition;
  context.calendar_list = &entry;
  context.calendar_count = 1;
  context.calendars_on = 1;
  context.holiday_var_count = 1;
  context.mode = 2;
  context.calendar_unit_kind = unit_kind;
  context.holiday_unit_kind = unit_kind;
  holiday_finalise(&context);
}

}  // namespace zep::test

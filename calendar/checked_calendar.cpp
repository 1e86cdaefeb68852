// Implements the checked calendar steps of the passes (see checked_calendar.h).
//
// Steps in day units on whole days are answered by the calendar's day index when it can
// (calendar_day_index.h); the rest goes through the holiday arithmetic, with the calendar's
// lookup tables in runs that count work in seconds (calendar_tables.h).
//
// Uses only services reached through the service root.
#include "calendar/checked_calendar.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_day_index.h"
#include "calendar/calendar_tables.h"
#include "calendar/holiday_arithmetic.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kNoCalendarResult = 266;

double checked(ProjectContext* run, double result) {
  if (is_missing(result)) {
    message_issue(kCatalogue, kNoCalendarResult);
    zep_exit(run, EXIT_BAD_DATA);
  }
  return result;
}

double add(CalendarContext& run_calendar, ProjectContext* run, double t, double work,
           const CalendarDefinition* calendar, int32_t flags) {
  if (is_unbounded(t)) return t;  // invariant (1)
  // the day index answers only in day units, the tables only in seconds: never both for a run
  double indexed;
  if (day_index_add_at_hand(run_calendar, t, work, calendar, flags, &indexed) ||
      day_index_add(run_calendar, t, work, calendar, flags, &indexed))
    return indexed;
  const CalendarTables* tables = calendar_tables(run_calendar, calendar);
  return checked(run, calendar_add_with_holidays(run_calendar.interval_code, t, work, calendar, holidays_of(calendar),
                                                 flags, tables));
}

}  // namespace

double checked_add_start(CalendarContext& run_calendar, ProjectContext* run, double t, double work,
                         const CalendarDefinition* calendar) {
  return add(run_calendar, run, t, work, calendar, CALENDAR_START);
}

double checked_add_finish(CalendarContext& run_calendar, ProjectContext* run, double t, double work,
                          const CalendarDefinition* calendar) {
  return add(run_calendar, run, t, work, calendar, CALENDAR_FINISH);
}

double checked_work(CalendarContext& run_calendar, ProjectContext* run, double a, double b,
                    const CalendarDefinition* calendar) {
  double indexed;
  if (day_index_duration(run_calendar, a, b, calendar, &indexed)) return indexed;
  const CalendarTables* tables = calendar_tables(run_calendar, calendar);
  return checked(
      run, calendar_duration_with_holidays(run_calendar.interval_code, a, b, calendar, holidays_of(calendar), tables));
}

}  // namespace zep

// Calendar steps of the scheduling passes and of the date preparation: a time plus work on a
// calendar with start or finish semantics, and the work between two times, each result
// checked before it enters a schedule.
//
// The semantics are those of calendar_add_with_holidays and calendar_duration_with_holidays
// (calendar/holiday_arithmetic.h) on the run's interval code (CalendarContext.interval_code),
// with the calendar's own holidays; a null calendar means plain arithmetic.
//
// Invariants:
//  (1) an unbounded time (-DBL_MAX or DBL_MAX) stays unbounded: it is never handed to the
//      calendar arithmetic, whose day stepping means nothing out there;
//  (2) a result that comes out missing (a calendar whose week holds no work, a time outside
//      what the arithmetic can count) ends the run with message (224, 266) and 1008, so no
//      missing time ever enters a schedule.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <bit>
#include <cfloat>
#include <concepts>
#include <cstdint>

#include "calendar/calendar_context.h"
#include "calendar/calendar_day_index.h"

namespace zep {

struct ProjectContext;

// The steps read the run's interval and day indexes from `run_calendar`; `run` is the run's
// record, which this layer only hands to the exit path (zep_exit) when a step fails.

// t plus `work` interval units on `calendar`, start semantics: a result at the end of work
// moves on to the next work, and a zero amount moves t forward into work time.
double checked_add_start(CalendarContext& run_calendar, ProjectContext* run, double t, double work,
                         const CalendarDefinition* calendar);

// t plus `work` interval units on `calendar`, finish semantics: a result at the end of work
// stays there, and a zero amount moves t back to the end of the preceding work.
double checked_add_finish(CalendarContext& run_calendar, ProjectContext* run, double t, double work,
                          const CalendarDefinition* calendar);

// The work from a to b in interval units on `calendar` (negative when b < a).
double checked_work(CalendarContext& run_calendar, ProjectContext* run, double a, double b,
                    const CalendarDefinition* calendar);

// The same steps on the run's record, as the layers above hold it: they take its calendar
// context. Templates, so that the record's layout is read where the layers above include its
// header, never in this layer.
// The day index's answer, where it is at hand, is taken here without a call: the passes step in
// whole days far more often than anything else.
template <class Run>
requires std::same_as<Run, ProjectContext>
double checked_add_start(Run* run, double t, double work, const CalendarDefinition* calendar) {
  double indexed;
  if (day_index_add_at_hand(run->calendar, t, work, calendar, CALENDAR_START, &indexed)) return indexed;
  return checked_add_start(run->calendar, run, t, work, calendar);
}

template <class Run>
requires std::same_as<Run, ProjectContext>
double checked_add_finish(Run* run, double t, double work, const CalendarDefinition* calendar) {
  double indexed;
  if (day_index_add_at_hand(run->calendar, t, work, calendar, CALENDAR_FINISH, &indexed)) return indexed;
  return checked_add_finish(run->calendar, run, t, work, calendar);
}

template <class Run>
requires std::same_as<Run, ProjectContext>
double checked_work(Run* run, double a, double b, const CalendarDefinition* calendar) {
  return checked_work(run->calendar, run, a, b, calendar);
}

// True for -DBL_MAX and DBL_MAX, the "no bound" values of the passes.
inline bool is_unbounded(double t) { return t == DBL_MAX || t == -DBL_MAX; }

// True when a and b are the same value to the bit. The steps above depend on nothing but their
// arguments, so a step taken for one of two such times gives the other's result too: the
// passes use it where the schedule and the independent schedule agree, as they mostly do.
inline bool same_time(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace zep

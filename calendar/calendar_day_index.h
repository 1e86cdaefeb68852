// Day index of a calendar in day units: for a range of days, the number of work days before
// each day and the day of each work day, holidays taken out. With it, adding whole work days
// to a whole date and counting the work days between two whole dates are table lookups instead
// of walks over the week and the holidays.
//
// The index answers only what it can answer exactly as calendar_add_with_holidays and
// calendar_duration_with_holidays do: interval DAY or WEEKDAY, a calendar whose every weekday
// is either a whole work day (one period, work 1) or a day off, holidays on whole days, whole
// times and whole amounts. Anything else, and any failure to build or grow an index, makes the
// functions return false and the caller takes the general arithmetic.
//
// Invariants:
//  (1) W(d), the work days in [first_day, d), is work_before[d - first_day]; a day is a work
//      day when its weekday works and no holiday [start, end) holds it;
//  (2) adding s to a with start semantics gives the work day with W = W(a) + s; with finish
//      semantics the day after the work day with W = W(a) + s - 1 (the end of that day);
//  (3) an index belongs to one definition with its day patterns and holiday list as they were
//      when it was built; a change of any of those pointers, of the holiday count or of the
//      calendar pool builds a new one;
//  (4) the memory comes from the calendar pool and lives until the end of the run; a range
//      grows on demand up to a bound far beyond any schedule (about 5 700 years).
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// Each function reads the run's interval and calendar pool from `run_calendar` and keeps the
// indexes it builds in its list (CalendarContext.day_indexes).

// Sets *result to a plus `work` days on `calendar` with `flags` (CALENDAR_START or
// CALENDAR_FINISH) and returns true when the index can answer; false otherwise.
bool day_index_add(CalendarContext& run_calendar, double a, double work, const CalendarDefinition* calendar,
                   int32_t flags, double* result);

// Sets *result to the work days from a to b on `calendar` (negative when b < a) and returns
// true when the index can answer; false otherwise.
bool day_index_duration(CalendarContext& run_calendar, double a, double b, const CalendarDefinition* calendar,
                        double* result);

// Whether the index answers every step of whole amounts from whole times on `calendar` in the
// run's interval: then those steps count work days (invariant 2), and moving the start of a
// chain of them by some work days moves its end by as many.
bool day_index_serves(CalendarContext& run_calendar, const CalendarDefinition* calendar);

}  // namespace zep

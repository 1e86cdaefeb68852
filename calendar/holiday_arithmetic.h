// Calendar arithmetic that skips holidays: durations and additions on a weekly calendar and its
// finalised holiday list.
//
// A holiday takes its time out of the calendar's work. The holiday list carries, for each
// holiday, the work of the gaps before it, so a long span jumps over whole runs of holidays: a
// duration looks at the two holidays nearest its ends, and an addition walks only the holidays
// it crosses.
//
// Invariants:
//  (1) with an empty holiday list both operations are those of calendar_arithmetic.h;
//  (2) the list is finalised (sorted, merged, accumulated work in days for runs in days and in
//      seconds for runs in seconds); its bounds lie on work boundaries;
//  (3) an addition ending exactly at a holiday follows the semantics of calendar_arithmetic.h:
//      start semantics pass the holiday (and the holidays after it with no work between) and
//      go on to the next work; finish semantics stop at the end of the work before it;
//  (4) each operation costs a binary search (a day's lookup with the hints) plus the holidays
//      it crosses;
//  (5) on a run that counts work in seconds a duration across holidays adds its seconds of work
//      (between the holidays and at both ends) before it divides once by the unit, so that it
//      is the double nearest to those seconds in units, not a sum of three rounded quotients.
//
// Both operations take the calendar's lookup tables where the caller has them
// (calendar_tables.h): the holiday day hints start the searches for the holidays around a time,
// and the work week table goes to the steps of calendar_arithmetic.h, which then look up what
// they would walk; the results are the same to the bit.
//
// Called only on the module thread; nothing here allocates or fails.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct CalendarTables;

// b - a in interval units on the calendar (null: plain arithmetic) without the time of its
// holidays; negative when b < a. `tables`, when given, are the definition's.
double calendar_duration_with_holidays(int32_t code, double a, double b, const CalendarDefinition* definition,
                                       HolidayList holidays, const CalendarTables* tables = nullptr);

// a plus `duration` interval units on the calendar, skipping its holidays; `flags` as for
// calendar_add (CALENDAR_START, CALENDAR_FINISH).
double calendar_add_with_holidays(int32_t code,                          // interval code
                                  double a,                              // time value
                                  double duration,                       // in interval units
                                  const CalendarDefinition* definition,  // null: plain
                                  HolidayList holidays,                  // may be empty
                                  int32_t flags,
                                  const CalendarTables* tables = nullptr);  // the definition's, or null

}  // namespace zep

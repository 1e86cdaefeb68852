// Lookup tables of the calendars of a run that counts work in seconds: each calendar's work
// week table (work_week_table.h), holiday day hints (holiday_day_hints.h) and holiday work index
// (holiday_work_index.h), built the first time a step asks for them and kept for the run, so
// that the checked steps of the passes look up what the calendar arithmetic would otherwise
// walk and search.
//
// Invariants:
//  (1) the tables of a calendar belong to its definition with its day patterns, week total and
//      holiday list as they were when they were built; a change of any of those pointers, of
//      the week total, of the holiday count or of the calendar pool builds new ones;
//  (2) either table may be missing (a calendar the week table does not hold, no holidays, no
//      memory): the arithmetic then walks or searches as it does without tables;
//  (3) the memory comes from the calendar pool and lives until the end of the run.
//
// Called only on the module thread.
#pragma once

#include "calendar/calendar_context.h"

namespace zep {

struct HolidayDayHints;
struct HolidayWorkIndex;
struct WorkWeekTable;

// The tables of one calendar.
struct CalendarTables {
  const WorkWeekTable* week;        // null when the week does not fit the table
  const HolidayDayHints* holidays;  // null without holidays
  const HolidayWorkIndex* folded;   // null without the week table or holidays, or off whole seconds
};

// The tables of `calendar` in a run whose interval (in `run_calendar`) counts work in seconds;
// null for other runs, a null calendar, or when no memory is left.
const CalendarTables* calendar_tables(CalendarContext& run_calendar, const CalendarDefinition* calendar);

}  // namespace zep

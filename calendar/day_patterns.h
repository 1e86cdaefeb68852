// The standard day patterns of a run and the template week built from them.
//
// Patterns: off (no work); full day (work 1.0, for calendars in day units); work day (the
// day length from the day start); and, when the work day wraps past midnight (day end at or
// before day start), the work day as two periods (0, day end) and (day start, 86400) with a
// morning half (0, day end) and an evening half (day start, 86400) beside it.
//
// Template week: 7 work days, or 5 (Sunday and Saturday off) for WEEKDAY, WORKDAY and
// DTWRKDAY. In day units every work day is the full day; in seconds the work day, except that
// a five-day week whose day wraps past midnight works Monday evening to Saturday morning:
// Sunday off, Monday the evening half, Tuesday to Friday the work day, Saturday the morning
// half.
//
// Invariants: patterns are shared, never changed once made, and live in the calendar pool.
// Uses only services reached through the service root.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// Makes the standard patterns of the context from its day start, day end and day length.
// Returns 0 or 1016 (reported to the host).
int32_t day_patterns_create(CalendarContext* calendar);

// Makes the template week (`template_definition`) for the context's interval and calendar
// unit. REQUIRES: day_patterns_create ran. Returns 0 or 1016.
int32_t template_week_create(CalendarContext* calendar);

// The sum of the seven patterns' work.
double week_work_of(const CalendarDefinition* definition);

}  // namespace zep

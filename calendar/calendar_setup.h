// Calendar set-up (the driver's calendars stage, first step): decides whether calendars are used, creates the calendar
// pool, finds the calendar-id variables of DATA=, CALENDAR= and HOLIDATA=, settles the
// calendar and holiday units, and checks the HOLIDAY statement against HOLIDATA=.
//
// Invariants after a successful set-up: with calendars on, the pool exists; id_type is 1
// (numeric ids) or 2 (character ids) and every id variable found has that type (an id column
// without values whose type no sidecar declared is settled to the others' type); the calendar
// unit is seconds when the run is, when WORKDATA= is given or when CALENDAR= has D_LENGTH;
// holiday_var_kinds holds one kind per HOLIDAY start and finish variable (from its format, or,
// without one, from its first value); the holiday unit is datetimes when a holiday variable
// has the DATETIME format or when the run or the calendars are in seconds, else dates.
//
// Messages of catalogue 187; problems are returned as 1008 (bad data), 1016 (no memory) or
// 1020 (a read failed), which the driver hands to zep_exit.
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// REQUIRES: the context's interval, mode and unit_kind (the run's interval kind) are set; the
// data sets of the statements are open.
int32_t calendar_setup(CalendarContext* calendar, QorDataSet* data);

}  // namespace zep

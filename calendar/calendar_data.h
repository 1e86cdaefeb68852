// Calendar data (the driver's calendars stage, after the set-up): reads the shifts of WORKDATA=, makes the standard day
// patterns and the DEFAULT calendar, reads CALENDAR= (one observation per calendar), and
// completes every calendar's week from the template week.
//
// Invariants after calendar_read_data: the calendar list starts with DEFAULT; every
// definition has seven patterns and a week total that is their sum and is not 0 (a calendar
// without work ends the run with 1008); the template is a copy of DEFAULT's week without
// holidays. CALENDAR= and WORKDATA= are closed once read.
//
// Messages of catalogue 187; problems are returned as 1008 (bad data), 1016 (no memory) or
// 1020 (a read failed), which the driver hands to zep_exit.
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// REQUIRES: calendar_setup returned 0; unit_kind is the run's time-unit kind; day length,
// start and end are settled.
int32_t calendar_read_data(CalendarContext* calendar);

// Applies the weekday values and D_LENGTH of the current CALENDAR= observation (number
// `observation`) to `definition`; weekday_variables[w] is the number of the variable of
// weekday w (Sunday first), 0 when absent. A D_LENGTH that is not above 0 and at most 86400
// is refused with (187, 19): the calendar keeps its day length. Returns 0 or 1020 (a value
// could not be read).
int32_t calendar_set_weekdays(CalendarContext* calendar, int32_t observation, CalendarDefinition* definition,
                              const int32_t* weekday_variables);

}  // namespace zep

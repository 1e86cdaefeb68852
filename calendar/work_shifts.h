// Work shifts from WORKDATA=: each numeric variable is a shift whose values, down the
// observations, alternate between the start and the end of a work period (seconds after
// midnight). A shift becomes a day pattern that CALENDAR= weekday values name.
//
// Reading a shift: a missing first start is midnight, a missing later start is the end of the
// day, a missing end is the end of the day, a last start without an end runs to the end of the
// day (each such completion, except the last one, is noted with (187, 33)); a pair with both
// sides missing ends the shift. Periods of (almost) no length are dropped (noted with
// (187, 34)). A value outside [0, 86400] (187, 12) or periods out of order (187, 13) end the
// run with 1008.
//
// Invariants: a shift's periods are increasing and do not overlap; its work is their total.
// WORKDATA= is closed once read (or dropped).
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// Reads the shifts of `CalendarContext.workdata_ds` into shift_patterns, shift_names and
// shift_count. Without usable numeric variables WORKDATA= is dropped with (187, 9) or
// (187, 10). Returns 0, 1008 (bad data, reported), 1016 (no memory) or 1020 (a read failed).
int32_t work_shifts_read(CalendarContext* calendar);

}  // namespace zep

// Reading HOLIDATA= (the driver's calendars stage, last step): every observation gives, for each HOLIDAY start
// variable, one holiday (start, exclusive end or duration, name) to all calendars or to the
// calendar its id names. Holidays are finalised later (holiday_finalise.h).
//
// Values in the holiday unit: a date variable read for datetime holidays is multiplied by
// 86400; a datetime variable read for date holidays becomes its day (a finish: the day of the
// second after it, so that the exclusive end counts one second, once). A HOLIFIN= value is
// inclusive: the end is one unit after it.
//
// Invariants after reading: each calendar's holiday array and its durations list
// (`CalendarContext.holiday_durations`, by calendar index) have one entry per holiday read,
// in reading order; an end is missing exactly when the duration is known instead; a holiday
// whose start is missing is not kept (it could neither be snapped nor sorted).
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// Reads the holidays of HOLIDATA= into the calendars. Nothing is done with calendars off or
// without HOLIDAY start variables. Returns 0, 1016 (no memory, reported to the host), 1020 (a
// read failed) or 9999 (HOLIDATA= could not be rewound; logged).
int32_t holiday_read_data(CalendarContext* calendar);

}  // namespace zep

// The kinds of time value a run counts in (ProjectContext.time_unit_kind,
// CalendarContext.unit_kind) and the tolerance every comparison of times, amounts and lags
// takes. They belong to the calendar layer because the calendar arithmetic is the lowest code
// that tells dates from datetimes; every layer above reads them from here.
#pragma once

#include <cstdint>

namespace zep {

// Comparison tolerance for times, amounts and lags.
inline constexpr double TIME_TOLERANCE = 1.053671212772351e-05;

// The kind of a run's time values.
inline constexpr int32_t TIME_UNIT_DAYS = 1;     // time values are dates
inline constexpr int32_t TIME_UNIT_SECONDS = 2;  // time values are datetimes
inline constexpr int32_t TIME_UNIT_TIMES = 3;    // time values are times of day

}  // namespace zep

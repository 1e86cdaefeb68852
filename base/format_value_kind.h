// The value kind that a variable's display format gives its values: a date, a datetime, a time
// of day, or none. Read wherever a variable's values are taken as times (the time units of a
// run, progress data, the dates written to the output).
#pragma once

#include <cstdint>

#include "qor/data_set.h"

namespace zep {

// The value kind of a variable's display format: dates for DATE, MONYY, YYQ, WEEKDATE and
// their like (national forms included), datetimes for DATETIME, times of day for TIME, HHMM,
// HOUR and MMSS; VALUE_KIND_NONE for anything else or no format.
int32_t date_kind_of_format(const QorVariableAttributes* attributes);

}  // namespace zep

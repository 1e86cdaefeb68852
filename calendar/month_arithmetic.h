// Month arithmetic: durations and steps in months, quarters and years, for dates (MONTH, QTR,
// YEAR) and datetimes (DTMONTH, DTQTR, DTYEAR).
//
// Invariants:
//  (1) a month counts 30 days in a duration: February from its 28th day on counts as day 30 and
//      every other day as min(day, 30), so January 31 to February 28 is exactly one month;
//  (2) a step lands on the same day of the target month, or on the first day of the month after
//      it when the target month is too short (January 31 plus a month is March 1 in a common
//      year), plus the fraction of the duration in days of the target unit;
//  (3) datetimes keep their time of day; the arithmetic works on whole days (dates lose any
//      fraction), on the host's dates only: any day outside them gives MISSING_VALUE.
// Durations and steps are not inverse to each other: no round trip holds in general.
//
// Uses only services reached through the service root (the host's date services).
#pragma once

#include <cstdint>

namespace zep {

// True for MONTH, QTR, YEAR, DTMONTH, DTQTR and DTYEAR.
bool is_month_code(int32_t code);

// b - a in months, quarters or years (negative when b < a); missing for a missing or
// unknown day and for a code that is not a month code.
double month_duration(int32_t code, double a, double b);

// a plus `duration` months, quarters or years; missing as for month_duration.
double month_add(int32_t code, double a, double duration);

}  // namespace zep

// Implements the host's date services: splitting a day number into year, month and day,
// making one from them, normalising a date to its day, and today's date and the current
// datetime.
//
// Time values: dates count days and datetimes count seconds from 1 January 1960 (day 0,
// a Friday). The host's dates run from 1 January 1582 to 31 December 19999; a day number
// outside that range is no date, and the services give missing for it.
//
// Invariants:
//  (1) date_make(m, d, y) is missing unless (y, m, d) is a real date inside the range; months
//      are 1..12 and are not carried into years.
//  (2) For every day n in the range, date_split(n) gives (y, m, d) with date_make(m, d, y) == n.
//  (3) The clock services use local time and whole seconds, so that a run's "today" and "now"
//      agree: date_today() == floor(datetime_now() / 86400) except across midnight.
#pragma once

#include <cstdint>
#include <optional>

#include "host/formats/civil_date.h"

namespace qor::formats {

constexpr int64_t kFirstDay = -138061;  // 1582-01-01
constexpr int64_t kLastDay = 6588974;   // 19999-12-31

// True when v is not missing and floor(v) is a day of the range.
bool day_in_range(double v);

// The date of the day that holds v (fractions are dropped toward the earlier day);
// nothing for a missing value or a day outside the range.
std::optional<CivilDate> date_split(double days);

// The day number of (year, month, day); missing when that is no date of the range.
double date_make(int month, int day, int year);

// floor(v) for a day of the range; missing otherwise (missing stays missing).
double date_normalize(double days);

// The local date of today, in days.
double date_today();

// The local date and time now, in whole seconds.
double datetime_now();

// A moment given as seconds since 1970-01-01 UTC, as a local datetime in whole seconds.
double datetime_from_unix_local(int64_t unix_seconds);

}  // namespace qor::formats

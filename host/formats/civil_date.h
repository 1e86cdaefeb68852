// Implements the host's calendar: conversion between day numbers and (year, month, day).
//
// Day numbers count days from the epoch, 1 January 1960, which is day 0 and a Friday.
// Datetimes count seconds from midnight of that day. The conversions are exact for every
// year from -99999 to 99999 of the proleptic Gregorian calendar.
#pragma once

#include <cstdint>

#include "qor/time_values.h"

namespace qor::formats {

struct CivilDate {
  int year;   // proleptic Gregorian year
  int month;  // 1..12
  int day;    // 1..31
};

// Whole seconds in a day, for the integer day arithmetic of the conversions.
constexpr int64_t kSecondsPerDay = static_cast<int64_t>(QOR_SECONDS_PER_DAY);

// Day number of the given date; month and day must be in range (see civil_date_valid).
int64_t days_from_civil(int year, int month, int day);

// The date of a day number.
CivilDate civil_from_days(int64_t days);

// True when (year, month, day) names a real date.
bool civil_date_valid(int year, int month, int day);

// Day of the week of a day number: 0 Sunday .. 6 Saturday (day 0 gives 5, a Friday).
int weekday_of_days(int64_t days);

}  // namespace qor::formats

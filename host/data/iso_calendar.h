// Implements the calendar of ISO cell texts: day numbers to and from (year, month, day) for
// the years 0000 to 9999 that a stored date can show. It gives the same answers as
// host/formats/civil_date.h on that range, in unsigned 32-bit arithmetic without a true
// division, because the data library converts a date or two in every row it reads or writes.
//
// Invariants:
//  (1) iso_days_from_civil(iso_civil_from_days(d)) == d for kFirstIsoDay <= d <= kLastIsoDay.
//  (2) Both agree with formats::days_from_civil and formats::civil_from_days on that range.
#pragma once

#include <cstdint>

#include "host/formats/civil_date.h"

namespace qor::data {

namespace iso_calendar_detail {

// The arithmetic counts days from 1 March of the year -400: March first puts the leap day at
// the end of a counted year, and the 400 years before year 0 (one era of 146097 days) keep every
// count of the range positive. Day 0 (1960-01-01) is day kShift of that count.
constexpr uint32_t kShift = 715815 + 146097;
constexpr int kYearShift = 400;
constexpr int8_t kDaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace iso_calendar_detail

// True when (year, month, day) names a real date. REQUIRES: 0 <= year <= 9999.
constexpr bool iso_date_valid(int year, int month, int day) {
  using iso_calendar_detail::kDaysInMonth;
  if (month < 1 || month > 12 || day < 1) return false;
  if (day <= kDaysInMonth[month]) return true;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && day == 29 && leap;
}

// The algorithms below are those of C. Neri and L. Schneider, "Euclidean affine functions and
// their application to calendar algorithms" (2022): each division is by a constant and turns
// into a multiplication, and the month comes from one affine function of the day of the year.

// Day number of a real date. REQUIRES: iso_date_valid(year, month, day).
constexpr int64_t iso_days_from_civil(int year, int month, int day) {
  using namespace iso_calendar_detail;
  const bool january_or_february = month <= 2;  // the end of the counted year before
  const uint32_t y = static_cast<uint32_t>(year + kYearShift - (january_or_february ? 1 : 0));
  const uint32_t m = static_cast<uint32_t>(january_or_february ? month + 12 : month);
  const uint32_t century = y / 100;
  const uint32_t days_before_year = 1461 * y / 4 - century + century / 4;
  const uint32_t days_before_month = (979 * m - 2919) / 32;  // from 1 March
  const uint32_t n = days_before_year + days_before_month + static_cast<uint32_t>(day) - 1;
  return static_cast<int64_t>(n) - kShift;
}

// The date of a day number. REQUIRES: kFirstIsoDay <= days <= kLastIsoDay.
constexpr formats::CivilDate iso_civil_from_days(int64_t days) {
  using namespace iso_calendar_detail;
  const uint32_t n = static_cast<uint32_t>(days + kShift);
  const uint32_t n1 = 4 * n + 3;
  const uint32_t century = n1 / 146097;
  const uint32_t day_of_century = n1 % 146097 / 4;
  const uint64_t p2 = uint64_t{2939745} * (4 * day_of_century + 3);
  const uint32_t year_of_century = static_cast<uint32_t>(p2 >> 32);
  const uint32_t day_of_year = static_cast<uint32_t>(p2) / 2939745 / 4;  // from 1 March
  const uint32_t n3 = 2141 * day_of_year + 197913;
  const uint32_t month = n3 >> 16;  // 3 (March) to 14 (February of the next year)
  const uint32_t day = (n3 & 0xFFFF) / 2141 + 1;
  const bool next_year = day_of_year >= 306;  // January or February
  const int year = static_cast<int>(100 * century + year_of_century) - kYearShift + (next_year ? 1 : 0);
  return formats::CivilDate{year, static_cast<int>(next_year ? month - 12 : month), static_cast<int>(day)};
}

// Day numbers of 0000-01-01 and 9999-12-31, the first and last days an ISO cell text shows.
constexpr int64_t kFirstIsoDay = iso_days_from_civil(0, 1, 1);
constexpr int64_t kLastIsoDay = iso_days_from_civil(9999, 12, 31);

}  // namespace qor::data

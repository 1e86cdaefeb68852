// Implements reading dates, datetimes and times from text: the DATE, DATETIME, TIME, HHMM,
// MMDDYY, DDMMYY, YYMMDD, MONYY, YYQ and JULIAN informats, and the contents of date, time and
// datetime literals. Letters may be of either case; leading and trailing blanks are ignored.
//
// Accepted texts (d day, m month, MON a month abbreviation, y year, sep one of - / . or blank):
//   date      d[sep]MON[sep]yy(yy)   01MAR2027  1mar27  01-MAR-2027  (also yyyyy: 31DEC19999)
//             yyyy-mm-dd             2027-03-01
//   time      [-]h:mm[:ss[.fff]]     8:30  08:30:00  123:00  8:30:00.25   (mm, ss below 60)
//   datetime  date, then ":" "T" or a blank, then a time of day (below 24:00) without sign
//             01MAR2027:08:30:00  2027-03-01T08:30:00  01MAR27:8:30
//   MMDDYY    m sep d sep yy(yy), or 6 or 8 digits (030127, 03012027); DDMMYY and YYMMDD in
//             their orders (YYMMDD also reads 2027-03-01)
//   MONYY     MON[sep]yy(yy)         MAR2027 (the first of the month)
//   YYQ       yy(yy)Qq               2027Q1 (the first day of the quarter)
//   JULIAN    yyddd or yyyyddd       2027060
//
// Two-digit years: yy stands for a year from 1950 to 2049 (00-49 -> 2000-2049, 50-99 ->
// 1950-1999). This is fixed so that a run reads the same way whenever it is started.
//
// Invariants: a day that does not exist (31FEB2027), a month, minute or second out of range,
// or a date outside the host's date range gives kOutOfRange; any other text that does not
// match gives kInvalid; *value is then missing. Blank and missing-value marks read as missing.
#pragma once

#include <string_view>

#include "host/formats/read_status.h"

namespace qor::formats {

constexpr int kTwoDigitYearBase = 1950;

// The year a two-digit year stands for (see above). REQUIRES: 0 <= yy <= 99.
int expand_two_digit_year(int yy);

// Day number of a date text.
ReadStatus read_date_text(std::string_view text, double* days);

// Seconds of a time text.
ReadStatus read_time_text(std::string_view text, double* seconds);

// Seconds since the epoch of a datetime text.
ReadStatus read_datetime_text(std::string_view text, double* seconds);

// The order of the three parts for MMDDYY, DDMMYY and YYMMDD.
enum class DateOrder { kMonthDayYear, kDayMonthYear, kYearMonthDay };

// Day number of a date in numeric parts.
ReadStatus read_ordered_date_text(std::string_view text, DateOrder order, double* days);

// Day number of the first day of a month (MONYY) or of a quarter (YYQ), or of a JULIAN date.
ReadStatus read_monyy_text(std::string_view text, double* days);
ReadStatus read_yyq_text(std::string_view text, double* days);
ReadStatus read_julian_text(std::string_view text, double* days);

}  // namespace qor::formats

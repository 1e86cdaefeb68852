// Implements the rendering of dates (day numbers) by the date formats: DATE, MONYY, YYQ,
// YYMMDD, MMDDYY, DDMMYY, the MMYY family, WEEKDATE, WORDDATE, DOWNAME, MONNAME, DAY, WEEKDAY,
// MONTH, YEAR, QTR and JULIAN.
//
// Each format picks its layout from the width alone, so that a column of dates lines up:
//   DATE      5-6 01MAR       7-8 01MAR27     9-10 01MAR2027    11 01-MAR-2027
//   MONYY     5-6 MAR27       7 MAR2027
//   YYQ       4-5 27Q1        6-10 2027Q1
//   YYMMDD    2-3 27   4 2703   5 27-03   6-7 270301   8-9 27-03-01   10 2027-03-01
//   MMDDYY    2-3 03   4 0301   5 03/01   6-7 030127   8-9 03/01/27   10 03/01/2027
//   DDMMYY    as MMDDYY with day and month exchanged
//   MMYYx     5-6 03x27       7+ 03x2027      (x: M, / for S, - for D, : for C, . for P)
//   MMYYN     4-5 0327        6+ 032027
//   WEEKDATE  3-8 Mon  9-14 Monday  15-16 Mon, Mar 1, 27  17-28 Mon, Mar 1, 2027
//             29+ Monday, March 1, 2027
//   WORDDATE  3-11 Mar   12-17 Mar 1, 2027   18+ March 1, 2027
//   DOWNAME, MONNAME: the name cut to the width; DAY, WEEKDAY (1 Sunday), MONTH, QTR: the
//   number; YEAR 2-3 27, 4+ 2027; JULIAN 5-6 27060, 7 2027060.
// Two-digit years are the year modulo 100. Texts are right-aligned in the width.
//
// Invariants: the result has exactly `width` characters; a day outside the host's date range
// (date_services.h) or a text longer than the width gives `width` asterisks. The fraction
// of a day number is dropped toward the earlier day, except that a value within a rounding
// error below a whole day counts as that day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/formats/format_spec.h"

namespace qor::formats {

// floor(x), except that x within a rounding error (1e-12 relative) below a whole number gives
// that number: 0.99999999999999989 counts as 1, 0.9999 does not. Nothing when |x| >= 2^62.
std::optional<int64_t> floor_to_unit(double x);

// Renders day number `days` with a date-family spec in `width` characters. REQUIRES:
// spec.family == FormatFamily::kDate and width inside the format's range.
std::string render_date(const FormatSpec& spec, double days, int width);

// "01MAR2027" (four_digit_year) or "01MAR27": the date part of DATE and DATETIME.
std::string day_month_year_text(int64_t day_number, bool four_digit_year);

}  // namespace qor::formats

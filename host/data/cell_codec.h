// Implements the text of a numeric cell: reading any accepted form into a double and writing
// a double in its stored form (below).
//
// Stored form of a value v in a column whose format has time kind k:
//   missing v            empty for the standard missing value, ".A" .. ".Z", "._" for special
//   k = date             "2027-03-01" when v is a whole number of days in years 0000..9999;
//                        "2027-03-01 12:00:00" (with up to 9 decimals of a second) for a day
//                        and a part of one when such a text reads back to v in a date column
//   k = datetime         "2027-03-01T08:30:00" when v is a whole number of seconds in those years
//   k = time             "08:30:00" when v is a whole number of seconds from 0 up to 100 hours
//   whole |v| <= 10^15   its plain digits ("100000", not "1e+05"), as a spreadsheet shows it
//   |v| < 10^9 that reads back from at most 6 decimals: the fewest such ("12.25", "0.0001")
//   otherwise            the shortest text that reads back to the same double ("-0" included)
//
// Accepted on reading, whatever the column's format: all of the above, "." for the standard
// missing value, lower-case special missing values, a leading "+", blanks around the text,
// ISO datetimes with a blank instead of "T", times without seconds ("08:30") and with a
// fraction of a second. ISO dates read as days, ISO datetimes and times as seconds, except
// that in a date column an ISO datetime reads as days with the part of the day.
//
// Invariant: parse_numeric_cell(format_numeric_cell(v, k), k) gives back v bit for bit, for
// every v that is not a foreign NaN or an infinity (those are stored as the standard missing
// value).
#pragma once

#include <string_view>

#include "host/data/format_family.h"

namespace qor::data {

// What the text of a numeric cell turned out to be.
enum class CellForm {
  missing,       // empty, ".", or a special missing value
  number,        // a decimal number
  iso_date,      // an ISO 8601 date
  iso_datetime,  // an ISO 8601 datetime
  iso_time,      // an ISO 8601 time of day (or a duration in hours, minutes, seconds)
  not_numeric,   // anything else: text in a numeric column
  out_of_range,  // a number beyond the range of a double
};

// Reads a numeric cell of a column whose format has time kind `kind`. `value` holds the result
// for the first five forms, and is left unchanged otherwise.
CellForm parse_numeric_cell(std::string_view text, double& value, TimeKind kind = TimeKind::none);

// Longest text that format_numeric_cell writes.
constexpr int kMaxNumericCellLength = 32;

// Writes the stored form of `value` into `out` and returns its length. REQUIRES: room for
// kMaxNumericCellLength bytes at out; the bytes after the text may be overwritten too.
int format_numeric_cell(double value, TimeKind kind, char* out);

}  // namespace qor::data

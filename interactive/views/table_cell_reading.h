// Reading the text typed into a numeric cell of the task table as the column's value.
//
// Invariants:
//  (1) a date column (a column shown in the project's date format) takes only the forms its
//      format's informat reads, in a column of months, quarters or years (MONYY, YYQ, YYMMDD)
//      also a whole date (15MAR2027, 2027-03-15: the day, which the column shows by its month,
//      quarter or year), and in a DATETIME column also a date alone (its first second;
//      in a finish column the last instant a finish shows, one finish unit before the next
//      midnight; in the target of a finish, the next midnight, the instant by which the work
//      ends, as the batch procedure reads a finish target given as a date): a bare number there
//      is not read as a count of days or seconds from the epoch;
//  (2) every other numeric column takes a plain number first, then the forms of its informat;
//  (3) a blank text or a missing-value mark reads as a missing value;
//  (4) the whole text is read or none of it: a date cell takes every form its informat reads
//      whatever the column's display width (15MAR2027 and 2027-03-15 in a DATE7. column), and a
//      date that does not exist or lies outside the dates the project can hold (those the
//      output can store as dates, base/date_range.h) is refused with a message that names the
//      range;
//  (5) a text refused in a date column is told apart by its message: a number alone, or a text
//      that does not read as the column's form at all.
#pragma once

#include <cstdint>
#include <string_view>

#include "interactive/core/column_record.h"

namespace zq {

// What a date typed alone into a DATETIME cell stands for.
enum class DayAlone {
  start,          // its first second
  shown_finish,   // the last instant a finish shows that day, one finish unit before midnight
  finish_target,  // the midnight after it: the instant by which the work of a finish target ends
};

// Reads `text` as a value of `column` into *value; `finish_unit` is what a finish cell shows
// before the exclusive finish (the project's finish offset: a second, or a hundredth of one in a
// run of seconds with fractional durations). A date alone in a finish column stands for the
// finish it shows that day; elsewhere `day_alone` says what it stands for. False when it does
// not read; *message is then the number of the message-line text of catalogue 443 that names
// the form the column expects.
bool table_cell_read(const ColumnRecord& column, std::string_view text, double finish_unit, DayAlone day_alone,
                     double* value, int32_t* message);

}  // namespace zq

// Implements reading a typed cell text as its column's value (see table_cell_reading.h).
#include "interactive/views/table_cell_reading.h"

#include "qor/time_values.h"

#include "base/date_range.h"
#include "base/host_access.h"
#include "base/missing_value.h"

namespace zq {
namespace {

// Message-line texts of catalogue 443 for a text that does not read: a number alone in a date
// column (90 to 93), any other text there (94 to 97, the same forms in the same order).
constexpr int32_t kLineNotANumber = 4;
constexpr int32_t kLineDateExpected = 90;
constexpr int32_t kLineDatetimeExpected = 91;
constexpr int32_t kLineTimeExpected = 92;
constexpr int32_t kLineMonthExpected = 93;
constexpr int32_t kLineNotReadOffset = 4;
constexpr int32_t kLineNoSuchDate = 62;

// What host_text_to_number gives for a text written as a value of its informat that names no
// value: a day that does not exist or a date outside the host's date range.
constexpr int32_t kReadOutOfRange = 2;

bool read_plain(std::string_view text, double* value) {
  return host_text_to_number(text.data(), static_cast<int64_t>(text.size()), 0, 0, value) == 0;
}

// Reads `text` with the informat `name`; the status of host_text_to_number, -1 when there is no
// such informat.
int32_t read_with_informat(const char* name, int32_t length, int32_t decimals, std::string_view text, double* value) {
  int32_t informat = 0;
  if (host_format_lookup(zep::owning_task_handle(), name, length, 'I', 0, &informat) != 0) return -1;
  return host_text_to_number(text.data(), static_cast<int64_t>(text.size()), decimals, informat, value);
}

// A date alone in a DATETIME column: the first second of the day; in a finish column, where a
// day typed means the end of that day, the last instant a finish shows, `finish_unit` before
// midnight; in the target of a finish, the midnight itself.
bool read_date_alone(const ColumnRecord& column, std::string_view text, double finish_unit, DayAlone day_alone,
                     double* value) {
  double day = zep::MISSING_VALUE;
  if (read_with_informat("DATE", 4, 0, text, &day) != 0 || zep::is_missing(day)) return false;
  if ((column.flags & COL_FINISH) != 0) day_alone = DayAlone::shown_finish;
  double into_day = 0;
  if (day_alone == DayAlone::shown_finish) into_day = QOR_SECONDS_PER_DAY - finish_unit;
  if (day_alone == DayAlone::finish_target) into_day = QOR_SECONDS_PER_DAY;
  *value = day * QOR_SECONDS_PER_DAY + into_day;
  return true;
}

bool is_time_of_day(const ColumnRecord& column) {
  return column_format_is(column, "TIME") || column_format_is(column, "HHMM");
}

// A column of dates in days shown by a coarser form than the day (MONYY, YYQ, YYMMDD of a
// year's project), which its informat alone may not read back to the day.
bool shows_days_coarser(const ColumnRecord& column) {
  return !column_format_is(column, "DATE") && !column_format_is(column, "DATETIME") && !is_time_of_day(column);
}

// The message naming the form a date column expects, told a number alone from any other text
// that does not read.
int32_t expected_form(const ColumnRecord& column, std::string_view text) {
  int32_t form = kLineDateExpected;
  if (column_format_is(column, "DATETIME"))
    form = kLineDatetimeExpected;
  else if (is_time_of_day(column))
    form = kLineTimeExpected;
  else if (column_format_is(column, "MONYY"))
    form = kLineMonthExpected;
  double number = 0;
  return read_plain(text, &number) ? form : form + kLineNotReadOffset;
}

// A date the project can hold: one the output data set can store as a date.
bool date_holdable(const ColumnRecord& column, double value) {
  if (zep::is_missing(value) || is_time_of_day(column)) return true;
  return column_format_is(column, "DATETIME") ? zep::datetime_is_writable(value) : zep::day_is_writable(value);
}

bool date_read(const ColumnRecord& column, std::string_view text, double finish_unit, DayAlone day_alone, double* value,
               int32_t* message) {
  *message = expected_form(column, text);
  int32_t status = read_with_informat(column.format_name, column.format_length, column.decimals, text, value);
  // a column of months, quarters or years shows a day's month, quarter or year, but the day
  // itself is what the data hold and what the batch procedure schedules by (a target on
  // 15 March): a whole date is read there too, as the message of a refusal asks for
  if (status != 0 && shows_days_coarser(column)) status = read_with_informat("DATE", 4, 0, text, value);
  bool read = status == 0 ||
              (column_format_is(column, "DATETIME") && read_date_alone(column, text, finish_unit, day_alone, value));
  // a date well written that names no day, or one the project cannot hold: saying so beats
  // repeating the expected form
  if (status == kReadOutOfRange || (read && !date_holdable(column, *value))) {
    *message = kLineNoSuchDate;
    return false;
  }
  return read;
}

}  // namespace

bool table_cell_read(const ColumnRecord& column, std::string_view text, double finish_unit, DayAlone day_alone,
                     double* value, int32_t* message) {
  if ((column.flags & COL_CALENDAR_INTERVAL) != 0 && column.format_length > 0)
    return date_read(column, text, finish_unit, day_alone, value, message);
  *message = kLineNotANumber;
  if (read_plain(text, value)) return true;
  return column.format_length > 0 &&
         read_with_informat(column.format_name, column.format_length, column.decimals, text, value) == 0;
}

}  // namespace zq

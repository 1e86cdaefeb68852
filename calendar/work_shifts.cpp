// Implements the reading of work shifts (see work_shifts.h).
// Uses only services reached through the service root.
#include "calendar/work_shifts.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "calendar/calendar_pool.h"
#include "calendar/calendar_time.h"
#include "qor/data_set.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// Catalogue under which every note and error below is issued through message_issue; the MSG_
// constants are message numbers within it.
constexpr int32_t kCatalogue = 187;
constexpr int32_t MSG_NO_SHIFT_DATA = 9;
constexpr int32_t MSG_NO_NUMERIC_SHIFT = 10;
constexpr int32_t MSG_SHIFT_VALUE_RANGE = 12;
constexpr int32_t MSG_SHIFT_ORDER = 13;
constexpr int32_t MSG_SHIFT_VALUE_COMPLETED = 33;
constexpr int32_t MSG_SHIFT_PERIOD_DROPPED = 34;
// Row limit used when the observation count cannot be read or is negative; observations beyond it
// are not read.
constexpr int64_t kRowsWhenUnknown = 48;
// A period this short or shorter is dropped instead of kept.
constexpr double kShortestPeriod = 1.053671212772351e-08;

// The values of every shift, row by row, while they are read.
struct ShiftTable {
  // Index s of a shift maps to WORKDATA= variable number variables[s], which is 1-based and counts
  // numeric variables only.
  int32_t shifts;      // numeric variables
  int32_t rows;        // observations read
  int32_t* variables;  // shift -> variable number
  // The value of shift s at row r is values[r * shifts + s].
  double* values;      // rows * shifts, row-major
};

// Clearing workdata_ds after closing it makes work_shifts_read return at once on any later call.
void drop_workdata(CalendarContext* calendar, int32_t message) {
  message_issue(kCatalogue, message);
  host_ds_close(calendar->workdata_ds, 0);
  calendar->workdata_ds = nullptr;
}

// Finds the numeric variables; names them in shift_names. -1 when there are none (dropped).
int32_t find_shifts(CalendarContext* calendar, ShiftTable* table) {
  QorDataSet* ds = calendar->workdata_ds;
  int32_t count = 0;
  if (host_ds_variable_count(ds, &count) < 0) return EXIT_IO;
  // Both arrays are sized for every variable, since the number of numeric ones is known only after
  // the attribute loop.
  table->variables = count > 0 ? calendar_allocate_array<int32_t>(calendar, count) : nullptr;
  calendar->shift_names = count > 0 ? calendar_allocate_array<CountedName>(calendar, count) : nullptr;
  if (count > 0 && (table->variables == nullptr || calendar->shift_names == nullptr)) return EXIT_NO_MEMORY;
  table->shifts = 0;
  for (int32_t v = 1; v <= count; ++v) {
    QorVariableAttributes a{};
    if (host_var_attributes(ds, v, &a) < 0) return EXIT_IO;
    if (a.type != QOR_VAR_NUMERIC) continue;
    CountedName& name = calendar->shift_names[table->shifts];
    name.length = static_cast<int16_t>(a.name_length);
    text_copy_padded(a.name, a.name_length, name.text, sizeof name.text);
    table->variables[table->shifts++] = v;
  }
  return EXIT_OK;
}

int32_t read_rows(CalendarContext* calendar, ShiftTable* table) {
  QorDataSet* ds = calendar->workdata_ds;
  int64_t bound = -1;
  if (host_ds_attribute(ds, QOR_DS_ATTR_OBSERVATIONS, &bound) < 0 || bound < 0) bound = kRowsWhenUnknown;
  // The buffer has room for one row more than the bound, so it is non-empty even when the bound is
  // 0.
  table->values = calendar_allocate_array<double>(calendar, (bound + 1) * table->shifts);
  if (table->values == nullptr) return EXIT_NO_MEMORY;
  table->rows = 0;
  while (table->rows < bound) {
    int32_t status = host_ds_read(ds);
    if (status == QOR_DS_END_OF_DATA) break;
    if (status != QOR_DS_READ_OK) return EXIT_IO;
    // The 64-bit product keeps rows × shifts from overflowing int32.
    double* row = table->values + static_cast<int64_t>(table->rows) * table->shifts;
    for (int32_t s = 0; s < table->shifts; ++s)
      if (host_ds_get_num(ds, table->variables[s], &row[s]) < 0) return EXIT_IO;
    ++table->rows;
  }
  return EXIT_OK;
}

QorMessageArg shift_name(const CalendarContext* calendar, int32_t shift) {
  const CountedName& name = calendar->shift_names[shift];
  return msg_text_n(name.text, name.length);
}

// One period of a shift as read, before it is checked.
struct PeriodRead {
  double start;
  double end;
  int32_t row;  // observation of the start; the end is on the next one
};

// Completes a pair with missing sides; false when both sides are missing (the shift ends). The
// note names the observation whose value is missing: the start's, else the end's.
bool complete_pair(const CalendarContext* calendar, int32_t shift, PeriodRead* p, bool first, bool has_end_row) {
  bool start_missing = is_missing(p->start);
  bool end_missing = is_missing(p->end);
  if (start_missing && end_missing) return false;
  // A missing first start becomes midnight, and a missing later start becomes 86400. That later
  // start then passes the order check only with an end of 86400, and the resulting empty period is
  // dropped without a note.
  if (start_missing) p->start = first ? 0.0 : QOR_SECONDS_PER_DAY;
  if (end_missing) p->end = QOR_SECONDS_PER_DAY;
  // A missing end is noted only when the end observation exists; a last start with no row after it
  // is completed silently.
  if (start_missing || (end_missing && has_end_row)) {
    // p.row is the 1-based observation of the start, so the end's observation is p.row + 1.
    int32_t missing_row = start_missing ? p->row : p->row + 1;
    message_issue(kCatalogue, MSG_SHIFT_VALUE_COMPLETED, {shift_name(calendar, shift), msg_int(missing_row)});
  }
  return true;
}

// A missing value passes the range check so that complete_pair can fill it in.
bool in_day(double v) { return is_missing(v) || (v >= 0.0 && v <= QOR_SECONDS_PER_DAY); }

// Builds the pattern of one shift into `pattern`, its periods at `periods`.
int32_t build_shift(CalendarContext* calendar, const ShiftTable& table, int32_t shift, DayPattern* pattern,
                    double* periods) {
  *pattern = DayPattern{0.0, 0, periods};
  double previous_end = 0.0;
  for (int32_t r = 0; r < table.rows; r += 2) {
    bool has_end_row = r + 1 < table.rows;
    // Pairs are taken from rows (0,1), (2,3) and so on. With 5 rows the third pair is row 4 with a
    // missing end.
    PeriodRead p{table.values[static_cast<int64_t>(r) * table.shifts + shift],
                 has_end_row ? table.values[static_cast<int64_t>(r + 1) * table.shifts + shift] : MISSING_VALUE, r + 1};
    if (!in_day(p.start) || !in_day(p.end)) {
      // When the start is in range, the end is the faulty value, and it lies on observation r + 2.
      int32_t row = in_day(p.start) ? r + 2 : r + 1;
      message_issue(kCatalogue, MSG_SHIFT_VALUE_RANGE, {shift_name(calendar, shift), msg_int(row)});
      return EXIT_BAD_DATA;
    }
    // A pair missing on both sides ends the shift, and every later row of that shift is ignored.
    if (!complete_pair(calendar, shift, &p, r == 0, has_end_row)) break;
    if (p.start < previous_end || p.end < p.start) {
      message_issue(kCatalogue, MSG_SHIFT_ORDER, {shift_name(calendar, shift), msg_int(p.row)});
      return EXIT_BAD_DATA;
    }
    // previous_end advances even for periods dropped below, so a following period must still start
    // after them.
    previous_end = p.end;
    if (p.end - p.start <= kShortestPeriod) {
      // A zero-length period at the very end of the day, such as a completed later start, is
      // dropped without a note.
      if (p.start < QOR_SECONDS_PER_DAY)
        message_issue(kCatalogue, MSG_SHIFT_PERIOD_DROPPED, {shift_name(calendar, shift), msg_int(p.row)});
      continue;
    }
    periods[2 * pattern->period_count] = p.start;
    periods[2 * pattern->period_count + 1] = p.end;
    ++pattern->period_count;
    pattern->work += p.end - p.start;
  }
  return EXIT_OK;
}

int32_t build_shifts(CalendarContext* calendar, const ShiftTable& table) {
  // Room per shift for rows / 2 + 1 pairs, at an offset of 2 × pairs × s. With 5 rows that gives 3
  // pairs: two full ones and a trailing start.
  int64_t pairs = table.rows / 2 + 1;
  calendar->shift_patterns = calendar_allocate_array<DayPattern>(calendar, table.shifts);
  calendar->shift_periods = calendar_allocate_array<double>(calendar, 2 * pairs * table.shifts);
  if (calendar->shift_patterns == nullptr || calendar->shift_periods == nullptr) return EXIT_NO_MEMORY;
  calendar->shift_count = table.shifts;
  for (int32_t s = 0; s < table.shifts; ++s) {
    int32_t rc = build_shift(calendar, table, s, &calendar->shift_patterns[s], calendar->shift_periods + 2 * pairs * s);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// Once the shifts are found, WORKDATA= is closed after reading and building, whether those steps
// succeed or not.
int32_t read_shifts(CalendarContext* calendar, ShiftTable* table) {
  int32_t rc = find_shifts(calendar, table);
  if (rc != EXIT_OK) return rc;
  // Character-only data is dropped with a note and is not treated as an error.
  if (table->shifts == 0) {
    drop_workdata(calendar, MSG_NO_NUMERIC_SHIFT);
    return EXIT_OK;
  }
  rc = read_rows(calendar, table);
  if (rc == EXIT_OK) rc = build_shifts(calendar, *table);
  host_ds_close(calendar->workdata_ds, 0);
  calendar->workdata_ds = nullptr;
  return rc;
}

}  // namespace

int32_t work_shifts_read(CalendarContext* calendar) {
  if (calendar->workdata_ds == nullptr) return EXIT_OK;
  int32_t count = 0;
  int64_t usable = 0;
  if (host_ds_variable_count(calendar->workdata_ds, &count) < 0 ||
      host_ds_attribute(calendar->workdata_ds, QOR_DS_ATTR_USABLE, &usable) < 0 || usable < 0)
    return EXIT_IO;
  // No variables or no usable observations: WORKDATA= is dropped with a note and the run goes on.
  if (count == 0 || usable == 0) {
    drop_workdata(calendar, MSG_NO_SHIFT_DATA);
    return EXIT_OK;
  }
  ShiftTable table{};
  int32_t rc = read_shifts(calendar, &table);
  // The scratch table is released on every path, and any field still unset keeps the null from its
  // zero initialisation. The patterns, periods and names stay in the calendar.
  calendar_release(calendar, table.values);
  calendar_release(calendar, table.variables);
  return rc;
}

}  // namespace zep

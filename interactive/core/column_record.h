// One column of the task table (`ColumnRecord`): where its value lies in an activity record,
// how it is shown, whether and how a typed value is checked, its group and its place in the
// display chain. The task list builds the columns once (task_list_columns.cpp).
//
// Invariants:
//  (1) a column with COL_VALIDATED has a validator; the table calls it before it writes a
//      typed value back, and writes nothing when it refuses;
//  (2) the display chain starts at TaskList.first_column and follows `next` to 0, holding every
//      column once; the first column (the row number) stays first.
#pragma once

#include <cstdint>
#include <string>

namespace zep {
struct ProjectContext;
}

namespace zq {

struct TaskList;
struct ColumnRecord;

// ColumnRecord.flags
inline constexpr uint32_t COL_EDITABLE = 0x1;
inline constexpr uint32_t COL_RESCHEDULES = 0x2;
inline constexpr uint32_t COL_WIDTH_FIXED = 0x4;
inline constexpr uint32_t COL_FINISH = 0x8;
inline constexpr uint32_t COL_CALENDAR_INTERVAL = 0x10;
inline constexpr uint32_t COL_GROUP_ACTIVITY = 0x20;
inline constexpr uint32_t COL_GROUP_SCHEDULE = 0x40;
inline constexpr uint32_t COL_GROUP_OTHER = 0x80;
inline constexpr uint32_t COL_GROUP_ID = 0x100;
inline constexpr uint32_t COL_GROUP_PROGRESS = 0x200;
inline constexpr uint32_t COL_GROUP_ALIGNMENT = 0x400;
inline constexpr uint32_t COL_VALIDATED = 0x800;
inline constexpr uint32_t COL_POINTER_VALUE = 0x1000;
inline constexpr uint32_t COL_HIDDEN = 0x2000;
inline constexpr uint32_t COL_GROUP_BASELINE = 0x4000;
inline constexpr uint32_t COL_CALENDAR = 0x8000;
inline constexpr uint32_t COL_NO_MISSING = 0x10000;
inline constexpr uint32_t COL_CHOICE_LIST = 0x20000;
inline constexpr uint32_t COL_EARLY = 0x40000;
inline constexpr uint32_t COL_LATE = 0x80000;
inline constexpr uint32_t COL_RESOURCE_DATE = 0x100000;

// Value types.
inline constexpr int32_t COLUMN_NUMERIC = 1;
inline constexpr int32_t COLUMN_CHARACTER = 2;

// Checks a typed value before the table writes it: 0 accepts, 1 refuses. `value` is the number
// read from the text (missing when none).
using column_validator = int32_t (*)(TaskList* list, ColumnRecord* column, const char* text, int32_t length,
                                     double value);

struct ColumnRecord {
  int32_t x, width;  // pixels
  uint16_t name_length;
  char name[32];     // blank-padded
  char heading1[8];  // blank-padded
  uint16_t heading2_length;
  char heading2[32];        // blank-padded
  char format_name[32];     // the variable's own format, blank-padded
  int32_t format_length;    // 0: no format
  char display_format[32];  // the format used to show values
  int32_t display_format_length;
  uint8_t integer_display;  // numbers shown without decimals
  uint8_t format_given;     // the column has a format of its own
  int32_t decimals;
  int32_t value_offset;     // bytes from the start of the activity record
  int32_t format_handle;    // host_format_lookup handle
  int32_t display_width;    // characters
  int32_t value_length;     // bytes of a character value
  int32_t value_type;       // COLUMN_NUMERIC or COLUMN_CHARACTER
  uint32_t flags;           // COL_*
  double minimum, maximum;  // range of column_check_number and column_check_progress
  column_validator validator;
  int32_t next;       // display chain; 0 ends it
  void* choice_list;  // filled by the table view
};

// Whether the column's own format is `name` (compared blank-padded and without case).
bool column_format_is(const ColumnRecord& column, const char* name);

// ---- the validators ----

// Refuses a value outside [minimum, maximum] and a missing value when the column has
// COL_NO_MISSING.
int32_t column_check_number(TaskList* list, ColumnRecord* column, const char* text, int32_t length, double value);

// Reads an alignment type (a prefix of blank, SGE, SEQ, SLE, FGE, FEQ, FLE, MS, MF, NUL, in any
// case) into the context's edited alignment (out_algntype, obs_align_code); an empty text
// clears it (code -1). Refuses anything else.
int32_t column_parse_alignment(TaskList* list, ColumnRecord* column, const char* text, int32_t length, double value);

// Checks a calendar against the calendar list and records the edited calendar id.
int32_t column_check_calendar(TaskList* list, ColumnRecord* column, const char* text, int32_t length, double value);

// Range-checks a progress value and stores it as the edited progress value its column means
// (actual start, actual finish, remaining duration or percent complete); the others stay
// missing.
int32_t column_check_progress(TaskList* list, ColumnRecord* column, const char* text, int32_t length, double value);

// What `column` accepts, in words for the notice that refuses a typed value: "a number from 0
// to 100", "a number of 0 or more", the alignment types, the project's calendars.
std::string column_accepted_values(const ColumnRecord& column);

}  // namespace zq

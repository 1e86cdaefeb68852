// Implements the task table's columns: building them from the project as loaded, their
// display order by column group, moving one, hiding and showing the progress and baseline
// groups, and the four validators that check a typed value before the table writes it.
//
// Uses only services reached through the service root.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "calendar/calendar_context.h"
#include "engine/work_in_units.h"
#include "input/activity_record.h"
#include "input/carried_vars.h"
#include "input/duration_limit.h"
#include "input/project_context.h"
#include "interactive/core/column_record.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "output/schedule_row.h"

namespace zq {
namespace {

// A column as the table builds it.
struct ColumnPlan {
  std::string name;
  const char* heading1;
  std::string heading2;
  int32_t offset;  // of the value in the activity record
  int32_t type;    // COLUMN_NUMERIC or COLUMN_CHARACTER
  int32_t length;  // bytes of a character value
  uint32_t flags;
  bool dated;  // shown in the document's date format; +COL_CALENDAR_INTERVAL with an interval
  // The bounds are inclusive and read by column_check_number. column_check_progress also tells the
  // progress columns apart by them: a maximum of 100 means percent complete and a minimum of 0
  // means remaining duration. Changing a progress column's bounds therefore changes which value it
  // fills.
  double minimum, maximum;
  column_validator validator;
  std::string format = {};  // a format of the column's own (carried variables), else empty
};

// With -kNoBound and kNoBound, the actual start and finish columns accept every non-missing
// number, so only COL_NO_MISSING can reject a value there.
constexpr double kNoBound = DBL_MAX;
// The largest duration (or work) the table accepts: the largest double below the input's
// duration limit, since the bounds are inclusive and a duration at the limit would break the
// date arithmetic.
const double kLongestDuration = std::nextafter(zep::kDurationLimit, 0.0);
constexpr int32_t CALENDAR_NAME_LENGTH = 200;  // characters of a calendar name compared and shown

// The byte offset of an activity record member, as the int32 that a column plan stores; it is
// undefined again after column_plans.
#define AT(field) static_cast<int32_t>(offsetof(zep::ActivityRecord, field))

// Duration unit names by INTERVAL= code (index = code % 10 for codes 1 to 19).
const char* duration_unit(int32_t code) {
  static const char* const names[] = {"Seconds", "Minutes",  "Hours", "Days",    "Weeks",
                                      "Months",  "Quarters", "Years", "Weekdays"};
  // Codes 1 to 8 and 11 to 18 share the same eight names, so 4 and 14 both give "Days" and 15
  // gives "Weeks". Codes 9, 10 and 19 give "Weekdays". Any other code gives null, which
  // column_plans turns into a Duration column with no unit heading.
  if (code >= 1 && code <= 8) return names[code - 1];
  if (code >= 11 && code <= 18) return names[code - 11];
  if (code == 9 || code == 10 || code == 19) return "Weekdays";
  return nullptr;
}

// Copies the text into a fixed field of `width` bytes through text_copy_padded, which fills the
// rest of the field.
void set_text(char* field, int32_t width, const std::string& text) {
  zep::text_copy_padded(text.data(), static_cast<int32_t>(text.size()), field, width);
}

// One column per carried variable, in the carried layout's order: the activity key in the
// activity group, the ID statement's variables in the ID group, the others in the group of
// other variables (their edits reschedule).
void add_carried_columns(const ProjectDocument* d, std::vector<ColumnPlan>& plans) {
  // Slots index the carried layout from 1. A null layout adds no columns, whatever
  // carried_var_count says.
  for (int32_t slot = 1; slot <= d->carried_var_count && d->carried_layout != nullptr; ++slot) {
    const zep::CarriedVarDesc& v = d->carried_layout[slot - 1];
    std::string name(v.name, static_cast<size_t>(zep::text_trimmed_length(v.name, v.name_length)));
    uint32_t flags = COL_EDITABLE;
    // The activity slot is tested first, so it takes the activity group even when it falls inside
    // the ID range. That range runs from carried_id_slot for id_var_count slots.
    if (slot == d->carried_activity_slot) {
      flags |= COL_GROUP_ACTIVITY;
    } else if (slot >= d->carried_id_slot && slot < d->carried_id_slot + d->id_var_count) {
      flags |= COL_GROUP_ID;
    } else {
      flags |= COL_GROUP_OTHER | COL_RESCHEDULES;
    }
    bool numeric = v.type == zep::CARRIED_NUMERIC;
    // Takes at most 32 bytes of the variable's format name, and none for a negative length.
    // fill_column uses it only for columns that are not dated.
    std::string format(v.format_name, static_cast<size_t>(std::clamp(v.format_name_length, 0, 32)));
    // Numeric values take 8 bytes, and character values keep their declared length up to 200.
    // Carried columns get bounds of 0 and no validator.
    plans.push_back({name, "", name, v.record_position, numeric ? COLUMN_NUMERIC : COLUMN_CHARACTER,
                     numeric ? 8 : std::min<int32_t>(v.length, CALENDAR_NAME_LENGTH), flags, false, 0, 0, nullptr,
                     format});
  }
}

// One Usage column per resource variable, in resource order: what the schedule gives each task
// of the resource (alternates and auxiliaries make it differ from the requirement typed). The
// value is not in the activity record (offset 0): tasklist_usage_amount reads it.
void add_usage_columns(const ProjectDocument* d, std::vector<ColumnPlan>& plans) {
  for (int32_t i = 0; i < d->resource_count && d->carried_layout != nullptr; ++i) {
    // The resource variables are read as consecutive layout entries starting at
    // carried_resource_slot, which counts from 1 (hence the -1).
    const zep::CarriedVarDesc& v = d->carried_layout[d->carried_resource_slot - 1 + i];
    std::string name(v.name, static_cast<size_t>(zep::text_trimmed_length(v.name, v.name_length)));
    // tasklist_build_columns looks for the "Usage" heading to set first_usage_column. Usage
    // columns carry no COL_EDITABLE flag.
    plans.push_back({name, "Usage", name, 0, COLUMN_NUMERIC, v.length, COL_GROUP_OTHER, false, 0, 0, nullptr});
  }
}

// The columns of the project, in storage order.
std::vector<ColumnPlan> column_plans(const ProjectDocument* d) {
  // The storage order built here is also the first display order, since tasklist_build_columns
  // chains the records 1, 2, 3 and so on. Dated plans get COL_CALENDAR_INTERVAL only when the
  // calendar has a non-zero interval code.
  const bool interval = d->calendar != nullptr && d->calendar->interval_code != 0;
  // Baseline and progress columns start hidden unless the document asks for them. The show and
  // hide functions below toggle COL_HIDDEN later.
  const uint32_t baseline_hidden = d->baseline_shown != 0 ? 0 : COL_HIDDEN;
  const uint32_t progress_hidden = d->progress != 0 ? 0 : COL_HIDDEN;
  const zep::ProjectContext* c = d->context;
  std::vector<ColumnPlan> plans;
  // The task-number column stays first: tasklist_set_columns and tasklist_move_column never move
  // first_column, and tasklist_set_up_decimals skips column 1.
  plans.push_back({"ACT", "Job", "Nbr.", 0, COLUMN_NUMERIC, 8, 0, false, 0, 0, nullptr});
  add_carried_columns(d, plans);
  if (d->project_var_count > 0)
    plans.push_back(
        {"WBS_CODE", "WBS", "Code", AT(wbs_block), COLUMN_CHARACTER, d->wbs_code_length, 0x1020, false, 0, 0, nullptr});
  const char* unit = duration_unit(d->interval_option_code);
  // The column must be named "Duration" for tasklist_build_columns to record duration_column. Its
  // unit heading comes from the document's interval option code.
  plans.push_back({"Duration", unit != nullptr ? "Duration" : "", unit != nullptr ? unit : "Duration",
                   AT(duration_given), COLUMN_NUMERIC, 8, 0x10843, false, 0, kLongestDuration, column_check_number});
  if (d->work_var_count > 0)
    plans.push_back({"Work", "", "Work", AT(ressched_block.work), COLUMN_NUMERIC, 8, 0x883, false, 0, kLongestDuration,
                     column_check_number});
  // Usage columns are added only when alternates or auxiliaries are present.
  if (d->res_alternates != 0 || d->res_auxiliaries != 0) add_usage_columns(d, plans);
  if (c != nullptr && c->calendar.data_has_id != 0) {
    // An id_type of 2 selects character ids. check_calendar_name uses the same test to choose
    // lookup_text over lookup_number.
    bool text_ids = c->calendar.id_type == 2;
    plans.push_back({"Calendar", "Activity", "Calendar", AT(calendar_id), text_ids ? COLUMN_CHARACTER : COLUMN_NUMERIC,
                     8, 0x28843, false, 0, 0, column_check_calendar});
  }
  // CALNAME shares the calendar_id offset with the Calendar column. column_check_calendar tells
  // them apart by name, and for CALNAME it looks up the typed name to find the id.
  if (c != nullptr && c->calendar.calname_var != 0)
    plans.push_back({"CALNAME", "Calendar", "Name", AT(calendar_id), COLUMN_CHARACTER,
                     std::min(c->calendar.calname_length, CALENDAR_NAME_LENGTH), 0x28843, false, 0, 0,
                     column_check_calendar});
  plans.push_back(
      {"ALGNDATE", "Target", "Date", AT(align_block.align_date), COLUMN_NUMERIC, 8, 0x403, true, 0, 0, nullptr});
  plans.push_back({"ALGNTYPE", "Target", "Type", AT(align_block.align_text), COLUMN_CHARACTER, 3, 0x20c03, false, 0, 0,
                   column_parse_alignment});
  plans.push_back({"E_START", "Early", "Start", AT(early_start), COLUMN_NUMERIC, 8, 0x40040, true, 0, 0, nullptr});
  plans.push_back({"E_FINISH", "Early", "Finish", AT(early_finish), COLUMN_NUMERIC, 8, 0x40048, true, 0, 0, nullptr});
  plans.push_back({"L_START", "Late", "Start", AT(late_start), COLUMN_NUMERIC, 8, 0x80040, true, 0, 0, nullptr});
  plans.push_back({"L_FINISH", "Late", "Finish", AT(late_finish), COLUMN_NUMERIC, 8, 0x80048, true, 0, 0, nullptr});
  plans.push_back({"B_START", "Baseline", "Start", AT(baseline_block.baseline_start), COLUMN_NUMERIC, 8,
                   0x4001 | baseline_hidden, true, 0, 0, nullptr});
  plans.push_back({"B_FINISH", "Baseline", "Finish", AT(baseline_block.baseline_finish), COLUMN_NUMERIC, 8,
                   0x4009 | baseline_hidden, true, 0, 0, nullptr});
  // With these bounds, column_check_progress files the value as actual start unless the column's
  // flags include COL_FINISH.
  plans.push_back({"A_START", "Actual", "Start", AT(progress_block.actual_start), COLUMN_NUMERIC, 8,
                   0xa03 | progress_hidden, true, -kNoBound, kNoBound, column_check_progress});
  plans.push_back({"A_FINISH", "Actual", "Finish", AT(progress_block.actual_finish), COLUMN_NUMERIC, 8,
                   0xa0b | progress_hidden, true, -kNoBound, kNoBound, column_check_progress});
  // column_check_progress reads a maximum of 100 as percent complete; 0 to 100 is also the
  // accepted range.
  plans.push_back({"PCT_COMP", "Percent", "Complete", AT(progress_block.percent_complete), COLUMN_NUMERIC, 8,
                   0xa03 | progress_hidden, false, 0, 100, column_check_progress});
  // A minimum of 0 with a maximum other than 100 makes column_check_progress store remaining
  // duration.
  plans.push_back({"REM_DUR", "Rem.", "Duration", AT(progress_block.remaining_duration), COLUMN_NUMERIC, 8,
                   0xa03 | progress_hidden, false, 0, kLongestDuration, column_check_progress});
  // This column has no validator and bounds of 0. tasklist_actual_duration recognizes it by this
  // offset and supplies the value shown in place of the record's.
  plans.push_back({"A_DUR", "Actual", "Duration", AT(progress_block.actual_duration), COLUMN_NUMERIC, 8,
                   0x200 | progress_hidden, false, 0, 0, nullptr});
  if (d->resource_schedule != 0) {
    plans.push_back({"S_START", "Resource", "Start", AT(ressched_block.rcs_start), COLUMN_NUMERIC, 8, 0x100040, true, 0,
                     0, nullptr});
    plans.push_back({"S_FINISH", "Resource", "Finish", AT(ressched_block.rcs_finish), COLUMN_NUMERIC, 8, 0x100048, true,
                     0, 0, nullptr});
  }
  // Runs last so that every dated plan, including the resource schedule dates, gets the flag.
  if (interval)
    for (ColumnPlan& s : plans)
      if (s.dated) s.flags |= COL_CALENDAR_INTERVAL;
  return plans;
}

#undef AT

// Fills one column record from its plan and the document's date format.
void fill_column(ColumnRecord& column, const ColumnPlan& plan, const ProjectDocument* d) {
  // Lengths are capped at the 32-byte fields that set_text fills.
  column.name_length = static_cast<uint16_t>(std::min<size_t>(plan.name.size(), 32));
  set_text(column.name, 32, plan.name);
  set_text(column.heading1, 8, plan.heading1);
  column.heading2_length = static_cast<uint16_t>(std::min<size_t>(plan.heading2.size(), 32));
  set_text(column.heading2, 32, plan.heading2);
  // Both format fields start blank, so a column with no format leaves them blank. format_length is
  // set only by the two branches below.
  std::memset(column.format_name, ' ', sizeof column.format_name);
  std::memset(column.display_format, ' ', sizeof column.display_format);
  // A dated column takes the document's whole date format field when there is one, and it wins
  // over a carried format. A carried variable's own format applies only to columns that are not
  // dated.
  if (plan.dated && d->date_format_length > 0) {
    std::memcpy(column.format_name, d->date_format_name, sizeof column.format_name);
    column.format_length = d->date_format_length;
  } else if (!plan.format.empty()) {
    set_text(column.format_name, 32, plan.format);
    column.format_length = static_cast<int32_t>(plan.format.size());
  }
  column.value_offset = plan.offset;
  column.value_type = plan.type;
  column.value_length = plan.length;
  column.flags = plan.flags;
  column.minimum = plan.minimum;
  column.maximum = plan.maximum;
  column.validator = plan.validator;
}

// The display format and width of a column, and its host format handle.
void set_up_format(ColumnRecord& column) {
  // Without a format, a numeric column gets the plain "F" format, width 7 and integer display,
  // until tasklist_set_up_decimals finds a fraction.
  if (column.format_length == 0) {
    column.format_given = 0;
    if (column.value_type == COLUMN_NUMERIC) {
      set_text(column.display_format, 32, "F");
      column.display_format_length = 1;
      column.display_width = 7;
      column.integer_display = 1;
      column.decimals = 0;
    }
  } else {
    column.format_given = 1;
    std::memcpy(column.display_format, column.format_name, sizeof column.display_format);
    // column_format_is compares the trimmed name exactly, so "DATETIME" does not match "DATE" and
    // reaches the second test.
    if (column_format_is(column, "DATE")) {
      column.display_format_length = 4;
      column.display_width = 7;
    } else if (column_format_is(column, "DATETIME")) {
      column.display_format_length = 8;
      column.display_width = 16;
    } else {
      column.display_format_length = zep::text_trimmed_length(column.format_name, column.format_length);
      column.display_width = 7;
    }
  }
  // The host format handle is looked up only when the column has a display format.
  if (column.display_format_length > 0)
    host_format_lookup(zep::owning_task_handle(), column.display_format, column.display_format_length, 'F', 0,
                       &column.format_handle);
}

// first_usage_column is 0 when there are no usage columns. Otherwise the usage columns are the
// resource_count columns starting at it: a first of 6 with 3 resources gives columns 6, 7 and 8.
bool is_usage_column(const TaskList* self, int32_t c) {
  return self->first_usage_column > 0 && c >= self->first_usage_column &&
         c < self->first_usage_column + self->document->resource_count;
}

}  // namespace

void tasklist_set_up_decimals(TaskList* self) {
  // Checks every activity for each numeric column without its own format, from column 2 on so the
  // task number is skipped. One value with a fraction, such as 2.5, switches the column to two
  // decimals. Nothing here switches it back.
  for (int32_t a = 1; a <= self->document->activity_count; ++a) {
    for (int32_t c = 2; c <= self->column_count; ++c) {
      ColumnRecord& column = self->columns[c];
      if (column.value_type != COLUMN_NUMERIC || column.format_given != 0) continue;
      double v;
      // The computed readers come first, in this order, and each declines columns that are not its
      // own. Only when all three decline is the value copied from the activity record at the
      // column's offset.
      if (!tasklist_usage_amount(self, column, a, &v) && !tasklist_actual_duration(self, column, a, &v) &&
          !tasklist_pending_progress(self, column, a, &v))
        std::memcpy(&v, reinterpret_cast<const char*>(tasklist_activity(self, a)) + column.value_offset, sizeof v);
      if (!zep::is_missing(v) && v != std::floor(v)) {
        column.integer_display = 0;
        column.decimals = 2;
      }
    }
  }
}

namespace {

// The column at `position` of the display chain (1-based), 0 when there are fewer.
int32_t column_at(const TaskList* self, int32_t position) {
  // Position 1 gives first_column, and any position past the end of the chain gives 0.
  int32_t c = self->first_column;
  for (int32_t p = 1; c != 0 && p < position; ++p) c = self->columns[c].next;
  return c;
}

// Sets or clears COL_HIDDEN on every column of `group`.
int32_t set_group_hidden(TaskList* self, uint32_t group, bool hidden) {
  // `group` is a mask, so a column changes when it has any of its bits. The list is marked dirty
  // even when no column matched, and the result is 0 either way.
  for (int32_t c = 1; c <= self->column_count; ++c) {
    ColumnRecord& column = self->columns[c];
    if ((column.flags & group) == 0) continue;
    column.flags = hidden ? column.flags | COL_HIDDEN : column.flags & ~COL_HIDDEN;
  }
  self->dirty = 1;
  return 0;
}

// The column group of a set_columns command and the menu item it checks.
struct ColumnGroup {
  int32_t command;
  uint32_t group;
  int32_t item;
};
// Each set_columns command, its column group, and the menu item checked while that group leads the
// display order.
constexpr ColumnGroup kColumnGroups[] = {
    {7046, COL_GROUP_ACTIVITY, MENU_COLUMNS_ACTIVITY}, {7047, COL_GROUP_SCHEDULE, MENU_COLUMNS_SCHEDULE},
    {7048, COL_GROUP_OTHER, MENU_COLUMNS_RESOURCE},    {7049, COL_GROUP_ID, MENU_COLUMNS_ID},
    {7058, COL_GROUP_PROGRESS, MENU_COLUMNS_PROGRESS}, {7059, COL_GROUP_ALIGNMENT, MENU_COLUMNS_ALIGNMENT},
    {7077, COL_GROUP_BASELINE, MENU_COLUMNS_BASELINE}};

// A calendar name as compared: 200 characters, left-justified, upper-cased when asked.
std::string name_field(const char* text, int32_t length, bool upper) {
  // A null text or a negative length gives an all-blank field. Left-justification drops leading
  // blanks, so "  Main" and "Main" compare equal.
  std::string field(CALENDAR_NAME_LENGTH, ' ');
  if (text != nullptr) zep::text_copy_padded(text, std::max(length, 0), field.data(), CALENDAR_NAME_LENGTH);
  zep::text_justify_length(field.data(), CALENDAR_NAME_LENGTH, 'L');
  if (upper) host_text_upcase(field.data(), CALENDAR_NAME_LENGTH);
  return field;
}

// The calendar whose name equals the text, first as typed and then upper-cased, gives the
// edited id (numeric or character, as the calendar ids are).
int32_t check_calendar_name(zep::CalendarContext& calendars, const char* text, int32_t length) {
  // Entries are compared over at most calname_length characters, capped at 200. The first pass
  // compares as typed; only when no entry matches does the second pass compare both sides
  // upper-cased, so "main" finds an entry named "Main". The first match in list order gives the
  // id. The function returns 0 then, and 1 when nothing matches.
  const int32_t name_length = std::min(calendars.calname_length, CALENDAR_NAME_LENGTH);
  for (bool upper : {false, true}) {
    std::string typed = name_field(text, length, upper);
    for (const zep::CalendarEntry* e = calendars.calendar_list; e != nullptr; e = e->next) {
      // Entries without a display name are skipped.
      if (e->display_name == nullptr || name_field(e->display_name, name_length, upper) != typed) continue;
      if (calendars.id_type == 2) {
        std::memcpy(calendars.lookup_text, e->id.text, 8);
      } else {
        calendars.lookup_number = e->id.number;
      }
      return 0;
    }
  }
  return 1;
}

// Gives null when the list has no document; the validators then reject the value.
zep::ProjectContext* context_of(const TaskList* list) {
  return list->document != nullptr ? list->document->context : nullptr;
}

}  // namespace

bool column_format_is(const ColumnRecord& column, const char* name) {
  // The trimmed name must be exactly as long as `name`, so a format called "DATE9" does not match
  // "DATE".
  int32_t n = zep::text_trimmed_length(column.format_name, column.format_length);
  return n == static_cast<int32_t>(std::strlen(name)) &&
         zep::text_compare_padded(column.format_name, n, name, n, 0) == 0;
}

// ---- building ----

int32_t tasklist_build_columns(TaskList* self) {
  // Builds the plans, then allocates column_count + 1 records so that columns are indexed from 1.
  // Index 0 is unused, and a next of 0 ends the display chain. Returns 1 when allocation fails,
  // before any record is filled.
  std::vector<ColumnPlan> plans = column_plans(self->document);
  self->column_count = static_cast<int32_t>(plans.size());
  // id_column_count counts all carried variables, not only those of the ID statement.
  self->id_column_count = self->document->carried_var_count;
  void* memory = self->class_record->alloc(self, static_cast<int64_t>(sizeof(ColumnRecord)) * (self->column_count + 1));
  if (memory == nullptr) return 1;
  self->columns = static_cast<ColumnRecord*>(memory);
  for (int32_t c = 1; c <= self->column_count; ++c) {
    ColumnRecord& column = self->columns[c];
    fill_column(column, plans[static_cast<size_t>(c - 1)], self->document);
    // Chains the columns in storage order; the last one ends the chain.
    column.next = c < self->column_count ? c + 1 : 0;
    // The name field is blank-padded, so this compares its first 8 bytes with "Duration".
    if (std::strncmp(column.name, "Duration", 8) == 0) self->duration_column = c;
    // first_other_column and first_usage_column are set only while still 0, so each keeps the
    // first match.
    if (self->first_other_column == 0 && (column.flags & COL_GROUP_OTHER) != 0) self->first_other_column = c;
    if (self->first_usage_column == 0 && std::strncmp(column.heading1, "Usage", 5) == 0) self->first_usage_column = c;
    set_up_format(column);
  }
  self->first_column = 1;
  // Decimals are set only after every record is filled, because the readers it calls rely on
  // first_usage_column and on the column offsets.
  tasklist_set_up_decimals(self);
  return 0;
}

bool tasklist_usage_amount(const TaskList* self, const ColumnRecord& column, int32_t row, double* amount) {
  // The column's index comes from its address in the columns array, so `column` must be one of
  // self->columns.
  int32_t c = static_cast<int32_t>(&column - self->columns);
  if (!is_usage_column(self, c)) return false;
  ProjectDocument* document = self->document;
  // Loads the row's requirements into the document on every call, then reads index c -
  // first_usage_column + 1. With first_usage_column 6, column 7 reads requirement_amounts[2].
  document_ops(document)->load_requirements(document, row);
  *amount = document->requirement_amounts[c - self->first_usage_column + 1];
  return true;
}

bool tasklist_actual_duration(const TaskList* self, const ColumnRecord& column, int32_t row, double* units) {
  // The A_DUR column is recognized by its value offset, not its name.
  if (column.value_offset != static_cast<int32_t>(offsetof(zep::ActivityRecord, progress_block.actual_duration)))
    return false;
  const zep::ActivityRecord* task = tasklist_activity(self, row);
  const ProjectDocument* document = self->document;
  const zep::ProjectContext* c = document->context;
  // the resource-constrained save finishes a task only where the schedule placed it whole
  const zep::ResourceSchedBlock& r = task->ressched_block;
  // Without a resource schedule, every task counts as placed.
  const bool placed =
      document->resource_schedule == 0 || (!zep::is_missing(r.rcs_start) && !zep::is_missing(r.rcs_finish));
  // A negative non-missing result, such as -3, is shown as missing. A missing result passes
  // through unchanged.
  double shown = zep::actual_duration_written(c, *task, (task->flags & zep::ACT_FINISHED) != 0 && placed);
  *units = !zep::is_missing(shown) && shown < 0 ? zep::MISSING_VALUE : shown;
  return true;
}

bool tasklist_pending_progress(const TaskList* self, const ColumnRecord& column, int32_t row, double* value) {
  constexpr auto kPercent = static_cast<int32_t>(offsetof(zep::ActivityRecord, progress_block.percent_complete));
  constexpr auto kRemaining = static_cast<int32_t>(offsetof(zep::ActivityRecord, progress_block.remaining_duration));
  // Serves only the percent complete and remaining duration columns, and picks the written field
  // by the column's offset.
  if (column.value_offset != kPercent && column.value_offset != kRemaining) return false;
  const zep::ActivityRecord* task = tasklist_activity(self, row);
  // Started or finished tasks are declined, so the table shows their recorded values.
  if ((task->flags & (zep::ACT_STARTED | zep::ACT_FINISHED)) != 0) return false;
  // the schedule leaves both missing for a task not started; the save writes 0 percent and all
  // of its work left for one held back to the date line, which reopens it held
  const zep::PendingProgress written = zep::pending_progress_written(self->document->context, *task);
  *value = column.value_offset == kPercent ? written.percent_complete : written.remaining_duration;
  return true;
}

// ---- display order ----

int32_t tasklist_set_columns(TaskList* self, int32_t command) {
  const ColumnGroup* group = nullptr;
  for (const ColumnGroup& g : kColumnGroups)
    if (g.command == command) group = &g;
  // An unknown command or an empty chain leaves the order unchanged.
  if (group == nullptr || self->first_column == 0) return 0;
  std::vector<int32_t> order;
  // Collects the chain after the first column, which stays first.
  for (int32_t c = self->columns[self->first_column].next; c != 0; c = self->columns[c].next) order.push_back(c);
  // Moves the group's columns to the front and keeps the relative order within both parts. Chain
  // 1,2,3,4,5 with group columns 2 and 4 becomes 1,2,4,3,5.
  std::stable_partition(order.begin(), order.end(),
                        [&](int32_t c) { return (self->columns[c].flags & group->group) != 0; });
  int32_t previous = self->first_column;
  for (int32_t c : order) {
    self->columns[previous].next = c;
    previous = c;
  }
  self->columns[previous].next = 0;
  self->dirty = 1;
  // Unchecks every group item and then checks this command's item, so exactly one group item ends
  // up checked.
  if (self->window != nullptr) {
    for (const ColumnGroup& g : kColumnGroups) host_menu_check(self->window->frame, g.item, 0);
    host_menu_check(self->window->frame, group->item, 1);
  }
  return 0;
}

int32_t tasklist_move_column(TaskList* self, int32_t from, int32_t to) {
  // Moves the column at position `from` to just after the one at position `to`; when from == to +
  // 1 it already sits there. For chain A B C D, from 2 and to 4 unlinks B after A and links it
  // after D, giving A C D B.
  if (from == to || from == to + 1) return 0;  // already in place
  int32_t moved = column_at(self, from), target = column_at(self, to);
  // A position past the end of the chain leaves the order unchanged.
  if (moved == 0 || target == 0 || moved == self->first_column) return 0;  // the first column stays first
  // `from` is at least 2 here, because position 1 is the first column, so `before` is a real
  // column.
  int32_t before = column_at(self, from - 1);
  self->columns[before].next = self->columns[moved].next;
  self->columns[moved].next = self->columns[target].next;
  self->columns[target].next = moved;
  self->dirty = 1;
  return 0;
}

int32_t tasklist_show_progress_columns(TaskList* self) { return set_group_hidden(self, COL_GROUP_PROGRESS, false); }
int32_t tasklist_hide_progress_columns(TaskList* self) { return set_group_hidden(self, COL_GROUP_PROGRESS, true); }
int32_t tasklist_show_baseline_columns(TaskList* self) { return set_group_hidden(self, COL_GROUP_BASELINE, false); }
int32_t tasklist_hide_baseline_columns(TaskList* self) { return set_group_hidden(self, COL_GROUP_BASELINE, true); }

// ---- validators ----

int32_t column_check_number(TaskList*, ColumnRecord* column, const char*, int32_t, double value) {
  // A missing value passes unless the column has COL_NO_MISSING. Any other value must lie within
  // the inclusive bounds, so Duration rejects -1. The result is 1 to reject and 0 to accept.
  if (zep::is_missing(value)) return (column->flags & COL_NO_MISSING) != 0 ? 1 : 0;
  return value < column->minimum || value > column->maximum ? 1 : 0;
}

int32_t column_parse_alignment(TaskList* list, ColumnRecord*, const char* text, int32_t length, double) {
  // Ten three-character entries, with entry i at offset 3*i. kCodes holds the code for the entry
  // at the same index.
  static const char kTypes[] = "   SGESEQSLEFGEFEQFLEMS MF NUL";
  static const int32_t kCodes[] = {0, 1, 2, 4, 8, 16, 32, 128, 256, 512};
  zep::ProjectContext* context = context_of(list);
  if (context == nullptr) return 1;
  // The output is reset first, so a rejected or empty text leaves a blank type and code -1.
  std::memset(context->out_algntype, ' ', 3);
  context->obs_align_code = -1;
  // Only the first three characters are read, and an empty text is accepted with the cleared
  // output.
  int32_t n = std::min(std::max(length, 0), 3);
  if (n == 0) return 0;
  char typed[3];
  std::memcpy(typed, text, static_cast<size_t>(n));
  host_text_upcase(typed, n);
  n = zep::text_justify_length(typed, n, 'L');  // a blank text matches the blank entry
  for (int32_t i = 0; i < 10; ++i) {
    // Compares the n typed characters with the start of each entry, in table order, and the first
    // match wins. A text shorter than three characters therefore takes the first entry it begins.
    if (std::memcmp(typed, kTypes + 3 * i, static_cast<size_t>(n)) != 0) continue;
    std::memcpy(context->out_algntype, kTypes + 3 * i, 3);
    context->obs_align_code = kCodes[i];
    return 0;
  }
  return 1;
}

int32_t column_check_calendar(TaskList* list, ColumnRecord* column, const char* text, int32_t length, double value) {
  zep::ProjectContext* context = context_of(list);
  if (context == nullptr) return 1;
  zep::CalendarContext& calendars = context->calendar;
  // Column names are blank-padded in their 32-byte field, so the trailing blank matches "CALNAME"
  // exactly and not a longer name that starts with it.
  if (std::strncmp(column->name, "CALNAME ", 8) == 0) return check_calendar_name(calendars, text, length);
  if (column->value_type == COLUMN_NUMERIC) {
    // A missing id is accepted and stored as missing. Any other value must equal an entry's
    // numeric id exactly.
    if (zep::is_missing(value)) {
      calendars.lookup_number = zep::MISSING_VALUE;
      return 0;
    }
    for (const zep::CalendarEntry* e = calendars.calendar_list; e != nullptr; e = e->next) {
      if (e->id.number == value) {
        calendars.lookup_number = value;
        return 0;
      }
    }
    return 1;
  }
  char id[8];
  zep::text_copy_padded(text, std::max(length, 0), id, 8);
  // A blank id is accepted as blank. Otherwise the id is upper-cased and left-justified before
  // comparing, so " ab" finds an entry stored as "AB", and lookup_text receives the normalized id.
  if (zep::text_all_bytes_equal(' ', id, 8)) {
    std::memset(calendars.lookup_text, ' ', 8);
    return 0;
  }
  host_text_upcase(id, 8);
  zep::text_justify_length(id, 8, 'L');
  for (const zep::CalendarEntry* e = calendars.calendar_list; e != nullptr; e = e->next) {
    if (std::memcmp(e->id.text, id, 8) == 0) {
      std::memcpy(calendars.lookup_text, id, 8);
      return 0;
    }
  }
  return 1;
}

int32_t column_check_progress(TaskList* list, ColumnRecord* column, const char* text, int32_t length, double value) {
  zep::ProjectContext* context = context_of(list);
  if (context == nullptr) return 1;
  zep::ObsProgressValues& p = context->obs_progress_values;
  // All four values are cleared first. After an accepted edit at most one holds a value, and after
  // a rejected one all are missing.
  p.actual_start = p.actual_finish = p.remaining_duration = p.percent_complete = zep::MISSING_VALUE;
  if (column_check_number(list, column, text, length, value) != 0) return 1;
  if (zep::is_missing(value)) return 0;
  // The column is identified first by COL_FINISH and then by the bounds column_plans gives it: a
  // maximum of 100 means percent complete, a minimum of 0 means remaining duration, and anything
  // else means actual start.
  if ((column->flags & COL_FINISH) != 0) {
    p.actual_finish = value;
  } else if (column->maximum == 100) {
    p.percent_complete = value;
  } else if (column->minimum == 0) {
    p.remaining_duration = value;
  } else {
    p.actual_start = value;
  }
  return 0;
}

}  // namespace zq

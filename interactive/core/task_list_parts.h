// The task list's operations (the slots of its class record) and the helpers its files share.
// The rows and links are in task_list.cpp, sorting in task_list_sort.cpp, filters in
// task_list_filter.cpp and the columns in task_list_columns.cpp.
//
// Results are 0 unless said otherwise. Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/task_list.h"

namespace zep {
struct ActivityRecord;
struct PrecedenceLink;
}  // namespace zep

namespace zq {

// The document's activity and link records by index. REQUIRES: the document is loaded.
zep::ActivityRecord* tasklist_activity(const TaskList* self, int32_t index);
zep::PrecedenceLink* tasklist_link(const TaskList* self, int32_t index);

int32_t tasklist_clone(RootObject* self, RootObject** out);
int32_t tasklist_init(TaskList* self, ProjectDocument* document);
int32_t tasklist_insert_row(TaskList* self, int32_t after, int32_t row);  // 1 when memory is short
int32_t tasklist_remove_row(TaskList* self, int32_t row);
int32_t tasklist_move_row(TaskList* self, int32_t from, int32_t to);
int32_t tasklist_renumber(TaskList* self);
// The project summary row (with a project tree) becomes the first of the display order, and the
// rows are numbered again: the summary is number 1, so its saved ACTID is 0.
int32_t tasklist_summary_first(TaskList* self);
int32_t tasklist_row_at(TaskList* self, int32_t position, int32_t* row);
// The shown row that follows `row` in the display chain, or 0 after the last one (and for row
// 0). Walking a run of positions from one row_at costs the run, not the chain up to each one.
int32_t tasklist_next_shown(const TaskList* self, int32_t row);
int32_t tasklist_row_position(TaskList* self, int32_t row, int32_t* position);
int32_t tasklist_rows_per_page(TaskList* self);
int32_t tasklist_layout(TaskList* self);
int32_t tasklist_set_row_shown(TaskList* self, int32_t row, int32_t shown);
int32_t tasklist_set_subtasks_shown(TaskList* self, int32_t row, int32_t shown);
int32_t tasklist_add_link(TaskList* self, int32_t link);     // 1 when memory is short
int32_t tasklist_remove_link(TaskList* self, int32_t link);  // 1 when already removed

// Sorting (task_list_sort.cpp).
int32_t tasklist_sort(TaskList* self, int32_t command);
int32_t tasklist_compare_rows(const TaskList* self, int32_t a, int32_t b);

// Filters (task_list_filter.cpp).
void tasklist_filter_defaults(TaskList* self);
int32_t tasklist_filter_command(TaskList* self, int32_t command);  // 1 cancelled or refused
int32_t tasklist_apply_filter(TaskList* self);

// Output (task_list_output.cpp): the rows of OUT=. Ends the run through the engine's exit on
// a failure. REQUIRES: the document has defined OUT=.
int32_t tasklist_write_project_data(TaskList* self);

// Columns (task_list_columns.cpp).
int32_t tasklist_build_columns(TaskList* self);  // 1 when memory is short
// Numeric columns without a format of their own show 2 decimals once any activity has a
// fractional value in them; never fewer again. Run when the columns are built and after each
// schedule, whose progress values (a remaining duration of 0.5) may be a column's first fraction.
void tasklist_set_up_decimals(TaskList* self);
int32_t tasklist_set_columns(TaskList* self, int32_t command);
int32_t tasklist_move_column(TaskList* self, int32_t from, int32_t to);
int32_t tasklist_show_progress_columns(TaskList* self);
int32_t tasklist_hide_progress_columns(TaskList* self);
int32_t tasklist_show_baseline_columns(TaskList* self);
int32_t tasklist_hide_baseline_columns(TaskList* self);
// The amount a Usage column shows for task `row` (missing where the task requires none of that
// resource), in *amount; false for every other column. The amounts are the task's allocated
// requirements when the schedule allocated some, else its requested ones.
bool tasklist_usage_amount(const TaskList* self, const ColumnRecord& column, int32_t row, double* amount);
// The actual duration the Actual Duration column shows for task `row`, in *units; false for
// every other column. It is the A_DUR a save writes: the recorded actual duration, or for a
// finished task without one (finished by the schedule before the date line) its duration, in
// whole seconds of work as the save gives them; a negative one is missing.
bool tasklist_actual_duration(const TaskList* self, const ColumnRecord& column, int32_t row, double* units);
// The value the Percent Complete or Remaining Duration column shows for task `row` when it has
// neither started nor finished, in *value; false for every other column and for a task under
// way or done (whose record holds its progress). It is the PCT_COMP or REM_DUR a save writes:
// missing, except for a task held back to the date line, which shows 0 percent and all of its
// working duration left.
bool tasklist_pending_progress(const TaskList* self, const ColumnRecord& column, int32_t row, double* value);

}  // namespace zq

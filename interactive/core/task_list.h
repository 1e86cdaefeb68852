// The task list: the row-and-column model behind the project window. It keeps the display
// chain of rows (the order in which tasks are shown), which rows are shown (filter, outline
// level, folded subtasks), their numbers and pixel positions, the links the Gantt chart draws,
// and the table's columns in display order (column_record.h). A `TaskList` is an object of the
// object system (registry word 20), derived from `RootObject`.
//
// Row and link indices are the activity and link indices of the engine's arrays, reached through
// the project document. The table first shows the tasks in the order the input named them; a
// saved project in the order of its rows, so that it reopens in the order it was saved in.
//
// Invariants:
//  (1) the display chain starts at `first_row` and follows RowEntry.next to 0; it holds
//      `row_count` rows, each once; a removed activity's row is unlinked but keeps its entry;
//  (2) after renumber, RowEntry.number runs 1, 2, 3, ... in display order; `sequence_counter`
//      is the last number given out and a new row gets the next one;
//  (3) a row is shown when ROW_HIDDEN is clear; positions (1-based) count shown rows along the
//      chain;
//  (4) `dirty` set means layout must run before the next drawing (the window's event routine
//      runs it);
//  (5) the row and link tables only grow, in steps of 10 entries; entry 0 of each holds nothing.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/object_system.h"

namespace zq {

struct ProjectDocument;
struct WindowBase;
struct ViewBase;
struct ColumnRecord;

// RowEntry.flags
inline constexpr uint32_t ROW_HIDDEN = 1;
inline constexpr uint32_t ROW_COLLAPSED = 2;

struct RowEntry {
  ViewBase* gantt_row;  // the row's GanttRow, or null
  double y;             // pixels from the top of the rows
  uint32_t flags;       // ROW_*
  int32_t next;         // next row of the display chain; 0 ends it
  int32_t number;       // the number shown in the first column and written to the output
  int32_t unused;
};

struct LinkEntry {
  ViewBase* arc_view;  // the link's ArcView, or null
  uint8_t removed;     // the link was removed
  uint8_t unused[7];
};

// The filter command that shows every task, and the outline command that shows every level.
inline constexpr int32_t FILTER_ALL_TASKS = 7116;
inline constexpr int32_t OUTLINE_ALL_LEVELS = 7053;

struct TaskList : RootObject {
  using Base = RootObject;
  ProjectDocument* document;
  WindowBase* window;
  int32_t row_height;        // pixels
  int32_t bar_height;        // pixels; set by the Gantt chart when it measures
  int32_t text_height;       // pixels; set by the table when it measures
  int32_t first_visible;     // position of the first row shown; -1 before the first layout
  int32_t row_count;         // rows in the display chain
  int32_t shown_count;       // rows shown
  int32_t page_rows;         // rows of one page of the Gantt pane
  int32_t sequence_counter;  // last number given out (invariant (2))
  // ---- columns (column_record.h) ----
  ColumnRecord* columns;  // 1-based; entry 0 unused
  int32_t column_count;
  int32_t id_column_count;  // carried ID variables
  int32_t first_column;     // head of the column display chain
  int32_t duration_column;
  int32_t first_other_column;
  int32_t first_usage_column;
  // ---- filter state ----
  int32_t filter;          // filter command; FILTER_ALL_TASKS by default
  int32_t outline_level;   // outline command; OUTLINE_ALL_LEVELS by default
  int32_t show_summary;    // the project summary row is shown
  int32_t linked_task;     // task number of filter 7123
  double start_threshold;  // start of filter 7122; -DBL_MAX by default
  uint16_t filter_resource_length;
  char filter_resource[32];  // resource of filter 7121, blank-padded
  // ---- rows and links ----
  RowEntry* rows;        // indexed by activity; entry 0 unused
  int32_t first_row;     // head of the display chain; 0 when empty
  int32_t row_capacity;  // entries of `rows`
  int32_t dirty;         // invariant (4)
  LinkEntry* links;      // indexed by link; entry 0 unused
  int32_t link_count;
  int32_t link_capacity;
  // ---- sort state ----
  int32_t sort_by_tree;   // the last sort ordered by the project tree
  int32_t* sort_order;    // row indices in sort order
  int32_t sort_capacity;  // entries of `sort_order`
  int32_t sort_key;       // byte offset of the f64 key in an activity record; -1 row number
  int32_t sort_descending;
};

struct TaskListClass : RootClass {
  using Base = RootClass;
  int32_t (*init)(TaskList* self, ProjectDocument* document);         // slot 6
  int32_t (*insert_row)(TaskList* self, int32_t after, int32_t row);  // slot 7
  int32_t (*show_progress_columns)(TaskList* self);                   // slot 8
  int32_t (*hide_progress_columns)(TaskList* self);                   // slot 9
  int32_t (*show_baseline_columns)(TaskList* self);                   // slot 10
  int32_t (*hide_baseline_columns)(TaskList* self);                   // slot 11
  int32_t (*move_row)(TaskList* self, int32_t from, int32_t to);      // slot 12
  int32_t (*remove_row)(TaskList* self, int32_t row);                 // slot 13
  int32_t (*remove_link)(TaskList* self, int32_t link);               // slot 14: 1 when already removed
  int32_t (*add_link)(TaskList* self, int32_t link);                  // slot 15
  int32_t (*layout)(TaskList* self);                                  // slot 16
  int32_t (*rows_per_page)(TaskList* self);                           // slot 17
  int32_t (*sort)(TaskList* self, int32_t command);                   // slot 18
  int32_t (*renumber)(TaskList* self);                                // slot 19
  int32_t (*set_columns)(TaskList* self, int32_t command);            // slot 20
  int32_t (*move_column)(TaskList* self, int32_t from, int32_t to);   // slot 21
  int32_t (*write_project_data)(TaskList* self);                      // slot 22: 1 when a row could not be written
  int32_t (*row_at)(TaskList* self, int32_t position, int32_t* row);  // slot 23
  int32_t (*row_position)(TaskList* self, int32_t row, int32_t* position);    // slot 24
  int32_t (*filter_command)(TaskList* self, int32_t command);                 // slot 25: 1 cancelled or refused
  int32_t (*apply_filter)(TaskList* self);                                    // slot 26
  int32_t (*set_row_shown)(TaskList* self, int32_t row, int32_t shown);       // slot 27
  int32_t (*set_subtasks_shown)(TaskList* self, int32_t row, int32_t shown);  // slot 28
};
static_assert(sizeof(TaskListClass) == 29 * 8, "the task list's class record has 29 slots");

// Makes the TaskList prototype and class record and stores the prototype in registry word 20.
// 0, or 1 when memory could not be had. REQUIRES: RootObject is registered.
int32_t register_task_list(ClassRegistry* registry);

}  // namespace zq

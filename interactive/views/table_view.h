// The table view (registry word 12): the spreadsheet pane of the project window, derived from
// `ViewBase`. One line per shown task in the task list's display order, one column per shown
// `ColumnRecord`. The user picks a cell with the pointer or the keyboard and types into it in
// place; on leaving the cell the text is read according to the column's kind, checked by the
// column's validator, written into the task's activity record through the document's hooks,
// and the project is rescheduled.
//
// Invariants:
//  (1) `editing` is 1 only while edit_column/edit_row name the current cell and the entry holds
//      text that is not yet committed;
//  (2) a value is written only after its column's validator accepted it, and the task's record
//      is saved for undo before the write;
//  (3) a refused or unreadable text keeps the cell current with the text as typed;
//  (4) `entered_value` is MISSING_VALUE unless commit_edit has just read a number.
//
// Results are 0 unless an operation says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>

#include "interactive/core/view_base.h"

namespace zq {

struct ColumnRecord;

inline constexpr int32_t kEditTextLength = 200;

struct TableView : ViewBase {
  using Base = ViewBase;
  int32_t editing;                  // invariant (1)
  double entered_value;             // invariant (4)
  char edit_text[kEditTextLength];  // blank-padded copy of the entry's text
  int32_t edit_length;
  QorEntryRecord* entry;            // the host line editor on the table pane
  int32_t text_height, text_ascent; // of the view's font
  int32_t current_column;           // ColumnRecord number, 0 = no current cell
  int32_t current_row;              // position among the shown rows, 0 = none
  int32_t current_row_index;        // task list row index of the current row
  int32_t edit_column, edit_row;    // the cell the pending edit belongs to
  int32_t pending_command;          // an insert, copy or delete waiting for commit
  int32_t insert_position;
  int32_t delete_position;
};

struct TableViewClass : ViewClass {
  using Base = ViewClass;
};

// Makes the TableView prototype and class record and stores the prototype in registry word 12.
// 0, or 1 when memory could not be had. REQUIRES: the view base is registered.
int32_t register_table_view(ClassRegistry* registry);

// ---- operations (slots) ----
int32_t tableview_clone(RootObject* self, RootObject** out);
int32_t tableview_set_font(ViewBase* self, QorFont* font);
int32_t tableview_measure(ViewBase* self);
int32_t tableview_layout(ViewBase* self);
// Row commands at the current cell: 7072 insert task, 7017 insert subtask, 3007 copy task, 7071
// delete task, 7057 delete task and subtasks, 7069 hide row (table_view_commands.cpp). 1 when
// the command was the table's, else 0.
int32_t tableview_handle_command(ViewBase* self, int32_t command);
int32_t tableview_update(ViewBase* self);
int32_t tableview_draw(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);
// The task rows of the page the window is printing; nothing on pages right of the table.
int32_t tableview_print(ViewBase* self, QorSurface* printer);
int32_t tableview_commit(ViewBase* self);
int32_t tableview_handle_event(ViewBase* self, int32_t* event);
int32_t tableview_commit_edit(ViewBase* self);
// A help request (context click): a pending edit is committed (a refusal ends the request with
// 1), the cell under the pointer becomes current, then the class's help is shown.
int32_t tableview_help(ViewBase* self);
// The settings rows TV_CNO, TV_CN<i> and TV_WI<i> (table_view_settings.cpp).
int32_t tableview_save_settings(ViewBase* self);
int32_t tableview_load_settings(ViewBase* self);

// ---- shared by the table's files ----

// Clears the edit state: the entry's buffer, `editing`, `entered_value`, `edit_text` and the
// edit cell.
void tableview_clear_edit(TableView* self);

// The text a cell shows, trimmed: the value of `column` for the task in row index `row`.
std::string_view tableview_cell_text(TableView* self, const ColumnRecord& column, int32_t row, char* buffer,
                                     int32_t capacity);

// The column of the task list with number `number`, or null.
ColumnRecord* tableview_column(const TableView* self, int32_t number);

// Makes the row items of the menu available (current cell) or greys them (none).
void tableview_row_items(TableView* self, bool available);

}  // namespace zq

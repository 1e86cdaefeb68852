// The table view (registry word 12): the spreadsheet pane of the project window, derived from
// `ViewBase`. One line per shown task in the task list's display order, one column per shown
// `ColumnRecord`. The user picks a cell with the pointer or the keyboard and types into it in
// place, or picks a value from the column's choice list; on leaving the cell the text is read
// according to the column's kind, checked by the column's validator, written into the task's
// activity record through the document's hooks, and the project is rescheduled. Typing into
// the empty line below the last task appends tasks; a task row can be dragged to another row.
//
// Invariants:
//  (1) `editing` is 1 only while edit_column/edit_row name the current cell and the entry holds
//      text that is not yet committed;
//  (2) a value is written only after its column's validator accepted it, and the task's record
//      is saved for undo before the write;
//  (3) a refused or unreadable text keeps the cell current with the text as typed;
//  (4) `entered_value` is MISSING_VALUE unless commit_edit has just read a number;
//  (5) `refusal_shown` is 1 while the window's message line holds the view's word on a text it
//      could not read or take; the next edit committed clears the line, so that the word does not
//      stand beside a value that was taken;
//  (6) `loaded_text` is the text the current cell loaded into the entry; an edit committed with
//      that text unchanged writes nothing: the text shows the value in the column's decimals and
//      format, which may be fewer than the record holds (0.5926693817104778 loads as 0.59), so
//      reading it back would change a value the user never touched.
//
// Results are 0 unless an operation says otherwise. Called only on the module thread.
#pragma once

#include <cstdint>
#include <string_view>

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
  QorEntryRecord* entry;             // the host line editor on the table pane
  int32_t text_height, text_ascent;  // of the view's font
  int32_t current_column;            // ColumnRecord number, 0 = no current cell
  int32_t current_row;               // position among the shown rows, 0 = none
  int32_t current_row_index;         // task list row index of the current row
  int32_t edit_column, edit_row;     // the cell the pending edit belongs to
  int32_t pending_command;           // an insert, copy or delete waiting for commit
  int32_t insert_position;
  int32_t delete_position;
  int32_t refusal_shown;              // invariant (5)
  char loaded_text[kEditTextLength];  // invariant (6), blank-padded
  int32_t loaded_length;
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
// Paints the table image when needed, then keeps the view's paint from running again.
int32_t tableview_update(ViewBase* self);
// Renders the shown rows into `image` (the window's table image) when the content changed or the
// visible part of the pane left the rendered part.
int32_t tableview_paint(ViewBase* self, QorSurface* image, int32_t x, int32_t y);
int32_t tableview_draw(ViewBase* self, QorSurface* pane, int32_t x, int32_t y);
// The task rows of the page the window is printing; nothing on pages right of the table.
int32_t tableview_print(ViewBase* self, QorSurface* printer);
// Writes the pending edit of the current cell (validator first; a refused value may still be
// picked from the column's choice list). Typing into a row below the last one appends tasks
// up to it once the value is accepted. 1 when the value was refused, else 0.
int32_t tableview_commit(ViewBase* self);
int32_t tableview_handle_event(ViewBase* self, int32_t* event);
// A press on a row starts dragging it; the release moves it to the row position under the
// pointer (table_view_drag.cpp). 0 when the press is not the table's (the splitter's edge, the
// summary row, no row), else 1.
int32_t tableview_press(ViewBase* self);
// Follows the pointer during a row drag with a band one row high; a null point erases it.
int32_t tableview_row_drag_tracker(QorSurface* surface, void* context, const QorPoint16* point);
int32_t tableview_commit_edit(ViewBase* self);
// A help request (context click): a pending edit is committed (a refusal ends the request with
// 1) and the cell under the pointer becomes current. A column with a choice list offers it
// there: a chosen value is committed and the cell moves down one row; result 1 either way.
// Any other column shows the class's help.
int32_t tableview_help(ViewBase* self);
// The settings rows TV_CNO, TV_CN<i> and TV_WI<i> (table_view_settings.cpp).
int32_t tableview_save_settings(ViewBase* self);
int32_t tableview_load_settings(ViewBase* self);

// ---- shared by the table's files ----

// Clears the edit state: the entry's buffer, `editing`, `entered_value`, `edit_text`,
// `loaded_text` and the edit cell.
void tableview_clear_edit(TableView* self);

// The text a cell shows, trimmed: the value of `column` for the task in row index `row`.
std::string_view tableview_cell_text(TableView* self, const ColumnRecord& column, int32_t row, char* buffer,
                                     int32_t capacity);

// The column of the task list with number `number`, or null.
ColumnRecord* tableview_column(const TableView* self, int32_t number);

// Makes the row items of the menu available (current cell) or greys them (none).
void tableview_row_items(TableView* self, bool available);

// ---- choice lists (table_view_choices.cpp) ----

// The entries that page `page` (from 1) of a list of `count` entries shows: at most 10 in one
// popup; a longer list shows 9 at a time and "More ..." as the 10th, except that a last page
// of exactly 10 shows all 10. `shown` is 0 past the last page.
struct ChoicePage {
  int32_t first;  // 0-based index of the page's first entry
  int32_t shown;  // entries of the list on the page
  bool more;      // "More ..." follows them
};
ChoicePage choice_page(int32_t count, int32_t page);

// The alignment type that entry `index` (0-based) of the alignment list stands for: "SGE" for
// both "Default Alignment" and "SGE -- ...", "NUL" for "Remove Alignment"; empty outside.
std::string_view alignment_choice_type(int32_t index);

// A value picked from a choice list.
struct TableChoice {
  char text[40];  // blank-padded
  int32_t length;
  double value;  // the calendar id of a numeric calendar column; else 0
};

// Offers the current column's choice list at the current cell, as the keyboard or a refused
// value asks for it. True with the chosen entry
// when the user chose one and the column's validator accepts it; false when the column has no
// list, the list was dismissed or the choice was refused.
bool tableview_choice_list_keyboard(TableView* self, TableChoice* choice);

}  // namespace zq

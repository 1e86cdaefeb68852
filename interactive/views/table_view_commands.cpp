// Implements the table view's row commands (see table_view.h): insert a task or a subtask, copy
// a task, delete a task (with its subtasks), and hide a row, each at the current cell. A
// pending cell edit is committed first; a refused edit stops the command, so nothing the user
// typed is lost behind a structural change.
#include <cstring>

#include "input/activity_record.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/views/table_view.h"

namespace zq {
namespace {

// Routes six row command ids from tableview_handle_command to helpers that change the document's
// task rows. The handler commits any pending edit, stores the current row as the insert or delete
// position and the command as pending_command, then runs one helper. Afterwards it zeroes those
// three fields and clears the edit. Each helper except hide_row ends with view_commit through
// reschedule, then sets current_row and current_row_index from the task list as it stands after
// the change.
constexpr int32_t COMMAND_INSERT_SUBTASK = 7017;
constexpr int32_t COMMAND_INSERT_TASK = 7072;
constexpr int32_t COMMAND_COPY_TASK = 3007;
constexpr int32_t COMMAND_DELETE_WITH_SUBTASKS = 7057;
constexpr int32_t COMMAND_DELETE_TASK = 7071;
constexpr int32_t COMMAND_HIDE_ROW = 7069;
constexpr int32_t kQuestionTitle = 14;
constexpr int32_t kQuestionDeleteSupertask = 24;
constexpr int32_t kQuestionDeleteSummary = 25;

TaskListClass* list_ops(const TableView* self) { return class_of<TaskListClass>(self->task_list); }

// Maps a display position to its row; row starts at 0, so a lookup that writes nothing gives 0.
int32_t row_at(TableView* self, int32_t position) {
  int32_t row = 0;
  list_ops(self)->row_at(self->task_list, position, &row);
  return row;
}

void reschedule(TableView* self) { view_commit(self); }

// Inserts after the row at `position`, or appends tasks up to it when it lies below the last
// shown row; the new task's row becomes current.
void insert_rows(TableView* self, int32_t mode) {
  ProjectDocument* document = self->document;
  const int32_t shown = self->task_list->shown_count;
  const int32_t position = self->insert_position;
  // Example: with 5 shown rows and position 8, three plain tasks (mode 0) go in after the rows at
  // positions 5, 6 and 7, and row 8 becomes current.
  if (position > shown) {
    for (int32_t p = shown; p < position; ++p) document_ops(document)->insert_activity(document, row_at(self, p), 0);
    self->current_row = position;
  } else {
    document_ops(document)->insert_activity(document, row_at(self, position), mode);
    self->current_row = position + 1;
  }
  tableview_row_items(self, true);
  reschedule(self);
  // The row index is read after reschedule, so it comes from the list as committed.
  self->current_row_index = row_at(self, self->current_row);
}

void copy_row(TableView* self) {
  if (self->insert_position > self->task_list->shown_count) return;
  ProjectDocument* document = self->document;
  int32_t copy = 0;
  // A nonzero result means the copy failed: only a redraw is requested and the current row stays.
  if (document_ops(document)->copy_activity(document, row_at(self, self->insert_position), &copy, 0) != 0) {
    self->window->redraw_requested = 1;
    return;
  }
  reschedule(self);
  int32_t position = 0;
  list_ops(self)->row_position(self->task_list, copy, &position);
  // A position of 0 leaves current_row unchanged, while the index still moves to the copy.
  if (position > 0) self->current_row = position;
  self->current_row_index = copy;
}

bool delete_confirmed(TableView* self, int32_t row) {
  const zep::ActivityRecord* task = tasklist_activity(self->task_list, row);
  if ((task->flags & zep::ACT_SUMMARY) == 0) return true;
  // The document's summary task gets its own question, and any other summary task is asked about
  // as a supertask; only answer 1 confirms.
  const int32_t question = row == self->document->summary_activity ? kQuestionDeleteSummary : kQuestionDeleteSupertask;
  int32_t answer = 0;
  dialog_question(ZQ_CATALOGUE, kQuestionTitle, question, nullptr, 0, &answer);
  return answer == 1;
}

void delete_row(TableView* self, int32_t command) {
  const int32_t position = self->delete_position;
  if (position > self->task_list->shown_count) return;
  ProjectDocument* document = self->document;
  const int32_t row = row_at(self, position);
  const bool supertask = (tasklist_activity(self->task_list, row)->flags & zep::ACT_SUMMARY) != 0;
  if (!delete_confirmed(self, row)) {
    self->window->redraw_requested = 1;
    return;
  }
  document->delete_row = row;
  // A summary task is always deleted with its subtasks, whichever delete command was given.
  const bool whole = supertask || command == COMMAND_DELETE_WITH_SUBTASKS;
  const int32_t failed = whole ? document_ops(document)->delete_supertask(document, row)
                               : document_ops(document)->delete_activity(document, row);
  if (failed != 0) {
    self->window->redraw_requested = 1;
    return;
  }
  if (!whole) document->deleted_position = position;
  // Deleting the current row resets the current cell to row 0, column 0, since no row remains
  // there.
  if (position == self->current_row) {
    self->current_row = self->current_column = 0;
    tableview_row_items(self, false);
  }
  reschedule(self);
}

void hide_row(TableView* self) {
  if (self->current_row < 1 || self->current_row > self->task_list->shown_count) return;
  list_ops(self)->set_row_shown(self->task_list, row_at(self, self->current_row), 0);
  self->current_row = self->current_column = 0;
  tableview_clear_edit(self);
  tableview_row_items(self, false);
  self->window->redraw_requested = 1;
}

}  // namespace

int32_t tableview_handle_command(ViewBase* view, int32_t command) {
  auto* self = static_cast<TableView*>(view);
  const bool row_command = command == COMMAND_INSERT_SUBTASK || command == COMMAND_INSERT_TASK ||
                           command == COMMAND_COPY_TASK || command == COMMAND_DELETE_WITH_SUBTASKS ||
                           command == COMMAND_DELETE_TASK || command == COMMAND_HIDE_ROW;
  // A 0 result leaves the command unhandled; from here on every path returns 1, including a
  // refused edit and a helper that did nothing.
  if (!row_command || self->task_list == nullptr || self->current_row < 1) return 0;
  if (view_class(self)->commit_edit(self) != 0) return 1;
  if (command == COMMAND_HIDE_ROW) {
    hide_row(self);
    return 1;
  }
  self->pending_command = command;
  // Delete commands keep the position in delete_position and the rest in insert_position; each
  // helper reads only its own field.
  if (command == COMMAND_DELETE_WITH_SUBTASKS || command == COMMAND_DELETE_TASK)
    self->delete_position = self->current_row;
  else
    self->insert_position = self->current_row;
  if (command == COMMAND_INSERT_TASK)
    insert_rows(self, 0);
  else if (command == COMMAND_INSERT_SUBTASK)
    insert_rows(self, 1);
  else if (command == COMMAND_COPY_TASK)
    copy_row(self);
  else
    delete_row(self, command);
  self->pending_command = self->insert_position = self->delete_position = 0;
  tableview_clear_edit(self);
  return 1;
}

}  // namespace zq

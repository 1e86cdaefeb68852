// Implements the table view's editing (see table_view.h): the class, the edit state, picking a
// cell with the pointer or the keys, loading a cell into the host's line editor, reading the
// edited text (commit_edit) and writing an accepted value through the document (commit).
// Painting is in table_view_paint.cpp.
//
// A value reaches the activity record only through commit: validator first, then the record is
// saved for undo, then the write and the document hooks, then the reschedule; a refusal leaves
// the record untouched and the cell current with the text as typed.
#include "interactive/views/table_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "base/host_access.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/inclusive_finish.h"
#include "interactive/core/column_record.h"
#include "interactive/core/menu_items.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/window_base.h"
#include "interactive/views/character_cell_text.h"
#include "interactive/views/table_cell_reading.h"
#include "interactive/views/text_letters.h"
#include "output/schedule_write_activity_rcs.h"

namespace zq {
namespace {

constexpr int32_t kColumnSlack = 10;       // a column is picked 10 pixels left of its text start
constexpr int32_t kWholeNumberWidth = 32;  // characters that any plain number takes whole
constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kNoticeValueRefused = 33;
constexpr int32_t kNoticeCalendarRefused = 57;
constexpr int32_t kLineNotEditable = 1;
constexpr int32_t kLineTooLong = 3;

TableView* table_of(ViewBase* view) { return static_cast<TableView*>(view); }

TaskListClass* list_ops(const TableView* self) { return class_of<TaskListClass>(self->task_list); }

// Message number 0 clears the line.
void message_line(TableView* self, int32_t number) {
  if (self->frame != nullptr) host_window_message_line(self->frame, 0, 1, ZQ_CATALOGUE, number);
  self->refusal_shown = number != 0 ? 1 : 0;
}

int32_t shown_rows(const TableView* self) { return self->task_list->shown_count; }

int32_t row_index_at(TableView* self, int32_t position) {
  int32_t row = 0;
  list_ops(self)->row_at(self->task_list, position, &row);
  return row;
}

// A finish date of a task that takes time is shown, and a typed one read, as OUT= writes and
// reads it (input/inclusive_finish.h): the finish offset (a day, a second, or a hundredth of a
// second in a run of seconds with fractional durations) before the exclusive finish the engine
// keeps, except a finish part way through a day of a run in days, which is the instant its work
// ends. A day typed alone into a finish of a run in seconds means the last instant a finish
// shows that day (table_cell_reading.h), so it is kept as the next midnight.
//
// A finish milestone (SETFINISHMILESTONE) happens at the end of the work before it: OUT= writes
// both its dates of that schedule on the day of that work (output/schedule_write_activity.cpp,
// output/schedule_write_activity_rcs.cpp), where the engine keeps the next day's midnight, so
// its start and finish columns of the schedule the milestone flag names are shown the same way
// (the baseline's when it was taken from a schedule in which the task is a finish milestone);
// the resource-constrained ones as that writer tells them, a milestone done included.
bool finish_milestone_date(const ProjectDocument& document, const ColumnRecord& column,
                           const zep::ActivityRecord& task) {
  if ((column.flags & COL_RESOURCE_DATE) != 0) return zep::schedule_resource_finish_milestone(document.context, task);
  struct Kind {
    uint32_t column_flag;
    uint32_t milestone_flag;
  };
  static constexpr Kind kKinds[] = {{COL_EARLY, zep::FINMILE_EARLY},
                                    {COL_LATE, zep::FINMILE_LATE},
                                    {COL_GROUP_PROGRESS, zep::FINMILE_ACTUAL},
                                    {COL_GROUP_BASELINE, zep::FINMILE_BASELINE}};
  for (const Kind& kind : kKinds)
    if ((column.flags & kind.column_flag) != 0 && (task.milestone_flags & kind.milestone_flag) != 0) return true;
  return false;
}

// A summary whose children are all finish milestones of a schedule starts and ends with them,
// also when there is work between them, as OUT= writes it.
bool adjusted(const ProjectDocument& document, const ColumnRecord& column, const zep::ActivityRecord& task) {
  if ((column.flags & COL_CALENDAR_INTERVAL) == 0) return false;
  const bool takes_time = task.duration != 0 && !zep::is_missing(task.duration);
  if ((column.flags & COL_FINISH) != 0 && takes_time) return true;
  const bool summary = (task.flags & zep::ACT_SUMMARY) != 0;
  return document.setfinishmilestone != 0 && (!takes_time || summary) && finish_milestone_date(document, column, task);
}

// The start paired with the finish held at `finish_offset` in a task's record, which a finish
// is never shown before (input/inclusive_finish.h). A baseline finish has none: OUT= carries it
// as it was read.
double start_beside(const zep::ActivityRecord& task, int32_t finish_offset) {
  using zep::ActivityRecord;
  static constexpr std::pair<size_t, size_t> kPairs[] = {
      {offsetof(ActivityRecord, early_finish), offsetof(ActivityRecord, early_start)},
      {offsetof(ActivityRecord, late_finish), offsetof(ActivityRecord, late_start)},
      {offsetof(ActivityRecord, progress_block.actual_finish), offsetof(ActivityRecord, progress_block.actual_start)},
      {offsetof(ActivityRecord, ressched_block.rcs_finish), offsetof(ActivityRecord, ressched_block.rcs_start)}};
  for (auto [finish, start] : kPairs) {
    if (finish != static_cast<size_t>(finish_offset)) continue;
    double value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(&task) + start, sizeof value);
    return value;
  }
  return zep::MISSING_VALUE;
}

// A date typed alone into the Target of a task that takes time and must finish by, on or after
// it (FLE, FEQ, FGE, MF) stands for the end of that day, the midnight after it, as the batch
// procedure reads such a target; that is the instant the cell then shows, and typing it again
// gives the same bounds. A milestone's target, like a start's, is the first second of its day.
DayAlone day_alone_of(const ColumnRecord& column, const zep::ActivityRecord& task) {
  const int32_t type = task.align_block.align_type;
  const bool finish_type =
      type == zep::ALIGN_FLE || type == zep::ALIGN_FEQ || type == zep::ALIGN_FGE || type == zep::ALIGN_MF;
  const bool takes_time = task.duration != 0 && !zep::is_missing(task.duration);
  const bool target = (column.flags & COL_GROUP_ALIGNMENT) != 0 && column.value_type == COLUMN_NUMERIC;
  return target && finish_type && takes_time ? DayAlone::finish_target : DayAlone::start;
}

// The same for the current cell; a row about to be appended has no target yet.
DayAlone current_day_alone(TableView* self, const ColumnRecord& column) {
  if (self->current_row < 1 || self->current_row > shown_rows(self)) return DayAlone::start;
  return day_alone_of(column, *tasklist_activity(self->task_list, row_index_at(self, self->current_row)));
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// `value` formatted in `width` characters of the column's format and decimals, trimmed.
std::string_view formatted_number(const ColumnRecord& column, double value, int32_t width, char* buffer,
                                  int32_t capacity) {
  std::memset(buffer, ' ', static_cast<size_t>(capacity));
  host_format_value(value, width, column.format_handle, column.decimals, buffer, capacity);
  return trim({buffer, static_cast<size_t>(width)});
}

void put_in_entry(TableView* self, std::string_view text) {
  std::memset(self->edit_text, ' ', sizeof self->edit_text);
  const auto length = static_cast<int32_t>(letter_cut_length(text, kEditTextLength));
  std::memcpy(self->edit_text, text.data(), static_cast<size_t>(length));
  self->edit_length = length;
  QorEntryRecord* entry = self->entry;
  if (entry == nullptr || entry->buffer == nullptr) return;
  std::memset(entry->buffer, 0, static_cast<size_t>(entry->capacity));
  const auto kept = static_cast<int32_t>(letter_cut_length(text.substr(0, static_cast<size_t>(length)),
                                                           static_cast<size_t>(std::max(0, entry->capacity))));
  std::memcpy(entry->buffer, text.data(), static_cast<size_t>(kept));
  entry->length = kept;
  entry->caret = entry->length;
  entry->selection_start = 0;
  entry->selection_length = entry->length;
}

// The number a numeric cell shows: the row number, a usage amount or the record's value (a
// finish inclusive, see `adjusted`). False when the column holds no number.
bool cell_number(const TableView* self, const ColumnRecord& column, int32_t row, double* value) {
  const TaskList* list = self->task_list;
  const zep::ActivityRecord* task = tasklist_activity(list, row);
  if (&column == &list->columns[1]) {
    *value = list->rows[row].number - (self->document->project_var_count > 0 ? 1 : 0);
  } else if (tasklist_usage_amount(list, column, row, value)) {
    // a Usage column: the amount comes from the task's requirements, not from its record
  } else if (tasklist_actual_duration(list, column, row, value)) {
    // the Actual Duration column: what a save writes, not only what the record holds
  } else if (tasklist_pending_progress(list, column, row, value)) {
    // the progress of a task not started: what a save writes, not only what the record holds
  } else if (column.value_offset > 0) {
    std::memcpy(value, reinterpret_cast<const char*>(task) + column.value_offset, sizeof *value);
    if (adjusted(*self->document, column, *task))
      *value = zep::finish_inclusive_after(self->document->context, start_beside(*task, column.value_offset), *value);
  } else {
    return false;
  }
  return true;
}

// A plain number in its column's format and decimals, whole: what the editor loads, so that a
// value wider than the column's display width is edited as it is stored.
std::string_view whole_number_text(const ColumnRecord& column, double value, char* buffer) {
  return formatted_number(column, value, kWholeNumberWidth, buffer, kWholeNumberWidth);
}

// The current cell's text into the entry and the pending edit; a read-only column loads none.
// A missing value loads no text: the mark the cell shows for it is not part of the value, and
// what is typed into the cell must not be read after it.
void load_cell_text(TableView* self) {
  tableview_clear_edit(self);
  if (self->current_row < 1 || self->current_row > shown_rows(self)) {
    tableview_row_items(self, false);
    return;
  }
  self->current_row_index = row_index_at(self, self->current_row);
  const ColumnRecord* column = tableview_column(self, self->current_column);
  if (column == nullptr || (column->flags & COL_EDITABLE) == 0) return;
  double value = 0;
  char buffer[kEditTextLength];
  if (column->value_type == COLUMN_NUMERIC && cell_number(self, *column, self->current_row_index, &value)) {
    if (zep::is_missing(value)) {
      put_in_entry(self, "");
      return;
    }
    if (column->format_given == 0) {
      put_in_entry(self, whole_number_text(*column, value, buffer));
      return;
    }
  }
  put_in_entry(self, tableview_cell_text(self, *column, self->current_row_index, buffer, sizeof buffer));
}

// The cell's text goes into the entry and is remembered as what the cell loaded (invariant (6)).
void tableview_load_cell(TableView* self) {
  load_cell_text(self);
  std::memcpy(self->loaded_text, self->edit_text, sizeof self->loaded_text);
  self->loaded_length = self->edit_length;
}

void redraw_cell(TableView* self) {
  self->changed = 1;
  view_class(self)->update(self);
  view_class(self)->draw(self, self->pane, 0, 0);
}

// The next (or previous) shown column along the display chain; after the last the first.
int32_t neighbour_column(const TableView* self, int32_t from, bool forward) {
  const TaskList* list = self->task_list;
  int32_t previous = 0, first = 0;
  bool passed = false;
  for (int32_t c = list->first_column; c != 0; c = list->columns[c].next) {
    if ((list->columns[c].flags & COL_HIDDEN) != 0) continue;
    if (first == 0) first = c;
    if (passed) return c;
    if (c == from) {
      if (!forward) return previous != 0 ? previous : from;
      passed = true;
    }
    previous = c;
  }
  return forward ? first : from;
}

// Leaves the current cell (committing a pending edit) and moves by (rows, columns).
void leave_cell(TableView* self, int32_t rows, int32_t columns) {
  if (self->editing != 0 && view_class(self)->commit_edit(self) != 0) return;
  self->current_row = std::max(1, self->current_row + rows);
  if (columns != 0) self->current_column = neighbour_column(self, self->current_column, columns > 0);
  tableview_load_cell(self);
  self->edit_column = self->edit_row = 0;
  redraw_cell(self);
}

// Typing: the entry's text becomes the pending edit of the current cell. A character column's
// text is cut to the column's length, which is all it can store, between two letters: neither a
// part of a UTF-8 character nor a consonant without the rest of its conjunct or a letter without
// its vowel sign is kept, but for a first letter longer than the column (text_letters.h). A
// numeric text is never cut: its display width says how many characters the cell shows, not how
// many a value may take (15MAR2027 in a DATE7. column), and reading what is left after a cut
// would store another value; commit_edit reads the whole text or refuses it.
void typed(TableView* self, int32_t action) {
  ColumnRecord* column = tableview_column(self, self->current_column);
  if (column == nullptr || (column->flags & COL_EDITABLE) == 0 || self->entry == nullptr) {
    message_line(self, kLineNotEditable);
    tableview_clear_edit(self);
    return;
  }
  QorEntryRecord* entry = self->entry;
  const int32_t limit = column->value_type == COLUMN_NUMERIC ? 0 : column->value_length;
  if (limit > 0 && entry->length > limit) {
    if (action == QOR_ACTION_CHARACTER) message_line(self, kLineTooLong);
    const auto kept = static_cast<int32_t>(
        letter_cut_length({entry->buffer, static_cast<size_t>(entry->length)}, static_cast<size_t>(limit)));
    entry->length = kept;
    entry->caret = std::min(entry->caret, kept);
    entry->selection_start = std::min(entry->selection_start, kept);
    entry->selection_length = std::min(entry->selection_length, kept - entry->selection_start);
    std::memset(entry->buffer + kept, ' ', static_cast<size_t>(std::max(0, entry->capacity - kept)));
  }
  std::memset(self->edit_text, ' ', sizeof self->edit_text);
  std::memcpy(self->edit_text, entry->buffer, static_cast<size_t>(std::min(entry->length, kEditTextLength)));
  self->edit_length = entry->length;
  self->editing = 1;
  self->edit_column = self->current_column;
  self->edit_row = self->current_row;
  redraw_cell(self);
}

// Escape: the pending edit is dropped and the cell shows its stored value again, its whole text
// selected, so that a value the table refuses never holds the user in the cell.
void abandon_edit(TableView* self) {
  tableview_load_cell(self);
  redraw_cell(self);
}

void key(TableView* self, int32_t action) {
  switch (action) {
    case QOR_ACTION_UP: leave_cell(self, self->current_row > 1 ? -1 : 0, 0); break;
    case QOR_ACTION_DOWN:
    case QOR_ACTION_KEYPAD_ENTER:
    case QOR_ACTION_RETURN: leave_cell(self, 1, 0); break;
    case QOR_ACTION_LEFT:
    case QOR_ACTION_BACK_TAB:
      if (self->editing == 0 || action == QOR_ACTION_BACK_TAB)
        leave_cell(self, 0, -1);
      else
        typed(self, action);  // the host moved the caret: the cell is drawn with it
      break;
    case QOR_ACTION_RIGHT:
    case QOR_ACTION_TAB:
      if (self->editing == 0 || action == QOR_ACTION_TAB)
        leave_cell(self, 0, 1);
      else
        typed(self, action);
      break;
    case QOR_ACTION_PAGE_UP:
    case QOR_ACTION_CTRL_PAGE_UP: window_class(self->window)->scroll(self->window, SCROLL_PAGE_UP); break;
    case QOR_ACTION_PAGE_DOWN:
    case QOR_ACTION_CTRL_PAGE_DOWN: window_class(self->window)->scroll(self->window, SCROLL_PAGE_DOWN); break;
    case QOR_ACTION_CTRL_HOME: window_class(self->window)->scroll(self->window, SCROLL_FIRST_ROW); break;
    case QOR_ACTION_CTRL_END: window_class(self->window)->scroll(self->window, SCROLL_LAST_ROW); break;
    case QOR_ACTION_F2:
    case QOR_ACTION_CTRL_RETURN: leave_cell(self, 0, 0); break;
    case QOR_ACTION_ESCAPE: abandon_edit(self); break;
    default: typed(self, action); break;
  }
}

// The column under table x, or 0.
int32_t column_at(const TableView* self, int32_t x) {
  const TaskList* list = self->task_list;
  for (int32_t c = 1; c <= list->column_count; ++c) {
    const ColumnRecord& column = list->columns[c];
    if ((column.flags & COL_HIDDEN) != 0) continue;
    if (x >= column.x - kColumnSlack && x <= column.x + column.width - kColumnSlack) return c;
  }
  return 0;
}

// The row position and the column under the pointer (the current column when none is).
std::pair<int32_t, int32_t> cell_under_pointer(const TableView* self) {
  const int32_t x = self->frame->pointer_x + self->x;
  const int32_t y = self->frame->pointer_y + self->y;
  const int32_t height = std::max(1, self->task_list->row_height);
  const int32_t picked = column_at(self, x);
  return {static_cast<int32_t>(std::ceil(static_cast<double>(y) / height)),
          picked != 0 ? picked : self->current_column};
}

// The cell under the pointer becomes current; a click on the current cell starts editing it.
void tableview_click_cell(TableView* self) {
  const auto [row, column] = cell_under_pointer(self);
  const bool same = row == self->current_row && column == self->current_column;
  if (self->editing != 0 && !same && view_class(self)->commit_edit(self) != 0) return;
  if (row < 1) {
    self->current_row = self->current_column = 0;
    tableview_row_items(self, false);
  } else if (!same) {
    self->current_row = row;
    self->current_column = column;
    tableview_row_items(self, true);
    if (self->editing == 0) tableview_load_cell(self);
  } else if (const ColumnRecord* c = tableview_column(self, column); c != nullptr && (c->flags & COL_EDITABLE) != 0) {
    if (self->editing == 0) tableview_load_cell(self);
    if (self->entry != nullptr) {
      self->entry->caret = self->entry->length;
      self->entry->selection_start = self->entry->caret;
      self->entry->selection_length = 0;
    }
    self->editing = 1;
    self->edit_column = column;
    self->edit_row = row;
  }
  redraw_cell(self);
}

// A double click makes the cell under the pointer current and starts editing it with its whole
// text selected, so that what is typed next replaces the text.
void tableview_double_click_cell(TableView* self) {
  const auto [row, column] = cell_under_pointer(self);
  if (row != self->current_row || column != self->current_column) tableview_click_cell(self);
  const ColumnRecord* c = tableview_column(self, self->current_column);
  if (row != self->current_row || c == nullptr || (c->flags & COL_EDITABLE) == 0 || self->entry == nullptr) return;
  if (self->editing == 0) tableview_load_cell(self);
  self->entry->caret = self->entry->length;
  self->entry->selection_start = 0;
  self->entry->selection_length = self->entry->length;
  self->editing = 1;
  self->edit_column = self->current_column;
  self->edit_row = self->current_row;
  redraw_cell(self);
}

bool validated(TableView* self, ColumnRecord* column) {
  if ((column->flags & COL_VALIDATED) == 0 || column->validator == nullptr) return true;
  return column->validator(self->task_list, column, self->edit_text, self->edit_length, self->entered_value) == 0;
}

void write_value(TableView* self, ColumnRecord* column, zep::ActivityRecord* task) {
  ProjectDocument* document = self->document;
  if (document->saved_activity != nullptr)
    std::memcpy(static_cast<void*>(document->saved_activity), task,
                static_cast<size_t>(document->activity_record_size));
  document->edited_activity = self->current_row_index;
  char* field = reinterpret_cast<char*>(task) + column->value_offset;
  if (column->value_type == COLUMN_NUMERIC) {
    double value = self->entered_value;
    if (adjusted(*document, *column, *task)) value = zep::finish_exclusive(document->context, value);
    std::memcpy(field, &value, sizeof value);
    // a duration typed for a summary is given, no longer the span it showed
    if (column->value_offset == offsetof(zep::ActivityRecord, duration_given))
      task->flags &= ~zep::ACT_SPAN_AS_DURATION;
    if (column->format_length <= 0 && !zep::is_missing(value) && value != std::floor(value)) column->decimals = 2;
  } else if ((column->flags & COL_CALENDAR) == 0 && column->value_length > 0) {
    std::memset(field, ' ', static_cast<size_t>(column->value_length));
    std::memcpy(field, self->edit_text, static_cast<size_t>(std::min(self->edit_length, column->value_length)));
  }
}

// The document hooks of a rescheduling column, in their fixed order. False when one failed.
// `took_time`: whether the task's work was more than nothing before the edit. A new duration
// moves the bounds the alignment worked out from the old one, and a task turned into a
// milestone or back keeps its finish target on the instant it named.
bool run_hooks(TableView* self, const ColumnRecord& column, const zep::ActivityRecord& task, bool took_time) {
  // read before any hook: a hook may move the document's records, and `task` with them
  const bool realign = document_alignment_follows_duration(task);
  ProjectDocument* document = self->document;
  ProjectDocumentClass* ops = document_ops(document);
  const int32_t row = self->current_row_index;
  bool ok = true;
  if ((column.flags & COL_GROUP_OTHER) != 0) ok &= ops->update_requirements(document, row) == 0;
  if ((column.flags & COL_GROUP_ALIGNMENT) != 0) ok &= ops->apply_alignment(document, row) == 0;
  if ((column.flags & COL_CALENDAR) != 0) {
    if (ops->set_activity_calendar(document, row) != 0) {
      dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kNoticeCalendarRefused, nullptr, 0);
      ok = false;
    }
  } else if ((column.flags & COL_GROUP_SCHEDULE) != 0) {
    ok &= ops->apply_activity_edit(document, row) == 0;
  }
  if ((column.flags & COL_GROUP_PROGRESS) != 0) ok &= ops->apply_activity_edit(document, row) == 0;
  // A duration, a calendar, work or progress that gives the task a new duration changes what
  // the target's bounds count: the target is applied again, as the saved project read back
  // applies it. An edited target has just been applied.
  if (realign && (column.flags & COL_GROUP_ALIGNMENT) == 0) {
    document_keep_target_instant(*document->context, *tasklist_activity(self->task_list, row), took_time);
    ok &= ops->apply_alignment(document, row) == 0;
  }
  return ok;
}

// A value the validator refused may still be picked from the column's choice list; the choice
// becomes the pending edit. False when there is no list or nothing acceptable was chosen.
bool picked_instead(TableView* self, const ColumnRecord& column) {
  if ((column.flags & COL_CHOICE_LIST) == 0) return false;
  TableChoice choice{};
  if (!tableview_choice_list_keyboard(self, &choice)) return false;
  put_in_entry(self, std::string_view(choice.text, static_cast<size_t>(choice.length)));
  self->entered_value = choice.value;
  return true;
}

// Typing into the empty line below the last task, or further down, appends tasks up to that
// line, each after the one before. True when tasks were appended.
bool append_rows(TableView* self) {
  const int32_t shown = shown_rows(self);
  if (self->current_row <= shown) return false;
  ProjectDocument* document = self->document;
  for (int32_t position = shown; position < self->current_row; ++position)
    document_ops(document)->insert_activity(document, row_index_at(self, position), 0);
  return true;
}

// From help on a cell with a choice list: the chosen value is committed as if typed and the
// cell moves down one row.
void tableview_choice_list(TableView* self) {
  TableChoice choice{};
  if (!tableview_choice_list_keyboard(self, &choice)) return;
  put_in_entry(self, std::string_view(choice.text, static_cast<size_t>(choice.length)));
  self->entry->selection_start = self->entry->caret;
  self->entry->selection_length = 0;
  self->editing = 1;
  self->edit_column = self->current_column;
  self->edit_row = self->current_row;
  if (view_class(self)->commit_edit(self) != 0) return;
  leave_cell(self, 1, 0);
}

// True when the pending edit's text is the one the cell loaded (invariant (6)).
bool edit_unchanged(const TableView* self) {
  return self->edit_length == self->loaded_length &&
         std::memcmp(self->edit_text, self->loaded_text, static_cast<size_t>(self->edit_length)) == 0;
}

int32_t table_handle_event(ViewBase* view, int32_t* event) {
  TableView* self = table_of(view);
  if (self->task_list == nullptr || self->task_list->columns == nullptr) return view_handle_event(view, event);
  switch (*event) {
    case QOR_EVENT_RETURN_KEY: key(self, QOR_ACTION_RETURN); return 1;
    case QOR_EVENT_KEYPAD_ENTER: key(self, QOR_ACTION_KEYPAD_ENTER); return 1;
    case QOR_EVENT_KEY: key(self, self->entry != nullptr ? self->entry->action : QOR_ACTION_CHARACTER); return 1;
    case QOR_EVENT_CLICK: tableview_click_cell(self); return 1;
    case QOR_EVENT_DOUBLE_CLICK: tableview_double_click_cell(self); return 1;
    default: return view_handle_event(view, event);
  }
}

}  // namespace

// ---- shared helpers ----

ColumnRecord* tableview_column(const TableView* self, int32_t number) {
  const TaskList* list = self->task_list;
  if (list == nullptr || number < 1 || number > list->column_count) return nullptr;
  return &list->columns[number];
}

void tableview_row_items(TableView* self, bool available) {
  if (self->frame == nullptr) return;
  for (int32_t item : MENU_ROW_ITEMS) {
    const bool subtask_item = item == MENU_INSERT_SUBTASK;
    const bool no_tree = self->document == nullptr || self->document->project_var_count == 0;
    host_menu_enable(self->frame, item, available && !(subtask_item && no_tree) ? 0 : 1);
  }
}

void tableview_clear_edit(TableView* self) {
  if (self->entry != nullptr && self->entry->buffer != nullptr) {
    std::memset(self->entry->buffer, 0, static_cast<size_t>(self->entry->capacity));
    self->entry->length = 0;
    self->entry->caret = 0;
  }
  self->editing = 0;
  self->entered_value = zep::MISSING_VALUE;
  std::memset(self->edit_text, ' ', sizeof self->edit_text);
  self->edit_length = 0;
  std::memset(self->loaded_text, ' ', sizeof self->loaded_text);
  self->loaded_length = 0;
  self->edit_column = self->edit_row = 0;
}

std::string_view tableview_cell_text(TableView* self, const ColumnRecord& column, int32_t row, char* buffer,
                                     int32_t capacity) {
  const TaskList* list = self->task_list;
  if (row < 1 || row > list->row_capacity) return {};
  std::memset(buffer, ' ', static_cast<size_t>(capacity));
  if (column.value_type == COLUMN_NUMERIC) {
    double value = 0;
    if (!cell_number(self, column, row, &value)) return {};
    const int32_t width = std::min(std::max(1, column.display_width), capacity);
    const std::string_view shown = formatted_number(column, value, width, buffer, capacity);
    if (column.format_given != 0 || zep::is_missing(value)) return shown;
    // a plain number that needs more characters than the column shows is a fill mark, not the
    // same number rounded or put in exponent form, which would read as another number
    char whole[kWholeNumberWidth];
    if (formatted_number(column, value, kWholeNumberWidth, whole, kWholeNumberWidth) == shown) return shown;
    std::memset(buffer, '*', static_cast<size_t>(width));
    return {buffer, static_cast<size_t>(width)};
  }
  return character_cell_text(list, column, row, self->document->wbs_code_length, buffer, capacity);
}

// ---- operations ----

int32_t tableview_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<TableView*>(self), out) != 0) return 1;
  return view_clone(self, out);
}

int32_t tableview_set_font(ViewBase* self, QorFont* font) {
  if (view_set_font(self, font) != 0) return 1;
  return view_class(self)->measure(self);
}

int32_t tableview_measure(ViewBase* view) {
  TableView* self = table_of(view);
  QorFontMetrics metrics{};
  host_font_metrics(self->font, &metrics);
  self->text_height = metrics.ascent + metrics.descent;
  self->text_ascent = metrics.ascent;
  if (self->task_list != nullptr) {
    self->task_list->text_height = self->text_height;
    self->task_list->row_height = std::max(self->task_list->row_height, self->text_height + 4);
    self->task_list->dirty = 1;
  }
  return view_measure(view);
}

int32_t tableview_layout(ViewBase* view) {
  TableView* self = table_of(view);
  if (self->frame != nullptr && self->pane != nullptr) {
    host_gfx_object_create(self->frame, self->pane);
    self->entry = host_gfx_object_info(self->pane);
    if (self->entry != nullptr && self->entry->buffer == nullptr) {
      self->entry->buffer = self->window->edit_buffer;
      self->entry->capacity = static_cast<int32_t>(sizeof self->window->edit_buffer);
    }
  }
  tableview_clear_edit(self);
  self->current_row = self->current_column = self->current_row_index = 0;
  return view_class(self)->measure(self);
}

int32_t tableview_handle_event(ViewBase* view, int32_t* event) { return table_handle_event(view, event); }

int32_t tableview_help(ViewBase* view) {
  TableView* self = table_of(view);
  if (self->task_list == nullptr || self->task_list->columns == nullptr || self->frame == nullptr)
    return view_help(view);
  if (self->editing != 0 && view_class(self)->commit_edit(self) != 0) return 1;
  self->current_row = 0;  // the cell under the pointer becomes current, as for a click
  tableview_click_cell(self);
  tableview_row_items(self, self->current_row >= 1);
  const ColumnRecord* column = tableview_column(self, self->current_column);
  if (self->current_row < 1 || column == nullptr || (column->flags & COL_CHOICE_LIST) == 0 || self->entry == nullptr)
    return view_help(view);
  tableview_choice_list(self);
  return 1;
}

int32_t tableview_commit_edit(ViewBase* view) {
  TableView* self = table_of(view);
  if (self->editing == 0) return 0;
  if (edit_unchanged(self)) {
    tableview_clear_edit(self);
    if (self->refusal_shown != 0) message_line(self, 0);  // invariant (5)
    return 0;
  }
  ColumnRecord* column = tableview_column(self, self->current_column);
  if (column != nullptr && (column->flags & COL_EDITABLE) != 0 && column->value_type == COLUMN_NUMERIC) {
    const std::string_view text = trim({self->edit_text, static_cast<size_t>(self->edit_length)});
    double value = zep::MISSING_VALUE;
    int32_t unreadable = 0;
    const double finish_unit = self->document->context->finish_offset;
    if (!table_cell_read(*column, text, finish_unit, current_day_alone(self, *column), &value, &unreadable)) {
      message_line(self, unreadable);
      return 1;
    }
    self->entered_value = value;
  }
  // A refused value keeps the cell current with the text as typed, so that nothing the user
  // typed is thrown away and a command that needs settled values does not go ahead.
  if (view_class(self)->commit(self) != 0) return 1;
  tableview_clear_edit(self);
  if (self->refusal_shown != 0) message_line(self, 0);  // invariant (5)
  return 0;
}

int32_t tableview_commit(ViewBase* view) {
  TableView* self = table_of(view);
  ColumnRecord* column = tableview_column(self, self->current_column);
  if (self->editing == 0 || column == nullptr || (column->flags & COL_EDITABLE) == 0) return 0;
  if (!validated(self, column) && !picked_instead(self, *column)) {
    const std::string accepted = column_accepted_values(*column);
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kNoticeValueRefused, accepted.data(),
                  static_cast<int32_t>(accepted.size()));
    self->window->redraw_requested = 1;
    return 1;
  }
  // Only an accepted value appends: a refused one leaves the project as it was.
  const bool appended = append_rows(self);
  if (self->current_row < 1 || self->current_row > shown_rows(self)) {
    if (appended) view_commit(self);
    return 0;
  }
  self->current_row_index = row_index_at(self, self->current_row);
  zep::ActivityRecord* task = tasklist_activity(self->task_list, self->current_row_index);
  const bool took_time = document_task_takes_time(*self->document->context, *task);
  write_value(self, column, task);
  if ((column->flags & COL_RESCHEDULES) == 0 || !run_hooks(self, *column, *task, took_time)) {
    self->window->redraw_requested = 1;
    // the appended tasks need a schedule even when the value itself does not
    if (appended) view_commit(self);
    return 0;
  }
  self->document->last_edit = LAST_EDIT_CHANGE_ACTIVITY;
  self->document->edited_activity = self->current_row_index;
  view_commit(self);
  return 0;
}

int32_t register_table_view(ClassRegistry* registry) {
  TableViewClass* record = nullptr;
  TableView* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::table_view, RegistryWord::view_base, &record, &prototype) != 0)
    return 1;
  std::memcpy(record->kind, "TVIEW   ", sizeof record->kind);
  record->help_entry.length = 7;
  std::memset(record->help_entry.text, ' ', sizeof record->help_entry.text);
  std::memcpy(record->help_entry.text, "HGTVIEW", 7);
  record->clone = tableview_clone;
  record->set_font = tableview_set_font;
  record->measure = tableview_measure;
  record->layout = tableview_layout;
  record->handle_command = tableview_handle_command;
  record->update = tableview_update;
  record->paint = tableview_paint;
  record->draw = tableview_draw;
  record->print = tableview_print;
  record->commit = tableview_commit;
  record->handle_event = tableview_handle_event;
  record->press = tableview_press;
  record->hover = always_zero<ViewBase*>;
  record->commit_edit = tableview_commit_edit;
  record->help = tableview_help;
  record->save_settings = tableview_save_settings;
  record->load_settings = tableview_load_settings;
  prototype->entered_value = zep::MISSING_VALUE;
  return 0;
}

}  // namespace zq

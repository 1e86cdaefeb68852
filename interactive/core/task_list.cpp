// Implements the task list's rows and links: registration, the display chain (insert, remove,
// move, renumber), positions of shown rows, layout, showing and hiding rows with their arcs and
// subtasks, and the link table. Sorting, filters and columns are in their own files.
//
// Uses only services reached through the service root.
#include "interactive/core/task_list.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "qor/host_calls.h"

#include "base/windowed_array.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "interactive/core/column_record.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"

namespace zq {
namespace {

constexpr int32_t GROWTH = 10;  // entries added when a table grows (invariant (5))

// The order in which the table first shows the tasks: the order in which the input named them
// (the activity index), except for a saved project (DATA= with OBS_TYPE), whose SCHEDULE rows are
// in the order its table showed them: there the order of the observations describing the tasks.
// An activity is numbered when it is first named, and a saved row names its parent, which may be
// shown further down, so that the order of naming would move the parent up. Tasks only named
// follow in the order they were named. Without an activity index (no ACTIVITY variable) the order
// of naming.
bool saved_project(const zep::ProjectContext& context) {
  return context.data_ds != nullptr && host_ds_find_variable(context.data_ds, "OBS_TYPE", 8) > 0;
}

std::vector<int32_t> first_order(const ProjectDocument* document, int32_t n) {
  std::vector<int32_t> order;
  order.reserve(static_cast<size_t>(n));
  std::vector<bool> placed(static_cast<size_t>(n) + 1, false);
  zep::WindowedArray* index = document->context->activity_index;
  const bool described = index != nullptr && saved_project(*document->context);
  const int32_t observations = described ? index->count + 1 : 0;
  for (int32_t k = 0; k < observations; ++k) {
    const auto* entry = static_cast<const int32_t*>(zep::windowed_array_get(index, k, zep::WA_READ));
    const int32_t a = entry != nullptr ? *entry : 0;
    if (a < 1 || a > n || placed[static_cast<size_t>(a)]) continue;
    placed[static_cast<size_t>(a)] = true;
    order.push_back(a);
  }
  for (int32_t a = 1; a <= n; ++a)
    if (!placed[static_cast<size_t>(a)]) order.push_back(a);
  return order;
}

const zep::ActivityRecord& record_of(const ProjectDocument* document, int32_t index) {
  return *reinterpret_cast<const zep::ActivityRecord*>(reinterpret_cast<const char*>(document->activities) +
                                                       static_cast<int64_t>(index) * document->activity_record_size);
}

// Puts the children of each parent, within the places the order gives them, in the order of
// their WBS codes (the order their own rows came in, input/project_tree.h). A child named as a
// successor before its own row is numbered early but coded late; listed in the order of naming,
// it would be saved ahead of a sibling with a smaller code, and the saved rows, read again, would
// code the two the other way round. Every other task keeps its place. An order that would not hold
// every task once (child lists that disagree with the parents their children name, which the
// input never builds) stays as it was.
void siblings_in_code_order(const ProjectDocument* document, std::vector<int32_t>& order) {
  const size_t n = order.size();
  const std::vector<int32_t> kept = order;
  std::vector<int32_t> first_in_code(n + 1, 0);
  std::vector<int32_t> next_in_code(n + 1, 0);
  for (int32_t p = 1; p <= static_cast<int32_t>(n); ++p) {
    // the list of a parent runs from its last child read to its first; pushing reverses it
    for (int32_t child = record_of(document, p).tree_block.first_child; child >= 1 && child <= static_cast<int32_t>(n);
         child = record_of(document, child).tree_block.next_sibling) {
      next_in_code[static_cast<size_t>(child)] = first_in_code[static_cast<size_t>(p)];
      first_in_code[static_cast<size_t>(p)] = child;
    }
  }
  for (int32_t& a : order) {
    const zep::ActivityRecord& record = record_of(document, a);
    if ((record.flags & zep::ACT_HAS_PARENT) == 0) continue;
    const auto p = static_cast<size_t>(record.tree_block.parent);
    if (p < 1 || p > n || first_in_code[p] == 0) continue;
    a = first_in_code[p];
    first_in_code[p] = next_in_code[static_cast<size_t>(a)];
  }
  std::vector<bool> seen(n + 1, false);
  for (int32_t a : order) {
    if (seen[static_cast<size_t>(a)]) {
      order = kept;
      return;
    }
    seen[static_cast<size_t>(a)] = true;
  }
}

RootClass* root_class(RootObject* object) {
  return registry_prototype(object->class_record->registry, RegistryWord::root_object)->class_record;
}

// A zero-filled block of `count` entries of `T` from the main pool through the list's alloc slot.
template <class T>
T* table_alloc(TaskList* self, int32_t count) {
  return static_cast<T*>(self->class_record->alloc(self, static_cast<int64_t>(sizeof(T)) * count));
}

// Grows a table to `capacity` entries, keeping its entries. False when memory is short (the
// table is then unchanged).
template <class T>
bool table_grow(TaskList* self, T** table, int32_t* capacity, int32_t wanted) {
  if (wanted <= *capacity) return true;
  T* grown = table_alloc<T>(self, wanted);
  if (grown == nullptr) return false;
  if (*table != nullptr) std::memcpy(grown, *table, sizeof(T) * static_cast<size_t>(*capacity));
  void* old = *table;
  self->class_record->release(self, &old);
  *table = grown;
  *capacity = wanted;
  return true;
}

// The row before `row` in the chain (0 when it is the first), or -1 when it is not in it.
int32_t row_before(const TaskList* self, int32_t row) {
  int32_t before = 0;
  for (int32_t r = self->first_row; r != 0; r = self->rows[r].next) {
    if (r == row) return before;
    before = r;
  }
  return -1;
}

// Unlinks `row` from the chain; false when it is not in it.
bool unlink_row(TaskList* self, int32_t row) {
  int32_t before = row_before(self, row);
  if (before < 0) return false;
  if (before == 0) {
    self->first_row = self->rows[row].next;
  } else {
    self->rows[before].next = self->rows[row].next;
  }
  self->rows[row].next = 0;
  return true;
}

// Links `row` right after `after` (0: at the front).
void link_after(TaskList* self, int32_t after, int32_t row) {
  if (after == 0) {
    self->rows[row].next = self->first_row;
    self->first_row = row;
  } else {
    self->rows[row].next = self->rows[after].next;
    self->rows[after].next = row;
  }
}

int32_t last_row(const TaskList* self) {
  int32_t last = 0;
  for (int32_t r = self->first_row; r != 0; r = self->rows[r].next) last = r;
  return last;
}

bool row_hidden(const TaskList* self, int32_t row) {
  return row < 1 || row >= self->row_capacity || (self->rows[row].flags & ROW_HIDDEN) != 0;
}

// Shows or hides the arcs of the links in one list of `activity`; `successors` picks the list.
void set_arcs_shown(TaskList* self, const zep::ActivityRecord* activity, bool successors, bool shown) {
  int32_t link = successors ? activity->first_successor_link : activity->first_predecessor_link;
  while (link > 0 && link <= self->link_count && link < self->link_capacity) {
    const zep::PrecedenceLink* l = tasklist_link(self, link);
    ViewBase* arc = self->links[link].arc_view;
    if (arc != nullptr) arc->visible = shown && !row_hidden(self, successors ? l->successor : l->predecessor);
    link = successors ? l->next_successor_link : l->next_predecessor_link;
  }
}

}  // namespace

// ---- access to the document's records ----

zep::ActivityRecord* tasklist_activity(const TaskList* self, int32_t index) {
  const ProjectDocument* d = self->document;
  return reinterpret_cast<zep::ActivityRecord*>(reinterpret_cast<char*>(d->activities) +
                                                static_cast<int64_t>(index) * d->activity_record_size);
}

zep::PrecedenceLink* tasklist_link(const TaskList* self, int32_t index) {
  const ProjectDocument* d = self->document;
  return reinterpret_cast<zep::PrecedenceLink*>(reinterpret_cast<char*>(d->links) +
                                                static_cast<int64_t>(index) * d->link_record_size);
}

// ---- life cycle ----

int32_t tasklist_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<TaskList*>(self), out) != 0) return 1;
  return root_class(self)->clone(self, out);
}

int32_t tasklist_init(TaskList* self, ProjectDocument* document) {
  self->document = document;
  const int32_t n = document->activity_count;
  self->rows = table_alloc<RowEntry>(self, n + GROWTH);
  if (self->rows == nullptr) return 1;
  self->row_capacity = n + GROWTH;
  self->row_count = self->sequence_counter = n;
  std::vector<int32_t> order = first_order(document, n);
  if (document->context->project_var_count > 0) siblings_in_code_order(document, order);
  self->first_row = n > 0 ? order.front() : 0;
  for (int32_t i = 0; i < n; ++i) {
    RowEntry& row = self->rows[order[static_cast<size_t>(i)]];
    row.next = i + 1 < n ? order[static_cast<size_t>(i) + 1] : 0;
    row.number = i + 1;
  }
  self->dirty = 1;
  self->links = table_alloc<LinkEntry>(self, document->link_count + GROWTH);
  if (self->links == nullptr) return 1;
  self->link_count = document->link_count;
  self->link_capacity = document->link_count + GROWTH;
  if (tasklist_build_columns(self) != 0) return 1;
  for (int32_t command : {7077, 7047, 7046})
    if (class_of<TaskListClass>(self)->set_columns(self, command) != 0) break;
  tasklist_filter_defaults(self);
  return 0;
}

// ---- the display chain ----

int32_t tasklist_insert_row(TaskList* self, int32_t after, int32_t row) {
  // grown until the row fits: a row beyond the capacity would be written past the table
  if (row >= self->row_capacity && !table_grow(self, &self->rows, &self->row_capacity, (row / GROWTH + 1) * GROWTH))
    return 1;
  self->rows[row] = RowEntry{};
  link_after(self, after == 0 ? last_row(self) : after, row);  // after 0: at the end
  self->rows[row].number = ++self->sequence_counter;
  ++self->row_count;
  ++self->shown_count;
  self->dirty = 1;
  return 0;
}

int32_t tasklist_remove_row(TaskList* self, int32_t row) {
  if (row < 1 || row >= self->row_capacity || !unlink_row(self, row)) return 0;  // not in the chain
  --self->row_count;
  self->dirty = 1;
  return 0;
}

int32_t tasklist_move_row(TaskList* self, int32_t from, int32_t to) {
  if (from == to) return 0;
  int32_t moved = 0, target = 0;
  tasklist_row_at(self, from, &moved);
  tasklist_row_at(self, to, &target);
  if (moved == 0 || target == 0 || moved == target) return 0;
  unlink_row(self, moved);
  link_after(self, target, moved);
  self->dirty = 1;
  return 0;
}

int32_t tasklist_renumber(TaskList* self) {
  int32_t number = 0;
  for (int32_t r = self->first_row; r != 0 && number < self->row_count; r = self->rows[r].next)
    self->rows[r].number = ++number;
  self->sequence_counter = self->row_count;
  self->dirty = 1;
  return 0;
}

int32_t tasklist_summary_first(TaskList* self) {
  const ProjectDocument* document = self->document;
  const int32_t root = document->project_var_count > 0 ? document->summary_activity : 0;
  if (root > 0 && unlink_row(self, root)) link_after(self, 0, root);
  return tasklist_renumber(self);
}

int32_t tasklist_row_at(TaskList* self, int32_t position, int32_t* row) {
  *row = 0;
  position = std::min(position, self->shown_count);
  if (position < 1) return 0;
  int32_t seen = 0;
  for (int32_t r = self->first_row; r != 0; r = self->rows[r].next) {
    if ((self->rows[r].flags & ROW_HIDDEN) == 0 && ++seen == position) {
      *row = r;
      break;
    }
  }
  return 0;
}

int32_t tasklist_next_shown(const TaskList* self, int32_t row) {
  if (row < 1 || row >= self->row_capacity) return 0;
  for (int32_t r = self->rows[row].next; r != 0; r = self->rows[r].next)
    if ((self->rows[r].flags & ROW_HIDDEN) == 0) return r;
  return 0;
}

int32_t tasklist_row_position(TaskList* self, int32_t row, int32_t* position) {
  *position = 0;
  int32_t seen = 0;
  for (int32_t r = self->first_row; r != 0; r = self->rows[r].next) {
    if ((self->rows[r].flags & ROW_HIDDEN) != 0) continue;
    ++seen;
    if (r == row) {
      *position = seen;
      break;
    }
  }
  return 0;
}

// ---- layout ----

int32_t tasklist_rows_per_page(TaskList* self) {
  if (self->first_visible == -1) {
    self->first_visible = 1;
    self->row_count = self->document->activity_count;
  } else {
    self->first_visible = std::max(self->first_visible, 1);
  }
  int32_t pane_height = 0;
  ViewBase* chart = self->document->gantt_view;
  QorGfxState state{};
  if (chart != nullptr && chart->pane != nullptr && host_gfx_state(chart->pane, &state) == 0)
    pane_height = state.pane_height;
  int32_t page = self->row_height > 0
                     ? static_cast<int32_t>(std::ceil(static_cast<double>(pane_height) / self->row_height)) + 1
                     : 1;
  self->page_rows = std::min(self->row_count - self->first_visible + 1, page);
  return 0;
}

int32_t tasklist_layout(TaskList* self) {
  self->row_height = std::max(self->bar_height, self->text_height) + 10;
  class_of<TaskListClass>(self)->rows_per_page(self);
  int32_t shown = 0;
  for (int32_t r = self->first_row; r != 0; r = self->rows[r].next) {
    if ((self->rows[r].flags & ROW_HIDDEN) != 0) continue;
    self->rows[r].y = static_cast<double>(shown) * self->row_height;
    ++shown;
  }
  self->shown_count = shown;
  int32_t x = 10;
  for (int32_t c = self->first_column; c != 0; c = self->columns[c].next) {
    ColumnRecord& column = self->columns[c];
    if ((column.flags & COL_HIDDEN) != 0) {
      column.x = 0;
    } else {
      column.x = x;
      x += column.width;
    }
  }
  if (self->window != nullptr) self->window->redraw_all = 1;
  self->dirty = 0;
  return 0;
}

// ---- rows shown ----

int32_t tasklist_set_row_shown(TaskList* self, int32_t row, int32_t shown) {
  if (row < 1) return 0;
  if (row <= self->document->activity_count && row < self->row_capacity) {  // segments have no row
    RowEntry& entry = self->rows[row];
    entry.flags = shown != 0 ? entry.flags & ~ROW_HIDDEN : entry.flags | ROW_HIDDEN;
    if (entry.gantt_row != nullptr) entry.gantt_row->visible = shown != 0 ? 1 : 0;
  }
  const zep::ActivityRecord* activity = tasklist_activity(self, row);
  set_arcs_shown(self, activity, true, shown != 0);
  set_arcs_shown(self, activity, false, shown != 0);
  self->dirty = 1;
  if ((activity->flags & zep::ACT_SPLITTABLE) == 0) return 0;  // only split tasks hold a segment chain
  int32_t segment = activity->split_block.last_segment;
  if (segment > 0 && segment != row) tasklist_set_row_shown(self, segment, shown);
  return 0;
}

int32_t tasklist_set_subtasks_shown(TaskList* self, int32_t row, int32_t shown) {
  const zep::ActivityRecord* activity = tasklist_activity(self, row);
  for (int32_t child = activity->tree_block.first_child; child > 0;
       child = tasklist_activity(self, child)->tree_block.next_sibling) {
    class_of<TaskListClass>(self)->set_row_shown(self, child, shown);
    bool folded = child < self->row_capacity && (self->rows[child].flags & ROW_COLLAPSED) != 0;
    if (!(folded && shown != 0)) tasklist_set_subtasks_shown(self, child, shown);  // folded stay hidden
  }
  return 0;
}

// ---- links ----

int32_t tasklist_add_link(TaskList* self, int32_t) {
  ++self->link_count;
  if (self->link_count >= self->link_capacity &&
      !table_grow(self, &self->links, &self->link_capacity, self->link_capacity + GROWTH)) {
    --self->link_count;
    return 1;
  }
  return 0;
}

int32_t tasklist_remove_link(TaskList* self, int32_t link) {
  if (link < 1 || link >= self->link_capacity || self->links[link].removed != 0) return 1;
  self->links[link].removed = 1;
  self->dirty = 1;
  return 0;
}

// ---- registration ----

int32_t register_task_list(ClassRegistry* registry) {
  TaskListClass* record = nullptr;
  TaskList* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::task_list, RegistryWord::root_object, &record, &prototype) != 0)
    return 1;
  record->clone = tasklist_clone;
  record->init = tasklist_init;
  record->insert_row = tasklist_insert_row;
  record->show_progress_columns = tasklist_show_progress_columns;
  record->hide_progress_columns = tasklist_hide_progress_columns;
  record->show_baseline_columns = tasklist_show_baseline_columns;
  record->hide_baseline_columns = tasklist_hide_baseline_columns;
  record->move_row = tasklist_move_row;
  record->remove_row = tasklist_remove_row;
  record->remove_link = tasklist_remove_link;
  record->add_link = tasklist_add_link;
  record->layout = tasklist_layout;
  record->rows_per_page = tasklist_rows_per_page;
  record->sort = tasklist_sort;
  record->renumber = tasklist_renumber;
  record->set_columns = tasklist_set_columns;
  record->move_column = tasklist_move_column;
  record->write_project_data = tasklist_write_project_data;
  record->row_at = tasklist_row_at;
  record->row_position = tasklist_row_position;
  record->filter_command = tasklist_filter_command;
  record->apply_filter = tasklist_apply_filter;
  record->set_row_shown = tasklist_set_row_shown;
  record->set_subtasks_shown = tasklist_set_subtasks_shown;
  prototype->first_visible = -1;
  tasklist_filter_defaults(prototype);
  return 0;
}

}  // namespace zq

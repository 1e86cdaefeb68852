// Implements the task list's sorts: by row number, or by early, late or resource-constrained
// start (ascending or descending); with a project tree, by the tree order that the engine
// computes from the same start, so that subtasks stay under their parents. The rows are
// heap-sorted in an order array kept between sorts and the display chain is relinked from it.
// A key is read from a record only where the records hold its block (document_records.h).
//
// Uses only services reached through the service root.
#include <cstddef>
#include <cstring>

#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/project_tree.h"
#include "interactive/core/document_records.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list_parts.h"

namespace zq {
namespace {

constexpr int32_t KEY_ROW_NUMBER = -1;

// The sort of a command: the start it orders by and, with a project tree, where the engine
// puts the order value it computes from that start.
struct SortCommand {
  int32_t command;
  int32_t time_offset;   // of the start in the activity record; KEY_ROW_NUMBER for 7000
  int32_t order_offset;  // of the tree order value
  bool descending;
};

#define AT(field) static_cast<int32_t>(offsetof(zep::ActivityRecord, field))
constexpr SortCommand kSorts[] = {
    {7000, KEY_ROW_NUMBER, 0, false},
    {7011, AT(early_start), AT(order_values.es_asc), false},
    {7012, AT(early_start), AT(order_values.es_desc), true},
    {7013, AT(late_start), AT(order_values.ls_asc), false},
    {7014, AT(late_start), AT(order_values.ls_desc), true},
    {7015, AT(ressched_block.rcs_start), AT(order_values.ss_asc), false},
    {7016, AT(ressched_block.rcs_start), AT(order_values.ss_desc), true},
};
#undef AT

// A start in a block the records do not hold (the resource-constrained start of a project
// without resources) reads as zero for every row, as it does in a record that holds the block
// for a project without its feature: the rows keep the order that the equal keys give.
double key_of(const TaskList* self, int32_t row) {
  if (!document_holds(self->document, self->sort_key)) return 0.0;
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(tasklist_activity(self, row)) + self->sort_key, sizeof v);
  return v;
}

// Sifts position i (1-based) of the heap a[1..n] down.
void sift_down(const TaskList* self, int32_t* a, int32_t i, int32_t n) {
  for (;;) {
    int32_t child = 2 * i;
    if (child > n) return;
    if (child + 1 <= n && tasklist_compare_rows(self, a[child + 1], a[child]) > 0) ++child;
    if (tasklist_compare_rows(self, a[i], a[child]) >= 0) return;
    std::swap(a[i], a[child]);
    i = child;
  }
}

void heap_sort(const TaskList* self, int32_t* a, int32_t n) {
  for (int32_t i = n / 2; i >= 1; --i) sift_down(self, a, i, n);
  for (int32_t last = n; last >= 2; --last) {
    std::swap(a[1], a[last]);
    sift_down(self, a, 1, last - 1);
  }
}

}  // namespace

int32_t tasklist_compare_rows(const TaskList* self, int32_t a, int32_t b) {
  if (self->sort_key == KEY_ROW_NUMBER) {
    int32_t na = self->rows[a].number, nb = self->rows[b].number;
    return na < nb ? -1 : (na > nb ? 1 : 0);
  }
  double ka = key_of(self, a), kb = key_of(self, b);
  if (zep::is_missing(ka) || zep::is_missing(kb)) return 0;  // missing equals everything
  int32_t order = ka > kb ? 1 : (ka < kb ? -1 : 0);
  return self->sort_descending != 0 ? -order : order;
}

int32_t tasklist_sort(TaskList* self, int32_t command) {
  const SortCommand* sort = nullptr;
  for (const SortCommand& s : kSorts)
    if (s.command == command) sort = &s;
  if (sort == nullptr) return 0;
  self->sort_by_tree = self->document->project_var_count > 0 && sort->time_offset != KEY_ROW_NUMBER ? 1 : 0;
  if (self->sort_capacity < self->row_capacity + 1) {
    void* old = self->sort_order;
    self->class_record->release(self, &old);
    self->sort_order = static_cast<int32_t*>(
        self->class_record->alloc(self, static_cast<int64_t>(sizeof(int32_t)) * (self->row_capacity + 1)));
    self->sort_capacity = self->sort_order != nullptr ? self->row_capacity + 1 : 0;
    if (self->sort_order == nullptr) return 1;
  }
  int32_t n = 0;
  for (int32_t r = self->first_row; r != 0 && n < self->row_count; r = self->rows[r].next) self->sort_order[++n] = r;
  if (self->sort_by_tree != 0) {
    zep::project_tree_order(self->document->context, sort->time_offset, sort->order_offset, !sort->descending);
    self->sort_key = sort->order_offset;
    self->sort_descending = 0;
  } else {
    self->sort_key = sort->time_offset;
    self->sort_descending = sort->descending ? 1 : 0;
  }
  heap_sort(self, self->sort_order, n);
  self->first_row = n > 0 ? self->sort_order[1] : 0;
  for (int32_t i = 1; i <= n; ++i) self->rows[self->sort_order[i]].next = i < n ? self->sort_order[i + 1] : 0;
  self->dirty = 1;
  return 0;
}

}  // namespace zq

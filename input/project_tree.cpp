// Implements the project tree's root, WBS codes, levels and ordering values (see project_tree.h).
//
// Uses only services reached through the service root.
#include "input/project_tree.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "input/activity_record.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kNoRoomForOrdering = 224;
constexpr int32_t kNoRoomForWbsCodes = 225;
constexpr int64_t kSmallestCodeChunk = 100;
constexpr int32_t kMostDigits = 10;  // of a 32-bit count

bool has(const ActivityRecord& record, uint32_t flag) { return (record.flags & flag) != 0; }

// Digits of a count written in decimal: as many digits as the sibling numbers of `count`
// children take (0 to count - 1 written with the width of count).
int32_t decimal_digits(int32_t count) {
  int32_t digits = 1;
  for (int32_t rest = count; rest >= 10; rest /= 10) ++digits;
  return digits;
}

// ---- the work-link stack of every walk ----

struct TreeWalk {
  ProjectContext* context;
  int32_t top;     // 0: empty
  int32_t visits;  // activities popped so far
};

TreeWalk walk_from_root(ProjectContext* context) {
  TreeWalk walk{context, 0, 0};
  activity_get(context, context->tree_root, RECORD_MODIFY)->tree_block.work_link = 0;
  walk.top = context->tree_root;
  return walk;
}

void walk_push(TreeWalk* walk, int32_t activity) {
  activity_get(walk->context, activity, RECORD_MODIFY)->tree_block.work_link = walk->top;
  walk->top = activity;
}

// Pops the top activity and clears its link (invariant 3). A tree visits each element at most
// once; more visits mean child lists that lead back into themselves, which no input can build.
int32_t walk_pop(TreeWalk* walk) {
  if (++walk->visits > windowed_array_count(walk->context->activities)) zep_exit(walk->context, EXIT_INTERNAL);
  int32_t activity = walk->top;
  ActivityRecord* record = activity_get(walk->context, activity, RECORD_MODIFY);
  walk->top = record->tree_block.work_link;
  record->tree_block.work_link = 0;
  return activity;
}

// Empties the stack of a walk that stops early.
void walk_abandon(TreeWalk* walk) {
  while (walk->top != 0) walk_pop(walk);
}

int32_t next_sibling(ProjectContext* context, int32_t child) {
  return activity_get(context, child, RECORD_READ)->tree_block.next_sibling;
}

// ---- the root ----

// Counts the activities without a parent; the first of them is the root when it is the only one.
int32_t top_level_count(ProjectContext* c) {
  int32_t count = 0;
  for (int32_t a = 1; a <= c->activity_count; ++a) {
    if (has(*activity_get(c, a, RECORD_READ), ACT_HAS_PARENT)) continue;
    if (count++ == 0) c->tree_root = a;
  }
  return count;
}

// Appends the root and puts every top-level activity under it, in reverse index order as the
// input would have linked them. A root without children is a plain activity of duration 1.
void root_add(ProjectContext* c, int32_t top_count) {
  auto* appended = static_cast<ActivityRecord*>(windowed_array_append(c->activities, RECORD_MODIFY));
  if (appended == nullptr) zep_exit(c, EXIT_INTERNAL);
  activity_record_init(&c->reader, appended);
  const int32_t root = c->activity_count;
  c->activity_record_count = windowed_array_count(c->activities);
  int32_t first_child = 0;
  for (int32_t a = 1; a < root; ++a) {
    ActivityRecord* record = activity_get(c, a, RECORD_MODIFY);
    if (has(*record, ACT_HAS_PARENT)) continue;
    record->flags |= ACT_HAS_PARENT;
    record->tree_block.parent = root;
    record->tree_block.next_sibling = first_child;
    first_child = a;
  }
  ActivityRecord* record = activity_get(c, root, RECORD_MODIFY);
  record->tree_block.child_count = top_count;
  record->tree_block.first_child = first_child;
  record->flags |= ACT_NO_PREDECESSORS | ACT_NO_SUCCESSORS;
  if (top_count != 0) {
    record->flags |= ACT_SUMMARY;
  } else {
    record->duration = record->duration_given = record->effective_duration = 1.0;
  }
  c->tree_max_children = std::max(c->tree_max_children, top_count);
  c->read_layout.root_added = 1;
  c->tree_root = root;
}

// ---- WBS codes ----

// Codes are packed into chunks of the work pool; a code never spans two chunks.
struct CodeChunks {
  ProjectContext* context;
  int64_t chunk_size;
  char* next;    // free room of the current chunk
  int64_t room;  // bytes left there
};

// Room for a code of `length` bytes, from a new chunk when the current one is too full. False
// when the work pool has none.
bool code_room(CodeChunks* chunks, int32_t length, char** place) {
  if (chunks->room < length) {
    int64_t size = std::max<int64_t>(chunks->chunk_size, length);
    chunks->next = static_cast<char*>(host_pool_allocate(chunks->context->work_pool, size, QOR_ALLOC_MAY_FAIL));
    if (chunks->next == nullptr) return false;
    chunks->room = size;
  }
  *place = chunks->next;
  chunks->next += length;
  chunks->room -= length;
  return true;
}

// Stores `prefix` followed by `suffix` as the code of `activity`. False when the work pool has
// no room.
bool code_store(CodeChunks* chunks, int32_t activity, const char* prefix, int32_t prefix_length, const char* suffix,
                int32_t suffix_length) {
  const int32_t length = prefix_length + suffix_length;
  char* place = nullptr;
  if (!code_room(chunks, length, &place)) return false;
  std::memcpy(place, prefix, static_cast<size_t>(prefix_length));
  std::memcpy(place + prefix_length, suffix, static_cast<size_t>(suffix_length));
  ActivityRecord* record = activity_get(chunks->context, activity, RECORD_MODIFY);
  record->wbs_block.text = place;
  record->wbs_block.length = length;
  chunks->context->wbs_code_length = std::max(chunks->context->wbs_code_length, length);
  return true;
}

// Writes "." and `number` with exactly `digits` digits (leading zeros) into `suffix`.
void sibling_suffix(int32_t number, int32_t digits, char* suffix) {
  suffix[0] = '.';
  for (int32_t i = digits; i >= 1; --i) {
    suffix[i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  suffix[digits + 1] = '\0';
}

// Gives each child of `parent` its code and pushes it, in list order, so that the child read
// first is visited first. False when the work pool has no room.
bool children_codes(CodeChunks* chunks, TreeWalk* walk, int32_t parent) {
  ProjectContext* c = chunks->context;
  const ActivityRecord record = activity_load(c, parent);
  const WbsCodeBlock& code = record.wbs_block;
  const int32_t count = record.tree_block.child_count;
  const int32_t digits = decimal_digits(count);
  int32_t position = 0;  // in the list, newest child first
  for (int32_t child = record.tree_block.first_child; child != 0; child = next_sibling(c, child)) {
    int32_t number = count - 1 - position++;
    if (number < 0) zep_exit(c, EXIT_INTERNAL);  // a child list longer than its count
    char suffix[kMostDigits + 2];
    sibling_suffix(number, digits, suffix);
    if (!code_store(chunks, child, code.text, code.length, suffix, 1 + digits)) return false;
    walk_push(walk, child);
  }
  return true;
}

void wbs_codes_make(ProjectContext* c) {
  const int32_t n = c->activity_count;
  CodeChunks chunks{c, std::max<int64_t>(kSmallestCodeChunk, int64_t{n} * decimal_digits(n)), nullptr, 0};
  c->wbs_code_length = 0;
  bool made = code_store(&chunks, c->tree_root, "0", 1, "", 0);
  TreeWalk walk = walk_from_root(c);
  while (made && walk.top != 0) made = children_codes(&chunks, &walk, walk_pop(&walk));
  if (made) return;
  walk_abandon(&walk);
  message_issue(kCatalogue, kNoRoomForWbsCodes);
  c->wbscode = 0;
}

// ---- levels ----

void levels_number(ProjectContext* c) {
  c->max_project_level = 0;
  activity_get(c, c->tree_root, RECORD_MODIFY)->tree_block.level = 0;
  TreeWalk walk = walk_from_root(c);
  while (walk.top != 0) {
    const ActivityRecord parent = activity_load(c, walk_pop(&walk));
    const int32_t level = parent.tree_block.level + 1;
    for (int32_t child = parent.tree_block.first_child; child != 0; child = next_sibling(c, child)) {
      activity_get(c, child, RECORD_MODIFY)->tree_block.level = level;
      c->max_project_level = std::max(c->max_project_level, level);
      walk_push(&walk, child);
    }
  }
}

// ---- ordering ----

// Makes the sort room hold `pairs` pairs, taking it from `pool`. False when the pool has none.
bool sort_room_ensure(ProjectContext* c, MemoryPool* pool, int32_t pairs) {
  pairs = std::max(pairs, 1);
  if (c->tree_sort_pairs != nullptr && c->tree_sort_capacity >= pairs) return true;
  // a smaller room stays with its pool, which the end of the run releases
  auto* room = static_cast<SortPair*>(host_pool_allocate(pool, int64_t{pairs} * sizeof(SortPair), QOR_ALLOC_MAY_FAIL));
  if (room == nullptr) return false;
  c->tree_sort_pairs = room;
  c->tree_sort_capacity = pairs;
  return true;
}

double time_key(const ActivityRecord* record, int32_t time_position) {
  double t = 0.0;
  std::memcpy(&t, reinterpret_cast<const char*>(record) + time_position, sizeof t);
  return is_missing(t) ? DBL_MAX : t;
}

void order_store(ProjectContext* c, int32_t activity, int32_t order_position, double number) {
  ActivityRecord* record = activity_get(c, activity, RECORD_MODIFY);
  std::memcpy(reinterpret_cast<char*>(record) + order_position, &number, sizeof number);
}

// The children of `parent` as SortPairs in the sort room, sorted; gives their number.
int32_t children_sorted(ProjectContext* c, int32_t parent, int32_t time_position) {
  int32_t count = 0;
  int32_t child = activity_get(c, parent, RECORD_READ)->tree_block.first_child;
  for (; child != 0; ++count) {
    if (count >= c->tree_sort_capacity) zep_exit(c, EXIT_INTERNAL);  // more children than any parent has
    const ActivityRecord* record = activity_get(c, child, RECORD_READ);
    c->tree_sort_pairs[count] = SortPair{time_key(record, time_position), child};
    child = record->tree_block.next_sibling;
  }
  if (host_sort_array(c->tree_sort_pairs, sizeof(SortPair), count, 0, 0, sort_pair_compare) != 0)
    zep_exit(c, EXIT_INTERNAL);
  return count;
}

// Orders by the options that are on, each into its ascending and, with DESCENDING, its
// descending value.
void ordering_values(ProjectContext* c) {
  struct Key {
    uint8_t on;
    size_t time_position;  // in an ActivityRecord
    size_t ascending_position;
    size_t descending_position;
  };
  const Key keys[] = {
      {c->esorder, offsetof(ActivityRecord, early_start), offsetof(ActivityRecord, order_values.es_asc),
       offsetof(ActivityRecord, order_values.es_desc)},
      {c->lsorder, offsetof(ActivityRecord, late_start), offsetof(ActivityRecord, order_values.ls_asc),
       offsetof(ActivityRecord, order_values.ls_desc)},
      {c->ssorder, offsetof(ActivityRecord, ressched_block.rcs_start), offsetof(ActivityRecord, order_values.ss_asc),
       offsetof(ActivityRecord, order_values.ss_desc)},
  };
  for (const Key& key : keys) {
    if (!key.on) continue;
    auto time = static_cast<int32_t>(key.time_position);
    project_tree_order(c, time, static_cast<int32_t>(key.ascending_position), true);
    if (c->descending) project_tree_order(c, time, static_cast<int32_t>(key.descending_position), false);
  }
}

void ordering_make(ProjectContext* c) {
  if (!c->esorder && !c->lsorder && !c->ssorder) return;
  if (!sort_room_ensure(c, c->work_pool, c->tree_max_children)) {
    message_issue(kCatalogue, kNoRoomForOrdering);
    c->esorder = c->lsorder = c->ssorder = c->descending = 0;
    return;
  }
  ordering_values(c);
}

}  // namespace

void project_tree_finish(ProjectContext* context, bool after_input) {
  if (after_input) {
    int32_t top_count = top_level_count(context);
    if (top_count != 1) root_add(context, top_count);
    if (context->wbscode) wbs_codes_make(context);
    return;
  }
  levels_number(context);
  ordering_make(context);
}

void project_tree_order(ProjectContext* context, int32_t time_position, int32_t order_position, bool ascending) {
  assert(time_position >= 0 && order_position >= 0);
  if (!sort_room_ensure(context, qor_module_root->procedure_pool, context->tree_max_children)) {
    host_memory_report_failure(int64_t{context->tree_max_children} * static_cast<int64_t>(sizeof(SortPair)));
    zep_exit(context, EXIT_NO_MEMORY);
  }
  double number = 0.0;
  TreeWalk walk = walk_from_root(context);
  while (walk.top != 0) {
    int32_t activity = walk_pop(&walk);
    order_store(context, activity, order_position, number);
    number += 1.0;
    int32_t count = children_sorted(context, activity, time_position);
    const SortPair* pairs = context->tree_sort_pairs;
    // the stack gives back the last one pushed first
    for (int32_t k = 0; k < count; ++k) walk_push(&walk, pairs[ascending ? count - 1 - k : k].activity);
  }
}

int32_t sort_pair_compare(const void* a, const void* b) {
  const auto* x = static_cast<const SortPair*>(a);
  const auto* y = static_cast<const SortPair*>(b);
  if (x->time != y->time) return x->time < y->time ? -1 : 1;
  if (x->activity != y->activity) return x->activity < y->activity ? -1 : 1;
  return 0;
}

}  // namespace zep

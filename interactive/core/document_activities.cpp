// The document's activity edits: insert a task (as a sibling, a subtask or a top-level task,
// with its WBS code), delete a task or a supertask with all its subtasks, and carry an edited
// alignment into the task's bounds (again after a duration changed). Each only changes records;
// the caller reschedules.
//
// Invariants:
//  (1) rows are activity indices; a deleted task keeps its index as an empty task outside
//      every list, so activity_count never shrinks;
//  (2) a task is ACT_SUMMARY exactly while it has children; the project summary (the tree
//      root) is never deleted;
//  (3) a new sibling's WBS number is one above the largest number among its siblings.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "qor/time_values.h"

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "input/inclusive_finish.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirement_steps.h"
#include "input/schedule_dates.h"
#include "interactive/core/document_windows.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/requirement_edits.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::ProjectContext;

constexpr int32_t kNoticeTitle = 17;
constexpr int32_t kSummaryNotDeleted = 36;
constexpr int32_t kSupertaskWorkKept = 60;
constexpr int32_t kNumberCapacity = 15;
constexpr int32_t ALIGN_NUL = 512;  // the alignment column's "remove the alignment"

ActivityRecord* activity(ProjectDocument* self, int32_t index) {
  ActivityRecord* record = zep::activity_at(self->context->activities, index, zep::RECORD_MODIFY);
  if (record == nullptr) zq_exit(self->context, zep::EXIT_INTERNAL);
  return record;
}

char* work_text(ProjectContext* c, const std::string& text) {
  auto* copy =
      static_cast<char*>(host_pool_allocate(c->work_pool, static_cast<int64_t>(text.size()), QOR_ALLOC_MAY_FAIL));
  if (copy == nullptr) zq_exit(c, zep::EXIT_NO_MEMORY);
  std::memcpy(copy, text.data(), text.size());
  return copy;
}

std::string wbs_of(ProjectDocument* self, int32_t index) {
  const zep::WbsCodeBlock& wbs = activity(self, index)->wbs_block;
  if (wbs.text == nullptr || wbs.length <= 0) return {};
  return std::string(wbs.text, static_cast<size_t>(zep::text_trimmed_length(wbs.text, wbs.length)));
}

void wbs_store(ProjectDocument* self, int32_t index, const std::string& code) {
  char* text = work_text(self->context, code);
  zep::WbsCodeBlock& wbs = activity(self, index)->wbs_block;
  wbs.text = text;
  wbs.length = static_cast<int32_t>(code.size());
  self->context->wbs_code_length = std::max<int32_t>(self->context->wbs_code_length, wbs.length);
  self->wbs_code_length = self->context->wbs_code_length;
}

// The code of the new first child `n` of `p`: p's code, ".", one above the largest sibling number.
void wbs_number_child(ProjectDocument* self, int32_t p, int32_t n) {
  std::string parent = wbs_of(self, p);
  double largest = -1;
  for (int32_t child = n; child != 0; child = activity(self, child)->tree_block.next_sibling) {
    std::string code = wbs_of(self, child);
    if (code.size() <= parent.size() + 1) continue;
    double number = 0;
    const char* digits = code.data() + parent.size() + 1;
    if (host_text_to_number(digits, static_cast<int64_t>(code.size() - parent.size() - 1), 0, 0, &number) == 0 &&
        !zep::is_missing(number)) {
      largest = std::max(largest, number);
    }
  }
  char text[kNumberCapacity];
  int32_t length = host_int_to_text(static_cast<int64_t>(largest) + 1, text, kNumberCapacity);
  wbs_store(self, n, parent + "." + std::string(text, static_cast<size_t>(std::max(length, 0))));
}

// The parent a new task goes under: the root for row 0 or a top-level insertion, the row itself
// for a subtask (or when the row is the root), else the row's own parent.
int32_t insertion_parent(ProjectDocument* self, int32_t row, int32_t mode) {
  int32_t root = self->context->tree_root;
  if (row == 0 || mode == 2) return root;
  if (row == root || mode == 1) return row;
  return activity(self, row)->tree_block.parent;
}

void tree_insert(ProjectDocument* self, int32_t row, int32_t mode, int32_t n) {
  ProjectContext* c = self->context;
  int32_t p = insertion_parent(self, row, mode);
  if (c->tree_root <= 0) {
    c->tree_root = n;
    self->summary_activity = n;
    wbs_store(self, n, "0");
    return;
  }
  ActivityRecord* parent = activity(self, p);
  bool first_child = parent->tree_block.child_count == 0;
  double parent_duration = parent->duration_given;
  parent->tree_block.child_count += 1;
  parent->flags |= zep::ACT_SUMMARY;
  int32_t former_first = parent->tree_block.first_child;
  parent->tree_block.first_child = n;
  c->tree_max_children = std::max(c->tree_max_children, parent->tree_block.child_count);
  ActivityRecord* child = activity(self, n);
  child->tree_block.next_sibling = former_first;
  child->tree_block.parent = p;
  child->flags |= zep::ACT_HAS_PARENT;
  if (first_child && !zep::is_missing(parent_duration)) {
    child->duration_given = parent_duration;
    child->duration = parent_duration * c->unit_length;
    child->effective_duration = child->duration;
  }
  if (first_child && self->resource_count > 0) activity_fix_durations(c, p, activity(self, p));
  wbs_number_child(self, p, n);
}

// A supertask whose last subtask goes is a task again, with requirements of its own; work it
// still has is kept, which the user is told when it is the task being deleted. The span it
// showed as its duration becomes the task's duration.
void supertask_end(ProjectDocument* self, int32_t p, int32_t row) {
  activity(self, p)->flags &= ~(zep::ACT_SUMMARY | zep::ACT_SPAN_AS_DURATION);
  if (self->resource_count == 0) return;
  document_update_requirements(self, p);
  if (!zep::is_missing(activity(self, p)->ressched_block.work) && row == self->delete_row)
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kSupertaskWorkKept, nullptr, 0);
}

// Takes `row` out of its parent's child list; the parent stops being a supertask with its last child.
void tree_remove(ProjectDocument* self, int32_t row) {
  int32_t p = activity(self, row)->tree_block.parent;
  if (p <= 0 || (activity(self, row)->flags & zep::ACT_HAS_PARENT) == 0) return;
  int32_t next = activity(self, row)->tree_block.next_sibling;
  ActivityRecord* parent = activity(self, p);
  if (parent->tree_block.first_child == row) {
    parent->tree_block.first_child = next;
  } else {
    int32_t before = parent->tree_block.first_child;
    while (before != 0 && activity(self, before)->tree_block.next_sibling != row) {
      before = activity(self, before)->tree_block.next_sibling;
    }
    if (before == 0) zq_exit(self->context, zep::EXIT_INTERNAL);
    activity(self, before)->tree_block.next_sibling = next;
  }
  parent = activity(self, p);
  parent->tree_block.child_count -= 1;
  if (parent->tree_block.child_count == 0) supertask_end(self, p, row);
  ActivityRecord* record = activity(self, row);
  record->flags &= ~zep::ACT_HAS_PARENT;
  record->tree_block.next_sibling = 0;
}

void links_remove(ProjectDocument* self, int32_t row) {
  for (int32_t l = activity(self, row)->first_successor_link; l != 0; l = activity(self, row)->first_successor_link) {
    document_delete_link(self, l);
  }
  for (int32_t l = activity(self, row)->first_predecessor_link; l != 0;
       l = activity(self, row)->first_predecessor_link) {
    document_delete_link(self, l);
  }
}

// ---- alignment ----

bool start_based(int32_t type) {
  return type == zep::ALIGN_SGE || type == zep::ALIGN_SEQ || type == zep::ALIGN_SLE || type == zep::ALIGN_MS;
}

// The exclusive finish that a finish target `date` names (input/schedule_dates.h, the reader's
// rule): in a run in days the end of the day for a task that takes time; the date itself for a
// milestone and in a run in seconds.
double target_finish(const ProjectContext* c, double date, bool takes_time) {
  return takes_time && c->calendar.interval_code != 0 ? zep::alignment_date_as_finish(c, date) : date;
}

void alignment_set(ActivityRecord* a, int32_t type, const char* text) {
  a->align_block.align_type = type;
  std::memcpy(a->align_block.align_text, text, sizeof a->align_block.align_text);
}

// The target date of a task whose type turns from a start into a finish, or back, naming the same
// day. In a run counted in seconds a whole day stands for its first second in a start target and
// for the midnight after it in the target of a finish of a task that takes time (the reader's and
// the table's rule, input/schedule_dates.h): a day kept as it was would name the day before or
// after as the other kind, so it moves to the instant that typing the day again gives. A
// milestone's target, any other instant, and every date of a run in days stay.
double day_kept_across_type(const ProjectContext* c, const ActivityRecord& a, int32_t from, int32_t to, double date) {
  if (zep::is_missing(date) || c->time_unit_kind != zep::TIME_UNIT_SECONDS || c->calendar.interval_code == 0)
    return date;
  if (!document_task_takes_time(*c, a)) return date;
  const bool was_start = from == 0 || start_based(from);
  if (was_start == (to == 0 || start_based(to))) return date;
  double day = std::round(date / QOR_SECONDS_PER_DAY);
  if (std::fabs(date - day * QOR_SECONDS_PER_DAY) > c->tolerance) return date;
  return (was_start ? day + 1 : day - 1) * QOR_SECONDS_PER_DAY;
}

}  // namespace

int32_t document_insert_activity(ProjectDocument* self, int32_t row, int32_t mode) {
  document_network_settle(self);
  ProjectContext* c = self->context;
  self->last_edit = LAST_EDIT_INSERT_ACTIVITY;
  auto* element = static_cast<ActivityRecord*>(zep::windowed_array_append(c->activities, zep::RECORD_MODIFY));
  if (element == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
  zep::activity_record_init(&c->reader, element);
  element->duration_given = 1.0;
  element->duration = c->unit_length;
  element->effective_duration = c->unit_length;
  element->flags |= zep::ACT_NO_PREDECESSORS;
  if (self->progress) {
    element->align_block.start_bound = c->timenow;
    element->align_block.align_date = c->timenow;
    alignment_set(element, zep::ALIGN_SGE, "SGE");
  }
  int32_t n = self->activity_count + 1;
  self->activity_count = n;
  self->inserted_activity = n;
  c->activity_record_count = std::max(c->activity_record_count, n);
  self->activities = activity(self, 0);
  self->activities_again = self->activities;
  for (WindowBase* w = self->window; w != nullptr; w = w->next_window) window_class(w)->insert_row(w, row, n);
  if (c->project_var_count > 0) tree_insert(self, row, mode, n);
  return 0;
}

int32_t document_delete_activity(ProjectDocument* self, int32_t row) {
  document_network_settle(self);
  ProjectContext* c = self->context;
  if ((activity(self, row)->flags & zep::ACT_SUMMARY) != 0) {
    char answer[16];
    int32_t length = 0;
    host_message_box(1, "Current activity is a supertask. Use Delete Supertask", "ZQ Message", answer, &length,
                     sizeof answer);
    return 1;
  }
  if (row == self->summary_activity && row != 0) {
    dialog_notice(ZQ_CATALOGUE, kNoticeTitle, kSummaryNotDeleted, nullptr, 0);
    return 1;
  }
  tree_remove(self, row);
  links_remove(self, row);
  for (WindowBase* w = self->window; w != nullptr; w = w->next_window) window_class(w)->remove_row(w, row);
  self->last_edit = LAST_EDIT_DELETE_ACTIVITY;
  self->edited_activity = row;
  ActivityRecord* record = activity(self, row);
  std::memcpy(self->saved_activity, record, static_cast<size_t>(self->activity_record_size));
  zep::activity_record_init(&c->reader, record);
  record->duration_given = 0;
  record->duration = 0;
  record->effective_duration = 0;
  return 0;
}

int32_t document_delete_supertask(ProjectDocument* self, int32_t row) {
  document_network_settle(self);
  for (int32_t child = activity(self, row)->tree_block.first_child; child != 0;) {
    int32_t next = activity(self, child)->tree_block.next_sibling;
    if ((activity(self, child)->flags & zep::ACT_SUMMARY) != 0) {
      document_delete_supertask(self, child);
    } else {
      document_delete_activity(self, child);
    }
    child = next;
  }
  if (row != self->summary_activity) document_delete_activity(self, row);
  return 0;
}

bool document_alignment_follows_duration(const ActivityRecord& task) {
  const int32_t type = task.align_block.align_type;
  return !zep::is_missing(task.align_block.align_date) && type != 0 && type != zep::ALIGN_SGE;
}

int32_t document_apply_alignment(ProjectDocument* self, int32_t row) {
  ProjectContext* c = self->context;
  ActivityRecord* a = activity(self, row);
  if (c->obs_align_code == ALIGN_NUL) {
    a->align_block.align_date = zep::MISSING_VALUE;
    c->out_algndate = zep::MISSING_VALUE;
    alignment_set(a, 0, "   ");
  } else {
    if (c->obs_align_code >= 0) {
      a->align_block.align_date =
          day_kept_across_type(c, *a, a->align_block.align_type, c->obs_align_code, a->align_block.align_date);
      alignment_set(a, c->obs_align_code, c->out_algntype);
    }
    c->out_algndate = a->align_block.align_date;
  }
  std::memset(c->out_algntype, ' ', sizeof c->out_algntype);
  c->obs_align_code = -1;
  a->align_block.start_bound = -DBL_MAX;
  a->align_block.finish_bound = DBL_MAX;
  a->flags &= ~(zep::ACT_FIXED_ALIGNMENT | zep::ACT_FIXED_CHECKED);
  double date = a->align_block.align_date;
  if (zep::is_missing(date)) {
    alignment_set(a, 0, "   ");
    return 0;
  }
  int32_t type = a->align_block.align_type;
  if (type == 0) {
    type = zep::ALIGN_SGE;
    alignment_set(a, type, "SGE");
  }
  double start;
  double finish;
  if (start_based(type)) {
    start = date;
    finish = engine_add_duration(c, a, date, a->duration_given);
  } else {
    finish = date;
    // the reader's rule (input/schedule_dates.h): a day of a run in days is its last day of
    // work, a datetime the instant by which the work ends
    finish = target_finish(c, finish, document_task_takes_time(*c, *a));
    start = engine_add_duration(c, a, finish, -a->duration_given);
  }
  a = activity(self, row);
  bool bounded_start = type != zep::ALIGN_SLE && type != zep::ALIGN_FLE;
  bool bounded_finish = type != zep::ALIGN_SGE && type != zep::ALIGN_FGE;
  if (bounded_start) a->align_block.start_bound = start;
  if (bounded_finish) a->align_block.finish_bound = finish;
  if (type == zep::ALIGN_MS || type == zep::ALIGN_MF) a->flags |= zep::ACT_FIXED_ALIGNMENT;
  // requirements longer than the task (work-driven ones) widen the bounds as the reader widens
  // them (input/schedule_dates.h), so that the saved project reads back with the same bounds
  if ((a->flags & zep::ACT_REQ_SCHEDULES) != 0) zep::requirements_widen_alignment(c, a, start, finish);
  return 0;
}

bool document_task_takes_time(const ProjectContext& context, const ActivityRecord& a) {
  // as the pass settles them (project_document.cpp): the given duration, lengthened by
  // requirements with durations of their own
  double work = std::max(a.duration_given, 0.0) * context.unit_length;
  if ((a.flags & zep::ACT_REQ_SCHEDULES) != 0 && !zep::is_missing(a.effective_duration))
    work = std::max(work, a.effective_duration);
  return !zep::is_missing(work) && work > context.tolerance;
}

void document_keep_target_instant(const ProjectContext& context, ActivityRecord& a, bool took_time) {
  const int32_t type = a.align_block.align_type;
  const double date = a.align_block.align_date;
  if (zep::is_missing(date) || type == 0 || start_based(type)) return;
  const bool takes_time = document_task_takes_time(context, a);
  if (takes_time == took_time) return;
  const double instant = target_finish(&context, date, took_time);
  // the date of a task's target is the instant less the finish offset where a day stands for
  // its end; a milestone's is the instant
  const bool day_ends =
      takes_time && context.calendar.interval_code != 0 && context.time_unit_kind == zep::TIME_UNIT_DAYS;
  a.align_block.align_date = day_ends ? zep::finish_inclusive(&context, instant) : instant;
}

}  // namespace zq

// Implements the marks of derived progress values (see derived_progress.h).
#include "interactive/core/derived_progress.h"

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

bool marked(const zep::ActivityRecord& a, uint32_t flag) { return (a.flags & flag) != 0; }

// The records are read first and fetched for change only when they change, so that a pass over
// a project whose records have spilled writes back only the pages it changed.
zep::ActivityRecord* task(zep::ProjectContext* context, int32_t index, int32_t mode) {
  // An unreachable record ends the run through zq_exit with EXIT_INTERNAL.
  zep::ActivityRecord* a = zep::activity_at(context->activities, index, mode);
  if (a == nullptr) zq_exit(context, zep::EXIT_INTERNAL);
  return a;
}

// The marks the missing values of `a` lack.
uint32_t marks_missing(const zep::ActivityRecord& a) {
  const zep::ProgressBlock& p = a.progress_block;
  uint32_t marks = 0;
  if (zep::is_missing(p.actual_start)) marks |= ACT_START_DERIVED;
  if (zep::is_missing(p.actual_finish)) marks |= ACT_FINISH_DERIVED;
  if (zep::is_missing(p.remaining_duration)) marks |= ACT_REMAINING_DERIVED;
  if (zep::is_missing(p.percent_complete)) marks |= ACT_PERCENT_DERIVED;
  // Only marks not yet set are returned: a missing start already marked and a missing finish
  // unmarked give ACT_FINISH_DERIVED alone, and a zero result skips the fetch for change.
  return marks & ~a.flags;
}

bool derived(const zep::ActivityRecord& a, double value, uint32_t flag) {
  // A mark on a missing value means nothing, so only a present value counts as derived.
  return !zep::is_missing(value) && marked(a, flag);
}

bool any_derived(const zep::ActivityRecord& a) {
  const zep::ProgressBlock& p = a.progress_block;
  // Lets derived_progress_drop skip the fetch for change of a task with nothing to drop.
  return derived(a, p.actual_start, ACT_START_DERIVED) || derived(a, p.actual_finish, ACT_FINISH_DERIVED) ||
         derived(a, p.remaining_duration, ACT_REMAINING_DERIVED) || derived(a, p.percent_complete, ACT_PERCENT_DERIVED);
}

void drop(zep::ActivityRecord* a) {
  zep::ProgressBlock& p = a->progress_block;
  if (derived(*a, p.actual_start, ACT_START_DERIVED)) {
    p.actual_start = zep::MISSING_VALUE;
    a->flags &= ~zep::ACT_STARTED;
  }
  if (derived(*a, p.actual_finish, ACT_FINISH_DERIVED)) {
    p.actual_finish = zep::MISSING_VALUE;
    p.actual_duration = zep::MISSING_VALUE;
    a->flags &= ~(zep::ACT_FINISHED | zep::ACT_FINISH_DAY_END);
  }
  // Remaining duration and percent are cleared on the mark alone; a missing one stays missing, so
  // the result is the same.
  if (marked(*a, ACT_REMAINING_DERIVED)) p.remaining_duration = zep::MISSING_VALUE;
  if (marked(*a, ACT_PERCENT_DERIVED)) p.percent_complete = zep::MISSING_VALUE;
}

}  // namespace

void derived_progress_mark_missing(zep::ProjectContext* context) {
  // Activity indices run from 1 to activity_count.
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    const uint32_t marks = marks_missing(*task(context, i, zep::RECORD_READ));
    if (marks != 0) task(context, i, zep::RECORD_MODIFY)->flags |= marks;
  }
}

// Clears the mark, so the value counts as given until marked again.
void derived_progress_given(zep::ActivityRecord* a, uint32_t flag) { a->flags &= ~flag; }

void derived_progress_drop(zep::ProjectContext* context) {
  // Reads each record and fetches it for change only when any_derived finds a value to drop.
  for (int32_t i = 1; i <= context->activity_count; ++i)
    if (any_derived(*task(context, i, zep::RECORD_READ))) drop(task(context, i, zep::RECORD_MODIFY));
}

}  // namespace zq

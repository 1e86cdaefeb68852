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

zep::ActivityRecord* task(zep::ProjectContext* context, int32_t index) {
  zep::ActivityRecord* a = zep::activity_at(context->activities, index, zep::RECORD_MODIFY);
  if (a == nullptr) zq_exit(context, zep::EXIT_INTERNAL);
  return a;
}

void mark_if_missing(zep::ActivityRecord* a, double value, uint32_t flag) {
  if (zep::is_missing(value)) a->flags |= flag;
}

void drop(zep::ActivityRecord* a) {
  zep::ProgressBlock& p = a->progress_block;
  if (!zep::is_missing(p.actual_start) && marked(*a, ACT_START_DERIVED)) {
    p.actual_start = zep::MISSING_VALUE;
    a->flags &= ~zep::ACT_STARTED;
  }
  if (!zep::is_missing(p.actual_finish) && marked(*a, ACT_FINISH_DERIVED)) {
    p.actual_finish = zep::MISSING_VALUE;
    p.actual_duration = zep::MISSING_VALUE;
    a->flags &= ~(zep::ACT_FINISHED | zep::ACT_FINISH_DAY_END);
  }
  if (marked(*a, ACT_REMAINING_DERIVED)) p.remaining_duration = zep::MISSING_VALUE;
  if (marked(*a, ACT_PERCENT_DERIVED)) p.percent_complete = zep::MISSING_VALUE;
}

}  // namespace

void derived_progress_mark_missing(zep::ProjectContext* context) {
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    zep::ActivityRecord* a = task(context, i);
    const zep::ProgressBlock& p = a->progress_block;
    mark_if_missing(a, p.actual_start, ACT_START_DERIVED);
    mark_if_missing(a, p.actual_finish, ACT_FINISH_DERIVED);
    mark_if_missing(a, p.remaining_duration, ACT_REMAINING_DERIVED);
    mark_if_missing(a, p.percent_complete, ACT_PERCENT_DERIVED);
  }
}

void derived_progress_given(zep::ActivityRecord* a, uint32_t flag) { a->flags &= ~flag; }

void derived_progress_drop(zep::ProjectContext* context) {
  for (int32_t i = 1; i <= context->activity_count; ++i) drop(task(context, i));
}

}  // namespace zq

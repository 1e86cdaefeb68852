// Implements the interactive requirement steps (see requirement_edits.h).
//
// The kinds are settled by the input's own rule (requirements_settle_kinds), so that an edited
// activity is scheduled exactly as it would be had it been read with these values.
#include "interactive/core/requirement_edits.h"

#include <algorithm>

#include "frame/missing_value.h"
#include "frame/project_context.h"
#include "input/activity_record.h"
#include "input/record_access.h"
#include "input/requirements.h"

namespace zq {
namespace {

using zep::ActivityRecord;
using zep::is_missing;

void summary_requirements_clear(zep::ProjectContext* c, ActivityRecord* a) {
  a->effective_duration = zep::MISSING_VALUE;
  a->flags &= ~zep::ACT_REQ_SCHEDULES;
  for (int32_t n = a->ressched_block.requested; n > 0;) {
    zep::RequirementNode* node = zep::requirement_fetch(c, n, zep::RECORD_MODIFY);
    zep::RequirementSchedule* s = zep::requirement_schedule(node);
    s->duration = zep::MISSING_VALUE;
    s->kind &= ~zep::REQ_DRIVEN;
    n = node->next;
  }
}

}  // namespace

void activity_fix_durations(zep::ProjectContext* c, ActivityRecord* a) {
  if ((a->flags & zep::ACT_SUMMARY) != 0 && c->req_schedules) {
    summary_requirements_clear(c, a);
    return;
  }
  if (is_missing(a->duration)) {
    a->duration = is_missing(a->effective_duration) ? 0.0 : a->effective_duration;
    if (c->start_finish_vars == 0) a->duration_given = a->duration / c->unit_length;
  }
  a->effective_duration = is_missing(a->effective_duration) ? a->duration : std::max(a->effective_duration, a->duration);
  if (c->req_schedules) zep::requirements_settle_kinds(c, a, true);
}

void requirement_list_release(zep::ProjectContext* c, int32_t head) {
  for (int32_t n = head; n > 0;) {
    zep::RequirementNode* node = zep::requirement_fetch(c, n, zep::RECORD_MODIFY);
    int32_t next = node->next;
    node->amount = 0;
    node->resource = 0;
    if (c->req_schedules) *zep::requirement_schedule(node) = zep::RequirementSchedule{};
    node->next = c->req_free_list;
    c->req_free_list = n;
    n = next;
  }
}

}  // namespace zq

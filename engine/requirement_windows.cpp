// Implements the requirement windows of the resource-constrained schedule (see
// requirement_windows.h).
#include "engine/requirement_windows.h"

#include <cmath>

#include "engine/checked_calendar.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "frame/missing_value.h"
#include "frame/project_context.h"
#include "input/activity_record.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

bool has_own_windows(const ActivityRecord& a) { return (a.flags & ACT_REQ_SCHEDULES) != 0; }

const CalendarDefinition* requirement_calendar(ProjectContext* c, const ActivityRecord& a, int32_t resource) {
  const CalendarDefinition* own = resource_fetch(c, resource, RECORD_READ)->calendar;
  return own != nullptr ? own : a.calendar;
}

}  // namespace

void requirement_windows_start(ProjectContext* context, const ActivityRecord& activity) {
  if (!has_own_windows(activity)) return;
  for (int32_t n = activity.ressched_block.requested; n > 0;) {
    RequirementNode* node = requirement_fetch(context, n, RECORD_MODIFY);
    RequirementSchedule* s = requirement_schedule(node);
    bool spanning = is_missing(s->duration);
    s->kind &= ~(REQ_PLACED | REQ_BOOKED);
    s->rcs_start = spanning ? MISSING_VALUE : s->early_start;
    s->rcs_finish = spanning ? MISSING_VALUE : s->early_finish;
    s->ls_key = spanning ? MISSING_VALUE : s->late_start;
    s->lf_key = spanning ? MISSING_VALUE : s->late_finish;
    n = node->next;
  }
}

void requirement_windows_follow(ProjectContext* context, ActivityRecord* activity) {
  if (!has_own_windows(*activity) || (activity->flags & ACT_SUMMARY) != 0) return;
  ResourceSchedBlock& block = activity->ressched_block;
  for (int32_t n = block.requested; n > 0;) {
    RequirementNode node = *requirement_fetch(context, n, RECORD_READ);
    RequirementSchedule s = *requirement_schedule(requirement_fetch(context, n, RECORD_READ));
    bool moves = !is_missing(s.duration) && (s.kind & REQ_BOOKED) == 0;
    if (moves) {
      const CalendarDefinition* r = requirement_calendar(context, *activity, node.resource);
      s.rcs_start = std::fmax(s.rcs_start, checked_add_start(context, block.rcs_start, 0, r));
      s.rcs_finish = duration_is_zero(context, s.duration) ? s.rcs_start
                                                           : checked_add_finish(context, s.rcs_start, s.duration, r);
      *requirement_schedule(requirement_fetch(context, n, RECORD_MODIFY)) = s;
    }
    if (!is_missing(s.rcs_finish)) block.rcs_finish = std::fmax(block.rcs_finish, s.rcs_finish);
    n = node.next;
  }
}

void requirement_trial_window(ProjectContext* context, const SchedulerState* state, int32_t n, double* start,
                              double* finish) {
  const TrialGroup& t = state->trial;
  *start = t.trial_start;
  *finish = t.trial_finish;
  if (!context->req_schedules || (t.trial_flags & ACT_REQ_SCHEDULES) == 0) return;
  RequirementSchedule s = *requirement_schedule(requirement_fetch(context, n, RECORD_READ));
  if (is_missing(s.duration)) return;
  *start = std::fmax(t.trial_start, s.rcs_start);
  *finish = std::fmax(*start, std::fmin(t.trial_finish, s.rcs_finish));
}

void requirement_window_booked(ProjectContext* context, const SchedulerState* state, int32_t n, bool give_back) {
  RequirementSchedule* s = requirement_schedule(requirement_fetch(context, n, RECORD_MODIFY));
  if (give_back) {
    s->kind &= ~REQ_BOOKED;
    return;
  }
  if (!is_missing(s->duration)) {
    s->kind |= REQ_BOOKED;
    return;
  }
  s->rcs_start = state->trial.trial_start;
  s->rcs_finish = state->trial.trial_finish;
}

}  // namespace zep

// Implements the requirement windows of the resource-constrained schedule (see
// requirement_windows.h).
#include "engine/requirement_windows.h"

#include <cfloat>
#include <cmath>

#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

// An activity has requirement windows of its own when it carries ACT_REQ_SCHEDULES.
bool has_own_windows(const ActivityRecord& a) { return (a.flags & ACT_REQ_SCHEDULES) != 0; }

// The resource's own calendar is preferred; a resource without one uses the activity's calendar.
const CalendarDefinition* requirement_calendar(ProjectContext* c, const ActivityRecord& a, int32_t resource) {
  const CalendarDefinition* own = resource_fetch(c, resource, RECORD_READ)->calendar;
  return own != nullptr ? own : a.calendar;
}

// Trial windows apply only when the context has requirement schedules and the trial group carries
// ACT_REQ_SCHEDULES.
bool trial_has_own_windows(const ProjectContext* c, const TrialGroup& t) {
  return c->req_schedules && (t.trial_flags & ACT_REQ_SCHEDULES) != 0;
}

}  // namespace

// Resets each requirement for a new run by clearing PLACED and BOOKED. A spanning requirement
// (missing duration) gets all four times missing; the others start from their critical-path early
// and late times.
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

// Skips summaries. An unbooked requirement with its own duration starts no earlier than the
// activity's rcs_start moved to the resource calendar. With a start of 10 and a requirement start
// of 8, the requirement starts at 10 and, with a duration of 2, finishes at the calendar's 12.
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
      s.rcs_finish =
          duration_is_zero(context, s.duration) ? s.rcs_start : checked_add_finish(context, s.rcs_start, s.duration, r);
      *requirement_schedule(requirement_fetch(context, n, RECORD_MODIFY)) = s;
    }
    // The activity's finish grows to cover every requirement finish, booked requirements included.
    if (!is_missing(s.rcs_finish)) block.rcs_finish = std::fmax(block.rcs_finish, s.rcs_finish);
    n = node.next;
  }
}

// Moves each unplaced requirement with its own duration to start no earlier than `time`, widening
// the activity's finish. It returns their earliest start, or DBL_MAX when there are none. It does
// not test the activity's flag.
double requirement_windows_open_from(ProjectContext* context, ActivityRecord* activity, double time) {
  double first = DBL_MAX;
  ResourceSchedBlock& block = activity->ressched_block;
  for (int32_t n = block.requested; n > 0;) {
    RequirementNode node = *requirement_fetch(context, n, RECORD_READ);
    RequirementSchedule s = *requirement_schedule(requirement_fetch(context, n, RECORD_READ));
    // The index is kept because n is advanced before the write-back.
    int32_t at = n;
    n = node.next;
    if (is_missing(s.duration) || (s.kind & REQ_PLACED) != 0) continue;
    const CalendarDefinition* r = requirement_calendar(context, *activity, node.resource);
    s.rcs_start = std::fmax(s.rcs_start, checked_add_start(context, time, 0, r));
    s.rcs_finish =
        duration_is_zero(context, s.duration) ? s.rcs_start : checked_add_finish(context, s.rcs_start, s.duration, r);
    *requirement_schedule(requirement_fetch(context, at, RECORD_MODIFY)) = s;
    block.rcs_finish = std::fmax(block.rcs_finish, s.rcs_finish);
    first = std::fmin(first, s.rcs_start);
  }
  return first;
}

bool requirement_is_spanning(ProjectContext* context, int32_t n) {
  return is_missing(requirement_schedule(requirement_fetch(context, n, RECORD_READ))->duration);
}

bool requirement_is_placed(ProjectContext* context, int32_t n) {
  return (requirement_schedule(requirement_fetch(context, n, RECORD_READ))->kind & REQ_PLACED) != 0;
}

void requirement_mark_placed(ProjectContext* context, int32_t n, bool placed) {
  RequirementSchedule* s = requirement_schedule(requirement_fetch(context, n, RECORD_MODIFY));
  s->kind = placed ? (s->kind | REQ_PLACED) : (s->kind & ~REQ_PLACED);
}

// Outside an independent trial in the main phase, and for spanning requirements, every requirement
// takes part. Otherwise it must be placed, and also booked when giving back or not yet booked when
// committing.
bool requirement_in_commit(ProjectContext* context, const SchedulerState* state, int32_t n, bool give_back) {
  if (!state->trial.independent_trial || state->phase != SCHED_PHASE_MAIN) return true;
  RequirementSchedule s = *requirement_schedule(requirement_fetch(context, n, RECORD_READ));
  if (is_missing(s.duration)) return true;
  bool booked = (s.kind & REQ_BOOKED) != 0;
  return (s.kind & REQ_PLACED) != 0 && (give_back ? booked : !booked);
}

// Gives each requirement with its own duration the finish key lf_key moved to its calendar, and a
// start key that lies its duration before that. It returns the smallest start key together with
// the ls_key passed in. An unbounded lf_key leaves everything untouched.
double requirement_keys_from(ProjectContext* context, const ActivityRecord& activity, double lf_key, double ls_key) {
  if (!has_own_windows(activity) || is_unbounded(lf_key)) return ls_key;
  for (int32_t n = activity.ressched_block.requested; n > 0;) {
    RequirementNode node = *requirement_fetch(context, n, RECORD_READ);
    RequirementSchedule s = *requirement_schedule(requirement_fetch(context, n, RECORD_READ));
    int32_t at = n;
    n = node.next;
    if (is_missing(s.duration)) continue;
    const CalendarDefinition* r = requirement_calendar(context, activity, node.resource);
    s.lf_key = checked_add_finish(context, lf_key, 0, r);
    s.ls_key = checked_add_start(context, s.lf_key, -s.duration, r);
    *requirement_schedule(requirement_fetch(context, at, RECORD_MODIFY)) = s;
    ls_key = std::fmin(ls_key, s.ls_key);
  }
  return ls_key;
}

// The earliest start among requirements with their own duration and a start, or DBL_MAX when there
// is none.
double requirement_windows_first_start(ProjectContext* context, const ActivityRecord& activity) {
  double first = DBL_MAX;
  if (!has_own_windows(activity)) return first;
  for (int32_t n = activity.ressched_block.requested; n > 0;) {
    RequirementNode* node = requirement_fetch(context, n, RECORD_READ);
    n = node->next;
    RequirementSchedule s = *requirement_schedule(node);
    if (!is_missing(s.duration) && !is_missing(s.rcs_start)) first = std::fmin(first, s.rcs_start);
  }
  return first;
}

// Starts from the trial window. A requirement with its own window is clipped into it, and its
// finish is never before its start. With a trial of 5 to 15, a requirement of 8 to 12 gives 8 to
// 12, and one of 2 to 20 gives 5 to 15.
void requirement_trial_window(ProjectContext* context, const SchedulerState* state, int32_t n, double* start,
                              double* finish) {
  const TrialGroup& t = state->trial;
  *start = t.trial_start;
  *finish = t.trial_finish;
  if (!trial_has_own_windows(context, t)) return;
  RequirementSchedule s = *requirement_schedule(requirement_fetch(context, n, RECORD_READ));
  if (is_missing(s.duration)) {
    // Under partial allocation, a spanning requirement continues after the finish it already
    // holds.
    if (t.trial_state == RCS_PARTLY_ALLOCATED && !is_missing(s.rcs_finish)) {
      *start = std::fmax(t.trial_start, s.rcs_finish);
      *finish = std::fmax(*start, t.trial_finish);
    }
    return;
  }
  *start = std::fmax(t.trial_start, s.rcs_start);
  *finish = std::fmax(*start, std::fmin(t.trial_finish, s.rcs_finish));
}

const CalendarDefinition* requirement_trial_calendar(ProjectContext* context, const SchedulerState* state,
                                                     int32_t resource) {
  const TrialGroup& t = state->trial;
  // The resource's calendar is used only when the trial has its own windows and the resource has a
  // calendar.
  if (!trial_has_own_windows(context, t)) return t.trial_calendar;
  const CalendarDefinition* own = resource_fetch(context, resource, RECORD_READ)->calendar;
  return own != nullptr ? own : t.trial_calendar;
}

void requirement_window_booked(ProjectContext* context, const SchedulerState* state, int32_t n, bool give_back) {
  RequirementSchedule* s = requirement_schedule(requirement_fetch(context, n, RECORD_MODIFY));
  // Giving back only clears BOOKED; the times stay.
  if (give_back) {
    s->kind &= ~REQ_BOOKED;
    return;
  }
  if (!is_missing(s->duration)) {
    s->kind |= REQ_BOOKED;
    return;
  }
  // A spanning requirement takes the trial window as its own. Under partial allocation the window
  // is widened to also cover the one it already held.
  double start = state->trial.trial_start;
  double finish = state->trial.trial_finish;
  if (state->trial.trial_state == RCS_PARTLY_ALLOCATED && !is_missing(s->rcs_start)) {
    start = std::fmin(start, s->rcs_start);
    finish = std::fmax(finish, s->rcs_finish);
  }
  s->rcs_start = start;
  s->rcs_finish = finish;
}

}  // namespace zep

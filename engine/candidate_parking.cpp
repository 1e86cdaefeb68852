// Implements when failed candidates may park (see candidate_parking.h).
//
// Uses only services reached through the service root.
#include "engine/candidate_parking.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "engine/availability_profile.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

// A trial window shorter than this many tolerances could miss the step at now (invariant (1)
// asks for 3); the margin keeps rounding of calendar arithmetic far from it.
constexpr double kWindowMargin = 1000.0;

// Whether a shortage of resource `r` could be covered by something else than its free level.
bool shortage_has_fallback(const ProjectContext* c, const ResourceRecord& r) {
  return r.supp_head != -1 || (c->res_alternates && r.alternate_count > 0);
}

// Whether a continuation's trials no longer change it: it goes on with the alternates its segment
// held when they fit (activity_trial.cpp), and until a gap of work time separates it from the
// segment before it, a later trial would number it a segment of its own.
bool continuation_numbered(ProjectContext* c, const SchedulerState* s, const ActivityRecord& a) {
  if (c->res_alternates) return false;
  const ActivityRecord* origin = activity_get(c, a.split_block.origin, RECORD_READ);
  double gap = checked_work(c, origin->ressched_block.rcs_finish, a.ressched_block.rcs_start, a.calendar);
  return std::fabs(gap) >= s->tol;
}

// Whether the test may release part of a's need of `resource`: with auxiliaries following the
// alternates, a requirement on a resource with alternates that turns out short gives back what
// it implied on its auxiliaries, and a shortage on one of those is then tested again.
bool auxiliary_of_alternated(ProjectContext* c, const SchedulerState* s, const ActivityRecord& a, int32_t resource) {
  if (s->excluded == nullptr || s->alternate_rows == nullptr) return false;
  for (int32_t n = a.ressched_block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    n = q.next;
    const ResourceRecord* r = resource_fetch(c, q.resource, RECORD_READ);
    if (r->alternate_count == 0 || r->auxiliaries == nullptr) continue;
    double f = auxiliary_factor(*r, resource);
    if (!is_missing(f) && std::fabs(f) > c->tolerance) return true;
  }
  return false;
}

// What a consumable drawn at the start leaves for a trial starting now: what is drawn stays drawn,
// so the trial needs its amount in every step from now to the end of the profile, and the gate
// is the least level of the step in force (`level`) and of the steps from point `next` on; or
// +infinity when a step is too short to count, so that it could not hide a lower level.
double least_level_after(ProjectContext* c, const SchedulerState* s, int32_t next, double level) {
  double least = level;
  while (next != -1) {
    AvailabilityPoint at = *avail_point_fetch(c, next, RECORD_READ);
    if (at.next != -1 && avail_point_fetch(c, at.next, RECORD_READ)->date - at.date <= s->tol) return DBL_MAX;
    least = std::fmin(least, at.level);
    next = at.next;
  }
  return least;
}

// Whether a step may lack work time, so that the test passes it by (requirement schedules,
// IGNOREHOLUNAVAIL).
bool steps_may_not_count(const ProjectContext* c) { return c->req_schedules || c->options->ignoreholunavail; }

// Whether the gate of a resource with flags `flags` tells a certain failure: a renewable resource
// used over the window, or a consumable drawn at the start where every step counts (a
// consumable drawn over the work or at the finish needs more the longer the window runs).
bool gate_tells(const ProjectContext* c, uint32_t flags) {
  if (!resource_is_consumable(flags)) return (flags & RES_USE_AT_MASK) == 0;
  return (flags & RES_USE_AT_MASK) == RES_USE_AT_START && !steps_may_not_count(c);
}

// The window in which the failed trial just tested requirement node `n`, when the step in force
// at the loop's time is one it must fit, and so will be at every time it is due again: the window
// starts at the loop's time, runs on long after it, on the activity's own calendar (whose work
// time begins where a due candidate starts), and the step in force holds work time in it.
bool window_meets_gate_step(ProjectContext* c, const SchedulerState* s, int32_t n, int32_t resource) {
  double start = 0.0, finish = 0.0;
  requirement_trial_window(c, s, n, &start, &finish);
  if (std::fabs(start - s->now) > s->tol || finish - s->now <= kWindowMargin * s->tol) return false;
  if (!steps_may_not_count(c)) return true;
  const CalendarDefinition* calendar = requirement_trial_calendar(c, s, resource);
  if (calendar != s->trial.trial_calendar) return false;
  const ResourceRecord* r = resource_fetch(c, resource, RECORD_READ);
  int32_t next = r->primary_cursor == -1 ? r->primary_head : avail_point_fetch(c, r->primary_cursor, RECORD_READ)->next;
  double step_end = next == -1 ? DBL_MAX : avail_point_fetch(c, next, RECORD_READ)->date;
  return std::fabs(checked_work(c, start, std::fmin(step_end, finish), calendar)) > s->eps;
}

}  // namespace

double parking_gate(ProjectContext* c, const SchedulerState* s, int32_t resource) {
  const ResourceRecord* r = resource_fetch(c, resource, RECORD_READ);
  int32_t cursor = r->primary_cursor;
  int32_t next = r->primary_head;
  if (cursor != -1) {
    const AvailabilityPoint* at = avail_point_fetch(c, cursor, RECORD_READ);
    if (at->date > s->now + s->tol) return DBL_MAX;
    next = at->next;
  }
  if (next != -1 && avail_point_fetch(c, next, RECORD_READ)->date <= s->now + 3.0 * s->tol) return DBL_MAX;
  double level = availability_level_at(c, cursor);
  return resource_is_consumable(r->flags) ? least_level_after(c, s, next, level) : level;
}

namespace {

// Whether the profile of requirement `q`'s resource `r` can tell that `q` of `a` fails for
// certain: an amount that counts, a gate that tells (gate_tells), a requirement the trial tests
// (a continuation's trial passes by what is drawn at the start, which its first segment drew),
// and nothing that could stand in for a shortage.
bool gate_may_tell(ProjectContext* c, const SchedulerState* s, const ActivityRecord& a, const RequirementNode& q,
                   const ResourceRecord& r) {
  bool drawn_before = (r.flags & RES_USE_AT_START) != 0 && (a.flags & ACT_CONTINUATION) != 0;
  return q.amount > c->tolerance && gate_tells(c, r.flags) && !drawn_before && !shortage_has_fallback(c, r) &&
         !auxiliary_of_alternated(c, s, a, q.resource);
}

// Whether `a` is tried at every event whatever the levels: past its delay key (its trials may
// end the run), without a resource noted as delaying it, of no duration, or a finish milestone
// under SETFINISHMILESTONE.
bool tried_at_every_event(ProjectContext* c, const SchedulerState* s, const ActivityRecord& a) {
  const ResourceSchedBlock& block = a.ressched_block;
  if (s->now + s->tol >= block.delay_key || block.delay_resource == 0) return true;
  if (duration_is_zero(c, a.duration) || duration_is_zero(c, a.effective_duration)) return true;
  return c->options->setfinishmilestone && (a.milestone_flags & FINMILE_RCS) != 0;
}

// Whether requirement node `n` (`q`) of `a`, on a constrained resource, fails for certain at
// the loop's time (invariant (2)).
bool fails_for_certain(ProjectContext* c, const SchedulerState* s, const ActivityRecord& a, int32_t n,
                       const RequirementNode& q) {
  if (!gate_may_tell(c, s, a, q, *resource_fetch(c, q.resource, RECORD_READ))) return false;
  double gate = parking_gate(c, s, q.resource);
  if (gate == DBL_MAX || parking_may_fit(s->eps, q.amount, gate)) return false;
  return window_meets_gate_step(c, s, n, q.resource);
}

// How many steps of one unit of work working_until takes before it gives up (and answers early).
constexpr int kWorkSteps = 16;

// A time from which `calendar` may not work, at or after `from`: the end of its unbroken work
// from there on, or an earlier time where that cannot be told in kWorkSteps steps (waking early
// only costs a trial).
double walk_working(ProjectContext* c, const SchedulerState* s, const CalendarDefinition* calendar, double from) {
  double t = from;
  for (int step = 0; step < kWorkSteps; ++step) {
    if (checked_add_start(c, t, 0, calendar) > t + s->tol) return t;
    double next = checked_add_finish(c, t, 1.0, calendar);
    // a break inside the unit: the work counted is less than the time that passes
    if (std::fabs(checked_work(c, t, next, nullptr) - checked_work(c, t, next, calendar)) > s->eps) return t;
    t = next;
  }
  return t;
}

// walk_working, remembering its last answer: the candidates parked at one time ask the same.
double working_until(ProjectContext* c, SchedulerState* s, const CalendarDefinition* calendar, double from) {
  if (s->working_calendar != calendar || s->working_from != from) {
    s->working_calendar = calendar;
    s->working_from = from;
    s->working_until = walk_working(c, s, calendar, from);
  }
  return s->working_until;
}

// Until when the first window of a's requirements with a duration of its own starts where `a`
// starts at every later time it is due, given that `a` starts at `from` and every such window
// starts then or before (else: `from`, no parking): always (DBL_MAX) when one of them runs on
// a's calendar (it follows a's start there) or none on another; otherwise while every one of the
// resources' calendars works at a's start, so until the first of them stops working. A trial
// then starts a spanning requirement's window at a's start; later, the first window could move
// the trial's start, and its record, past it.
double first_window_at_start_until(ProjectContext* c, SchedulerState* s, const ActivityRecord& a, double from) {
  double until = DBL_MAX;
  bool follows = false, elsewhere = false;
  for (int32_t n = a.ressched_block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    if (requirement_is_spanning(c, at)) continue;
    if (requirement_schedule(requirement_fetch(c, at, RECORD_READ))->rcs_start > from + s->tol) return from;
    const CalendarDefinition* own = resource_fetch(c, q.resource, RECORD_READ)->calendar;
    if (own == nullptr || own == a.calendar) {
      follows = true;
      continue;
    }
    elsewhere = true;
    until = std::fmin(until, working_until(c, s, own, from));
  }
  return follows || !elsewhere ? DBL_MAX : until;
}

// Under INDEPENDENTALLOC, a spanning requirement of `a` (which holds nothing yet) that fails for
// certain: a trial with a spanning requirement short fits nothing, whatever the others do, so
// the candidate parks on that one alone (into `found`) until *visit_by at the latest.
bool spanning_fails_for_certain(ProjectContext* c, SchedulerState* s, const ActivityRecord& a,
                                std::vector<ParkingRequirement>* found, double* visit_by) {
  if ((a.flags & ACT_HAS_SPANNING) == 0) return false;
  *visit_by = first_window_at_start_until(c, s, a, s->now);
  if (*visit_by <= s->now + s->tol) return false;
  for (int32_t n = a.ressched_block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    if (!resource_is_constrained(resource_fetch(c, q.resource, RECORD_READ)->flags)) continue;
    if (!requirement_is_spanning(c, at) || !fails_for_certain(c, s, a, at, q)) continue;
    found->push_back(ParkingRequirement{q.resource, q.amount});
    return true;
  }
  return false;
}

// The step of a resource's profile in force at a time: its free level and where it ends.
struct StepAt {
  double level;
  double end;
};

// The step of resource `resource`'s profile in force at `time` (at or after the loop's time);
// its level is +infinity unless it began by `time` + tol and runs on more than 3 x tol after
// it, so that a window starting at `time` tests it first.
StepAt step_in_force_at(ProjectContext* c, const SchedulerState* s, int32_t resource, double time) {
  const ResourceRecord* r = resource_fetch(c, resource, RECORD_READ);
  int32_t cursor = r->primary_cursor;
  int32_t next = cursor == -1 ? r->primary_head : avail_point_fetch(c, cursor, RECORD_READ)->next;
  while (next != -1 && avail_point_fetch(c, next, RECORD_READ)->date <= time + s->tol) {
    cursor = next;
    next = avail_point_fetch(c, next, RECORD_READ)->next;
  }
  double end = next == -1 ? DBL_MAX : avail_point_fetch(c, next, RECORD_READ)->date;
  if (cursor != -1 && avail_point_fetch(c, cursor, RECORD_READ)->date > time + s->tol) return {DBL_MAX, end};
  if (end <= time + 3.0 * s->tol) return {DBL_MAX, end};
  return {availability_level_at(c, cursor), end};
}

// Whether spanning requirement `q` of `a`, tested over the window from `start` to a's finish,
// fails for certain: a renewable resource without fall-backs, counted on a's calendar, whose
// step in force at `start` is short and holds work time in the window.
bool spanning_short_from(ProjectContext* c, const SchedulerState* s, const ActivityRecord& a, const RequirementNode& q,
                         double start) {
  const ResourceRecord* r = resource_fetch(c, q.resource, RECORD_READ);
  if (resource_is_consumable(r->flags) || !gate_may_tell(c, s, a, q, *r)) return false;
  if (r->calendar != nullptr && r->calendar != a.calendar) return false;
  double finish = a.ressched_block.rcs_finish;
  if (finish - start <= kWindowMargin * s->tol) return false;
  StepAt step = step_in_force_at(c, s, q.resource, start);
  if (step.level == DBL_MAX || parking_may_fit(s->eps, q.amount, step.level)) return false;
  return std::fabs(checked_work(c, start, std::fmin(step.end, finish), a.calendar)) > s->eps;
}

}  // namespace

double spanning_start_ahead(ProjectContext* c, SchedulerState* s, const ActivityRecord& a, ParkingRequirement* on,
                            double* visit_by) {
  const ResourceSchedBlock& block = a.ressched_block;
  uint32_t kept_as_is = ACT_SUMMARY | ACT_CONTINUATION | ACT_SPLITTABLE | ACT_STARTED;
  if (!c->independentalloc || !c->req_schedules || c->summary_holdings) return DBL_MAX;
  if ((a.flags & ACT_HAS_SPANNING) == 0 || (a.flags & kept_as_is) != 0) return DBL_MAX;
  if (a.rcs_state == RCS_PARTLY_ALLOCATED || block.first_try == DBL_MAX) return DBL_MAX;
  if (tried_at_every_event(c, s, a) || block.rcs_start > s->now + s->tol) return DBL_MAX;
  double start = requirement_windows_first_start(c, a);
  if (start == DBL_MAX || start <= s->now + s->tol) return DBL_MAX;
  *visit_by = first_window_at_start_until(c, s, a, start);
  if (*visit_by <= start + s->tol) return DBL_MAX;
  for (int32_t n = block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    if (!resource_is_constrained(resource_fetch(c, q.resource, RECORD_READ)->flags)) continue;
    if (!requirement_is_spanning(c, at) || !spanning_short_from(c, s, a, q, start)) continue;
    *on = ParkingRequirement{q.resource, q.amount};
    return start;
  }
  return DBL_MAX;
}

namespace {

// Whether a trial of `a` that holds nothing yet, found short for certain on requirement node
// `n`, is found so at every later time it is due: a spanning requirement's window starts where
// the first of the requirements' own windows starts, which leaves a's start once every one of
// them runs on a resource's calendar that stops working (first_window_at_start_until): the
// trial then moves a's start, so it must be visited from that time on (*visit_by).
bool every_trial_starts_now(ProjectContext* c, SchedulerState* s, const ActivityRecord& a, int32_t n,
                            double* visit_by) {
  if (!c->req_schedules || (a.flags & ACT_HAS_SPANNING) == 0 || !requirement_is_spanning(c, n)) return true;
  *visit_by = first_window_at_start_until(c, s, a, s->now);
  return *visit_by > s->now + s->tol;
}

}  // namespace

bool parking_requirements(ProjectContext* c, SchedulerState* s, const ActivityRecord& a,
                          std::vector<ParkingRequirement>* found, double* visit_by) {
  found->clear();
  *visit_by = DBL_MAX;
  const ResourceSchedBlock& block = a.ressched_block;
  if ((a.flags & ACT_SUMMARY) != 0) return false;
  if ((a.flags & ACT_CONTINUATION) != 0 && !continuation_numbered(c, s, a)) return false;
  bool every = s->trial.independent_trial != 0;
  // one that holds some requirements keeps its start, so the loop's time may go back below the
  // windows of the others (backward lags), where its trial no longer tests the step at that time
  bool partly = a.rcs_state == RCS_PARTLY_ALLOCATED;
  if (partly && (!every || c->has_backward_lags)) return false;
  if (tried_at_every_event(c, s, a)) return false;
  // the trial's window: the whole activity, or a splittable one's minimum segment
  double window_finish = std::fmin(block.rcs_finish, s->trial.trial_finish);
  if (window_finish - s->now <= kWindowMargin * s->tol || block.rcs_start > s->now + s->tol) return false;
  if (every && !partly && spanning_fails_for_certain(c, s, a, found, visit_by)) return true;
  *visit_by = DBL_MAX;
  for (int32_t n = block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    const ResourceRecord* r = resource_fetch(c, q.resource, RECORD_READ);
    if (!resource_is_constrained(r->flags)) continue;
    if (every && requirement_is_spanning(c, at)) {
      // it cannot place the trial alone; short while the activity holds others, it ends the run
      if (partly) return false;
      continue;
    }
    if (every && requirement_is_placed(c, at)) continue;
    if (fails_for_certain(c, s, a, at, q)) {
      found->push_back(ParkingRequirement{q.resource, q.amount});
      if (!every) return every_trial_starts_now(c, s, a, at, visit_by);
    } else if (every) {
      found->clear();
      return false;
    }
  }
  // its start stays behind, so at an event where its calendar rests the windows of those still
  // open start at the next work time, not at the event whose levels the gate reads: it is tried
  // there, as on the list
  if (partly) *visit_by = working_until(c, s, a.calendar, s->now);
  return !found->empty();
}

}  // namespace zep

// Implements the holds of spanning resources by waiting activities (see spanning_holds.h).
//
// Uses only services reached through the service root.
#include "engine/spanning_holds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "engine/activity_trial.h"
#include "engine/availability_profile.h"
#include "engine/candidate_index.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/activity_record.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

// True only for an activity in RCS_PARTLY_ALLOCATED that has the ACT_HAS_SPANNING flag; starting
// or going back to unplaced ends the hold.
bool holds_spanning_while_waiting(const ActivityRecord& a) {
  return a.rcs_state == RCS_PARTLY_ALLOCATED && (a.flags & ACT_HAS_SPANNING) != 0;
}

// Extends the holds of activity `a`: its trial at the new time, with only its spanning
// requirements tested and booked (everything it placed is booked already).
void extend_holds(ProjectContext* c, SchedulerState* s, int32_t a) {
  rcs_trial_setup(c, s, a, s->now);
  // A trial that is not independent returns before anything is tested or booked.
  if (!s->trial.independent_trial) return;  // would book what it placed again
  // A result of 0 means a spanning resource is short at this time. The activity's delay_resource
  // is set only if it has none yet, so the first resource that delayed it is kept. Setting stop
  // ends the loop as infeasible.
  if (availability_test_spanning(c, s) == 0) {
    ResourceSchedBlock& block = activity_get(c, a, RECORD_MODIFY)->ressched_block;
    if (block.delay_resource == 0) block.delay_resource = s->trial.delaying_resource;
    s->stop = 1;
    return;
  }
  availability_commit(c, s, false);
}

}  // namespace

// Sized resource_count + 1 so a resource number indexes its slot directly, with slot 0 unused.
// With refused_at_ at -DBL_MAX, no loop time matches until note_refusal is called.
SpanningHolds::SpanningHolds(int32_t resource_count)
    : by_resource_(static_cast<size_t>(resource_count) + 1), refused_at_(-DBL_MAX) {}

// Takes `activity` out of the holders of `resource`; true when it was one.
bool SpanningHolds::forget(int32_t activity, int32_t resource) {
  std::vector<Holder>& holders = by_resource_[static_cast<size_t>(resource)];
  // remove_if with erase drops every entry of `activity` on this resource, not just the first.
  auto kept = std::remove_if(holders.begin(), holders.end(), [&](const Holder& h) { return h.activity == activity; });
  bool was = kept != holders.end();
  holders.erase(kept, holders.end());
  return was;
}

void SpanningHolds::note(ProjectContext* context, SchedulerState* state, int32_t activity) {
  const ActivityRecord* record = activity_get(context, activity, RECORD_READ);
  // An activity without spanning requirements is never a holder, so its lists need no change.
  if ((record->flags & ACT_HAS_SPANNING) == 0) return;
  bool waits = holds_spanning_while_waiting(*record);
  const CalendarDefinition* own_calendar = record->calendar;
  for (int32_t n = record->ressched_block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(context, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    const ResourceRecord* r = resource_fetch(context, q.resource, RECORD_READ);
    if (!resource_is_constrained(r->flags) || !requirement_is_spanning(context, at)) continue;
    // The activity is taken out first, so calling this again after each placement never leaves a
    // requirement listed twice. let_go is true only when the activity was a holder and has now
    // stopped waiting.
    bool let_go = forget(activity, q.resource) && !waits;
    // A refusal noted at this same loop time may have been caused only by the units this holder
    // kept, so the candidates are scanned again.
    if (let_go && refused_at_ == state->now) state->rescan = 1;
    // An amount at or below the tolerance keeps nothing worth counting.
    if (!waits || q.amount <= context->tolerance) continue;
    // A resource without a calendar falls back to the activity's calendar.
    const CalendarDefinition* calendar = r->calendar != nullptr ? r->calendar : own_calendar;
    by_resource_[static_cast<size_t>(q.resource)].push_back(Holder{activity, at, q.amount, calendar});
  }
}

double SpanningHolds::held_beyond(ProjectContext* context, const SchedulerState* state, int32_t resource, double lo,
                                  double hi, int32_t except) const {
  double held = 0.0;
  for (const Holder& h : by_resource_[static_cast<size_t>(resource)]) {
    if (h.activity == except) continue;
    // The booked hold ends at the requirement's rcs_finish. A missing finish, or one within tol of
    // `hi` or later, covers the step, so nothing is kept beyond it.
    double end = requirement_schedule(requirement_fetch(context, h.node, RECORD_READ))->rcs_finish;
    if (is_missing(end) || end >= hi - state->tol) continue;
    // The units count only if the calendar has work between the hold's end and `hi`. For example,
    // with lo=10, hi=20 and end=15, the work from 15 to 20 is measured.
    if (std::fabs(checked_work(context, std::fmax(lo, end), hi, h.calendar)) <= state->eps) continue;
    held += h.amount;
  }
  return held;
}

bool SpanningHolds::only_hold_ends_ahead(ProjectContext* context, const SchedulerState* state) const {
  auto ending_at = [&](int32_t resource, double date) {
    double amount = 0.0;
    for (const Holder& h : by_resource_[static_cast<size_t>(resource)]) {
      double end = requirement_schedule(requirement_fetch(context, h.node, RECORD_READ))->rcs_finish;
      if (!is_missing(end) && std::fabs(end - date) <= state->tol) amount += h.amount;
    }
    return amount;
  };
  // true when every change after `cursor` on the list from `head` is the end of holds on
  // `resource` (0 for a supplementary list, which no hold changes)
  auto hold_ends_only = [&](int32_t resource, int32_t head, int32_t cursor) {
    double level = availability_level_at(context, cursor);
    // Cursor -1 means the walk starts at the list's head. Otherwise it starts at the point after
    // the cursor, using the level at the cursor.
    int32_t p = cursor == -1 ? head : avail_point_fetch(context, cursor, RECORD_READ)->next;
    while (p != -1) {
      AvailabilityPoint at = *avail_point_fetch(context, p, RECORD_READ);
      double rise = at.level - level;
      // A supplementary list (resource 0) may not change at all. On a primary list, each rise must
      // equal the holds ending there: going from level 2 to 5 where holds of 3 units end passes.
      if (std::fabs(rise) > state->eps &&
          (resource == 0 || std::fabs(rise - ending_at(resource, at.date)) > state->eps))
        return false;
      level = at.level;
      p = at.next;
    }
    return true;
  };
  // Resource numbers run from 1 to resource_count, matching by_resource_.
  for (int32_t r = 1; r <= context->resource_count; ++r) {
    ResourceRecord record = *resource_fetch(context, r, RECORD_READ);
    if (!resource_is_constrained(record.flags)) continue;
    if (!hold_ends_only(r, record.primary_head, record.primary_cursor)) return false;
    if (!hold_ends_only(0, record.supp_head, record.supp_cursor)) return false;
  }
  return true;
}

void rcs_extend_spanning_holds(ProjectContext* context, SchedulerState* state) {
  if (!context->independentalloc || !context->res_spanning_given) return;
  // All waiting candidates are collected before any trial runs, so the walk over the candidates
  // finishes first.
  std::vector<int32_t> waiting;
  auto note = [&](int32_t a) {
    if (holds_spanning_while_waiting(*activity_get(context, a, RECORD_READ))) waiting.push_back(a);
  };
  if (state->candidate_index != nullptr) {
    state->candidate_index->for_each_visited(note);
  } else {
    for (int32_t a = state->candidates; a != 0; a = list_next(context, a)) note(a);
  }
  for (int32_t a : waiting) {
    extend_holds(context, state, a);
    // The first short hold, or an abandoned run, ends the extensions; later waiting activities
    // keep their holds as they were.
    if (state->stop || state->abandoned) return;
  }
}

void rcs_note_spanning_holder(ProjectContext* context, SchedulerState* state, int32_t activity) {
  // Runs that keep no SpanningHolds skip this.
  if (state->spanning_holds != nullptr) state->spanning_holds->note(context, state, activity);
}

}  // namespace zep

// Implements the watch over the refills of consumables (see refill_watch.h).
//
// Uses only services reached through the service root.
#include "engine/refill_watch.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "engine/availability_profile.h"
#include "engine/scheduler_state.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {

// Falls back to the activity's duration in three cases: when the context runs without requirement
// schedules, when the activity lacks ACT_REQ_SCHEDULES, or when the requirement's own duration is
// missing.
double consumption_duration(ProjectContext* c, const ActivityRecord& a, int32_t n) {
  if (!c->req_schedules || (a.flags & ACT_REQ_SCHEDULES) == 0) return a.duration;
  double own = requirement_schedule(requirement_fetch(c, n, RECORD_READ))->duration;
  return is_missing(own) ? a.duration : own;
}

void RefillWatch::add(ProjectContext* c, const SchedulerState* s, int32_t activity, const ActivityRecord& a) {
  // Removing first means that adding the same candidate again replaces its keys instead of
  // counting them twice.
  remove(activity);  // a candidate inserted again is counted once
  std::vector<Key> keys;
  for (int32_t n = a.ressched_block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    double duration = consumption_duration(c, a, n);
    // The chain is advanced before the skip below, so the loop still moves on when a requirement
    // is not counted.
    n = q.next;
    uint32_t flags = resource_fetch(c, q.resource, RECORD_READ)->flags;
    // Only requirements on consumables with an amount of at least eps are counted.
    if ((flags & RES_CONSUMABLE) == 0 || q.amount < s->eps) continue;
    bool at_finish = (flags & RES_USE_AT_FINISH) != 0;
    // The key's value is the whole days of the duration for a resource used at the finish, so a
    // duration of 3.7 gives 3; otherwise it is the amount.
    keys.push_back(Key{q.resource, a.calendar, at_finish, at_finish ? std::floor(duration) : q.amount});
  }
  // An activity without counted requirements gets no entry, so a later remove of it does nothing.
  if (keys.empty()) return;
  for (const Key& k : keys) count_[k] += 1;
  keys_[activity] = std::move(keys);
}

void RefillWatch::remove(int32_t activity) {
  auto found = keys_.find(activity);
  if (found == keys_.end()) return;
  for (const Key& k : found->second) {
    auto at = count_.find(k);
    if (--at->second == 0) count_.erase(at);
  }
  keys_.erase(found);
}

double RefillWatch::earliest(ProjectContext* c, const SchedulerState* s) const {
  double earliest = DBL_MAX;
  for (const auto& [k, count] : count_) {
    ResourceRecord r = *resource_fetch(c, k.resource, RECORD_READ);
    // For an amount, units is how many times it fits the current level: a level of 10 and an
    // amount of 3 give 3.
    double units = k.at_finish ? k.value : std::floor(availability_level_at(c, r.primary_cursor) / k.value);
    // A cursor of -1 stands before the first point, so the next point is the head.
    int32_t next = r.primary_cursor == -1 ? r.primary_head : avail_point_fetch(c, r.primary_cursor, RECORD_READ)->next;
    // The key is skipped when the level covers no units (this also catches NaN) or when no later
    // point exists.
    if (!(units > 0) || next == -1) continue;
    double p = avail_point_fetch(c, next, RECORD_READ)->date;
    double t = checked_add_start(c, p, -units, k.calendar);
    // Only times at least tol after now take part in the minimum.
    if (t - s->now >= s->tol) earliest = std::fmin(earliest, t);
  }
  return earliest;
}

}  // namespace zep

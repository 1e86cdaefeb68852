// The holds of spanning resources by activities placed requirement by requirement
// (INDEPENDENTALLOC) that wait with part of their requirements placed (RCS_PARTLY_ALLOCATED).
//
// A spanning requirement is held over its activity's whole span, from the first placement to the
// finish. While such an activity waits for its other requirements, its finish F moves on with the
// loop's time, and its hold must follow: a hold left behind would have to be booked later from a
// time the loop has passed, across what other activities booked since. So at every new time,
// before anything else is tried or booked then, each waiting activity extends the hold of its
// spanning resources to its F, which its finish can only pass.
//
// What is booked reaches only to the waiting activity's F of the moment, but the activity cannot
// let the resource go while it waits: it keeps it until it finishes, however late that is. So
// the trials of every other activity see the units it holds as taken beyond its booked hold too,
// in every step that holds work time on the calendar of its requirement (where its extensions
// would book them). Without that, another activity could book the resource where the hold will
// have to go (on the resource's next working day after a hold ending over days it does not work,
// say), and the waiting activity could not go on. SpanningHolds keeps the waiting holders per
// resource for those trials. Once the holder has placed the rest and started, its hold is booked
// to its finish and what it kept beyond is free again: when a trial at the loop's time found a
// step short only for what holders keep, the holder's start makes the loop scan the candidates
// again at that time (SchedulerState.rescan), as a giving back does, so that the trial refused
// is tried again with what was freed.
//
// The candidate index needs no wake-up for this: a candidate placed requirement by requirement
// parks on a spanning requirement only while it holds nothing (candidate_parking.h), so the
// holders themselves stay visited, and the step a parking gate reads, at the loop's time, lies
// inside each holder's booked hold, which takes its units already. A candidate refused only by
// what a holder keeps stays among those visited: the scan again at the holder's start tries it
// then, and every later event too, as on the list.
//
// Invariants:
//  (1) after rcs_extend_spanning_holds, the hold of every spanning requirement of a candidate in
//      RCS_PARTLY_ALLOCATED reaches its F, which lies at or after the loop's time, so the hold is
//      one unbroken window and each booking that extends it starts at or after the time it is
//      made;
//  (2) a hold that cannot be extended (its resource is short there) ends the loop as infeasible,
//      as a trial of the activity finding it short does (activity_trial.h): the activity
//      cannot go on without it;
//  (3) SpanningHolds names exactly the constrained spanning requirements of the activities in
//      RCS_PARTLY_ALLOCATED, once each: rcs_note_spanning_holder is called after every placement
//      in the loop, which is where an activity enters that state and where it leaves it (it
//      starts);
//  (4) no trial but a holder's own extension of its hold books units of a resource that a
//      waiting holder keeps (SpanningHolds::held_beyond), so every extension of a hold finds the
//      units the holder kept, unless the resource's own level falls below them;
//  (5) a holder that starts at a time when some trial found a step short only for what holders
//      keep sets SchedulerState.rescan;
//  (6) a loop with nothing ahead but the ends of waiting holders' holds has no further event and
//      ends as infeasible, as it does with nothing ahead at all: each holder extends its hold at
//      every new time, so every step would meet a new end, while the trials of the others count
//      the units as taken beyond it already. Without this the loop would step from hold end to
//      hold end for ever, each extension adding a point to the profile. Where any other change
//      lies ahead, the ends of holds stay events as before.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep {

struct CalendarDefinition;
struct ProjectContext;
struct SchedulerState;

// The constrained spanning requirements of the waiting activities, per resource.
class SpanningHolds {
 public:
  explicit SpanningHolds(int32_t resource_count);

  // Takes the spanning requirements of `activity` in while it waits with part of its
  // requirements placed, and out once it has left that state (invariants (3) and (5)).
  void note(ProjectContext* context, SchedulerState* state, int32_t activity);

  bool holds(int32_t resource) const { return !by_resource_[static_cast<size_t>(resource)].empty(); }

  // The units of `resource` that waiting activities other than `except` keep in the step
  // [lo, hi) beyond their booked holds: their amounts, for each whose hold ends before `hi` and
  // whose requirement's calendar has work time in the step after that end.
  double held_beyond(ProjectContext* context, const SchedulerState* state, int32_t resource, double lo, double hi,
                     int32_t except) const;

  // Whether every level change ahead of the cursors is where holds of waiting activities end:
  // on a resource's primary list, a rise by exactly the amounts of the holders whose holds end
  // there, and nothing on the supplementary lists (invariant (6)).
  bool only_hold_ends_ahead(ProjectContext* context, const SchedulerState* state) const;

  // Notes that a trial at the loop's time `now` found a step short only for what holders keep.
  void note_refusal(double now) { refused_at_ = now; }

 private:
  struct Holder {
    int32_t activity;
    int32_t node;  // the spanning requirement, whose window is the booked hold
    double amount;
    const CalendarDefinition* calendar;  // of the requirement: its resource's, or its activity's
  };
  bool forget(int32_t activity, int32_t resource);
  std::vector<std::vector<Holder>> by_resource_;  // indexed by resource number
  double refused_at_;  // the last loop time at which a step was short only for what holders keep
};

// Extends the spanning holds of the waiting candidates to their F (invariant (1)), testing and
// booking from the cursors where the loop's last time left them; sets SchedulerState.stop when
// one is short (invariant (2)). Call with SchedulerState.now at the new time, before the cursors
// move there.
void rcs_extend_spanning_holds(ProjectContext* context, SchedulerState* state);

// Notes activity `activity` after a placement in the loop (SchedulerState.spanning_holds, when
// the run keeps them).
void rcs_note_spanning_holder(ProjectContext* context, SchedulerState* state, int32_t activity);

}  // namespace zep

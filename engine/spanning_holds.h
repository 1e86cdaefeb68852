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
// Invariants:
//  (1) after rcs_extend_spanning_holds, the hold of every spanning requirement of a candidate in
//      RCS_PARTLY_ALLOCATED reaches its F, which lies at or after the loop's time, so the hold is
//      one unbroken window and each booking that extends it starts at or after the time it is
//      made;
//  (2) a hold that cannot be extended (its resource is short there) ends the loop as infeasible,
//      as a trial of the activity finding it short does (availability_test.h): the activity
//      cannot go on without it.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Extends the spanning holds of the waiting candidates to their F (invariant (1)), testing and
// booking from the cursors where the loop's last time left them; sets SchedulerState.stop when
// one is short (invariant (2)). Call with SchedulerState.now at the new time, before the cursors
// move there.
void rcs_extend_spanning_holds(ProjectContext* context, SchedulerState* state);

}  // namespace zep

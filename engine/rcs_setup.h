// The set-up of a resource-constrained scheduling run: the one SchedulerState of the run and
// the preparation of every activity record for the scheduling loop (rcs_loop.h).
//
// After the set-up, for every record: S, F and the priority keys are its early and late times
// from the critical-path pass, the delay key is its latest allowed start, the splitting limits
// are settled, and the records with fixed dates and those in progress at TIMENOW are on the
// state's fixed and in-progress lists in ascending (S, F) order. Summary activities are on no
// list.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Drops the segments of an earlier run, allocates the state (zero-filled, from the work pool)
// with its per-resource rows, and classifies the activities. Ends the run through zep_exit:
// 1012 after message (224, 152) when an activity's latest allowed start precedes its earliest
// start; 1016 when the work pool has no room; 9999 when a record cannot be reached.
// REQUIRES: the critical-path passes have run; resources are scheduled.
SchedulerState* rcs_create_state(ProjectContext* context);

// Prepares every activity record and the two lists (see the file comment); message (224, 71)
// when IGNOREPARENTRES dropped requirements of summary activities.
void rcs_classify_activities(ProjectContext* context, SchedulerState* state);

}  // namespace zep

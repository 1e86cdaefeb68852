// The resource-constrained scheduling loop: a serial, event-driven scheduler. It advances the
// current time (SchedulerState.now) from event to event; at each time it finishes the running
// activities that end, releases their successors, promotes waiting activities whose start has
// come, and tries the candidates in priority order, placing each one whose requirements fit
// (activity_trial.h) and starting it (activity_start.h). A candidate that does not fit moves
// to the next event: the next finish, the next waiting start, the next change of a level, the
// earliest delay key, or the time a consumable suffices again.
//
// With UPDTSCHED and the LST or LFT rule the priority keys are recomputed from the partial
// schedule at every time step (key_update.h).
//
// Phases: activities with fixed dates are booked first, then those in progress at TIMENOW,
// both without a test; then the main loop runs until every record is finished, STOPDATE is
// reached, or no further event exists (the schedule is infeasible: run state
// RUN_RES_INFEASIBLE, and the driver ends with 1012 after the output is written).
//
// Invariants:
//  (1) an activity is on at most one of the state's lists; a finished activity is on none;
//  (2) every pass of the loop either moves time forward, shortens a list, or ends the loop:
//      events at or before the current time are never chosen as the next event;
//  (3) nothing is placed at a time after STOPDATE=: the loop may reach such a time to finish
//      the activities that end then, and stops there.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Schedules every activity record prepared by rcs_create_state. Ends the run through zep_exit
// on internal errors (9999).
void rcs_run(ProjectContext* context, SchedulerState* state);

// Tries the candidates due now in list order; mode 1 tries summary activities only. Sets
// *placed when something was placed.
void rcs_schedule_candidates(ProjectContext* context, SchedulerState* state, int32_t mode, bool* placed);

// Finishes the running activities that end now and expands summaries whose children may start.
void rcs_finish_due(ProjectContext* context, SchedulerState* state);

// Tries the overdue activities at successive work units from their starts up to now.
void rcs_try_overdue(ProjectContext* context, SchedulerState* state);

// Books the activities of *list (fixed dates or in progress) without a test, from *from on. An
// empty list leaves the cursors and the profiles as they are.
void rcs_place_list(ProjectContext* context, SchedulerState* state, int32_t* list, double* from);

// Reports a loop that stopped at STOPDATE or found no further event; the latter marks the run
// infeasible.
void rcs_end_unschedulable(ProjectContext* context, SchedulerState* state);

}  // namespace zep

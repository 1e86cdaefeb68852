// The windows of requirements that carry schedules of their own in the resource-constrained
// schedule: a requirement with a duration of its own (resource-driven) is held from its
// activity's start for that duration, a fixed one for the activity's duration, and a spanning
// one over the activity's whole window.
//
// Invariants:
//  (1) a requirement window (RequirementSchedule.rcs_start, rcs_finish) never starts before its
//      activity's S, and the activity's F is at least the finish of every one of its windows;
//  (2) a spanning requirement has no window of its own (missing) until its activity is booked,
//      and then holds the booked window;
//  (3) REQ_BOOKED marks a requirement with a duration whose window is booked on its resource.
//
// Only activities with ACT_REQ_SCHEDULES have such windows; the others' requirements share
// their activity's window. Uses only services reached through the service root.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;
struct SchedulerState;

// Starts every window of the activity at its requirement's early times, unbooked.
void requirement_windows_start(ProjectContext* context, const ActivityRecord& activity);

// Moves the windows not yet booked behind the activity's S and raises its F to the latest
// window finish.
void requirement_windows_follow(ProjectContext* context, ActivityRecord* activity);

// The window over which requirement node `n` of the current trial is tested and booked: the
// trial window cut to the requirement's own window; the trial window for a spanning one or for
// an activity without requirement schedules.
void requirement_trial_window(ProjectContext* context, const SchedulerState* state, int32_t n, double* start,
                              double* finish);

// Records the booking (or the giving back) of requirement node `n` of the current trial.
void requirement_window_booked(ProjectContext* context, const SchedulerState* state, int32_t n, bool give_back);

}  // namespace zep

// The windows of requirements that carry schedules of their own in the resource-constrained
// schedule: a requirement with a duration of its own (resource-driven) is held from its
// activity's start for that duration, a fixed one for the activity's duration, and a spanning
// one over the activity's whole window.
//
// Invariants:
//  (1) a requirement window (RequirementSchedule.rcs_start, rcs_finish) never starts before its
//      activity's S, and the activity's F is at least the finish of every one of its windows;
//  (2) a spanning requirement has no window of its own (missing) until its activity is booked,
//      and then holds the booked window; an activity placed requirement by requirement
//      (INDEPENDENTALLOC) extends it with every booking, so it stays one unbroken window;
//  (3) REQ_BOOKED marks a requirement with a duration whose window is booked on its resource;
//  (4) a requirement's window is counted on its resource's calendar (its activity's when the
//      resource has none), so a resource that keeps other working days than its activity is
//      held only on its own working days.
//
// Only activities with ACT_REQ_SCHEDULES have such windows; the others' requirements share
// their activity's window and calendar. Uses only services reached through the service root.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct CalendarDefinition;
struct ProjectContext;
struct SchedulerState;

// Starts every window of the activity at its requirement's early times, unbooked.
void requirement_windows_start(ProjectContext* context, const ActivityRecord& activity);

// Moves the windows not yet booked behind the activity's S and raises its F to the latest
// window finish.
void requirement_windows_follow(ProjectContext* context, ActivityRecord* activity);

// Moves the windows of the requirements with a duration that an independent trial has not
// placed yet to start no earlier than `time` (each on its own calendar), raises the activity's F
// to their finishes and gives the earliest of their starts, DBL_MAX when none is left.
double requirement_windows_open_from(ProjectContext* context, ActivityRecord* activity, double time);

// Whether requirement node `n` is spanning (no duration of its own), and whether an independent
// trial has placed it. REQUIRES: requirements carry schedules.
bool requirement_is_spanning(ProjectContext* context, int32_t n);
bool requirement_is_placed(ProjectContext* context, int32_t n);
void requirement_mark_placed(ProjectContext* context, int32_t n, bool placed);

// Whether booking (or giving back) the current trial covers requirement node `n`: every
// requirement, except that an independent trial in the main phase books only its spanning
// requirements and those it placed and has not booked yet, and gives back what it booked.
bool requirement_in_commit(ProjectContext* context, const SchedulerState* state, int32_t n, bool give_back);

// The priority keys of the requirements with a duration, counted back from the activity's LF
// key `lf_key` on each requirement's calendar; gives `ls_key` lowered to the earliest of their
// LS keys (a requirement on a calendar with fewer working days must start sooner).
double requirement_keys_from(ProjectContext* context, const ActivityRecord& activity, double lf_key, double ls_key);

// The earliest start among the windows of the activity's requirements with a duration, DBL_MAX
// when it has none.
double requirement_windows_first_start(ProjectContext* context, const ActivityRecord& activity);

// The window over which requirement node `n` of the current trial is tested and booked: the
// trial window cut to the requirement's own window; the trial window for a spanning one (from
// where its booked window ends, for an activity that already holds some of its requirements)
// or for an activity without requirement schedules.
void requirement_trial_window(ProjectContext* context, const SchedulerState* state, int32_t n, double* start,
                              double* finish);

// The calendar on which the window of the current trial's requirement on `resource` is counted
// (invariant (4)); the trial's calendar when the trial has no requirement schedules.
const CalendarDefinition* requirement_trial_calendar(ProjectContext* context, const SchedulerState* state,
                                                     int32_t resource);

// Records the booking (or the giving back) of requirement node `n` of the current trial.
void requirement_window_booked(ProjectContext* context, const SchedulerState* state, int32_t n, bool give_back);

}  // namespace zep

// Names what ended a resource-constrained schedule that could not place every activity.
//
// A stop at a delay limit: the activity whose trial, at or after its latest allowed start (its
// DELAY= or ACTDELAY value past its late start), did not fit, the resource that kept it from
// fitting and what it asks of it. The facts are noted when the trial stops the loop, since the
// trial group is overwritten by later trials.
//
// Otherwise, when the schedule ends without a further event: the first activity left waiting
// and the resource that stops it for good, one whose free level, from the loop's time on,
// never reaches the amount the activity asks for (a resource with no availability at all
// among them). Without such a resource nothing is said: the activity waits
// on something else (a consumable, a calendar, several resources at once).
//
// Only replenishable resources without alternates are judged: their levels are what is free at
// each time, so "never enough" is read off the profile from the cursor on (points at or after a
// cursor are never recycled). Uses only services reached through the service root.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Notes that the trial of `activity` just stopped the loop at its delay limit (the first such
// stop is kept).
void rcs_note_delay_stop(ProjectContext* context, SchedulerState* state, int32_t activity);

// Issues the warning for the stop noted by rcs_note_delay_stop: the latest allowed start, the
// delay and the option that gave it, the resource and its amount, then the activity.
void rcs_report_delay_stop(ProjectContext* context, const SchedulerState* state);

// Issues the warning for a schedule without a further event, naming the resource, the amount and
// the activity.
void rcs_report_stopping_resource(ProjectContext* context, SchedulerState* state);

}  // namespace zep

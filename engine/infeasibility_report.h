// Names, when the resource-constrained schedule ends without a further event, the first
// activity left waiting and the resource that stops it for good: one whose free level, from
// the loop's time on, never reaches the amount the activity asks for (a resource with no
// availability at all among them). Without such a resource nothing is said: the activity waits
// on something else (a consumable, a calendar, several resources at once).
//
// Only replenishable resources without alternates are judged: their levels are what is free at
// each time, so "never enough" is read off the profile from the cursor on (points at or after a
// cursor are never recycled). Uses only services reached through the service root.
#pragma once

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Issues the warning described above, naming the resource, the amount and the activity.
void rcs_report_stopping_resource(ProjectContext* context, SchedulerState* state);

}  // namespace zep

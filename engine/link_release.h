// Releasing the precedence links of an activity placed or finished by the resource-constrained
// scheduler, and carrying a placed child's dates up to its summary activities.
//
// A link is released once per run (LAG_RELEASED): when its predecessor finishes, or already
// when it starts for a start-to-start or start-to-finish link, or for any lagged link of an
// activity that can neither be split nor is a summary. Releasing moves the successor's start
// to what the link allows and counts down its predecessors; the last one makes the successor
// ready.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;
struct SchedulerState;

// Releases the links of `activity` that its start (finished false) or finish allows.
void rcs_release_links(ProjectContext* context, SchedulerState* state, int32_t activity, bool finished);

// Walks up from a placed (or finished) non-summary activity: each ancestor's window grows to
// cover it, a finished child is counted off, and the ancestor's state follows. An activity of
// no length (a milestone, a summary of milestones) sits at the start of the work after it,
// which can lie after a weekend; its summaries hold only the work before it, so for them it
// ends where that work ended. A summary whose children are all finished here is closed
// (rcs_closed_finish).
void rcs_update_parents(ProjectContext* context, SchedulerState* state, int32_t activity);

// The finish of a summary whose children are all finished: its finish so far, but never before
// it starts (with its earliest child), since a summary of milestones only gets from them the end
// of the work before them. A fixed or finished summary keeps its finish.
double rcs_closed_finish(const ActivityRecord& summary);

}  // namespace zep

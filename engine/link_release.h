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

struct ProjectContext;
struct SchedulerState;

// Releases the links of `activity` that its start (finished false) or finish allows.
void rcs_release_links(ProjectContext* context, SchedulerState* state, int32_t activity, bool finished);

// Walks up from a placed (or finished) non-summary activity: each ancestor's window grows to
// cover it, a finished child is counted off, and the ancestor's state follows.
void rcs_update_parents(ProjectContext* context, SchedulerState* state, int32_t activity);

}  // namespace zep

// Summary activities that hold resources of their own: a summary's own requirements are
// booked over the span of its children. Before a child is placed, the holdings of its
// ancestors are extended to cover it, tested and booked; when the child cannot be placed after
// all, what was booked for it is given back.
//
// Two kinds of ancestors matter for a child tried at T0 until E:
//   a running holder (in progress, or its children started at or before T0) is extended
//     forward, from its finish to E;
//   a front holder (placed, with every child placed so far starting after T0, or none placed
//     yet) is extended backward to T0 and forward to E.
// When the running holders' extensions take resources the child needs, the child is tested
// again from its own requirements (not from the alternates an earlier test gave it); should it
// now last longer (on an alternate at another rate), E becomes its new finish and the running
// holders are extended to it as well.
//
// Invariants:
//  (1) the check returns 1 only with the ancestors' extensions and the child's own requirements
//      booked; with 0, nothing of the child stays booked, and the running holders keep only
//      the part of their extension up to T0 (their finish becomes at least T0);
//  (2) the trial group of the child is the same after the check as before it, or that of its
//      last test when it was tested again: the holders' own tests never leave theirs behind.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>
#include <vector>

namespace zep {

struct ProjectContext;
struct SchedulerState;

// Sets the trial group for the summary's own requirements over the window the caller put in
// trial_start and trial_finish.
void rcs_trial_from_summary(ProjectContext* context, SchedulerState* state, int32_t summary);

// The check for child `child`, whose availability test at `time` gave `child_fits` (see the
// file comment). An ancestor that cannot hold its resources over the extension stops the run as
// infeasible after message (224, 72) naming it.
int32_t rcs_check_summary_holding(ProjectContext* context, SchedulerState* state, int32_t child, bool child_fits,
                                  double time);

// Before the main phase: every summary already finished or waiting for children books its own
// requirements over the span of the children placed so far, without a test.
void rcs_book_early_holdings(ProjectContext* context, SchedulerState* state);

// The summaries above `child`, nearest first.
std::vector<int32_t> rcs_ancestors(ProjectContext* context, int32_t child);

// Whether a failed trial of a child of `summary` at the loop's time would change the summary:
// it is running and its finish lies before now, so the trial raises the finish to now and
// extends over that window what the summary holds (when it asks for resources).
bool rcs_holder_needs_extension(ProjectContext* context, const SchedulerState* state, int32_t summary);

}  // namespace zep

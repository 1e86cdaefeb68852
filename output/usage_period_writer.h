// The period writer of RESOURCEOUT=: steps the grid of time points (usage_grid.h) from the first
// to the last date that usage_prepare_output settled and writes one observation per grid point
// with, per resource, the usage under the early, late and resource-constrained schedules and the
// level still available.
//
// Activities enter an active list when one of their intervals starts and leave it when all of
// them have ended, so a step looks only at the activities that overlap it. What a row holds
// depends on the pass mode:
//  - rate mode: the rates in force at the grid point (_TIME_ is the grid point);
//  - cumulative mode: rates for replenishable resources, amounts used so far for consumables;
//  - amount mode: the amounts used within the period that starts at _TIME_ and ends at the next
//    grid point; no row is written for the first grid point.
//
// Invariants:
//  (1) each list is read once, in start order, from its cursor; an activity holds at most one
//      active entry (ResourceSchedBlock.usage_entry) while ResourceSchedBlock.usage_flags holds
//      a kind, and entries given back are reused through the free list;
//  (2) a pass consumes the interval lists and the active entries: their arrays are released at
//      the end of the pass (a second pass builds new ones).
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;
struct UsageOutputState;

// Writes the rows of one pass. Ends the run through zep_exit: 1020 when a row cannot be
// written, 9999 when an array element cannot be reached.
// REQUIRES: usage_prepare_output has run for this pass.
void usage_write_periods(ProjectContext* context, UsageOutputState* state);

}  // namespace zep

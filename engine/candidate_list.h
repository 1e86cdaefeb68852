// The candidate list of the resource-constrained scheduler (activities due now, in priority
// order), the waiting and overdue lists that feed it, and moving the candidates that did not
// fit to the next event.
//
// Invariants:
//  (1) the candidate list is in ascending order of the first priority key, ties (within the
//      tolerance) by the second key when a second rule is given; among equal keys the activity
//      inserted later goes first, except that it never goes before a continuation segment unless
//      it is one itself;
//  (2) SchedulerState.earliest_candidate is at most the start of every candidate inserted since
//      it was last reset;
//  (3) the waiting list keeps the order of arrival.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

class CandidateIndex;
struct ProjectContext;
struct SchedulerState;

// Whether any activity is a candidate (on the list or in the candidate index).
bool rcs_has_candidates(const SchedulerState* state);

// Inserts `activity` into the candidate list (invariant (1)), or into the candidate index.
void rcs_insert_candidate(ProjectContext* context, SchedulerState* state, int32_t activity);

// Appends `activity` at the tail of the waiting list.
void rcs_append_waiting(ProjectContext* context, SchedulerState* state, int32_t activity);

// Sends a ready activity by its start: due now to the candidates, later to the waiting list
// (SchedulerState.earliest_waiting follows), earlier to the overdue list.
void rcs_route_ready(ProjectContext* context, SchedulerState* state, int32_t activity);

// Every candidate not partly allocated moves its start to `time` (when later) and is retimed
// (a parked one in the index when it is next visited). Nothing happens for DBL_MAX.
void rcs_move_candidates(ProjectContext* context, SchedulerState* state, double time);

// REORDER or key updates: candidates out of key order are taken out and inserted again, as
// rcs_reorder_by_insertion does; sorted in n log n when the keys of any two candidates are
// equal or more than the tolerance apart and none taken out goes behind every other.
void rcs_reorder_candidates(ProjectContext* context, SchedulerState* state);

// The list's walk that rcs_reorder_candidates follows: each candidate whose keys go before those
// of the last one that stayed is taken out and inserted again (rcs_insert_candidate), a walk
// from the head per candidate. Each candidate of the list as it was is visited once: those that
// go last are appended in the order they are taken out.
void rcs_reorder_by_insertion(ProjectContext* context, SchedulerState* state);

// Puts the candidates of the index on the list, in order and caught up with the moves, and
// stops using the index.
void rcs_candidates_to_list(ProjectContext* context, SchedulerState* state);

// Moves the candidates of the list, in their order, into `index` and uses it from now on.
// REQUIRES: the list is in key order, as after rcs_reorder_candidates.
void rcs_candidates_to_index(ProjectContext* context, SchedulerState* state, CandidateIndex* index);

}  // namespace zep

// Early times of one activity in the forward sweep of the critical-path pass, once its
// predecessors have raised its early start (the seed) as far as they do.
//
// Both sets of early times are computed: the schedule (early start and finish) and the
// independent schedule (ind_early_start and ind_early_finish). Finishes are exclusive.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;

// Each step is given a node: an activity record or a compact pass node (engine/pass_nodes.h),
// with the same rules for both.

// Structural pass: plain sums. A summary keeps its early finish (its children raise it).
template <class Node>
void early_times_structural(ProjectContext* context, Node* activity);

// Time-constrained pass: a started activity runs from its actual start (and to its actual
// finish when finished); a fixed one (MS, MF) holds its alignment bounds; any other starts no
// earlier than its alignment start bound and, when ACT_NOT_BEFORE_TIMENOW, than TIMENOW, snapped
// into work time on its calendar (a finish milestone to the end of the preceding work), and
// finishes its duration later. In progress mode an activity whose early start lies before
// TIMENOW is then taken as started, and as finished when its early finish is not after it.
// `activity` is a copy that the caller stores back.
template <class Node>
void early_times_constrained(ProjectContext* context, Node* activity);

}  // namespace zep

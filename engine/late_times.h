// Late times of one activity in the backward sweep of the critical-path pass, from the late
// times of its successors (already final: the sweep follows the reverse of the release order).
//
// Both sets are computed: the schedule (late start and finish, bounded by the project finish)
// and the independent schedule (ind_late_start and ind_late_finish, bounded by the independent
// project finish). Finishes are exclusive.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

// Late and independent late times of an activity; `record` is a copy of its node (of its
// record, the pass part at least, see activity_load_pass_part; or a compact node, see
// engine/pass_nodes.h), updated; the caller stores it back. `nodes` reaches the successors.
//
// Structural pass: plain differences; the late finish is the smallest of the project finish
// (the activity's early finish under FIXFINISH when it has no successors) and what each
// successor link allows.
//
// Time-constrained pass: a finished activity (unless SHOWFLOAT) keeps its actual dates, a
// started one its actual start and early finish, a fixed one (MS, MF) its alignment bounds; any
// other takes the smallest of the project finish, what each link allows (lag_backward_time) and
// its alignment finish bound, snapped into work time on its calendar, and starts its duration
// earlier.
template <class Nodes>
void schedule_late_times(const Nodes& nodes, typename Nodes::Node* record, bool structural);

}  // namespace zep

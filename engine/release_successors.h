// The release of an activity in the forward sweep: once its early times are final it leaves the
// ready list, goes on the processed stack (whose reverse order the backward sweep follows) and
// raises the early starts of its successors; a successor whose predecessors are now all released
// (and that is eligible) joins the ready list.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// Releases activity `index`. `record` holds its final early times (a copy: reaching its
// successors moves the activity array's window). Both early starts of a successor are raised by
// the bound computed from the activity's early (not independent) times: plain sums in the
// structural pass, lag_forward_time in the time-constrained pass. In the time-constrained pass
// with SETFINISHMILESTONE a zero-duration successor learns whether it is a finish milestone.
// REQUIRES: `index` is the ready-list element between ready_prev and ready_next.
// `nodes` reaches the activities as records or as compact pass nodes (engine/pass_nodes.h);
// the overload without it works on the records.
template <class Nodes>
void schedule_release_successors(const Nodes& nodes, int32_t index, const typename Nodes::Node& node, bool structural);
void schedule_release_successors(ProjectContext* context, int32_t index, const ActivityRecord& record, bool structural);

}  // namespace zep

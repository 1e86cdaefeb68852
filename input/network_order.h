// The ordering check of a network just read: can its activities be ordered along the
// precedence links at all? When they cannot, the cycle search names a cycle and the run ends.
//
// The check counts down the predecessors of each activity as its predecessors are taken
// (Kahn's order), keeping the activities that are ready on a stack chained through
// ActivityRecord.processed_link, then counts the predecessors again from the successor lists.
//
// Invariants:
//  (1) on return the pending_predecessors and processed_link fields are as before the check;
//  (2) only links on the successor lists order the network, so a link taken out of them can
//      never stall it.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;

// Checks that the network can be ordered. When it cannot: with a project tree the summaries are
// expanded first, then the cycle search reports a cycle; the run state becomes RUN_CYCLE and
// the run ends with 1008 (or with the failure code of the expansion or the search). A record
// that cannot be reached ends the run with 9999.
void network_check_order(ProjectContext* context);

}  // namespace zep

// The search for a precedence cycle, run when the network cannot be ordered, and the expansion
// of summary activities that lets it see cycles running through the project tree.
//
// The search is an iterative depth-first walk that works in the activity records themselves:
//   pending_predecessors   the visit mark: 0 not visited, -1 finished, positive: on the current
//                          path, holding the successor being explored from it;
//   processed_link         the back link of the path;
//   first_successor_link   advanced past each explored link.
// So after a search these fields no longer describe the network; it runs only on the way to
// the end of a run.
//
// The expansion gives every summary activity s a companion element c (appended after all real
// activities) that stands for the finish of s: c precedes the successors of s, every child
// precedes the finish of its parent (from its own companion when it is a summary itself), and
// s precedes each of its children. The companion's ProjectTreeBlock.parent is s and s's
// child_count is overwritten with c.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct NetworkReader;

// Expands the summary activities (see above). Returns 0 or 9999.
int32_t network_expand_summaries(NetworkReader* reader);

// Looks for a cycle among all elements of the activity array. When it finds one it issues
// (573, 10) and lists the members from the activity where the cycle closed, along the path and
// back to it (first, further members with ",", the same first one again with "."), sets the
// reader's cycle-found flag and returns 0. With a project tree a companion is listed as the
// finish of its summary, and an activity right after its parent as its child.
// Returns 0 (found or not), the status of a failed reset of the marks, or the status of
// network_report_activity; 9999 when a record cannot be reached.
int32_t network_find_cycle(NetworkReader* reader);

}  // namespace zep

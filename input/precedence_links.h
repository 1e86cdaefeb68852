// Making, unlinking and counting precedence links.
//
// Every link sits on two lists at once: the predecessor's successor list (head
// ActivityRecord.first_successor_link, chained by PrecedenceLink.next_successor_link) and the
// successor's predecessor list (head ActivityRecord.first_predecessor_link, chained by
// PrecedenceLink.next_predecessor_link).
//
// Invariants:
//  (1) a link made by network_add_link is on both lists and counted in the successor's
//      pending_predecessors and the predecessor's successor_count; while the reader defers the
//      successor side (NetworkReader.deferred_links_from), a new link is only on the successor
//      list and counted by its predecessor until network_settle_successor_side puts the
//      deferred links on their predecessor lists and counts them, in link order, so that every
//      list and count comes out as adding the links one by one makes them;
//  (2) an unlinked link is on neither list and no longer counted; it stays in the link array
//      (nothing is ever removed from it) and may be chained into a caller's list;
//  (3) the number of predecessors that the passes count down is the number of links on the
//      successor lists, so that a link taken out of those lists can never hold a pass up.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct NetworkReader;

// A step over every activity once the successor side is settled (network_settle_successor_side):
// activity `activity`, its record, and the caller's state. Returns 0 or an exit code, which ends
// the steps.
using SettledActivityFn = int32_t (*)(NetworkReader* reader, int32_t activity, ActivityRecord* record, void* state);

// Adds a link from the reader's current activity to its current successor, first in the
// predecessor's successor list and, with predecessor lists on, first in the successor's
// predecessor list. Gives the new link's index in *link when link is not null.
// Returns 0, or 9999 when a record cannot be reached or appended.
int32_t network_add_link(NetworkReader* reader, int32_t* link = nullptr);

// Puts the links from NetworkReader.deferred_links_from on (it must be 1: no link was made
// before the deferral began) on their successors' predecessor lists and counts them in their
// pending_predecessors (invariant (1)), then ends the deferral. The successors' records are
// reached in one sequential pass over the activities when the work pool can spare a small table
// (two numbers per activity), else one by one in link order. With `then`, every activity is
// given to it in activity order once its own successor side is settled: within that pass when
// there is one, so that the records are gone over once, else after the links. Returns 0, 9999
// when a record cannot be reached, or the first code `then` returned.
int32_t network_settle_successor_side(NetworkReader* reader, SettledActivityFn then = nullptr, void* state = nullptr);

// The reduced form used by the summary expansion: the new link goes last in the predecessor's
// successor list and only the successor's pending_predecessors is raised (no predecessor list,
// no successor count, no lag). Returns 0 or 9999.
int32_t network_append_link(NetworkReader* reader);

// Takes link `link` out of both its lists: `previous` is the link before it in the
// predecessor's successor list (0 when it is the first). Lowers the successor's
// pending_predecessors and the predecessor's successor_count. Returns 0 or 9999.
int32_t network_unlink(NetworkReader* reader, int32_t predecessor, int32_t previous, int32_t link);

// Adds 1 to pending_predecessors of the successor of every link on a successor list (the
// passes call it when the counts have been counted down to 0). Returns 0 or 9999.
int32_t network_count_predecessors(NetworkReader* reader);

}  // namespace zep

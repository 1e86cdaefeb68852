// The order check of a network: whether the forward sweep of a critical-path pass would release
// every activity, found without the sweep. The structural pass of a batch run whose times
// nothing reads (engine/critical_path_pass.cpp) is only this question; the check answers it on
// compact copies of the predecessor counts and successor-list heads (4 bytes an activity each)
// and a queue, so that it reaches the records once each in array order and the links once each,
// instead of the records of every successor the sweep raises. The links are read in array order
// when every link rises to a later successor-list head (no cycle can then exist), and along the
// lists in release order otherwise.
//
// Invariants:
//  (1) the records and links are left as they were: the counts are counted down in the copies;
//  (2) "ordered" is the sweep's own outcome for a network whose activities are all eligible and
//      none a summary (no project tree): every activity released once, in some precedence
//      order; for any other network, and when the copies cannot be had, the check does not
//      answer and the caller runs the pass.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>
#include <vector>

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// The copies the check counts down, indexed by activity (element 0 unused), and the queue of
// activities whose counts have reached zero, released in queue order. Filled in activity order,
// by the check itself or by a pass that reaches every record anyway (the classification,
// engine/network_checks.h), so that the records are reached once for both.
struct OrderCopies {
  std::vector<int32_t> counts;
  std::vector<int32_t> first_links;
  std::vector<int32_t> queue;
  int32_t taken = 0;     // activities 1..taken copied so far
  bool answers = false;  // reserved, and every activity taken is eligible and not a summary
};

// Reserves the copies of `count` activities; false (and nothing kept) when memory is refused.
bool order_copies_reserve(OrderCopies* copies, int32_t count);

// Copies the count and list head of activity `activity`, the next in activity order after those
// taken; an activity not eligible, or a summary, leaves the check without an answer
// (invariant (2)).
void order_copies_take(OrderCopies* copies, int32_t activity, const ActivityRecord& record);

// True when every activity 1..activity_count can be released in precedence order; false when
// it cannot (a cycle), when some activity is not eligible or is a summary, or when the memory
// for the copies is refused.
// REQUIRES: the predecessor counts are those of the network.
bool network_known_ordered(ProjectContext* context);

// The same answer from copies already taken of every activity, in activity order, of the network
// as it stands (the records' counts and lists unchanged since). False as well when the copies do
// not answer (not reserved, an activity not eligible or a summary, or not all taken). The check
// counts the copies down: they answer once.
bool network_known_ordered(ProjectContext* context, OrderCopies* copies);

}  // namespace zep

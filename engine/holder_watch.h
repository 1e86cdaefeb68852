// The parked candidates under each summary task of a run where some summaries hold resources of
// their own, in the scans' order, so that a scan can find, at each event, the one candidate per
// running summary whose failed trial the literal loop would use to change that summary, and
// bring the summary up to the loop's time at that candidate's turn without trying it, or wake
// it (holder_catch_up.h).
//
// Why one per summary: a child's failed trial at the loop's time T raises the finish of every
// running summary above it to T, and extends over the same window what those summaries hold
// (summary_holdings.h). A second failed trial at the same T extends over an empty window and
// changes nothing, so among the children of a summary only the first due one in the scans' order
// has an effect beyond its own failure, and the extension (or the stop of the run when a holder
// cannot keep its resources) happens at that child's turn. The other children may stay parked.
// Summaries that hold nothing are watched too: a stop in the middle of a scan leaves their
// finishes where the trials before it raised them.
//
// Invariants:
//  (1) a node is watched under each summary given to watch (those above its activity), and only
//      while it is parked: the index forgets it whenever it leaves its tree;
//  (2) each holder's set is in the index's order (which does not change while the node is in
//      it), and no holder keeps an empty set.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zep {

class HolderWatch {
 public:
  using Order = std::function<bool(int32_t, int32_t)>;  // whether one node comes before another

  explicit HolderWatch(Order order) : order_(std::move(order)) {}
  HolderWatch(const HolderWatch&) = delete;  // the sets keep a pointer to order_
  HolderWatch& operator=(const HolderWatch&) = delete;

  // Watches parked node `node` under each of the summaries `holders`.
  void watch(int32_t node, const std::vector<int32_t>& holders);

  // Stops watching `node` (nothing when it is not watched).
  void forget(int32_t node);

  // The first watched node under `holder` in the order, 0 when there is none.
  int32_t first_under(int32_t holder) const;

  // For every holder with watched nodes that `wanted` names (in ascending record number), the
  // first of its nodes in the order for which `take` gives true, when there is one: (holder, node).
  std::vector<std::pair<int32_t, int32_t>> firsts_where(const std::function<bool(int32_t)>& wanted,
                                                        const std::function<bool(int32_t)>& take) const;

 private:
  struct ByOrder {
    const Order* order;
    bool operator()(int32_t x, int32_t y) const { return (*order)(x, y); }
  };
  Order order_;
  std::map<int32_t, std::set<int32_t, ByOrder>> under_;      // holder -> its parked nodes
  std::unordered_map<int32_t, std::vector<int32_t>> above_;  // node -> its holders
};

}  // namespace zep

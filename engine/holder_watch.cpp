// Implements the parked candidates under holding summaries (see holder_watch.h).
#include "engine/holder_watch.h"

namespace zep {

void HolderWatch::watch(int32_t node, const std::vector<int32_t>& holders) {
  if (holders.empty()) return;
  // Forgetting first drops the node from the holders it was under before, so above_ and under_
  // name the same holders after a second watch.
  forget(node);
  for (int32_t h : holders) under_.try_emplace(h, ByOrder{&order_}).first->second.insert(node);
  above_[node] = holders;
}

void HolderWatch::forget(int32_t node) {
  auto found = above_.find(node);
  if (found == above_.end()) return;
  for (int32_t h : found->second) {
    auto set = under_.find(h);
    set->second.erase(node);
    // An emptied set is erased, so first_under can dereference begin() of any set it finds.
    if (set->second.empty()) under_.erase(set);
  }
  above_.erase(found);
}

int32_t HolderWatch::first_under(int32_t holder) const {
  auto found = under_.find(holder);
  return found == under_.end() ? 0 : *found->second.begin();
}

std::vector<std::pair<int32_t, int32_t>> HolderWatch::firsts_where(const std::function<bool(int32_t)>& wanted,
                                                                   const std::function<bool(int32_t)>& take) const {
  std::vector<std::pair<int32_t, int32_t>> firsts;
  // under_ is a std::map, so holders come out in ascending number; the break below keeps one node
  // per holder, the first in the order that take accepts.
  for (const auto& [holder, nodes] : under_) {
    if (!wanted(holder)) continue;
    for (int32_t node : nodes) {
      if (!take(node)) continue;
      firsts.emplace_back(holder, node);
      break;
    }
  }
  return firsts;
}

}  // namespace zep

// Implements the parked candidates under holding summaries (see holder_watch.h).
#include "engine/holder_watch.h"

namespace zep {

void HolderWatch::watch(int32_t node, const std::vector<int32_t>& holders) {
  if (holders.empty()) return;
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
    if (set->second.empty()) under_.erase(set);
  }
  above_.erase(found);
}

std::vector<int32_t> HolderWatch::holders() const {
  std::vector<int32_t> all;
  all.reserve(under_.size());
  for (const auto& entry : under_) all.push_back(entry.first);
  return all;
}

int32_t HolderWatch::first_under(int32_t holder) const {
  auto found = under_.find(holder);
  return found == under_.end() ? 0 : *found->second.begin();
}

int32_t HolderWatch::first_under_where(int32_t holder, const std::function<bool(int32_t)>& take) const {
  auto found = under_.find(holder);
  if (found == under_.end()) return 0;
  for (int32_t node : found->second)
    if (take(node)) return node;
  return 0;
}

}  // namespace zep

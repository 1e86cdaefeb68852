// The set of live handles of one kind (data sets, transfer lists) that every data-set service
// checks its argument against. A step holds a handful of them, and the check runs several times
// for every observation read or written, so the set is a sorted array searched by halving: no
// hash, division or list node on the way, as a node-based set has.
//
// Invariant: `sorted_` holds each address once, in std::less order (a total order on pointers).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace qor::data {

template <class T>
class LivePointers {
 public:
  void insert(const T* p) {
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), p, std::less<const T*>());
    if (at == sorted_.end() || *at != p) sorted_.insert(at, p);
  }

  void erase(const T* p) {
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), p, std::less<const T*>());
    if (at != sorted_.end() && *at == p) sorted_.erase(at);
  }

  bool contains(const T* p) const {
    return std::binary_search(sorted_.begin(), sorted_.end(), p, std::less<const T*>());
  }

  size_t size() const { return sorted_.size(); }

 private:
  std::vector<const T*> sorted_;
};

}  // namespace qor::data

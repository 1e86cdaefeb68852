// A set of variable names compared as names are (ASCII letters without regard to case), for
// finding a repeated name among many in one pass: each name is looked up by hash, so checking n
// names costs about n steps instead of the n * n / 2 comparisons of every pair.
//
// Invariant: every name added is held under its upper-case form with the 1-based position it
// was added at; a name equal to a held one is not added again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qor::data {

class NameSet {
 public:
  // Adds `name` at the next position and gives 0, or gives the position of the equal name held
  // already (and adds nothing).
  size_t add(std::string_view name);

 private:
  std::unordered_map<std::string, size_t> positions_;
  size_t count_ = 0;
};

}  // namespace qor::data

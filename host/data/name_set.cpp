// Implements the set of variable names (see name_set.h).
#include "host/data/name_set.h"

#include "host/data/variable.h"

namespace qor::data {

size_t NameSet::add(std::string_view name) {
  auto [held, added] = positions_.try_emplace(upper_name(name), count_ + 1);
  if (!added) return held->second;
  ++count_;
  return 0;
}

}  // namespace qor::data

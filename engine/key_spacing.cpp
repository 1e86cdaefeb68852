// Implements the spacing of priority keys (see key_spacing.h).
#include "engine/key_spacing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace zep {
namespace {

// Keys this many tolerances apart or more compare alike with and without the tolerance.
constexpr double kKeyMargin = 4.0;

bool near(double a, double b, double margin) { return a != b && std::fabs(a - b) <= margin; }

bool pair_apart(const KeyPair& a, const KeyPair& b, double margin) {
  if (a.first != b.first) return !near(a.first, b.first, margin);
  return !near(a.second, b.second, margin);
}

// Whether `key` is apart from every pair of a sorted range [begin, end), given the places in it
// of the run of pairs sharing key's first key [low, high) and of key itself (at): the pairs
// nearest to it are the neighbours of its place and of that run.
template <typename It>
bool apart_around(It begin, It end, It low, It at, It high, const KeyPair& key, double margin) {
  for (It it : {low, at}) {
    if (it != begin && !pair_apart(*std::prev(it), key, margin)) return false;
  }
  for (It it : {at, high}) {
    if (it != end && !pair_apart(*it, key, margin)) return false;
  }
  return true;
}

KeyPair run_start(const KeyPair& key) { return {key.first, -DBL_MAX}; }
KeyPair run_end(const KeyPair& key) { return {key.first, DBL_MAX}; }

}  // namespace

bool keys_apart(std::vector<KeyPair>* keys, double tolerance) {
  std::sort(keys->begin(), keys->end());
  double margin = kKeyMargin * tolerance;
  for (size_t i = 1; i < keys->size(); ++i)
    if (!pair_apart((*keys)[i - 1], (*keys)[i], margin)) return false;
  return true;
}

bool KeySpacing::admit(const KeyPair& key) {
  double margin = kKeyMargin * tolerance_;
  auto low = std::lower_bound(keys_.begin(), keys_.end(), run_start(key));
  auto at = std::lower_bound(low, keys_.end(), key);
  auto high = std::upper_bound(at, keys_.end(), run_end(key));
  if (!apart_around(keys_.begin(), keys_.end(), low, at, high, key, margin)) return false;
  if (!apart_around(added_.begin(), added_.end(), added_.lower_bound(run_start(key)), added_.lower_bound(key),
                    added_.upper_bound(run_end(key)), key, margin))
    return false;
  added_.insert(key);
  return true;
}

}  // namespace zep

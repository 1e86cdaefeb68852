// The spacing of priority keys that lets the candidate index order candidates exactly: the list
// compares keys within the tolerance, the index compares them exactly, and the two agree as long
// as no two keys that can meet differ by the tolerance or less without being equal.
//
// KeySpacing holds the key pairs (first key, second key or 0) of every activity record, sorted,
// and of every continuation segment admitted since; it is kept only for runs that split, whose
// continuations bring keys of their own while the loop runs.
//
// Invariants:
//  (1) `keys_` is sorted and was found apart when made; every pair in `added_` was apart from
//      all of `keys_` and of `added_` when it came in;
//  (2) two pairs are apart when their first keys are equal or differ by more than the margin,
//      and, with equal first keys, their second keys likewise.
//
// Called only on the module thread.
#pragma once

#include <set>
#include <utility>
#include <vector>

namespace zep {

using KeyPair = std::pair<double, double>;

// Sorts `keys`; whether every two of them are apart (invariant (2)) at tolerance `tolerance`.
bool keys_apart(std::vector<KeyPair>* keys, double tolerance);

class KeySpacing {
 public:
  // REQUIRES: keys_apart(&keys, tolerance).
  KeySpacing(std::vector<KeyPair> keys, double tolerance) : keys_(std::move(keys)), tolerance_(tolerance) {}

  // Takes a continuation's keys in when they are apart from every key held; false (nothing
  // taken) when they are not, and the index can no longer order the candidates exactly.
  bool admit(const KeyPair& key);

 private:
  std::vector<KeyPair> keys_;
  std::set<KeyPair> added_;
  double tolerance_;
};

}  // namespace zep

// The layers of the benchmarks' generated networks: `activities` activities numbered from 0,
// split into `count` consecutive layers of nearly equal size, and links that go only from one
// layer to the next (so a generated network never has a cycle).
#pragma once

#include <random>

namespace bench {

struct Layers {
  long activities;
  long count;  // number of layers

  long first(long layer) const { return layer * activities / count; }
  long size(long layer) const { return first(layer + 1) - first(layer); }
  long of(long activity) const {
    long layer = activity * count / activities;
    while (first(layer) > activity) --layer;
    while (first(layer + 1) <= activity) ++layer;
    return layer;
  }
};

// Fills successors[0..wanted) for activity `a` of layer `layer` (not the last): the first at a's
// relative position in the next layer, the others drawn from it, all distinct. `wanted` is at
// most 3 and at most the next layer's size.
inline void pick_successors(const Layers& layers, long a, long layer, long wanted, std::mt19937_64& g,
                            long successors[3]) {
  const long next = layer + 1;
  const long width = layers.size(next);
  successors[0] = layers.first(next) + (a - layers.first(layer)) * width / layers.size(layer);
  for (long k = 1; k < wanted; ++k) {
    long s;
    do {
      s = layers.first(next) + static_cast<long>(g() % static_cast<unsigned long>(width));
    } while (s == successors[0] || s == successors[1]);
    successors[k] = s;
  }
}

}  // namespace bench

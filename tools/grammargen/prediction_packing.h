// Packing of the prediction matrix into tables 4 and 5 by row displacement.
//
// Row n is placed at a base b so that entry (n, t) lands at b + t. Rows may overlap wherever one
// row has an entry and the other none: the host only trusts an entry whose predicted rule has n as
// its left side. Invariants of the result: (1) every nonzero matrix entry (n, t) equals
// entries[bases[n] + t]; (2) every index bases[n] + t with 1 <= t <= terminal_count lies inside
// entries, so the host needs no bounds test; (3) bases[n] >= -1.
#pragma once

#include <vector>

#include "ll1_analysis.h"

namespace qor::grammargen {

struct PackedPrediction {
  std::vector<int> entries;  // table 4
  std::vector<int> bases;    // table 5, [n]
};

PackedPrediction pack_prediction(const PredictionMatrix& matrix, int terminal_count);

}  // namespace qor::grammargen

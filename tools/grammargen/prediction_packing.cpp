// Row-displacement packing of the prediction matrix (see prediction_packing.h). Rows are placed
// densest first, each at the lowest base where its entries meet only free cells: first fit, which
// keeps the dense rows of the name nonterminals from being scattered by the sparse ones.
#include "prediction_packing.h"

#include <algorithm>
#include <numeric>

namespace qor::grammargen {
namespace {

std::vector<int> filled_columns(const std::vector<int>& row) {
  std::vector<int> columns;
  for (int t = 1; t < static_cast<int>(row.size()); ++t)
    if (row[t] != 0) columns.push_back(t);
  return columns;
}

bool fits(const std::vector<bool>& occupied, int base, const std::vector<int>& columns) {
  for (int t : columns) {
    size_t at = static_cast<size_t>(base + t);
    if (at < occupied.size() && occupied[at]) return false;
  }
  return true;
}

}  // namespace

PackedPrediction pack_prediction(const PredictionMatrix& matrix, int terminal_count) {
  int rows = static_cast<int>(matrix.size());
  std::vector<std::vector<int>> columns(rows);
  for (int n = 0; n < rows; ++n) columns[n] = filled_columns(matrix[n]);
  std::vector<int> order(rows);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return columns[a].size() > columns[b].size(); });

  PackedPrediction packed{{}, std::vector<int>(rows, -1)};
  std::vector<bool> occupied;
  int highest_base = -1;
  for (int n : order) {
    int base = -1;
    while (!fits(occupied, base, columns[n])) ++base;
    packed.bases[n] = base;
    highest_base = std::max(highest_base, base);
    size_t needed = static_cast<size_t>(base + terminal_count + 1);
    if (occupied.size() < needed) {
      occupied.resize(needed, false);
      packed.entries.resize(needed, 0);
    }
    for (int t : columns[n]) {
      occupied[base + t] = true;
      packed.entries[base + t] = matrix[n][t];
    }
  }
  packed.entries.resize(static_cast<size_t>(highest_base + terminal_count + 1), 0);
  return packed;
}

}  // namespace qor::grammargen

// FIRST and FOLLOW sets of a numbered grammar and its LL(1) prediction matrix.
//
// The matrix holds, for nonterminal n and lookahead terminal t, the entry that table 4 stores:
// rule + 1 when t begins the rule's body, -(rule + 1) when the body is nullable and t follows
// n, 0 when no rule applies. Two rules competing for one cell are an LL(1) conflict.
#pragma once

#include <vector>

#include "numbered_grammar.h"

namespace qor::grammargen {

struct Ll1Sets {
  std::vector<bool> nullable;             // [n]
  std::vector<std::vector<bool>> first;   // [n][t], t from 1 to terminal_count
  std::vector<std::vector<bool>> follow;  // [n][t]
};

using PredictionMatrix = std::vector<std::vector<int>>;  // [n][t]

// Nullable, FIRST and FOLLOW of every nonterminal; the end marker follows the start symbol.
Ll1Sets compute_ll1_sets(const Grammar& grammar);

// Throws GrammarError listing every conflicting cell with the competing rules.
PredictionMatrix build_prediction(const Grammar& grammar, const Ll1Sets& sets);

}  // namespace qor::grammargen

// The cheapest terminal string of every nonterminal, for the host's least-cost error repair
// (tables 14 and 15): the string that the nonterminal derives at the least total insertion cost.
// A terminal that may never be inserted counts as far dearer than any string without one, so a
// nonterminal gets a string with such a terminal only when it has no other (the start symbol,
// which ends in the end marker).
#pragma once

#include <vector>

#include "numbered_grammar.h"

namespace qor::grammargen {

// REQUIRES: every nonterminal is productive (check_productive passed).
// Returns [n] the terminals of n's cheapest string, first to last (empty for a nullable n).
std::vector<std::vector<int>> cheapest_strings(const Grammar& grammar);

}  // namespace qor::grammargen

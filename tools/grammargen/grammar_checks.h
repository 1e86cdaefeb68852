// Checks that a numbered grammar is one the tables can serve, before any table is built: every
// nonterminal derives some terminal string, every nonterminal is used from "start", and no
// nonterminal is left-recursive. LL(1) conflicts are found while predicting (ll1_analysis.h).
#pragma once

#include <vector>

#include "numbered_grammar.h"

namespace qor::grammargen {

// Throws GrammarError naming the nonterminals that derive no terminal string.
void check_productive(const Grammar& grammar);

// Throws GrammarError naming the nonterminals that cannot be reached from the start symbol.
void check_reachable(const Grammar& grammar);

// REQUIRES: nullable[n] tells whether nonterminal n derives the empty string.
// Throws GrammarError naming a cycle of nonterminals that each begin the next.
void check_left_recursion(const Grammar& grammar, const std::vector<bool>& nullable);

}  // namespace qor::grammargen

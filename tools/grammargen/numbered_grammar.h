// The grammar with every symbol numbered as the tables number them: terminals 1..19 token
// classes, 20..25 punctuation, keywords from 26 in unsigned-byte order of their texts, then the
// end marker "$$$"; nonterminals after it, the start symbol first and the others in order of
// definition; rules from 0, the start symbol's first and the others in source order (a <keyword>
// alternative gives one rule per keyword, in terminal order); actions from 1, one number per
// distinct kind and parameter list.
//
// Invariants: (1) terminal_names[t - 1] is the text of terminal t; (2) every item of a rule is a
// symbol number > 0 or -a for action a; (3) every terminal has an insertion and a deletion cost.
#pragma once

#include <string>
#include <vector>

#include "grammar_source.h"

namespace qor::grammargen {

struct Action {
  int kind = 0;              // GRAMMAR_ACTION_*
  std::vector<long> params;  // as written
};

struct Rule {
  int lhs = 0;             // nonterminal index (0-based)
  std::vector<int> items;  // symbols (> 0) and actions (< 0), first to last
  SourceLocation where;
};

struct Grammar {
  std::vector<std::string> terminal_names;     // [t - 1]
  std::vector<std::string> nonterminal_names;  // [n]
  std::vector<Rule> rules;
  std::vector<Action> actions;     // [a - 1]
  std::vector<int> insert_costs;   // [t - 1], GRAMMAR_COST_NEVER for never
  std::vector<int> delete_costs;   // [t - 1]
  static constexpr int start = 0;  // nonterminal index of "start"

  int terminal_count() const { return static_cast<int>(terminal_names.size()); }
  int end_marker() const { return terminal_count(); }
  int first_nonterminal() const { return terminal_count() + 1; }
  int nonterminal_count() const { return static_cast<int>(nonterminal_names.size()); }
  bool is_terminal(int item) const { return item > 0 && item <= terminal_count(); }
  bool is_nonterminal(int item) const { return item > terminal_count(); }
  int nonterminal_of(int item) const { return item - first_nonterminal(); }

  // Readable forms for messages and the listing: a terminal quoted (token classes by name), a
  // nonterminal by name, an action as {kind params}; a rule as "lhs : items".
  std::string item_text(int item) const;
  std::string rule_text(int rule) const;
};

// Numbers the source. Throws GrammarError on an undefined nonterminal, an unknown token class or
// action, a malformed keyword, or a terminal without costs.
Grammar number_grammar(const GrammarSource& source);

}  // namespace qor::grammargen

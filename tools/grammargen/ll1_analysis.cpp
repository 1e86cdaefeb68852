// FIRST, FOLLOW and prediction (see ll1_analysis.h). The sets are computed by iterating to a
// fixed point; actions are invisible to them.
#include "ll1_analysis.h"

#include <string>

namespace qor::grammargen {
namespace {

// Limits how many conflict descriptions the message prints. The total count is still reported,
// with a trailer for the rest.
constexpr size_t kConflictsShown = 20;

// Adds FIRST of items[from..] to into; returns true when that whole tail is nullable.
bool add_first_of_tail(const Grammar& grammar, const Ll1Sets& sets, const std::vector<int>& items, size_t from,
                       std::vector<bool>& into, bool& changed) {
  // Walks the tail from left to right. A terminal adds itself and ends the walk; a nonterminal
  // adds its whole FIRST set and ends the walk unless it is nullable. An empty tail, or one of
  // only actions, returns true. Example: for the tail b "x" with b nullable and FIRST(b)={y}, it
  // adds y and x and returns false.
  for (size_t i = from; i < items.size(); ++i) {
    int item = items[i];
    if (item < 0) continue;
    if (grammar.is_terminal(item)) {
      if (!into[item]) into[item] = changed = true;
      return false;
    }
    int n = grammar.nonterminal_of(item);
    // Terminals are numbered from 1, so index 0 of every set stays unused.
    for (int t = 1; t <= grammar.terminal_count(); ++t)
      if (sets.first[n][t] && !into[t]) into[t] = changed = true;
    if (!sets.nullable[n]) return false;
  }
  return true;
}

// Repeats over all rules until a pass adds no terminal and no nullable mark. The sets only grow
// and are bounded, so the loop ends.
void compute_nullable_and_first(const Grammar& grammar, Ll1Sets& sets) {
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule& rule : grammar.rules) {
      std::vector<bool>& first = sets.first[rule.lhs];
      bool nullable = add_first_of_tail(grammar, sets, rule.items, 0, first, changed);
      if (nullable && !sets.nullable[rule.lhs]) sets.nullable[rule.lhs] = changed = true;
    }
  }
}

void compute_follow(const Grammar& grammar, Ll1Sets& sets) {
  // Seeds FOLLOW(start) with the end marker. Every other FOLLOW entry comes from the rule bodies
  // below.
  sets.follow[grammar.start][grammar.end_marker()] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule& rule : grammar.rules)
      for (size_t i = 0; i < rule.items.size(); ++i) {
        if (!grammar.is_nonterminal(rule.items[i])) continue;
        std::vector<bool>& follow = sets.follow[grammar.nonterminal_of(rule.items[i])];
        // The FIRST set of whatever comes after this nonterminal goes into its FOLLOW. Only when
        // that remainder is nullable does FOLLOW of the rule's left side flow in as well.
        if (!add_first_of_tail(grammar, sets, rule.items, i + 1, follow, changed)) continue;
        for (int t = 1; t <= grammar.terminal_count(); ++t)
          if (sets.follow[rule.lhs][t] && !follow[t]) follow[t] = changed = true;
      }
  }
}

std::string conflict_text(const Grammar& grammar, int n, int t, int rule_a, int rule_b) {
  auto rule_line = [&](int r) {
    const SourceLocation& where = grammar.rules[r].where;
    return "\n  " + where.file + ":" + std::to_string(where.line) + ": " + grammar.rule_text(r);
  };
  return "\nLL(1) conflict in " + grammar.nonterminal_names[n] + " on lookahead " + grammar.item_text(t) +
         " between the rules" + rule_line(rule_a) + rule_line(rule_b);
}

}  // namespace

Ll1Sets compute_ll1_sets(const Grammar& grammar) {
  int n_count = grammar.nonterminal_count();
  std::vector<bool> no_terminals(grammar.terminal_count() + 1, false);
  Ll1Sets sets{std::vector<bool>(n_count, false), std::vector<std::vector<bool>>(n_count, no_terminals),
               std::vector<std::vector<bool>>(n_count, no_terminals)};
  compute_nullable_and_first(grammar, sets);
  compute_follow(grammar, sets);
  return sets;
}

PredictionMatrix build_prediction(const Grammar& grammar, const Ll1Sets& sets) {
  // Every cell starts at 0, meaning no rule applies. Rows are nonterminals and columns are
  // terminal numbers, with column 0 unused.
  PredictionMatrix matrix(grammar.nonterminal_count(), std::vector<int>(grammar.terminal_count() + 1, 0));
  std::vector<std::string> conflicts;
  // Fills an empty cell, or records a conflict and leaves the first rule in the cell. The stored
  // entry is turned back into a rule index (entry - 1 or -entry - 1) so the message can name both
  // rules.
  auto enter = [&](int n, int t, int rule, int entry) {
    int& cell = matrix[n][t];
    if (cell == 0) {
      cell = entry;
    } else {
      conflicts.push_back(conflict_text(grammar, n, t, cell > 0 ? cell - 1 : -cell - 1, rule));
    }
  };
  for (int r = 0; r < static_cast<int>(grammar.rules.size()); ++r) {
    const Rule& rule = grammar.rules[r];
    std::vector<bool> first(grammar.terminal_count() + 1, false);
    bool unused = false;
    // Computes FIRST of the whole body afresh for each rule. The helper requires a changed flag,
    // but nothing here reads it.
    bool nullable = add_first_of_tail(grammar, sets, rule.items, 0, first, unused);
    for (int t = 1; t <= grammar.terminal_count(); ++t) {
      if (first[t]) {
        enter(rule.lhs, t, r, r + 1);
      } else if (nullable && sets.follow[rule.lhs][t]) {
        enter(rule.lhs, t, r, -(r + 1));
      }
    }
  }
  if (!conflicts.empty()) {
    std::string message = std::to_string(conflicts.size()) + " LL(1) conflict(s):";
    // All conflicts are collected before the throw, so one run reports up to kConflictsShown of
    // them together.
    for (size_t i = 0; i < conflicts.size() && i < kConflictsShown; ++i) message += conflicts[i];
    if (conflicts.size() > kConflictsShown)
      message += "\n... and " + std::to_string(conflicts.size() - kConflictsShown) + " more";
    throw GrammarError(message);
  }
  return matrix;
}

}  // namespace qor::grammargen

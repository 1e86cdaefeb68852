// Structural checks of a numbered grammar (see grammar_checks.h). Each check reports every
// nonterminal at fault at once, so one run of the generator shows the whole problem.
#include "grammar_checks.h"

#include <functional>
#include <string>

namespace qor::grammargen {
namespace {

// Joins, with commas and in nonterminal index order, the names whose mark equals want. Callers
// pass want=false to list the failures, and an empty result means none failed.
std::string name_list(const Grammar& grammar, const std::vector<bool>& marked, bool want) {
  std::string names;
  for (int n = 0; n < grammar.nonterminal_count(); ++n)
    if (marked[n] == want) names += (names.empty() ? "" : ", ") + grammar.nonterminal_names[n];
  return names;
}

// Formats a location as file:line, the same prefix GrammarError builds, for the lines of a
// left-recursion report.
std::string where_text(const SourceLocation& where) { return where.file + ":" + std::to_string(where.line); }

}  // namespace

// Marks productive nonterminals until nothing changes. A rule makes its left side productive once
// every nonterminal in its body is already productive. Terminals and actions never block it, so an
// empty rule, or one of only terminals, counts at once. Each pass that changes something marks at
// least one new nonterminal, so the loop ends.
void check_productive(const Grammar& grammar) {
  std::vector<bool> productive(grammar.nonterminal_count(), false);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule& rule : grammar.rules) {
      if (productive[rule.lhs]) continue;
      bool all = true;
      for (int item : rule.items)
        if (grammar.is_nonterminal(item) && !productive[grammar.nonterminal_of(item)]) all = false;
      // The chained assignment sets both the mark and the changed flag. This forces another pass,
      // so rules that use this nonterminal are checked again.
      if (all) productive[rule.lhs] = changed = true;
    }
  }
  std::string unproductive = name_list(grammar, productive, false);
  if (!unproductive.empty())
    throw GrammarError("unproductive nonterminals (they derive no string of terminals): " + unproductive);
}

// Walks depth-first from the start symbol through the rule bodies. A nonterminal is marked when it
// is first pushed, so each one is expanded once even when many rules name it. Each pop scans all
// rules for that left side.
void check_reachable(const Grammar& grammar) {
  std::vector<bool> reached(grammar.nonterminal_count(), false);
  std::vector<int> pending = {grammar.start};
  reached[grammar.start] = true;
  while (!pending.empty()) {
    int n = pending.back();
    pending.pop_back();
    for (const Rule& rule : grammar.rules) {
      if (rule.lhs != n) continue;
      for (int item : rule.items) {
        if (!grammar.is_nonterminal(item) || reached[grammar.nonterminal_of(item)]) continue;
        reached[grammar.nonterminal_of(item)] = true;
        pending.push_back(grammar.nonterminal_of(item));
      }
    }
  }
  std::string unreachable = name_list(grammar, reached, false);
  if (!unreachable.empty()) throw GrammarError("unreachable nonterminals (not used from start): " + unreachable);
}

// Edge a -> b (through rule r) when b can begin a: it follows only actions and nullable
// nonterminals in r. A cycle of such edges is left recursion.
void check_left_recursion(const Grammar& grammar, const std::vector<bool>& nullable) {
  struct Edge {
    int to;
    int rule;
  };
  std::vector<std::vector<Edge>> edges(grammar.nonterminal_count());
  for (int r = 0; r < static_cast<int>(grammar.rules.size()); ++r)
    for (int item : grammar.rules[r].items) {
      // The body scan stops at the first terminal, since nothing after it can begin the rule.
      // Actions (negative items) are skipped because they consume no input.
      if (grammar.is_terminal(item)) break;
      if (item < 0) continue;
      int n = grammar.nonterminal_of(item);
      edges[grammar.rules[r].lhs].push_back({n, r});
      // A non-nullable nonterminal also ends the scan, but only after its own edge is added.
      // Example: for a : {end} b c d with b nullable and c not, the edges a->b and a->c are added,
      // but a->d is not.
      if (!nullable[n]) break;
    }

  enum class Mark { unseen, on_path, done };
  std::vector<Mark> marks(grammar.nonterminal_count(), Mark::unseen);
  std::vector<int> path_rules;  // rules along the current path
  // Three-state depth-first search: reaching a node that is still on_path closes a cycle.
  // path_rules mirrors the recursion with one rule per edge taken; it is pushed before the test
  // and popped after the child returns.
  std::function<void(int)> visit = [&](int n) {
    marks[n] = Mark::on_path;
    for (const Edge& edge : edges[n]) {
      path_rules.push_back(edge.rule);
      if (marks[edge.to] == Mark::on_path) {
        std::string cycle;
        // Steps back from the newest rule to the last one whose left side is edge.to, where the
        // cycle begins. The report then lists the rules from there up to the edge just taken.
        size_t first = path_rules.size();
        while (first > 0 && grammar.rules[path_rules[first - 1]].lhs != edge.to) --first;
        for (size_t i = first - 1; i < path_rules.size(); ++i)
          cycle += "\n  " + where_text(grammar.rules[path_rules[i]].where) + ": " + grammar.rule_text(path_rules[i]);
        throw GrammarError("left recursion: " + grammar.nonterminal_names[edge.to] +
                           " begins with itself through the rules" + cycle);
      }
      if (marks[edge.to] == Mark::unseen) visit(edge.to);
      path_rules.pop_back();
    }
    marks[n] = Mark::done;
  };
  for (int n = 0; n < grammar.nonterminal_count(); ++n)
    if (marks[n] == Mark::unseen) visit(n);
}

}  // namespace qor::grammargen

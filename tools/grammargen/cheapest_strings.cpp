// Cheapest terminal strings (see cheapest_strings.h).
//
// The cost of each nonterminal is found by relaxing all rules until nothing improves; each
// nonterminal remembers the rule of its last strict improvement. With costs that are never
// negative those remembered rules cannot form a cycle (a rule only wins with parts that were
// already cheaper than its left side), so expanding them terminates; the depth guard makes a
// broken promise an error instead of a hang.
#include "cheapest_strings.h"

#include <limits>

#include "qor/grammar.h"

namespace qor::grammargen {
namespace {

constexpr long kNeverCost = 100000;  // dearer than any string of ordinary terminals
constexpr long kUnknown = std::numeric_limits<long>::max();

class CheapestFinder {
 public:
  explicit CheapestFinder(const Grammar& grammar)
      : grammar_(grammar), cost_(grammar.nonterminal_count(), kUnknown), best_rule_(grammar.nonterminal_count(), -1) {}

  std::vector<std::vector<int>> run() {
    relax_until_stable();
    std::vector<std::vector<int>> strings(grammar_.nonterminal_count());
    for (int n = 0; n < grammar_.nonterminal_count(); ++n) expand(n, strings[n], 0);
    return strings;
  }

 private:
  const Grammar& grammar_;
  std::vector<long> cost_;
  std::vector<int> best_rule_;

  long terminal_cost(int t) const {
    int cost = grammar_.insert_costs[t - 1];
    return cost == GRAMMAR_COST_NEVER ? kNeverCost : cost;
  }

  long rule_cost(const Rule& rule) const {
    long sum = 0;
    for (int item : rule.items) {
      if (item < 0) continue;
      long part = grammar_.is_terminal(item) ? terminal_cost(item) : cost_[grammar_.nonterminal_of(item)];
      if (part == kUnknown) return kUnknown;
      sum += part;
    }
    return sum;
  }

  void relax_until_stable() {
    for (bool changed = true; changed;) {
      changed = false;
      for (int r = 0; r < static_cast<int>(grammar_.rules.size()); ++r) {
        const Rule& rule = grammar_.rules[r];
        long cost = rule_cost(rule);
        if (cost < cost_[rule.lhs]) {
          cost_[rule.lhs] = cost;
          best_rule_[rule.lhs] = r;
          changed = true;
        }
      }
    }
  }

  void expand(int n, std::vector<int>& out, int depth) const {
    if (depth > grammar_.nonterminal_count() || best_rule_[n] < 0)
      throw GrammarError("no cheapest string can be built for " + grammar_.nonterminal_names[n]);
    for (int item : grammar_.rules[best_rule_[n]].items) {
      if (grammar_.is_terminal(item)) out.push_back(item);
      if (grammar_.is_nonterminal(item)) expand(grammar_.nonterminal_of(item), out, depth + 1);
    }
  }
};

}  // namespace

std::vector<std::vector<int>> cheapest_strings(const Grammar& grammar) { return CheapestFinder(grammar).run(); }

}  // namespace qor::grammargen

// Implements the least-cost repair of a syntax error (see error_repair.h).
#include "host/lang/error_repair.h"

#include <algorithm>

namespace qor::lang {
namespace {

constexpr size_t kMaxCandidates = 64;    // equally cheap repairs tried
constexpr size_t kTrialTokens = 5;       // the kept token and the four after it
constexpr int kMaxTrialMoves = 10000;    // per trial; a real trial needs a few per token
constexpr long kMaxSearchSteps = 20000;  // nonterminals entered while seeking candidates

int add_costs(int a, int b) { return std::min(kRepairInfinity, a + b); }

}  // namespace

RepairCosts::RepairCosts(const GrammarTables& tables) : tables_(tables) {
  reach_.resize(tables.terminal_count() + 1);
  rules_of_.resize(tables.nonterminal_count());
  for (int r = 0; r < tables.rule_count(); ++r) {
    std::span<const int16_t> items = tables.rule_items(r);  // last to first
    rules_.emplace_back(items.rbegin(), items.rend());
    rules_of_[tables.rule_lhs(r)].push_back(r);
  }
  symbol_cost_.resize(tables.first_nonterminal() + tables.nonterminal_count(), kRepairInfinity);
  for (int t = 1; t <= tables.terminal_count(); ++t)
    if (tables.insert_cost(t) < tables.cost_never()) symbol_cost_[t] = tables.insert_cost(t);
  for (int n = 0; n < tables.nonterminal_count(); ++n) {
    int cost = 0;
    for (uint16_t t : tables.cheapest(n)) cost = add_costs(cost, symbol_cost_[t]);
    symbol_cost_[tables.first_nonterminal() + n] = cost;
  }
}

int RepairCosts::cheapest_cost(int symbol) const {
  return symbol < 0 ? 0 : symbol_cost_[symbol];  // actions cost nothing
}

const std::vector<int>& RepairCosts::reach_of(int terminal) {
  std::vector<int>& reach = reach_[terminal].nonterminal;
  if (!reach.empty()) return reach;
  reach.assign(tables_.nonterminal_count(), kRepairInfinity);
  // Relaxation: each round settles at least one more nonterminal, so n + 1 rounds suffice.
  for (int round = 0; round <= tables_.nonterminal_count(); ++round) {
    bool changed = false;
    for (int r = 0; r < tables_.rule_count(); ++r) {
      int& target = reach[tables_.rule_lhs(r)];
      int through = through_rule(r, terminal, reach);
      if (through < target) {
        target = through;
        changed = true;
      }
    }
    if (!changed) break;
  }
  // The rules through which each nonterminal lets the terminal through, with their cost.
  std::vector<std::vector<RuleReach>>& rules = reach_[terminal].rules;
  rules.resize(tables_.nonterminal_count());
  for (int n = 0; n < tables_.nonterminal_count(); ++n)
    for (int r : rules_of_[n]) {
      int cost = through_rule(r, terminal, reach);
      if (cost < kRepairInfinity) rules[n].push_back(RuleReach{r, cost});
    }
  return reach;
}

int RepairCosts::reach_cost(int symbol, int terminal) {
  if (tables_.is_terminal(symbol)) return symbol == terminal ? 0 : kRepairInfinity;
  return reach_of(terminal)[symbol - tables_.first_nonterminal()];
}

int RepairCosts::insertion_cost(const std::vector<int>& stack, int terminal) {
  int best = kRepairInfinity;
  int prefix = 0;
  for (size_t i = stack.size(); i-- > 0 && prefix < best;) {
    if (stack[i] < 0) continue;
    best = std::min(best, add_costs(prefix, reach_cost(stack[i], terminal)));
    prefix = add_costs(prefix, cheapest_cost(stack[i]));
  }
  return best;
}

bool RepairCosts::Candidates::full() const { return list.size() >= kMaxCandidates || steps_left <= 0; }

// Collects every least-cost way to let `terminal` through after `deletions` deleted tokens:
// complete the symbols above some stack index with their cheapest strings, then enter the
// symbol there.
void RepairCosts::collect(const std::vector<int>& stack, int terminal, size_t deletions, int deleted_cost,
                          Candidates& candidates) {
  std::vector<int> insertions;
  int prefix = deleted_cost;
  for (size_t i = stack.size(); i-- > 0 && prefix <= candidates.cost;) {
    int symbol = stack[i];
    if (symbol < 0) continue;
    enter(symbol, terminal, prefix, deletions, 0, insertions, candidates);
    append_cheapest(symbol, insertions);
    prefix = add_costs(prefix, cheapest_cost(symbol));
  }
}

// Collects every way of deriving, from `symbol`, a string of insertions followed by `terminal`
// at exactly the least cost (candidates.cost). Only least-cost ways are followed, so the search
// stays small. `insertions` holds what comes before and is left as it was found.
void RepairCosts::enter(int symbol, int terminal, int cost, size_t deletions, int depth, std::vector<int>& insertions,
                        Candidates& candidates) {
  if (tables_.is_terminal(symbol)) {
    if (symbol == terminal && cost == candidates.cost && !candidates.full())
      candidates.list.push_back(Candidate{deletions, insertions});
    return;
  }
  if (depth > kMaxRepairDepth || candidates.full() || add_costs(cost, reach_cost(symbol, terminal)) > candidates.cost)
    return;
  --candidates.steps_left;
  size_t mark = insertions.size();
  reach_of(terminal);
  for (const RuleReach& way : reach_[terminal].rules[symbol - tables_.first_nonterminal()]) {
    if (add_costs(cost, way.cost) > candidates.cost) continue;
    int before = cost;
    for (int item : rules_[way.rule]) {
      if (before > candidates.cost) break;
      if (item < 0) continue;
      if (add_costs(before, reach_cost(item, terminal)) <= candidates.cost)
        enter(item, terminal, before, deletions, depth + 1, insertions, candidates);
      append_cheapest(item, insertions);
      before = add_costs(before, cheapest_cost(item));
    }
    insertions.resize(mark);
  }
}

// The least cost of letting `terminal` through by rule r, given reach(n, terminal) for every n.
int RepairCosts::through_rule(int r, int terminal, const std::vector<int>& reach) const {
  int best = kRepairInfinity;
  int cost = 0;
  for (int item : rules_[r]) {
    if (cost >= best) break;
    if (item < 0) continue;
    int through = tables_.is_terminal(item) ? (item == terminal ? 0 : kRepairInfinity)
                                            : reach[item - tables_.first_nonterminal()];
    best = std::min(best, add_costs(cost, through));
    cost = add_costs(cost, cheapest_cost(item));
  }
  return best;
}

void RepairCosts::append_cheapest(int symbol, std::vector<int>& out) const {
  if (symbol < 0) return;
  if (tables_.is_terminal(symbol)) {
    out.push_back(symbol);
    return;
  }
  for (uint16_t t : tables_.cheapest(symbol - tables_.first_nonterminal())) out.push_back(t);
}

int RepairCosts::trial(std::vector<int> stack, const std::vector<int>& inserted, const std::vector<int>& real) const {
  int moves = 0;
  size_t total = inserted.size() + real.size();
  for (size_t k = 0; k < total; ++k) {
    int terminal = k < inserted.size() ? inserted[k] : real[k - inserted.size()];
    bool matched = false;
    while (!matched && !stack.empty() && ++moves < kMaxTrialMoves) {
      int top = stack.back();
      stack.pop_back();
      if (top < 0) continue;
      if (tables_.is_terminal(top)) {
        if (top != terminal) break;
        matched = true;
      } else {
        int rule = tables_.predict(top - tables_.first_nonterminal(), terminal);
        if (rule < 0) break;
        std::span<const int16_t> items = tables_.rule_items(rule);  // last to first
        stack.insert(stack.end(), items.begin(), items.end());
      }
    }
    if (!matched) return k < inserted.size() ? -1 : static_cast<int>(k - inserted.size());
  }
  return static_cast<int>(real.size());
}

bool RepairCosts::plan(const std::vector<int>& stack, const std::function<int(size_t)>& ahead, RepairPlan& plan) {
  // First the least cost, over the number of tokens deleted; then the repairs of that cost.
  std::vector<int> cost_after;  // [k]: the least cost when k tokens are deleted
  int least = kRepairInfinity;
  int deleted = 0;
  for (size_t k = 0; deleted <= least && deleted <= tables_.cost_limit(); ++k) {
    int terminal = ahead(k);
    cost_after.push_back(add_costs(deleted, insertion_cost(stack, terminal)));
    least = std::min(least, cost_after.back());
    int delete_cost = tables_.delete_cost(terminal);
    if (terminal == tables_.end_marker() || delete_cost >= tables_.cost_never()) break;
    deleted = add_costs(deleted, std::max(delete_cost, 1));
  }
  if (least > tables_.cost_limit()) return false;
  Candidates candidates;
  candidates.cost = least;
  candidates.steps_left = kMaxSearchSteps;
  deleted = 0;
  for (size_t k = 0; k < cost_after.size() && !candidates.full(); ++k) {
    int terminal = ahead(k);
    if (cost_after[k] == least) collect(stack, terminal, k, deleted, candidates);
    deleted = add_costs(deleted, std::max(tables_.delete_cost(terminal), 1));
  }
  int best_reach = 0;
  for (Candidate& candidate : candidates.list) {
    std::vector<int> real;
    for (size_t k = 0; k < kTrialTokens; ++k) real.push_back(ahead(candidate.deletions + k));
    int accepted = trial(stack, candidate.insertions, real);
    if (accepted < 1) continue;  // the repair must at least let the kept token through
    int reach = static_cast<int>(candidate.deletions) + accepted;
    if (reach > best_reach) {
      best_reach = reach;
      plan = RepairPlan{candidate.deletions, std::move(candidate.insertions), least};
    }
  }
  return best_reach > 0;
}

std::vector<int> expected_terminals(const GrammarTables& tables, const std::vector<int>& stack) {
  std::vector<bool> expected(tables.terminal_count() + 1, false);
  for (size_t i = stack.size(); i-- > 0;) {
    int symbol = stack[i];
    if (symbol < 0) continue;
    if (tables.is_terminal(symbol)) {
      expected[symbol] = true;
      break;
    }
    int n = symbol - tables.first_nonterminal();
    for (int t = 1; t <= tables.terminal_count(); ++t)
      if (tables.starts(n, t)) expected[t] = true;
    if (!tables.nullable(n)) break;
  }
  std::vector<int> out;
  for (int t = 1; t <= tables.terminal_count(); ++t)
    if (expected[t]) out.push_back(t);
  return out;
}

}  // namespace qor::lang

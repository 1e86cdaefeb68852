// Implements the least-cost repair of a syntax error (see error_repair.h).
#include "host/lang/error_repair.h"

#include <algorithm>

namespace qor::lang {
namespace {

constexpr size_t kMaxCandidates = 64;  // equally cheap repairs tried
constexpr size_t kTrialTokens = 5;     // the kept token and the four after it
constexpr int kMaxTrialMoves = 10000;  // per trial; a real trial needs a few per token

int add_costs(int a, int b) { return std::min(kRepairInfinity, a + b); }

}  // namespace

RepairCosts::RepairCosts(const GrammarTables& tables) : tables_(tables) {
  rules_of_.resize(tables.nonterminal_count());
  for (int r = 0; r < tables.rule_count(); ++r) {
    std::span<const int16_t> items = tables.rule_items(r);  // last to first
    rules_.emplace_back(items.rbegin(), items.rend());
    rules_of_[tables.rule_lhs(r)].push_back(r);
  }
  nonterminal_cost_.resize(tables.nonterminal_count());
  for (int n = 0; n < tables.nonterminal_count(); ++n) {
    int cost = 0;
    for (uint16_t t : tables.cheapest(n)) cost = add_costs(cost, cheapest_cost(t));
    nonterminal_cost_[n] = cost;
  }
}

int RepairCosts::cheapest_cost(int symbol) const {
  if (symbol < 0) return 0;  // an action
  if (tables_.is_terminal(symbol)) {
    int cost = tables_.insert_cost(symbol);
    return cost >= tables_.cost_never() ? kRepairInfinity : cost;
  }
  return nonterminal_cost_[symbol - tables_.first_nonterminal()];
}

const std::vector<RepairCosts::Reach>& RepairCosts::reach_of(int terminal) {
  auto found = reach_.find(terminal);
  if (found != reach_.end()) return found->second;
  std::vector<Reach> reach(tables_.nonterminal_count());
  // Relaxation: each round settles at least one more nonterminal, so n + 1 rounds suffice.
  for (int round = 0; round <= tables_.nonterminal_count(); ++round) {
    bool changed = false;
    for (int r = 0; r < tables_.rule_count(); ++r) {
      Reach& target = reach[tables_.rule_lhs(r)];
      const std::vector<int>& items = rules_[r];
      int prefix = 0;
      for (size_t i = 0; i < items.size() && prefix < kRepairInfinity; ++i) {
        int item = items[i];
        if (item < 0) continue;
        int through = tables_.is_terminal(item)
                          ? (item == terminal ? prefix : kRepairInfinity)
                          : add_costs(prefix, reach[item - tables_.first_nonterminal()].cost);
        if (through < target.cost) {
          target = Reach{through, r, static_cast<int>(i)};
          changed = true;
        }
        prefix = add_costs(prefix, cheapest_cost(item));
      }
    }
    if (!changed) break;
  }
  return reach_.emplace(terminal, std::move(reach)).first->second;
}

int RepairCosts::reach_cost(int symbol, int terminal) {
  if (tables_.is_terminal(symbol)) return symbol == terminal ? 0 : kRepairInfinity;
  return reach_of(terminal)[symbol - tables_.first_nonterminal()].cost;
}

void RepairCosts::Candidates::offer(const Candidate& candidate, int candidate_cost) {
  if (candidate_cost > cost) return;
  if (candidate_cost < cost) {
    cost = candidate_cost;
    list.clear();
  }
  if (list.size() < kMaxCandidates) list.push_back(candidate);
}

// Offers every way to let `terminal` through after `deletions` deleted tokens: complete the
// symbols above stack index i, then enter symbol i by one of its rules.
void RepairCosts::collect(const std::vector<int>& stack, int terminal, size_t deletions,
                          int deleted_cost, Candidates& candidates) {
  int prefix = deleted_cost;
  for (size_t i = stack.size(); i-- > 0 && prefix <= candidates.cost;) {
    int symbol = stack[i];
    if (symbol < 0) continue;
    if (tables_.is_terminal(symbol)) {
      if (symbol == terminal) candidates.offer({deletions, i, -1, -1}, prefix);
    } else if (add_costs(prefix, reach_cost(symbol, terminal)) <= candidates.cost) {
      for (int r : rules_of_[symbol - tables_.first_nonterminal()]) {
        const std::vector<int>& items = rules_[r];
        int before = prefix;
        for (size_t p = 0; p < items.size() && before <= candidates.cost; ++p) {
          if (items[p] < 0) continue;
          int cost = add_costs(before, reach_cost(items[p], terminal));
          if (cost < kRepairInfinity)
            candidates.offer({deletions, i, r, static_cast<int>(p)}, cost);
          before = add_costs(before, cheapest_cost(items[p]));
        }
      }
    }
    prefix = add_costs(prefix, cheapest_cost(symbol));
  }
}

void RepairCosts::append_cheapest(int symbol, std::vector<int>& out) const {
  if (symbol < 0) return;
  if (tables_.is_terminal(symbol)) {
    out.push_back(symbol);
    return;
  }
  for (uint16_t t : tables_.cheapest(symbol - tables_.first_nonterminal())) out.push_back(t);
}

// The terminals that `symbol` derives before `terminal` along the cheapest way.
bool RepairCosts::append_reach(int symbol, int terminal, int depth, std::vector<int>& out) {
  if (tables_.is_terminal(symbol)) return symbol == terminal;
  if (depth > kMaxRepairDepth) return false;
  const Reach& reach = reach_of(terminal)[symbol - tables_.first_nonterminal()];
  if (reach.rule < 0) return false;
  const std::vector<int>& items = rules_[reach.rule];
  for (int i = 0; i < reach.position; ++i) append_cheapest(items[i], out);
  return append_reach(items[reach.position], terminal, depth + 1, out);
}

bool RepairCosts::build(const std::vector<int>& stack, const Candidate& candidate, int terminal,
                        std::vector<int>& insertions) {
  insertions.clear();
  for (size_t i = stack.size() - 1; i > candidate.at; --i) append_cheapest(stack[i], insertions);
  if (candidate.rule < 0) return true;
  const std::vector<int>& items = rules_[candidate.rule];
  for (int i = 0; i < candidate.position; ++i) append_cheapest(items[i], insertions);
  return append_reach(items[candidate.position], terminal, 0, insertions);
}

int RepairCosts::trial(std::vector<int> stack, const std::vector<int>& inserted,
                       const std::vector<int>& real) const {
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

bool RepairCosts::plan(const std::vector<int>& stack, const std::function<int(size_t)>& ahead,
                       RepairPlan& plan) {
  Candidates candidates;
  int deleted = 0;
  for (size_t k = 0; deleted <= candidates.cost && deleted <= tables_.cost_limit(); ++k) {
    int terminal = ahead(k);
    collect(stack, terminal, k, deleted, candidates);
    int delete_cost = tables_.delete_cost(terminal);
    if (terminal == tables_.end_marker() || delete_cost >= tables_.cost_never()) break;
    deleted = add_costs(deleted, std::max(delete_cost, 1));
  }
  if (candidates.cost > tables_.cost_limit()) return false;
  int best_reach = 0;
  for (const Candidate& candidate : candidates.list) {
    std::vector<int> insertions, real;
    if (!build(stack, candidate, ahead(candidate.deletions), insertions)) continue;
    for (size_t k = 0; k < kTrialTokens; ++k) real.push_back(ahead(candidate.deletions + k));
    int accepted = trial(stack, insertions, real);
    if (accepted < 1) continue;  // the repair must at least let the kept token through
    int reach = static_cast<int>(candidate.deletions) + accepted;
    if (reach > best_reach) {
      best_reach = reach;
      plan = RepairPlan{candidate.deletions, std::move(insertions), candidates.cost};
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

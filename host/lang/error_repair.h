// Implements the least-cost repair of a syntax error: which tokens to delete and which
// terminals to insert so that the parse can go on, at the least total cost under the grammar's
// cost limit.
//
// Costs come from the tables: deleting terminal t costs delete_costs[t], inserting it
// insert_costs[t], and completing a nonterminal costs the insertion of its cheapest string.
// For the token a that the repair lets through, the cost of reaching it from a nonterminal n is
//   reach(n, a) = min over rules n -> Y1 .. Yk and positions i of
//                 cheapest(Y1) + ... + cheapest(Yi-1) + reach(Yi, a),    reach(a, a) = 0,
// found by relaxation (Bellman-Ford; all costs are non-negative). From the parse stack X1 X2 ...
// (X1 on top) an insertion before a completes X1 .. Xj-1 with their cheapest strings and then
// enters Xj by one of its rules. The repair tries to delete 0, 1, 2, ... tokens while the
// deletions alone still cost less than the best repair found, and inserts before the first
// token kept.
//
// Several repairs often cost the same (LAG x can become ID LAG x or ALIGNDATE LAG x): every
// way of entering the stack's symbols that reaches the kept token at the least cost is a
// candidate. Each candidate is tried on a copy of the stack against the next few tokens, and
// the one that lets the most of them through wins; a tie goes to the first found. So the least
// cost decides, and the tokens that follow only choose among equally cheap repairs.
//
// Invariants: (1) a chosen insertion, followed by the kept token, was accepted by the trial on
// the stack, so the parser accepts it without a new error; (2) planning always ends: each
// deletion adds a cost of at least 1 or stops the search, the search stops at the end marker,
// the candidates are sought at most `kMaxRepairDepth` rules deep and with a bounded number of
// steps, and trials are bounded.
// Costs of "never" count as infinite.
#pragma once

#include <functional>
#include <vector>

#include "host/lang/grammar_tables.h"

namespace qor::lang {

constexpr int kRepairInfinity = 1 << 20;
constexpr int kMaxRepairDepth = 256;

struct RepairPlan {
  size_t deletions = 0;         // real tokens to delete, the current one first
  std::vector<int> insertions;  // terminals to insert before the first token kept
  int cost = 0;
};

// The repair costs of one grammar. reach(., a) is computed when first needed and kept, so a
// grammar pays for each terminal at most once.
class RepairCosts {
 public:
  explicit RepairCosts(const GrammarTables& tables);

  // Cost of inserting the symbol (a terminal, or a nonterminal's cheapest string).
  int cheapest_cost(int symbol) const;

  // Plans the repair for `stack` (items, top last; actions are negative and cost nothing).
  // `ahead(k)` is the terminal of the k-th real token from the current one (the end marker for
  // ever once it is reached). False when no repair costs at most the grammar's cost limit.
  bool plan(const std::vector<int>& stack, const std::function<int(size_t)>& ahead, RepairPlan& plan);

 private:
  struct RuleReach {
    int rule;
    int cost;  // of letting the terminal through by this rule
  };
  struct TerminalReach {
    std::vector<int> nonterminal;               // [n]: reach(n, terminal)
    std::vector<std::vector<RuleReach>> rules;  // [n]: the rules of n that let it through
  };
  // A repair: delete `deletions` tokens, then insert `insertions`.
  struct Candidate {
    size_t deletions;
    std::vector<int> insertions;
  };
  struct Candidates {
    int cost = kRepairInfinity;   // the least cost, which every candidate has
    std::vector<Candidate> list;  // in the order found
    long steps_left = 0;          // bounds the search for them
    bool full() const;
  };

  const std::vector<int>& reach_of(int terminal);
  int reach_cost(int symbol, int terminal);
  // The least cost of an insertion from `stack` after which `terminal` is accepted.
  int insertion_cost(const std::vector<int>& stack, int terminal);
  void collect(const std::vector<int>& stack, int terminal, size_t deletions, int deleted_cost, Candidates& candidates);
  void enter(int symbol, int terminal, int cost, size_t deletions, int depth, std::vector<int>& insertions,
             Candidates& candidates);
  int through_rule(int rule, int terminal, const std::vector<int>& reach) const;
  void append_cheapest(int symbol, std::vector<int>& out) const;
  // How many of `real` the stack accepts after `inserted`; -1 when it refuses an inserted one.
  int trial(std::vector<int> stack, const std::vector<int>& inserted, const std::vector<int>& real) const;

  const GrammarTables& tables_;
  std::vector<std::vector<int>> rules_;     // each rule's items, first to last
  std::vector<std::vector<int>> rules_of_;  // the rules of each nonterminal
  std::vector<int> symbol_cost_;            // [symbol]: cost of inserting it (a
                                            // nonterminal: its cheapest string)
  std::vector<TerminalReach> reach_;        // [terminal], empty until first needed
};

// The terminals that the stack accepts next without any repair, in terminal order.
std::vector<int> expected_terminals(const GrammarTables& tables, const std::vector<int>& stack);

}  // namespace qor::lang

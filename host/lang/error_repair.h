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
// Several repairs often cost the same (LAG x can become ID LAG x or ALIGNDATE LAG x). Each of
// these candidates is tried on a copy of the stack against the next few tokens, and the one
// that lets the most of them through wins; a tie goes to the first found. So the least cost
// decides, and the tokens that follow only choose among equally cheap repairs.
//
// Invariants: (1) a chosen insertion, followed by the kept token, was accepted by the trial on
// the stack, so the parser accepts it without a new error; (2) planning always ends: each
// deletion adds a cost of at least 1 or stops the search, the search stops at the end marker,
// an insertion is rebuilt along at most `kMaxRepairDepth` rules, and trials are bounded.
// Costs of "never" count as infinite.
#pragma once

#include <functional>
#include <map>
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
  bool plan(const std::vector<int>& stack, const std::function<int(size_t)>& ahead,
            RepairPlan& plan);

 private:
  struct Reach {
    int cost = kRepairInfinity;
    int rule = -1;      // the rule that achieves the cost
    int position = -1;  // index in the rule's items, first to last
  };
  // A repair: delete `deletions` tokens, complete the stack above index `at`, then enter the
  // symbol at `at` by `rule` up to item `position` (rule -1: the symbol is the kept terminal).
  struct Candidate {
    size_t deletions;
    size_t at;
    int rule;
    int position;
  };
  struct Candidates {
    int cost = kRepairInfinity;
    std::vector<Candidate> list;  // all of that cost, in the order found
    void offer(const Candidate& candidate, int candidate_cost);
  };

  const std::vector<Reach>& reach_of(int terminal);
  int reach_cost(int symbol, int terminal);
  void collect(const std::vector<int>& stack, int terminal, size_t deletions, int deleted_cost,
               Candidates& candidates);
  bool build(const std::vector<int>& stack, const Candidate& candidate, int terminal,
             std::vector<int>& insertions);
  void append_cheapest(int symbol, std::vector<int>& out) const;
  bool append_reach(int symbol, int terminal, int depth, std::vector<int>& out);
  // How many of `real` the stack accepts after `inserted`; -1 when it refuses an inserted one.
  int trial(std::vector<int> stack, const std::vector<int>& inserted,
            const std::vector<int>& real) const;

  const GrammarTables& tables_;
  std::vector<std::vector<int>> rules_;        // each rule's items, first to last
  std::vector<std::vector<int>> rules_of_;     // the rules of each nonterminal
  std::vector<int> nonterminal_cost_;          // cost of each nonterminal's cheapest string
  std::map<int, std::vector<Reach>> reach_;    // terminal -> reach(n, terminal) for every n
};

// The terminals that the stack accepts next without any repair, in terminal order.
std::vector<int> expected_terminals(const GrammarTables& tables, const std::vector<int>& stack);

}  // namespace qor::lang

// Implements the host's checked view over the 15 tables of a module's GrammarDescriptor.
//
// The host reads a module's statement grammar only through this view. `GrammarTables::make`
// follows every index the parser will use (rule numbers in the prediction table, rule items,
// action numbers and their parameter lists, terminal texts, cheapest strings) and refuses a
// damaged or foreign table set with a reason instead of reading it out of bounds. The
// descriptor carries no entry counts for most tables, so the counts are derived: the rule count
// from the largest rule number the prediction table names, the nonterminal and action counts
// from the largest ones the rules name.
//
// Invariants:
//  (1) every accessor stays inside the tables for the arguments its REQUIRES line names;
//  (2) the keyword terminals (GRAMMAR_FIRST_KEYWORD .. end_marker() - 1) have texts in strictly
//      ascending unsigned-byte order, so `keyword` finds one by binary search.
// The tables belong to the module; the view only points into them and must not outlive them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qor/grammar.h"

namespace qor::lang {

class GrammarTables {
 public:
  // The view over `descriptor`'s tables, or null with `reason` set when they are unusable.
  static std::unique_ptr<GrammarTables> make(const GrammarDescriptor& descriptor, std::string& reason);

  const GrammarDescriptor& descriptor() const { return *d_; }

  int terminal_count() const { return terminal_count_; }
  int end_marker() const { return terminal_count_; }  // the "$$$" terminal
  int first_nonterminal() const { return first_nonterminal_; }
  int nonterminal_count() const { return nonterminal_count_; }
  int rule_count() const { return rule_count_; }
  int start_symbol() const { return first_nonterminal_; }

  bool is_terminal(int symbol) const { return symbol >= 1 && symbol <= terminal_count_; }
  bool is_nonterminal(int symbol) const {
    return symbol >= first_nonterminal_ && symbol < first_nonterminal_ + nonterminal_count_;
  }
  bool is_keyword(int terminal) const { return terminal >= GRAMMAR_FIRST_KEYWORD && terminal < terminal_count_; }

  // The rule that nonterminal n (0-based) predicts on terminal t, or -1 for a syntax error.
  // REQUIRES: 0 <= n < nonterminal_count(), is_terminal(t).
  int predict(int n, int t) const;
  // True when t starts a string that n derives (a prediction of the "starts" kind).
  bool starts(int n, int t) const;

  // Rule r's items, LAST TO FIRST as table 1 stores them. REQUIRES: 0 <= r < rule_count().
  std::span<const int16_t> rule_items(int r) const;
  int rule_lhs(int r) const { return d_->rule_lhs[r]; }

  // Action a's kind and parameters. REQUIRES: 1 <= a <= action_count().
  int action_count() const { return action_count_; }
  int action_kind(int a) const { return d_->action_kinds[a - 1]; }
  std::span<const int16_t> action_params(int a) const;

  // Terminal t's text (keywords, punctuation, token-class names, "$$$"). REQUIRES: is_terminal(t).
  std::string_view text(int t) const;
  // The keyword terminal whose text is `upper_word`, or 0. Only keywords are searched, so the
  // token-class names (DATE, TIME, ...) never match.
  int keyword(std::string_view upper_word) const;

  int insert_cost(int t) const { return d_->insert_costs[t - 1]; }
  int delete_cost(int t) const { return d_->delete_costs[t - 1]; }
  int cost_never() const { return d_->cost_never; }
  int cost_limit() const { return d_->cost_limit; }

  // Nonterminal n's cheapest terminal string (empty for a nullable one).
  std::span<const uint16_t> cheapest(int n) const;
  bool nullable(int n) const { return cheapest(n).empty(); }

 private:
  explicit GrammarTables(const GrammarDescriptor& d) : d_(&d) {}
  bool check(std::string& reason);
  bool check_prediction(std::string& reason);
  bool check_rules(std::string& reason);
  bool check_actions(std::string& reason);
  bool check_texts(std::string& reason);
  bool check_cheapest(std::string& reason);

  const GrammarDescriptor* d_;
  int terminal_count_ = 0;
  int first_nonterminal_ = 0;
  int nonterminal_count_ = 0;
  int rule_count_ = 0;
  int action_count_ = 0;
};

}  // namespace qor::lang

// Implements the checked view over a grammar descriptor's tables (see grammar_tables.h).
#include "host/lang/grammar_tables.h"

#include <algorithm>
#include <cstdlib>

namespace qor::lang {
namespace {

// Limits far above any real grammar: a table that exceeds them is damaged.
constexpr int kMaxRuleItems = 255;
// Bounds on the parameter count of each action and on the descriptor's cost limit, tested by
// check_actions and check.
constexpr int kMaxActionParams = 32;
constexpr int kMaxCostLimit = 1000;

// Orders by unsigned byte, and a text that is a prefix of the other sorts first: "AB" against
// "ABC" gives -1. check_texts and keyword rely on this same order.
int compare_bytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Builds the view and runs every check before handing it out; on a failure `reason` holds the
// first problem found and the caller gets null.
std::unique_ptr<GrammarTables> GrammarTables::make(const GrammarDescriptor& descriptor, std::string& reason) {
  std::unique_ptr<GrammarTables> tables(new GrammarTables(descriptor));
  if (!tables->check(reason)) return nullptr;
  return tables;
}

bool GrammarTables::check(std::string& reason) {
  const GrammarDescriptor& d = *d_;
  if (d.version != GRAMMAR_DESCRIPTOR_VERSION) {
    reason = "the grammar descriptor has version " + std::to_string(d.version) + ", not " +
             std::to_string(GRAMMAR_DESCRIPTOR_VERSION);
    return false;
  }
  // The position in this list, counted from 1, is the table number the message reports.
  const void* tables[] = {d.rule_items,     d.rule_starts,         d.rule_lhs,      d.predict,         d.predict_base,
                          d.action_kinds,   d.action_param_starts, d.action_params, d.texts,           d.text_starts,
                          d.text_terminals, d.delete_costs,        d.insert_costs,  d.cheapest_starts, d.cheapest};
  for (size_t i = 0; i < std::size(tables); ++i) {
    if (tables[i] == nullptr) {
      reason = "table " + std::to_string(i + 1) + " of the grammar is missing";
      return false;
    }
  }
  terminal_count_ = d.terminal_count;
  first_nonterminal_ = d.first_nonterminal;
  // Nonterminals must be numbered after every terminal, and the prediction table must hold at
  // least one entry.
  if (terminal_count_ < GRAMMAR_FIRST_KEYWORD || first_nonterminal_ <= terminal_count_ || d.predict_entries == 0 ||
      d.cost_limit > kMaxCostLimit) {
    reason = "the grammar descriptor's counts are inconsistent";
    return false;
  }
  // The order matters: check_prediction sets rule_count_, which check_rules reads, and check_rules
  // sets the action and nonterminal counts the later checks loop over. && stops at the first
  // failure, keeping its reason.
  return check_prediction(reason) && check_rules(reason) && check_actions(reason) && check_texts(reason) &&
         check_cheapest(reason);
}

// The rule count is the largest rule the prediction table names.
bool GrammarTables::check_prediction(std::string& reason) {
  // Entries hold a rule number plus one, with a sign, so the largest magnitude is the count: an
  // entry of -7 names rule 6 and makes the count at least 7.
  for (int i = 0; i < d_->predict_entries; ++i)
    rule_count_ = std::max(rule_count_, std::abs(static_cast<int>(d_->predict[i])));
  if (rule_count_ == 0) {
    reason = "the prediction table predicts no rule";
    return false;
  }
  return true;
}

// Derives the nonterminal and action counts from the rules and checks every item.
bool GrammarTables::check_rules(std::string& reason) {
  int max_nonterminal = -1;
  for (int r = 0; r < rule_count_; ++r) {
    max_nonterminal = std::max(max_nonterminal, static_cast<int>(d_->rule_lhs[r]));
    // Each rule's items sit after a count at rule_starts[r], the layout rule_items reads.
    int count = d_->rule_items[d_->rule_starts[r]];
    if (count < 0 || count > kMaxRuleItems) {
      reason = "rule " + std::to_string(r) + " has " + std::to_string(count) + " items";
      return false;
    }
    for (int16_t item : rule_items(r)) {
      // Actions are numbered -1, -2, ..., so the most negative item gives the action count.
      if (item < 0) {
        action_count_ = std::max(action_count_, -static_cast<int>(item));
      } else if (item >= first_nonterminal_) {
        max_nonterminal = std::max(max_nonterminal, item - first_nonterminal_);
      } else if (item == 0 || item > terminal_count_) {
        reason = "rule " + std::to_string(r) + " names symbol " + std::to_string(item) +
                 ", which is neither a terminal nor a nonterminal";
        return false;
      }
    }
  }
  nonterminal_count_ = max_nonterminal + 1;
  // Items are int16_t, so every nonterminal's symbol number must fit in one.
  if (first_nonterminal_ + nonterminal_count_ > INT16_MAX) {
    reason = "the grammar has more symbols than its tables can number";
    return false;
  }
  for (int n = 0; n < nonterminal_count_; ++n) {
    long base = d_->predict_base[n];
    // A row is read at base + t for terminals t from 1 to terminal_count_, so both ends of that
    // span must lie in the table.
    if (base + 1 < 0 || base + terminal_count_ >= d_->predict_entries) {
      reason = "the prediction row of nonterminal " + std::to_string(n) + " lies outside its table";
      return false;
    }
  }
  return true;
}

bool GrammarTables::check_actions(std::string& reason) {
  for (int a = 1; a <= action_count_; ++a) {
    int count = d_->action_params[d_->action_param_starts[a - 1]];
    if (count < 0 || count > kMaxActionParams) {
      reason = "action " + std::to_string(a) + " has " + std::to_string(count) + " parameters";
      return false;
    }
  }
  return true;
}

bool GrammarTables::check_texts(std::string& reason) {
  for (int t = 1; t <= terminal_count_; ++t) {
    // The text table must list terminal t at position t - 1, and no terminal's text may be empty.
    if (d_->text_terminals[t - 1] != t || text(t).empty()) {
      reason = "the text of terminal " + std::to_string(t) + " is missing";
      return false;
    }
  }
  // Keywords must ascend strictly, which also excludes duplicates, since keyword() binary-searches
  // this same span.
  for (int t = GRAMMAR_FIRST_KEYWORD; t + 1 < terminal_count_; ++t) {
    if (compare_bytes(text(t), text(t + 1)) >= 0) {
      reason = "the keyword texts are not in ascending byte order at \"" + std::string(text(t + 1)) + "\"";
      return false;
    }
  }
  return true;
}

bool GrammarTables::check_cheapest(std::string& reason) {
  for (int n = 0; n < nonterminal_count_; ++n) {
    long start = d_->cheapest_starts[n];
    // The count at `start` and the entries after it must both lie inside the table.
    if (start >= d_->cheapest_entries || start + 1 + d_->cheapest[start] > d_->cheapest_entries) {
      reason = "the cheapest string of nonterminal " + std::to_string(n) + " lies outside its table";
      return false;
    }
    for (uint16_t t : cheapest(n)) {
      if (!is_terminal(t)) {
        reason = "the cheapest string of nonterminal " + std::to_string(n) + " holds a symbol that is not a terminal";
        return false;
      }
    }
  }
  return true;
}

// Entry 0 means no rule; either sign names rule |e| - 1, so -5 names rule 4.
int GrammarTables::predict(int n, int t) const {
  int e = d_->predict[d_->predict_base[n] + t];
  if (e == 0) return -1;
  int rule = std::abs(e) - 1;
  // Rows overlap: an entry belongs to this row only when its rule has n on the left.
  return rule_lhs(rule) == n ? rule : -1;
}

// Unlike predict, only a positive entry counts here, with the same ownership test for overlapping
// rows.
bool GrammarTables::starts(int n, int t) const {
  int e = d_->predict[d_->predict_base[n] + t];
  return e > 0 && rule_lhs(e - 1) == n;
}

std::span<const int16_t> GrammarTables::rule_items(int r) const {
  const int16_t* at = d_->rule_items + d_->rule_starts[r];
  return {at + 1, static_cast<size_t>(at[0])};
}

std::span<const int16_t> GrammarTables::action_params(int a) const {
  const int16_t* at = d_->action_params + d_->action_param_starts[a - 1];
  return {at + 1, static_cast<size_t>(at[0])};
}

// The length is one prefix byte, so a text holds at most 255 bytes.
std::string_view GrammarTables::text(int t) const {
  const uint8_t* at = d_->texts + d_->text_starts[t - 1];
  return {reinterpret_cast<const char*>(at + 1), at[0]};
}

// Matching is byte for byte against the stored texts; the result 0, never a terminal number, means
// the word is no keyword.
int GrammarTables::keyword(std::string_view upper_word) const {
  int low = GRAMMAR_FIRST_KEYWORD, high = terminal_count_ - 1;
  while (low <= high) {
    int mid = low + (high - low) / 2;
    int c = compare_bytes(text(mid), upper_word);
    if (c == 0) return mid;
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return 0;
}

std::span<const uint16_t> GrammarTables::cheapest(int n) const {
  const uint16_t* at = d_->cheapest + d_->cheapest_starts[n];
  return {at + 1, at[0]};
}

}  // namespace qor::lang

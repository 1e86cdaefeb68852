// The test recogniser (see table_recogniser.h). It reads the tables exactly as their format in
// qor/grammar.h describes them, and nothing else: rule bodies last to first, prediction rows
// that overlap and only count when the predicted rule's left side is the row's nonterminal.
#include "table_recogniser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace qor::grammar_test {
namespace {

constexpr size_t kStepLimit = 100000;  // a faulty table must fail the test, not hang it

// Performs a lower-bound binary search over the keyword texts, which must be sorted in std::string
// order, and returns 0 when no keyword matches. If upper sorts after every keyword, low stops at
// the last keyword and the equality test fails.
int keyword_terminal(const StatementGrammar& grammar, const std::string& upper) {
  int low = GRAMMAR_FIRST_KEYWORD;
  int high = static_cast<int>(grammar.terminal_count) - 1;  // the end marker is no keyword
  while (low < high) {
    int middle = (low + high) / 2;
    if (terminal_text(grammar, middle) < upper) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low < static_cast<int>(grammar.terminal_count) && terminal_text(grammar, low) == upper
             ? static_cast<int>(grammar.text_terminals[low - 1])
             : 0;
}

// Action numbers start at 1. The parameter list has a count followed by that many values.
ActionCall action_call(const StatementGrammar& grammar, int action, size_t matched) {
  ActionCall call{grammar.action_kinds[action - 1], {}, matched};
  const int16_t* list = grammar.action_params + grammar.action_param_starts[action - 1];
  call.params.assign(list + 1, list + 1 + list[0]);
  return call;
}

// The rule predicted for nonterminal n on lookahead t, or -1 for a syntax error.
int predicted_rule(const StatementGrammar& grammar, int n, int t) {
  // The index is computed in long so that a negative base is caught here rather than read through.
  long at = static_cast<long>(grammar.predict_base[n]) + t;
  if (at < 0 || at >= static_cast<long>(grammar.predict_count))
    throw std::out_of_range("prediction index outside table 4");
  int entry = grammar.predict[at];
  if (entry == 0) return -1;
  // The sign of an entry is ignored, and the entry names rule abs(entry) - 1, so -5 gives rule 4.
  // Because rows overlap, an entry whose rule has a different left side belongs to another row and
  // counts as an error.
  int rule = std::abs(entry) - 1;
  return grammar.rule_lhs[rule] == n ? rule : -1;
}

}  // namespace

// Terminals are numbered from 1. Each text starts with a length byte, followed by that many bytes.
std::string terminal_text(const StatementGrammar& grammar, int terminal) {
  const uint8_t* text = grammar.texts + grammar.text_starts[terminal - 1];
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

int terminal_of(const StatementGrammar& grammar, const std::string& word) {
  static const std::string punctuation = "()-/:=";
  // The six punctuation marks take consecutive numbers from GRAMMAR_PUNCT_LPAREN in the order of
  // this string, so "/" maps to GRAMMAR_PUNCT_LPAREN + 3.
  if (word == ";") return GRAMMAR_TOKEN_ENDJB;
  if (word.size() == 1 && punctuation.find(word[0]) != std::string::npos)
    return GRAMMAR_PUNCT_LPAREN + static_cast<int>(punctuation.find(word[0]));
  if (word.size() > 2 && word.front() == '<' && word.back() == '>') {
    std::string name = word.substr(1, word.size() - 2);
    // A <CLASS> name is looked up only among the first GRAMMAR_TOKEN_CLASS_COUNT terminals, so a
    // keyword written in angle brackets is rejected.
    for (int t = 1; t <= GRAMMAR_TOKEN_CLASS_COUNT; ++t)
      if (terminal_text(grammar, t) == name) return t;
    throw std::invalid_argument("no token class " + name);
  }
  std::string upper = word;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  int keyword = keyword_terminal(grammar, upper);
  return keyword ? keyword : GRAMMAR_TOKEN_NAMEX;
}

std::vector<int> tokens_from(const StatementGrammar& grammar, const std::string& text) {
  std::istringstream in(text);
  std::vector<int> tokens;
  for (std::string word; in >> word;) tokens.push_back(terminal_of(grammar, word));
  return tokens;
}

// Stack entries are negative for actions, below first_nonterminal for terminals, and otherwise
// nonterminals. Processing stops at the first mismatch, keeping the actions recorded so far.
Recognition recognise(const StatementGrammar& grammar, const std::vector<int>& tokens) {
  std::vector<int> input = tokens;
  // Appending the end marker means that acceptance requires every token to be consumed.
  input.push_back(static_cast<int>(grammar.terminal_count));
  Recognition result;
  std::vector<int> stack = {static_cast<int>(grammar.first_nonterminal)};
  // This is an alias, so a rejected input still reports how far matching got.
  size_t& at = result.tokens_matched;
  for (size_t step = 0; !stack.empty() && step < kStepLimit; ++step) {
    int top = stack.back();
    stack.pop_back();
    if (top < 0) {
      result.actions.push_back(action_call(grammar, -top, at));
    } else if (top < static_cast<int>(grammar.first_nonterminal)) {
      if (at >= input.size() || input[at] != top) return result;
      ++at;
    } else {
      if (at >= input.size()) return result;
      int rule = predicted_rule(grammar, top - static_cast<int>(grammar.first_nonterminal), input[at]);
      if (rule < 0) return result;
      const int16_t* body = grammar.rule_items + grammar.rule_starts[rule];
      stack.insert(stack.end(), body + 1, body + 1 + body[0]);  // last item deepest
    }
  }
  // Acceptance is also false when the step limit stops the loop while the stack still holds
  // symbols.
  result.accepted = stack.empty() && at == input.size();
  return result;
}

}  // namespace qor::grammar_test

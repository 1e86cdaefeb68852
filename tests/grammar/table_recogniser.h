// A tiny LL(1) recogniser driven by a StatementGrammar, for the grammar tests: it predicts and
// matches over token numbers built by hand and records the actions it passes, so a test can prove
// that the generated tables parse (or refuse) a statement and see what the host would be told.
//
// Token notation for tokens_from: words separated by blanks; ";" is ENDJB; ( ) - / : = are
// punctuation; <CLASS> is the token class of that name (<INT>, <DATE>, <QS>, ...); any other word
// is the keyword of that text (upper-cased) when the language has one, else NAMEX.
#pragma once

#include <string>
#include <vector>

#include "qor/grammar.h"

namespace qor::grammar_test {

struct ActionCall {
  int kind = 0;  // GRAMMAR_ACTION_*
  std::vector<int> params;
  size_t tokens_matched = 0;  // tokens matched before the action ran
};

struct Recognition {
  bool accepted = false;
  size_t tokens_matched = 0;  // end marker included when accepted
  std::vector<ActionCall> actions;
};

// The terminal number of a word in the notation above. Throws std::invalid_argument for an
// unknown <CLASS>.
int terminal_of(const StatementGrammar& grammar, const std::string& word);

std::vector<int> tokens_from(const StatementGrammar& grammar, const std::string& text);

// The text of terminal t, read from tables 9 and 10.
std::string terminal_text(const StatementGrammar& grammar, int terminal);

// Recognises tokens followed by the end marker, starting from the start symbol.
Recognition recognise(const StatementGrammar& grammar, const std::vector<int>& tokens);

}  // namespace qor::grammar_test

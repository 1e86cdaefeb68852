// Expansion of one line of an options table into grammar alternatives.
//
// A line names an option and its aliases and says what the option sets:
//     NAME ALIAS... bit N                      a flag
//     NAME= ALIAS=... slot N FORM [callback K] a value read in FORM and stored in slot N
// Each name becomes one alternative of the table's nonterminal, so the first keyword of an
// alternative is the option's name as written. The forms, and the nonterminals they read
// through, are listed at the top of grammar/zep.grammar.
#pragma once

#include <string>
#include <vector>

#include "grammar_source.h"

namespace qor::grammargen {

// REQUIRES: words holds the line's words, comments removed, at least one word.
// Returns one alternative per option name; throws GrammarError naming the line otherwise.
std::vector<SourceAlternative> expand_option_line(const std::vector<std::string>& words, const SourceLocation& where);

}  // namespace qor::grammargen

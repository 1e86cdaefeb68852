// Reading a .grammar file (and the files it includes) into a GrammarSource.
//
// The reader checks the form of the file only: spelling of items, balanced rules, options
// tables, cost lines, definitions made once (or replaced on purpose). Whether the grammar is
// well formed as a grammar is checked after numbering (grammar_checks.h, ll1_analysis.h).
#pragma once

#include <string>

#include "grammar_source.h"

namespace qor::grammargen {

// Reads path and its includes. Throws GrammarError with file and line on any fault.
GrammarSource read_grammar_source(const std::string& path);

}  // namespace qor::grammargen

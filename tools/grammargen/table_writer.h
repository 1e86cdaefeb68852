// Writing the generated tables: the C++ source that a grammar library compiles, and a plain-text
// listing of the numbered grammar for whoever reads a parser trace (rule and symbol numbers with
// their source spelling).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "numbered_grammar.h"
#include "statement_tables.h"

namespace qor::grammargen {

// Writes constant tables and the two definitions qor_grammar_<variant> (a StatementGrammar) and
// qor_grammar_<variant>_template (a GrammarDescriptor). REQUIRES: variant is an identifier.
void write_table_source(std::ostream& out, const StatementTables& tables, const std::string& variant,
                        const std::string& source_name);

// Writes the listing: terminals with costs, nonterminals, rules and actions, all numbered.
void write_listing(std::ostream& out, const Grammar& grammar, const StatementTables& tables,
                   const std::vector<std::vector<int>>& cheapest);

}  // namespace qor::grammargen

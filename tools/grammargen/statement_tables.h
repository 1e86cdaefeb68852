// The 15 tables of a StatementGrammar and the descriptor counts, as plain numbers ready to be
// written out (table formats: qor/grammar.h).
//
// Invariants: (1) tables[i] is table i + 1; (2) every value fits its table's width, checked when
// the tables are built; (3) the counts come from the tables themselves.
#pragma once

#include <string>
#include <vector>

#include "numbered_grammar.h"
#include "prediction_packing.h"

namespace qor::grammargen {

enum class Width { u8, i16, u16 };

struct Table {
  std::string name;   // field name in GrammarDescriptor and StatementGrammar
  std::string title;  // for messages: "table 4 (prediction)"
  Width width = Width::u16;
  std::vector<long> values;
};

struct StatementTables {
  std::vector<Table> tables;  // 15
  long first_nonterminal = 0;
  long terminal_count = 0;
  long predict_entries = 0;   // entries of table 4
  long cheapest_entries = 0;  // entries of table 15
};

// Builds the tables. Throws GrammarError naming the table, the value and, for action
// parameters and texts, where it comes from, when a value does not fit.
StatementTables build_statement_tables(const Grammar& grammar, const PackedPrediction& prediction,
                                       const std::vector<std::vector<int>>& cheapest);

}  // namespace qor::grammargen

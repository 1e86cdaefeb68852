// The semantic actions a grammar may name: their spelling in a .grammar file ({begin_node 5}),
// their kind number (the GRAMMAR_ACTION_* values of qor/grammar.h, the values of table 6) and
// how many parameters each takes.
#pragma once

#include <string>

namespace qor::grammargen {

struct ActionKindInfo {
  const char* name;  // spelling in the grammar file
  int kind;          // GRAMMAR_ACTION_*
  int min_params;
  int max_params;  // -1: any number from min_params on
};

// Returns the kind spelt name, or null when there is none.
const ActionKindInfo* find_action_kind(const std::string& name);

// Returns the spelling of kind, or "?" for a kind no grammar can name.
const char* action_kind_name(int kind);

}  // namespace qor::grammargen

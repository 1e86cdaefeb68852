// Implements the parser state of a grammar descriptor: the checked view over its tables and the
// repair costs derived from them, made once per descriptor and kept in the descriptor's
// `parser_state` field.
//
// The descriptor lives in module memory and may outlive a step or die with it, so the host
// never trusts the field blindly: `state_for` accepts it only when it names a live state made
// for that very descriptor and the same tables, and makes a new one otherwise. States belong to
// the step that made them and are freed when it ends.
//
// Invariants: (1) every live state is in the registry, keyed by its own address; (2) a state's
// tables view points into the descriptor it was made for.
// Called on the module thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/lang/error_repair.h"
#include "host/lang/grammar_tables.h"
#include "qor/grammar.h"

namespace qor::lang {

struct ParserState {
  const GrammarDescriptor* descriptor;  // the descriptor it was made for
  const int16_t* rule_items;            // that descriptor's table 1 when it was made
  std::unique_ptr<GrammarTables> tables;
  std::unique_ptr<RepairCosts> repair;
};

// A new state for `descriptor`, owned by the running step (`owner_step`), or null with
// `reason` when the tables are unusable.
ParserState* make_parser_state(const GrammarDescriptor& descriptor, int64_t owner_step, std::string& reason);

// The live state that `descriptor.parser_state` names, or null when it names none for it.
ParserState* live_parser_state(const GrammarDescriptor& descriptor);

// Frees the states that `step` made.
void release_parser_states(int64_t step);

}  // namespace qor::lang

// The module's side of the statement parse: the parser session of the running step, the batch
// grammar's descriptor, the parse call, and the reading of a value kept as a text list.
//
// The host parses; the module hands it a GrammarDescriptor over the generated tables
// (qor_grammar_zep, from grammar/zep.grammar) and reads the result from the ParserSession that
// procedure_start hung on the step (records: qor/grammar.h, qor/parse_records.h).
//
// Invariants:
//  (1) one descriptor per load, in the module's own storage: nothing is allocated (or leaked)
//      per run. Its parser routine handles and parser state belong to the step that made them
//      (the host releases both when that step ends), so each step starts without them and
//      statements_parse makes them once for the step;
//  (2) the session belongs to the step (main pool) and is found through the current task.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/grammar.h"
#include "qor/parse_records.h"

namespace zep {

// The parser session of the running step: the one procedure_start hung on the current task's
// parse record. REQUIRES: procedure_start has run in this step.
ParserSession* parser_session_current();

// The batch grammar's descriptor, ready for this step's parse: a copy of the generated template
// made at the first call of the load; every call gives the same descriptor without the handles
// and state of an earlier step (invariant 1). It cannot fail.
GrammarDescriptor* zep_grammar_descriptor_create();

// Parses the step's statements into the current parser session with `descriptor`: registers the
// host's parser routines and makes the parser state when the descriptor has none yet, then runs
// the parser with the session's trace switches (1 semantic actions, 2 syntax, 3 both) and
// `argument`. The parse result and the error count land in the session.
// When the host refuses a routine handle or the parser state: message (129, 54) and the step
// ends with 1012, publishing its completion status. Never returns in that case.
// REQUIRES: procedure_start has run; the session's context and literal callback are set.
void statements_parse(GrammarDescriptor* descriptor, int32_t argument);

// Text n (0-based) of a text list: its bytes in *text and its length in *length; returns 0.
// Returns 1, leaving *text and *length alone, when the list holds no text n (or is null).
// A block's `last_index` is the list-wide index of its last text; a block may hold no text
// (last_index below its first index).
int32_t parse_list_item(const TextListBlock* list, int32_t n, const char** text, int32_t* length);

}  // namespace zep

// Implements the parse of a whole procedure step: every statement of the step, one parse each,
// into one parse result in the procedure's parser session.
//
// The first statement is the PROC statement; its leading word PROC is not part of the
// procedure's grammar and is skipped, so the grammar sees "ZEP DATA=...". The nodes of all
// statements form one chain whose head is the PROC node (session.parse_result). The session's
// error count receives the number of errors of the whole step; after the first lexical or syntax
// error no semantic action runs, but every later statement is still read so that all its syntax
// errors are reported, up to kMaxStepErrors errors (parse_diagnostics.h), where reading stops.
// Called on the module thread only; the result lives in `pool`, which belongs to the step.
#pragma once

#include "host/lang/data_set_resolver.h"
#include "host/lang/parser_state.h"
#include "host/runtime/memory_pool.h"
#include "host/runtime/step_source.h"
#include "qor/parse_records.h"

namespace qor::lang {

struct StepParse {
  ParserState* state;         // the grammar
  MemoryPool* pool;           // where the parse result goes
  DataSetResolver* resolver;  // may be null: data sets named are then errors
  int trace;                  // kTraceSemantics | kTraceSyntax
};

// Parses `step` into `session` (parse_result and error_count). Returns the error count.
int parse_step(const StepParse& parse, const runtime::StepSource& step, ParserSession& session);

}  // namespace qor::lang

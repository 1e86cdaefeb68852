// The statement binding: turns the parse result of a step into the run's settings.
//
// In order: (1) batch mode: the session gets the context and the literal callback, then the
// statements are parsed; (2) a syntax error ends the run with 3000; (3) the PROC statement's
// data sets and (4-9) variable lists are bound; (11-12) the data sets are opened and checked;
// (13-18) the other statements are walked, the RESOURCE statement's options read; (19-21) the
// network form is settled; (22) the PROC options are read (proc_options.h), which needs all of
// the above; (23-33) the combinations of options are checked.
//
// Variable lists, texts and data-set handles in the context point into the parse result, which
// is step memory of the host and lives until the step ends. START= and FINISH= are kept as
// pointers to their option slots (count and list); a lone one of the two is dropped.
//
// Every fatal problem is a catalogue-224 message followed by zep_exit: 1008 for bad statements,
// 1020 when DATA= cannot be opened, 9999 when the calendar, work-shift or holiday data set
// cannot, 3000 for a syntax error.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/parse_records.h"

namespace zep {

struct ProjectContext;

// Binds the statements of the running step into `context`; ends the run through zep_exit on
// every fatal problem. In interactive mode (context->embedded_mode) the interactive procedure
// has parsed already and the parse step is skipped.
// REQUIRES: procedure_start has run; context holds its defaults.
void statements_bind(ProjectContext* context);

// The literal callback of the parse: records the kind of the literal just read (date, datetime,
// time, else none) for the date option that `request->parameter` names (DATE=, TIMENOW=,
// MINDATE=, MAXDATE=, FBDATE=, STOPDATE=); other ids change nothing. Finds the context through
// the current parser session. Returns 0.
int32_t date_option_kind_callback(void* unused, const QorParseToken* token,
                                  const QorParseRequest* request);

}  // namespace zep

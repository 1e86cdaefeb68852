// The statement binding: turns the parse result of a step into the run's settings.
//
// In order, because later steps test what earlier ones settled:
//  (1) batch mode: the session gets the context and the literal callback, then the statements
//      are parsed; a syntax error ends the run with 3000;
//  (2) the PROC statement's data sets, variable lists, START=/FINISH= and CALID are bound, and
//      the default baseline variables (B_START, B_FINISH of DATA=) looked up;
//  (3) the input data sets are opened (interactive mode: also the project attribute data set,
//      with its index) and DATA= checked;
//  (4) the other statements are walked (statement_walk.h), RESOURCE among them;
//  (5) the network form is settled, and ALIGNDATE with ALIGNTYPE;
//  (6) the PROC options are read (proc_options.h), which needs all of the above;
//  (7) the combinations of options are checked: anchors and FINISHBEFORE without DATE=,
//      switches that need RESOURCEIN=, repeated statements, the RESOURCE defaults when there is
//      no RESOURCE statement, and baseline schedules the run cannot make.
//
// Variable lists, texts and data-set handles in the context point into the parse result, which
// is step memory of the host and lives until the step ends. START= and FINISH= are kept as
// pointers to their option slots (count and list); a lone one of the two is dropped.
//
// Every fatal problem is a catalogue-224 message followed by zep_exit: 1008 for bad statements,
// 1020 when DATA= or the calendar, work-shift or holiday data set cannot be opened, 3000 for a
// syntax error (the host's parse also ends with 3000 for a variable or data set that is not
// there).
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/parse_records.h"

namespace zep {

struct ProjectContext;
struct RunOptions;

// Binds the statements of the running step into `context` and the run's settings into
// `options`, the options of `context` handed over by the owner of the run; ends the run through
// zep_exit on every fatal problem. In interactive mode (options.embedded_mode) the interactive
// procedure has parsed already and the parse step is skipped.
// REQUIRES: procedure_start has run; context holds its defaults.
void statements_bind(ProjectContext* context, RunOptions& options);

// The literal callback of the parse: records the kind of the literal just read (date, datetime,
// time, else none) for the date option that `request->parameter` names (DATE=, TIMENOW=,
// MINDATE=, MAXDATE=, FBDATE=, STOPDATE=); other ids change nothing. Finds the context through
// the current parser session. Returns 0.
int32_t date_option_kind_callback(void* unused, const QorParseToken* token, const QorParseRequest* request);

}  // namespace zep

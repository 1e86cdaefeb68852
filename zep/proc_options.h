// Reading the PROC statement's options into the project context: flags, size hints, the
// interval, the day length and start, DATE= and FBDATE=, INTPER=, the anchor options, ALIGN=
// and PROJECTNAME=, with their defaults, implications and checks.
//
// Rules worth knowing:
//  (1) NNODES=, NNODESYM= and NACTS= are stored plus 1 (0 = not given); NACTID$=, NATABLE$= and
//      HOLIDAYN= are stored as given (negative as 0); values are whole numbers by truncation;
//  (2) SSORDER needs RESOURCEIN=; ORDERALL means ESORDER and LSORDER, and SSORDER too with
//      RESOURCEIN=; RSCHEDORDER without an ordering option means ORDERALL;
//  (3) without INTERVAL= the interval follows the DATE= literal (date DAY, datetime DTDAY,
//      time HOUR); a project without any dates has no interval;
//  (4) the anchor options come in pairs (ATAILNODE= with AHEADNODE=, NTAILNODE= with
//      NHEADNODE=), one kind of tail node, and one of AACTIVITY=/NACTIVITY=; a character anchor
//      longer than its 32-character field is refused rather than cut.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include "qor/parse_records.h"

namespace zep {

struct ProjectContext;
struct RunOptions;

// Copies the options of the PROC statement node `proc` into `options` (the run's settings) and
// `context` (the calendar's interval and day), after the statement
// binding has bound the data sets, the variable lists and the other statements. Warnings and
// notes are issued as catalogue-224 messages; a fatal option error (messages 12, 17 to 20, and
// an anchor or PROJECTNAME= text too long for its field) ends the run through zep_exit with 1008.
// REQUIRES: proc is the parse result's PROC node.
void proc_options_read(ProjectContext* context, RunOptions& options, const StatementNode* proc);

}  // namespace zep

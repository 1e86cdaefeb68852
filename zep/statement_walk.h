// The walk over the statement nodes that follow the PROC node: SUCCESSOR, HOLIDAY, ACTUAL,
// BASELINE and RESOURCE, each recognised by the first characters of its keyword as written
// ("SUCC", "HOLIDAY", "ACTUAL", "BASELINE", "RES"), counted, and read from its first node only.
//
// Invariants:
//  (1) a statement kind given twice is read once (the first) and counted twice, so that the
//      binding can say so afterwards;
//  (2) the nodes are read in statement order, each by its own reader; no reader depends on
//      another one's result.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/parse_records.h"

namespace zep {

struct ProjectContext;
struct RunOptions;

enum StatementKind : int32_t {
  KIND_SUCCESSOR = 0,
  KIND_HOLIDAY = 1,
  KIND_ACTUAL = 2,
  KIND_BASELINE = 3,
  KIND_RESOURCE = 4,
  KIND_COUNT = 5
};

// What the walk found.
struct StatementKinds {
  int32_t count[KIND_COUNT];  // nodes of each kind
};

// The kind of a node by its keyword, or -1 for a node of no walked kind.
int32_t statement_kind(const StatementNode* node);

// Reads the nodes after `proc` into `context` and the run's settings `options` (the first of each kind) and counts
// them; in interactive mode the alignment and progress variables that no statement names are then found by their saved
// names (ALGNDATE, ALGNTYPE, A_START, A_FINISH, REM_DUR, PCT_COMP; without an ACTUAL statement the dates only when
// their format shows dates). A fatal problem (a HOLIDAY statement without start variables, a fatal RESOURCE
// combination, a failing look-up of the interactive LAG variable) ends the run through zep_exit. REQUIRES: the PROC
// node's data sets and variable lists are bound, and the default baseline variables looked up.
StatementKinds statement_walk(ProjectContext* context, RunOptions& options, const StatementNode* proc);

}  // namespace zep

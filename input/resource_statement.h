// Reading the RESOURCE statement's options into the project context: its variable lists, its
// switches, the usage profiles, the scheduling rules, the date limits and the usage-output
// settings, with the messages that settle conflicting and dependent options.
//
// Rules worth knowing:
//  (1) RESOURCEIN= (availability data) makes the resource-constrained options meaningful; most
//      of them without it draw a message and are dropped or kept without effect;
//  (2) RESOURCEOUT= (usage output) makes the profile, step and calendar options meaningful;
//  (3) of a conflicting pair the option that takes effect is named in message 183;
//  (4) rule codes: 0 none, RULE_LST 1, LFT 2, SHORTDUR 3, ACTPRTY 4, RESPRTY 5, RULE_DELAYLST 6;
//      finish settings: 0 blank, 1 MAX, 2 EARLY.
//
// The resource records and the resource table are made later, after the work storage is sized.
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "qor/parse_records.h"

namespace zep {

struct ProjectContext;
struct RunOptions;

enum ScheduleRule : int32_t {
  RULE_NONE = 0,
  RULE_LST = 1,
  RULE_LFT = 2,
  RULE_SHORTDUR = 3,
  RULE_ACTPRTY = 4,
  RULE_RESPRTY = 5,
  RULE_DELAYLST = 6,
};

enum FinishSetting : int32_t { SETFINISH_BLANK = 0, SETFINISH_MAX = 1, SETFINISH_EARLY = 2 };

// Reads the options of the RESOURCE statement node `node` into `context` and the run's settings
// `options`. The statement binding
// calls it once, for the first RESOURCE statement, after the PROC statement's data sets and
// variable lists are bound and before the PROC options are read. A fatal combination (messages
// 105, 106, 107, 227, and 12 for an unknown STEPINT= with RESOURCEOUT=) ends the run through
// zep_exit with 1008.
void resource_statement_options(ProjectContext* context, RunOptions& options, const StatementNode* node);

}  // namespace zep

// The batch procedure's entry: runs the stages of a scheduling run in order (the table at the
// head of zep_driver.cpp); the stages it shares with the interactive procedure are in
// run_stages.h. The groups of stages are public so that tests which run the stages up to some
// point, with their own steps in between, run them exactly as the procedure does. Each ends the
// run through zep_exit on failure.
#pragma once

#include "zep/run_stages.h"

namespace zep {

struct ProjectContext;

// Start to resources: the procedure start, the project context, the statement binding, the
// calendars, the work storage and the resources with their availability.
ProjectContext* run_begin();

// The time-constrained pass, when dates, alignment, progress or START=/FINISH= bounds
// can move activities; a cycle it meets ends the run with the cycle named.
void time_constrained_pass(ProjectContext* context);

// The resource-constrained schedule, when the run schedules resources.
void resource_constrained_pass(ProjectContext* context);

// Network input to the end, on a context from run_begin: the network, the schedules, the output data
// sets; ends the run through zep_exit.
[[noreturn]] void run_from_input(ProjectContext* context);

// The procedure entry of the batch module; ends through zep_exit and never returns.
void zep_entry();

}  // namespace zep

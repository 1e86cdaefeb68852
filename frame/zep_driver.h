// The batch procedure's entry: runs the phases of a scheduling run in order. The groups of
// phases are public so that tests which run the phases up to some point, with their own steps in
// between, run them exactly as the procedure does. Each ends the run through zep_exit on failure.
#pragma once

namespace zep {

struct ProjectContext;
struct UsageOutputState;

// A project context allocated from the main pool with its defaults; ends the run (no memory)
// when the pool has no room.
ProjectContext* project_context_create();

// Phases 1 to 12: the procedure start, the project context, the statement binding, the
// calendars, the work storage and the resources with their availability.
ProjectContext* run_begin();

// Phases 5 to 9: the time units and the calendars, work shifts and holidays of the bound
// statements.
void calendars_read(ProjectContext* context);

// Phases 11 and 12: the resource table and RESOURCEIN=, before the activities are read.
void resources_read(ProjectContext* context);

// Phases 15 to 18: the final time units, the holidays in them, whether the run has several
// calendars and, with RESCALINTERSECT, the combined calendars of activities and resources.
// REQUIRES: the network input is read.
void calendars_finish(ProjectContext* context);

// Phase 19: the time-constrained pass, when dates, alignment, progress or START=/FINISH= bounds
// can move activities; a cycle it meets ends the run with the cycle named.
void time_constrained_pass(ProjectContext* context);

// Phase 21: the resource-constrained schedule, when the run schedules resources.
void resource_constrained_pass(ProjectContext* context);

// Phase 29: the rows of the usage data set (with APPENDUSAGE a second pass of amounts follows
// the rates). REQUIRES: RESOURCEOUT= is defined and its intervals collected.
void usage_output(ProjectContext* context, UsageOutputState* usage);

// Phases 13 to the end on a context from run_begin: the network, the schedules, the output data
// sets; ends the run through zep_exit.
[[noreturn]] void run_from_input(ProjectContext* context);

// The procedure entry of the batch module; ends through zep_exit and never returns.
void zep_entry();

}  // namespace zep

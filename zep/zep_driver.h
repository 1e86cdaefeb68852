// The batch procedure's entry: runs the stages of a scheduling run in order (the table at the
// head of zep_driver.cpp). The groups of stages are public so that tests which run the stages up
// to some point, with their own steps in between, run them exactly as the procedure does. Each ends the run through zep_exit on failure.
#pragma once

namespace zep {

struct ProjectContext;
struct UsageOutputState;

// A project context allocated from the main pool with its defaults; ends the run (no memory)
// when the pool has no room.
ProjectContext* project_context_create();

// Start to resources: the procedure start, the project context, the statement binding, the
// calendars, the work storage and the resources with their availability.
ProjectContext* run_begin();

// Calendars: the time units and the calendars, work shifts and holidays of the bound
// statements.
void calendars_read(ProjectContext* context);

// Resources: the resource table and RESOURCEIN=, before the activities are read.
void resources_read(ProjectContext* context);

// Final calendars: the final time units, the holidays in them, whether the run has several
// calendars and, with RESCALINTERSECT, the combined calendars of activities and resources.
// REQUIRES: the network input is read.
void calendars_finish(ProjectContext* context);

// The time-constrained pass, when dates, alignment, progress or START=/FINISH= bounds
// can move activities; a cycle it meets ends the run with the cycle named.
void time_constrained_pass(ProjectContext* context);

// The resource-constrained schedule, when the run schedules resources.
void resource_constrained_pass(ProjectContext* context);

// Usage output: the rows of the usage data set (with APPENDUSAGE a second pass of amounts follows
// the rates). REQUIRES: RESOURCEOUT= is defined and its intervals collected.
void usage_output(ProjectContext* context, UsageOutputState* usage);

// Network input to the end, on a context from run_begin: the network, the schedules, the output data
// sets; ends the run through zep_exit.
[[noreturn]] void run_from_input(ProjectContext* context);

// The procedure entry of the batch module; ends through zep_exit and never returns.
void zep_entry();

}  // namespace zep

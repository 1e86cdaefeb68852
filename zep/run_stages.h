// The stages of a scheduling run that both procedures run: the batch driver (zep_driver.h) in
// its order, the interactive procedure's engine bridge in its own. Each ends the run through
// zep_exit on failure.
#pragma once

namespace zep {

struct ProjectContext;
struct UsageOutputState;

// A project context allocated from the main pool with its defaults; ends the run (no memory)
// when the pool has no room.
ProjectContext* project_context_create();

// Calendars: the time units and the calendars, work shifts and holidays of the bound
// statements.
void calendars_read(ProjectContext* context);

// Resources: the resource table and RESOURCEIN=, before the activities are read.
void resources_read(ProjectContext* context);

// Final calendars: the final time units, the holidays in them, whether the run has several
// calendars and, with RESCALINTERSECT, the combined calendars of activities and resources.
// REQUIRES: the network input is read.
void calendars_finish(ProjectContext* context);

// Usage output: the rows of the usage data set (with APPENDUSAGE a second pass of amounts follows
// the rates). REQUIRES: RESOURCEOUT= is defined and its intervals collected.
void usage_output(ProjectContext* context, UsageOutputState* usage);

}  // namespace zep

// The batch procedure's entry: runs the phases of a scheduling run in order.
#pragma once

namespace zep {

struct ProjectContext;

// Phases 5 to 9: the time units and the calendars, work shifts and holidays of the bound
// statements. Ends the run through zep_exit on failure. Tests that run the input phases by
// themselves call it too.
void calendars_read(ProjectContext* context);

// The procedure entry of the batch module; ends through zep_exit and never returns.
void zep_entry();

}  // namespace zep

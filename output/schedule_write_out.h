// The batch output loop of the schedule data set: reads DATA= again from its first observation
// and writes, for each observation, the row of the activity it described (so the rows carry the
// observation's own values); with ADDALLACT it then writes a row for every activity that had no
// observation of its own.
//
// Observation k (1-based) describes the activity that the activity index array holds at k - 1;
// without that array (activity-on-arc without an ACTIVITY variable) it describes activity k.
//
// Invariants:
//  (1) OUT= is written from the whole of DATA= or the run fails: a read error, or a second
//      reading that does not give exactly the observations of the input, ends the run with 1020
//      (message (224, 320) for a different count), never with a shorter OUT= and success;
//  (2) rows of activities without an observation carry missing and blank input values.
//
// Uses only services reached through the service root. Batch procedure only, called once per
// run on the module thread (the driver's schedule output).
#pragma once

namespace zep {

struct ProjectContext;

// Writes every row of OUT=. Ends the run through zep_exit: 9999 when DATA= cannot be rewound
// ("Problem with rewinding data set") or an added row's buffer cannot be cleared, 1020 as in
// invariant (1) or when a row cannot be written, 1016 when the work pool has no room.
// REQUIRES: schedule_define_out has run; the input's observation count is in the reader.
void schedule_write_out(ProjectContext* context);

// The same loop after resource-constrained scheduling, with the resource-constrained row writer
// (schedule_write_activity_rcs.h); ADDALLACT rows cover every record that is no split segment.
void schedule_write_out_rcs(ProjectContext* context);

}  // namespace zep

// The progress update against TIMENOW: actual dates brought into the run's unit and onto the
// activities' calendars, TIMENOW settled (given, or defaulted to the latest actual date or to
// today), actual dates after TIMENOW dropped, and what was not given derived from what was:
// actual dates, remaining durations and percentages, working durations, the started and finished
// flags, the rule not to start before TIMENOW, and the consistency of summary activities with
// their children.
//
// Remaining durations are given and kept in duration units and worked on in interval units
// (times ProjectContext.unit_length); actual finishes are exclusive once updated.
//
// Invariants (after progress_update_actuals):
//  (1) ProjectContext.timenow is a finite time in the run's unit;
//  (2) no actual start lies at or after TIMENOW, no actual finish after it;
//  (3) an activity with ACT_STARTED has an actual start, one with ACT_FINISHED an actual finish.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;

// Runs the whole update (see the file comment) and gives in *earliest the earliest actual start
// of an activity without predecessors (DBL_MAX when there is none). Ends the run with (224, 85)
// and 1008 when TIMENOW is not given and cannot be defaulted, with 9999 when the format of the
// TIMENOW note cannot be found or a record cannot be reached, and with (224, 266) and 1008 when
// the calendar arithmetic fails.
void progress_update_actuals(ProjectContext* context, double* earliest);

// The same update run again by the interactive procedure over records whose actual finishes an
// earlier update or an edit has already made exclusive in the run's unit: they are not moved by
// the finish offset again, and a finish that stands for the end of its day keeps being measured
// to that day's end, so that the same progress gives the same dates and durations however often
// the project is scheduled. TIMENOW is expected in the run's unit.
void progress_update_again(ProjectContext* context, double* earliest);

// The derivation step of the update, for every activity, from the actual dates, remaining
// durations and percentages as they stand and the settled TIMENOW; then the fractional-duration
// note and the summary check. *earliest as for progress_update_actuals.
void progress_derive_activities(ProjectContext* context, double* earliest);

}  // namespace zep

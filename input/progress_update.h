// The progress update against TIMENOW: actual dates brought into the run's unit and onto the
// activities' calendars, TIMENOW settled (given, or defaulted to the latest actual date or to
// today), actual dates after TIMENOW dropped, and what was not given derived from what was:
// actual dates, remaining durations and percentages, working durations, the started and finished
// flags, the rule not to start before TIMENOW, and the consistency of summary activities with
// their children.
//
// Remaining durations are given and kept in duration units and worked on in interval units
// (times ProjectContext.unit_length); actual finishes are exclusive once updated, also that of an
// activity without duration whose actual dates span time: its finish stands for the end of the
// day it names (ACT_FINISH_DAY_END), and only the written rows show that day. 0 percent complete
// without actual dates says that an activity has not started, also of one without duration
// (of which nothing is left either): it may not start before TIMENOW.
//
// Invariants (after progress_update_actuals):
//  (1) ProjectContext.timenow is a finite time in the run's unit;
//  (2) no actual start lies at or after TIMENOW, no actual finish after it (a finish that stands
//      for the end of its day: not the day it names);
//  (3) an activity with ACT_STARTED has an actual start, one with ACT_FINISHED an actual finish.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include "input/activity_record.h"

namespace zep {

struct ProjectContext;

// Whether the finishes of an activity without effective duration but with a working duration
// (one the update gave a duration from its actual dates) are exclusive and are written one
// finish offset earlier: while it is not finished, and once finished when its finish stands for
// the end of its day.
inline bool finish_exclusive_without_duration(const ActivityRecord& a) {
  return (a.flags & ACT_FINISHED) == 0 || (a.flags & ACT_FINISH_DAY_END) != 0;
}

// Runs the whole update (see the file comment) and gives in *earliest the earliest actual start
// of an activity without predecessors (DBL_MAX when there is none). Ends the run with (224, 85)
// and 1008 when TIMENOW is not given and cannot be defaulted, with 9999 when the format of the
// TIMENOW note cannot be found or a record cannot be reached, and with (224, 266) and 1008 when
// the calendar arithmetic fails.
void progress_update_actuals(ProjectContext* context, double* earliest);

// The same update run again by the interactive procedure over records whose actual finishes an
// earlier update or an edit has already made exclusive in the run's unit: they are not moved by
// the finish offset again, so that the same progress gives the same dates and durations however
// often the project is scheduled. Only the finish of an activity without duration that an edit
// entered as its day (not yet ACT_FINISH_DAY_END) is made exclusive, as a given one is. TIMENOW
// is expected in the run's unit.
void progress_update_again(ProjectContext* context, double* earliest);

// The derivation step of the update, for every activity, from the actual dates, remaining
// durations and percentages as they stand and the settled TIMENOW; then the fractional-duration
// note and the summary check. *earliest as for progress_update_actuals.
void progress_derive_activities(ProjectContext* context, double* earliest);

}  // namespace zep

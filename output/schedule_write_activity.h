// The per-activity writer of the schedule data set: fills the OUT= value slots of the context
// from one activity record and appends the row. The batch loop calls it for each DATA=
// observation (and, with ADDALLACT, for each activity without one); the interactive task list
// calls it for each activity in display order.
//
// What a row holds, in the order it is worked out:
//   (1) the DURATION slot, the project-tree values (PROJ_DUR, PROJ_LEV, the ordering values,
//       WBS_CODE) and, for rows of ADDALLACT, the activity id; in interactive mode instead the
//       values the activity keeps of its carried variables, its alignment, calendar and work,
//       and the names of the activity and its parent;
//   (2) the early, late and independent times of the record; in progress mode an activity whose
//       early start lies before TIMENOW counts as started (and as finished once TIMENOW reaches
//       its early finish; one not started has not finished), in the record too;
//   (3) finishes written inclusive: finish minus the finish offset when the run has an interval,
//       except for zero-duration activities, whose dates move only when they are finish
//       milestones (SETFINISHMILESTONE: EFINMILE, LFINMILE); in interactive mode B_FINISH too,
//       since the interactive baseline is kept as internal (exclusive) times;
//   (4) every time snapped to whole units within the tolerance;
//   (5) progress: STATUS "Pending", "In Progress" or "Completed", A_START and A_FINISH (the
//       early dates of a started or finished activity), A_DUR, PCT_COMP;
//   (6) total and free float (0 for a started activity unless SHOWFLOAT), snapped, 0 within the
//       tolerance;
//   (7) baseline and variances;
//   (8) with ProjectContext.output_datetime every date in seconds: the inclusive finishes are
//       worked out again on the converted exclusive ones, so a one-day activity on day 10 ends
//       at 11 x 86400 - 1, and A_START and A_FINISH stay equal to E_START and E_FINISH; dates
//       and floats are snapped to whole seconds, as a run counted in seconds writes them.
//
// Invariants:
//  (1) the writer owns the slots it fills; the carried values are the caller's, passed as the
//      observation (or taken from the DATA= observation last read when it is null), except in
//      interactive mode, where the writer copies them from the record; the row kind and the row
//      keys (OBS_TYPE, ACTID, SUCCID, PNTID, LAG) are the interactive caller's;
//  (2) the record changes only in its flags (ACT_STARTED, ACT_FINISHED, ACT_OUTPUT_WRITTEN) and
//      milestone flags (FINMILE_ACTUAL, FINMILE_BASELINE);
//  (3) with COLLAPSE an activity gets one row: a written activity gets no second one.
//
// The first time an activity is written, its RESOURCESCHED= rows follow its row (when that data
// set is open; see ressched_data_set.h).
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// Status texts of the STATUS variable (16 characters, blank-padded).
inline constexpr char STATUS_PENDING[] = "Pending";
inline constexpr char STATUS_IN_PROGRESS[] = "In Progress";
inline constexpr char STATUS_COMPLETED[] = "Completed";

// Writes the row of activity `activity` to OUT=, taking the carried values from `observation`
// (an observation buffer of DATA=, or null for the DATA= observation last read), and marks the
// activity written. Ends the run through zep_exit: 1020 when the row cannot be transferred or
// appended, 9999 when a record cannot be fetched (name-store failures as activity_name_fetch).
// REQUIRES: schedule_define_out has defined OUT=; 1 <= activity <= the activity record count.
void schedule_write_activity(ProjectContext* context, const void* observation, int32_t activity);

// Interactive mode: fills the slots of the carried variables from the values activity
// `activity` keeps, and the names of the activity and its parent (both writers of a row).
void schedule_write_carried_values(ProjectContext* context, int32_t activity);

}  // namespace zep

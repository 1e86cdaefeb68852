// The per-activity writer of the schedule data set after resource-constrained scheduling: the
// row of the plain writer (schedule_write_activity.h) with the scheduled dates S_START and
// S_FINISH, the resource delay, the activity's status by its scheduled dates, and one more row
// per segment of an activity that the scheduler split.
//
// What differs from the plain writer:
//   (1) T_FLOAT and F_FLOAT are written only when asked for (F_FLOAT is the free float the
//       scheduler kept); the early and late dates are those of the critical-path pass;
//   (2) S_START and S_FINISH span the activity: from the first segment of nonzero length to
//       the last segment; with UNSCHEDMISS an activity the scheduler did not finish has no
//       S_FINISH, and one it did not place has no S_START either;
//   (3) STATUS is "Infeasible" for an activity without scheduled dates in an infeasible run;
//   (4) SLIPINF: R_DELAY is the work time from the activity's first try to its scheduled start,
//       DELAY_R the resource that kept it waiting, SUPPL_R the one whose supplementary level it
//       used;
//   (5) a finish milestone done by TIMENOW (see schedule_resource_finish_milestone) is written
//       as a finish milestone of the resource-constrained schedule: S_START, S_FINISH and
//       A_START on the day of the work before it, SFINMILE and AFINMILE 1;
//   (6) an activity split into two or more segments gets, after its own row, one row per
//       segment (SEGMT_NO 1, 2, ...; consecutive records of one segment number are one segment,
//       segments of zero length are left out), each followed by its RESOURCESCHED= rows.
//
// Invariants: as for the plain writer; the record changes only in its flags and milestone
// flags, and an activity's RESOURCESCHED= rows are written once.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;

inline constexpr char STATUS_INFEASIBLE[] = "Infeasible";

// Whether the resource-constrained dates of `act` are those of a finish milestone, at the end
// of the work before it (SETFINISHMILESTONE, no duration): the scheduler marked it
// (FINMILE_RCS), or it is started and stands where the early pass kept it as a finish milestone
// (engine/scheduler_lists.h, rcs_started_finish_milestone).
bool schedule_resource_finish_milestone(const ProjectContext* context, const ActivityRecord& act);

// Writes the rows of activity `activity` (see the file comment). Ends the run through zep_exit
// as the plain writer does. REQUIRES: OUT= is defined (and RESOURCESCHED= when open); the
// resource-constrained schedule has been made; 1 <= activity <= the activity record count.
void schedule_write_activity_rcs(ProjectContext* context, const void* observation, int32_t activity);

}  // namespace zep

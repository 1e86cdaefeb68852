// The resource schedule data set RESOURCESCHED=: for every activity one row for the activity
// and one row per resource requirement, with the resource's name, its duration type, the
// duration, work and rate, and the dates of the activity's schedule row.
//
// Rows are written by the schedule writers right after an activity's first OUT= row (and after
// each segment row of a split activity), so every value a row shares with OUT= is copied from
// the OUT= slots as the writer left them (snapped, inclusive, converted to datetimes).
//
// Invariants:
//  (1) the requested requirements carry the activity's dates; when the scheduler allocated
//      other requirements (alternates), the requested rows lose their scheduled dates and the
//      allocated rows carry only the scheduled dates;
//  (2) a summary activity's requirement rows have DUR_TYPE "PROJSPAN"; without requirement
//      schedules every other one is "FIXED";
//  (3) with requirement schedules a row says "SPANNING" (no duration, no work), "RDRIVEN"
//      (work = duration x rate, both in duration units) or "FIXED", and an activity whose
//      requirements carry their own schedules gives each row the requirement's own early, late
//      and actual dates and its own progress status.
//
// With the resource-constrained schedule a requirement row's scheduled dates are the
// requirement's own window (its activity's for a spanning one). Alternate resources and
// split activities with requirement schedules are refused by the driver.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// Defines RESOURCESCHED= (type "RESSCHED"). With ADDCAL but no calendar data, message
// (224, 239) and ADDCAL is dropped. Host failures end the run with 1020.
// REQUIRES: OUT= is defined; RESOURCESCHED= is open.
void ressched_define(ProjectContext* context);

// Writes the rows of one activity (or of one segment row of a split activity): the activity
// row unless `skip_activity_row`, then, with `write_requirements`, one row per requirement.
// `observation` is the DATA= observation buffer (null: the observation last read). Transfer or
// append failures end the run with 1020.
void ressched_write_activity(ProjectContext* context, const void* observation, const ActivityRecord& activity,
                             bool write_requirements, bool skip_activity_row);

}  // namespace zep

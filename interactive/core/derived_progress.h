// Which progress values of the tasks the window derived, and which the planner gave. The
// progress update and the schedule fill in what the data or the table left missing: a task with
// an actual start and a duration finishes at its start plus that duration, a task the schedule
// places before the date line starts there, and the work left and the percentage follow. The
// records then hold those values as they hold given ones. An edit that changes what they were
// derived from (a task's calendar) has them derived again, as reading the project afresh would,
// while the values the planner gave stay.
//
// Invariants:
//  (1) a value that is present and carries its mark (ACT_START_DERIVED, ACT_FINISH_DERIVED,
//      ACT_REMAINING_DERIVED, ACT_PERCENT_DERIVED) was derived since the planner last gave it; a
//      present value without its mark was given by the data at load or typed in the window;
//  (2) the mark of a missing value means nothing: every missing value is marked before a
//      progress update, so whatever the update, the schedule after it or a moved date line fills
//      in is marked;
//  (3) a value typed in the window loses its mark (derived_progress_given).
#pragma once

#include <cstdint>

#include "input/activity_record.h"

namespace zep {
struct ProjectContext;
}  // namespace zep

namespace zq {

// The marks are bits of ActivityRecord.flags kept for the window (input/activity_record.h).
using zep::ACT_FINISH_DERIVED;
using zep::ACT_PERCENT_DERIVED;
using zep::ACT_REMAINING_DERIVED;
using zep::ACT_START_DERIVED;

// Marks every missing progress value of every task as derived, before a progress update may
// fill it in. A record that cannot be reached ends the procedure with 9999.
void derived_progress_mark_missing(zep::ProjectContext* context);

// The value whose mark `flag` is was given by the planner: its mark goes.
void derived_progress_given(zep::ActivityRecord* a, uint32_t flag);

// Drops the derived progress values of every task, so that the next pass derives them again
// from what the planner gave (actual dates, durations, work left or percentages): a dropped
// start takes the started state along, a dropped finish the finished state and the actual
// duration. A record that cannot be reached ends the procedure with 9999.
void derived_progress_drop(zep::ProjectContext* context);

}  // namespace zq

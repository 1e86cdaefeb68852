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

// The marks, in bits of ActivityRecord.flags that the engine leaves unused
// (input/activity_record.h).
inline constexpr uint32_t ACT_START_DERIVED = 0x400000;
inline constexpr uint32_t ACT_FINISH_DERIVED = 0x80000;
inline constexpr uint32_t ACT_REMAINING_DERIVED = 0x100000;
inline constexpr uint32_t ACT_PERCENT_DERIVED = 0x200000;
inline constexpr uint32_t kEngineActivityFlags =
    zep::ACT_NO_PREDECESSORS | zep::ACT_NO_SUCCESSORS | zep::ACT_FIXED_ALIGNMENT | zep::ACT_NOT_BEFORE_TIMENOW |
    zep::ACT_STARTED | zep::ACT_FINISHED | zep::ACT_SPLITTABLE | zep::ACT_CONTINUATION | zep::ACT_OUTPUT_WRITTEN |
    zep::ACT_SEGMENT | zep::ACT_HAS_LAGS | zep::ACT_SUCCESSORS_RELEASED | zep::ACT_REQ_SCHEDULES |
    zep::ACT_SEEN_IN_INPUT | zep::ACT_HAS_SPANNING | zep::ACT_FINISH_DAY_END | zep::ACT_SPLIT |
    zep::ACT_SPAN_AS_DURATION | zep::ACT_SUMMARY | zep::ACT_ELIGIBLE | zep::ACT_HAS_PARENT | zep::ACT_CHILDREN_DONE |
    zep::ACT_PASS_DONE | zep::ACT_FIXED_CHECKED;
static_assert(((ACT_START_DERIVED | ACT_FINISH_DERIVED | ACT_REMAINING_DERIVED | ACT_PERCENT_DERIVED) &
               kEngineActivityFlags) == 0);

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

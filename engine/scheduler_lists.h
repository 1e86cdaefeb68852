// The activity lists of the resource-constrained scheduler and the small record steps its
// parts share: list links, retiming an activity at a new start and the priority keys.
//
// Invariants:
//  (1) lists link activities through ResourceSchedBlock.list_link, 0 ends a list, and an
//      activity is on at most one list (scheduler_state.h, invariant (1));
//  (2) retiming leaves S at or after the start it is given (start semantics on the activity's
//      calendar, or finish semantics for a resource-constrained finish milestone) and F at S
//      plus the activity's duration in work time, or later when a requirement window of its own
//      ends later (requirement_windows.h).
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/activity_record.h"

namespace zep {

struct ProjectContext;
struct SchedulerState;

// ---- list links ----

int32_t list_next(ProjectContext* context, int32_t activity);
void list_set_next(ProjectContext* context, int32_t activity, int32_t next);

// Pushes `activity` at the head of *head.
void list_push(ProjectContext* context, int32_t* head, int32_t activity);

// Takes `activity` out of *head; `previous` is the element before it (0 when it is the head).
void list_unlink(ProjectContext* context, int32_t* head, int32_t previous, int32_t activity);

// Links `activity` into *head after `previous` (at the head when `previous` is 0).
void list_link_after(ProjectContext* context, int32_t* head, int32_t previous, int32_t activity);

// Inserts `activity` into *head, held in ascending order of (S, F); it goes before an element
// with an equal pair.
void list_insert_by_dates(ProjectContext* context, int32_t* head, int32_t activity);

// ---- record steps ----

// True when a duration is missing or within the tolerance of 0.
bool duration_is_zero(const ProjectContext* context, double duration);

// Whether `activity`, started by TIMENOW, is a finish milestone of the resource-constrained
// schedule (SETFINISHMILESTONE, no duration): the scheduler places a started activity at its
// actual start, and that start is the instant the early pass kept as a finish milestone's
// (FINMILE_EARLY on a started activity, engine/early_times.cpp). Such a milestone is marked
// (FINMILE_RCS) when the run is set up (rcs_setup.cpp), so that a successor without duration
// that it starts is a finish milestone too, and its row is written as one.
bool rcs_started_finish_milestone(const ProjectContext* context, const ActivityRecord& activity);

// Moves the activity's S to `start` (a finish-milestone adjustment first when
// SETFINISHMILESTONE marks it a resource-constrained finish milestone), snaps it into work time
// and sets F from its duration (invariant (2)). The record is a copy; the caller stores it.
void rcs_retime(ProjectContext* context, ActivityRecord* activity, double start);

// The first (second = false) or second priority key of an activity under the run's rules.
double priority_key(const ProjectContext* context, const ActivityRecord& activity, bool second);

}  // namespace zep

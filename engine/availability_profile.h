// The availability profiles of the constrained resources as the scheduler changes them: the
// cursors that follow the loop's time, the free points, the next level change, and booking an
// allocation into the profiles (or giving it back).
//
// A resource's primary list is a step function: each point's level holds from its date until
// the next point's date, and the level before the first point is 0. Booking lowers the levels
// over the booked window, inserting points where the window begins and ends, so the profile
// always shows what is still free; a level below 0 is capacity drawn from the supplementary
// level, which is never changed itself.
//
// Invariants:
//  (1) a cursor is the point in force at the time it was last moved to (-1: before the first
//      point); a supplementary cursor likewise on the supplementary list;
//  (2) points are recycled into ProjectContext.avail_free_list only when time can no longer go
//      back (the main phase without backward lags and without a project tree), and only the
//      head of a list, so a list never loses a point at or after its cursor;
//  (3) booking then giving back the same trial restores every level (the inserted points stay).
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;
struct ResourceRecord;
struct SchedulerState;

// A point taken from the free list (or appended to the point array) with `date` and `level`,
// linked after point `after` (when it is not -1) and followed by `next`. Ends the run with 9999
// when the point array cannot grow.
int32_t availability_take_node(ProjectContext* context, int32_t after, int32_t next, double date, double level);

// Moves *cursor along the list starting at *head while the next point's date <= time +
// tolerance; with `recycle` the passed head points go onto the free list and *head follows.
// Returns the date of the point after the new cursor (DBL_MAX at the end of the list).
double availability_advance_cursor(ProjectContext* context, double tolerance, int32_t* head, int32_t* cursor,
                                   double time, bool recycle);

// The level in force at cursor `cursor` (0 before the first point).
double availability_level_at(ProjectContext* context, int32_t cursor);

// Every resource's primary cursor to -1 and its supplementary cursor to its supplementary head.
void availability_reset_cursors(ProjectContext* context);

// The cursors as availability_reset_cursors leaves them, for a move to `time` next, except that
// a constrained resource's primary cursor stands on the marked point to walk on from towards
// `time` (SchedulerState.profile_marks), which the walk from the head would pass: the move ends
// on the same points without walking the whole history of a list that keeps its points.
void availability_rewind_cursors(ProjectContext* context, const SchedulerState* state, double time);

// Moves the cursors of every constrained resource to `time` (invariant (2) for recycling).
void availability_move_to(ProjectContext* context, SchedulerState* state, double time);

// SchedulerState.next_change := the earliest date after the cursors at which the level of a
// constrained resource (either list) changes by more than eps; DBL_MAX when none does.
void availability_next_change(ProjectContext* context, SchedulerState* state);

// Books (give_back false) or gives back the trial's requirements on constrained resources over
// the trial window (a requirement with a window of its own over that window; an independent
// trial books only what it placed and its spanning requirements, see requirement_in_commit). A deficit beyond the
// supplementary level sets SchedulerState.overallocated outside the main phase; in the main phase it is an internal
// error: message (224, 159) or (224, 160) and 9999. A window that starts before the cursor: (224, 158) and 9999. In
// interactive mode those errors set the run state to 99 instead and return.
void availability_commit(ProjectContext* context, SchedulerState* state, bool give_back);

// Gives back requirement nodes `nodes` of the current trial (count of them), each over the window
// it was booked on, as availability_commit does for the whole list. The nodes' schedules must be
// those they had when they were booked.
void availability_give_back_nodes(ProjectContext* context, SchedulerState* state, const int32_t* nodes, int32_t count);

}  // namespace zep

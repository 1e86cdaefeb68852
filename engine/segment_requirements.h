// The requirements of the segments of a split activity whose requirements carry windows of
// their own (ACT_REQ_SCHEDULES): when a trial places only a segment, each requirement keeps the
// part of its window that the trial booked, and the continuation gets new requirement nodes for
// the work left; when a continuation is merged back, its requirements extend its origin's.
//
// Invariants:
//  (1) after a split the segment's requirement with a duration holds exactly its booked window,
//      and its duration is the work in that window on the requirement's calendar;
//  (2) the continuation's requirements are new nodes appended to the store (freed nodes are not
//      reused), in the order of the trial's list; a requirement whose work is all done in the
//      segment is left out, a spanning one always stays;
//  (3) the continuation's F covers every one of its requirement windows, and its effective
//      duration is at least the longest of their durations;
//  (4) a merged origin's requirement with a duration holds its own booked window extended by the
//      continuation's, and the work of both.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;
struct SchedulerState;

// Builds the requirements of continuation `segment` from the current trial (the one that placed
// its origin's segment) and cuts the origin's requirement windows to what that trial booked.
void rcs_segment_requirements(ProjectContext* context, SchedulerState* state, ActivityRecord* segment);

// Extends the requirement windows and durations of `origin` by what the current trial booked for
// the continuation that is merged into it (the trial's list is the continuation's).
void segment_requirements_merge(ProjectContext* context, SchedulerState* state, const ActivityRecord& origin);

}  // namespace zep

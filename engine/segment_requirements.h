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
//      continuation's, and the work of both;
//  (5) requirements are cut in their own terms (resource and duration as requested), also when
//      alternates carried them: the allocation of the segment holds the alternates' windows,
//      and a continuation owes what its resource had left to do.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;
struct SchedulerState;

// Builds the requirements of continuation `segment` from the requirements at `requested` (those
// of the record whose trial placed the segment before it, on their own resources) and cuts them
// to what that trial placed: each keeps the work of the segment as set up, the continuation gets
// the rest. A requirement that alternates carried is cut the same way, so the continuation owes
// the same work whoever did the part before it.
void rcs_segment_requirements(ProjectContext* context, SchedulerState* state, ActivityRecord* segment,
                              int32_t requested);

// Extends the requirement windows and durations of `origin` by what the current trial booked for
// the continuation that is merged into it: the origin's allocation (its requested list when it has
// none) by the trial's list, and, beside an allocation, its requested list by the share of the
// continuation's requirements at `requested`.
void segment_requirements_merge(ProjectContext* context, SchedulerState* state, const ActivityRecord& origin,
                                int32_t requested);

}  // namespace zep

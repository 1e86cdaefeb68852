// Starting an activity whose trial fit: the running list, the split of a splittable activity
// into the placed segment and a continuation record, and the merge of a continuation that
// starts where its origin ended with the same resources.
//
// Segment structure (what the writers and the interactive document rely on):
//  (1) a continuation n made from record s is appended behind the activity records (or taken
//      back from SchedulerState.free_segments); SplitBlock.origin of n is s and
//      SplitBlock.last_segment of s is n, so an activity's segments form a chain from the
//      activity through last_segment until 0;
//  (2) the successor list of s begins with a plain link to n, followed by the start-to-start
//      and start-to-finish links of s; every other successor link of s belongs to n; both keep
//      their former order;
//  (3) with a project tree n is the next sibling of s under the same parent;
//  (4) SplitBlock.duration_left of a record is the duration it holds: its own segment plus the
//      continuations merged into it; a new continuation holds the whole remainder. Where the
//      run counts work in seconds these amounts, and a continuation's duration, are whole
//      seconds of work in the run's unit (calendar_whole_work), so that they show as written;
//  (5) a merged continuation's record goes onto free_segments (cleared, ACT_SEGMENT only) and
//      its link to the origin onto free_links; SchedulerState.left counts +1 per split and -1 per
//      finish, so a merged origin that finishes again keeps it right;
//  (6) with requirement windows of their own, each segment has its own requirements holding
//      its share of the work (segment_requirements.h), and an activity placed on alternates
//      holds them until the last of their windows ends;
//  (7) a continuation is merged only with the same resources: one that runs on other resources
//      than the segment before it (an alternate instead of its own resource, or back) is a
//      segment of its own, numbered on from it. A merged origin keeps its allocation, which the
//      merge extended by the continuation's.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct PrecedenceLink;
struct ProjectContext;
struct SchedulerState;

// Whether successor link `link` of `split` stays with it when it splits (invariant (2)): a
// start-to-start or start-to-finish lag. Every other link goes to the continuation.
bool rcs_link_stays_with_segment(const ActivityRecord& split, const PrecedenceLink& link);

// Places the trial activity *activity (the trial group still describes its trial). When a
// continuation is merged into its origin, *activity becomes the origin.
void rcs_start_activity(ProjectContext* context, SchedulerState* state, int32_t* activity);

// Gives the new segment `segment`, split from `split`, its links and its place in the tree.
void rcs_link_segment(ProjectContext* context, SchedulerState* state, int32_t segment, int32_t split);

}  // namespace zep

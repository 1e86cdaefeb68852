// The places where the critical-path pass meets the project tree (PROJECT variables): summary
// activities that span their children, children that become ready only once their parent has
// been visited, and late times that run down and up the tree.
//
// A summary is visited like any activity once its predecessors are released, but it is not
// released then: it makes its children ready, leaves the ready list while children are open
// (ActivityRecord.children_left), takes the earliest start and the latest finish of its
// children as they finish, joins the list again when the last one has rolled up and is
// released with that span at its next visit. Off the list, it costs the sweeps nothing while
// it waits: a network with many summaries open at once is swept in time linear in its size.
// So the release order, and the backward sweep that reverses it, has every summary after all
// of its descendants on the way forward and before them on the way back.
//
// Invariants (of a pass that reaches its end):
//  (1) a summary that is neither started nor fixed (MS, MF) starts with its earliest child;
//      one that is neither finished nor fixed ends with its latest child; its duration is the
//      work between the two;
//  (2) a summary's early finish is worked out anew in every pass: the set-up clears it, so a
//      summary never ends after its children because of a finish left by an earlier pass;
//  (3) with SEPCRIT a summary's late finish is seeded from its own span (from its given
//      duration with USEPROJDUR), so its children are scheduled critically within it;
//  (4) on the way back every child's late finish is bounded by its parent's, and every summary
//      that is not fixed takes the earliest late start and the latest late finish below it
//      (its started or finished end kept unless SHOWFLOAT);
//  (5) an activity of no length (a milestone, a summary of milestones) that sits at the start
//      of work ends, for its summaries, at the end of the work before it, in both sweeps of the
//      time-constrained pass: a summary that ends with a milestone placed after a weekend ends
//      before the weekend. A summary never ends before it starts;
//  (6) with SETFINISHMILESTONE a summary whose children are all finish milestones (of the early
//      schedule, or of the late one) is marked one too, after its successors are released, so
//      that its dates of that schedule are written on their days; the set-up clears the marks.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct CalendarDefinition;
struct ProjectContext;

// The finish that an activity running from `start` to `finish` on `calendar` gives its summaries
// in a pass on calendars. An activity of no length (a milestone, a summary of milestones) sits at
// the start of the work after it, which can lie after a weekend; a summary holds only the work
// before it, so for the summary it ends where that work ended. A time already at the end of work
// stays where it is.
double tree_finish_for_summary(ProjectContext* context, double start, double finish,
                               const CalendarDefinition* calendar);

// Pass set-up of one activity (`activity` is its record, in the window): a summary gets its
// children still open, loses ACT_CHILDREN_DONE and its early finishes (invariant 2); a child
// loses ACT_ELIGIBLE until its parent is visited.
void tree_pass_reset(ProjectContext* context, ActivityRecord* activity);

// After the visit of activity `index` in the forward sweep: a summary makes its children ready
// and leaves the ready list until they are done; an activity done rolls up into its parent, which
// joins the list again after its last child; a summary whose children are done takes its span
// and is released.
// REQUIRES: `index` is the ready-list element between ready_prev and ready_next, its record
// stored.
void tree_forward_step(ProjectContext* context, int32_t index, bool structural);

// After the late times of activity `index` in the backward sweep: its ancestors take the span of
// its late times, and a summary bounds the late finishes of its children.
void tree_backward_step(ProjectContext* context, int32_t index, bool structural);

}  // namespace zep

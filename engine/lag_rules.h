// The lag rules of the scheduling passes: what a precedence link allows its successor (forward)
// and its predecessor (backward), in plain arithmetic for the structural pass and on calendars
// for the time-constrained pass, and the latest finish of a predecessor that keeps its
// successor's early schedule (free float).
//
// A link without LAG_PRESENT, or with LAG_PRESENT and no kind bit, is finish-to-start without
// lag. A start-to-finish or finish-to-finish link into a summary activity bounds nothing. A lag
// is zero when its magnitude is at most the tolerance; a nonzero lag is counted on the link's
// lag calendar (plain arithmetic without one) with finish semantics forward and start semantics
// backward.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/activity_record.h"

namespace zep {

struct ProjectContext;

// What the rules need of the other end of a link.
struct LinkEnd {
  double duration;
  double effective_duration;
  const CalendarDefinition* calendar;
  bool summary;
};

// Whether the rules below read the other end of `link` at all: a plain link (no LAG_PRESENT)
// bounds by the predecessor's finish or the successor's start alone, so callers need not fetch
// the other end's link end for it.
inline bool link_reads_other_end(const PrecedenceLink& link) { return (link.lag_flags & LAG_PRESENT) != 0; }

// The link end of an activity record, or of any node with the record's field names.
template <class Node>
LinkEnd link_end_of(const Node& node) {
  return LinkEnd{node.duration, node.effective_duration, node.calendar, (node.flags & ACT_SUMMARY) != 0};
}

// Structural pass, forward: the earliest start that `link` allows `successor`, from the
// predecessor's early start and early finish. SF and FF subtract the successor's effective
// duration. -DBL_MAX for SF or FF into a summary.
double structural_forward_bound(ProjectContext* context, const PrecedenceLink& link, double early_start,
                                double early_finish, const LinkEnd& successor);
double structural_forward_bound(ProjectContext* context, const PrecedenceLink& link, double early_start,
                                double early_finish, const ActivityRecord& successor);

// Structural pass, backward, for a link with LAG_PRESENT: the latest finish that `link` allows
// the predecessor, whose effective duration is `effective_duration`, from the successor's late
// start and late finish. DBL_MAX for SF or FF into a summary.
double structural_backward_bound(ProjectContext* context, const PrecedenceLink& link, double effective_duration,
                                 double late_start, double late_finish, bool successor_is_summary);

// Time-constrained pass, forward: the earliest start of `successor` that `link` allows, from the
// predecessor's start and finish. `requirement_head` is the successor's requested requirement
// list when it has ACT_REQ_SCHEDULES, else -1.
double lag_forward_time(ProjectContext* context, double start, double finish, int32_t successor,
                        const PrecedenceLink& link, int32_t requirement_head);
// The same with the successor's link end already at hand.
double lag_forward_time(ProjectContext* context, double start, double finish, const LinkEnd& successor,
                        const PrecedenceLink& link, int32_t requirement_head);

// Time-constrained pass, backward: the latest finish of the predecessor (working duration
// `duration` on `calendar`) that `link` allows, from the successor's start and finish as passed
// (late or independent late times). `requirement_head` is the predecessor's requested list when
// it has ACT_REQ_SCHEDULES, else -1.
double lag_backward_time(ProjectContext* context, double duration, const CalendarDefinition* calendar,
                         double successor_start, double successor_finish, int32_t successor, const PrecedenceLink& link,
                         int32_t requirement_head);
// The same with the successor's link end already at hand.
double lag_backward_time(ProjectContext* context, double duration, const CalendarDefinition* calendar,
                         double successor_start, double successor_finish, const LinkEnd& successor,
                         const PrecedenceLink& link, int32_t requirement_head);

// The latest finish of `predecessor` that keeps the early schedule of `successor` across
// `link`. `requirement_head` as for lag_backward_time. The lag is taken back with start
// semantics, as the late pass takes it: of the instants the lag calendar cannot tell apart (the
// end of its last work before a holiday or weekend and the start of its next work), the latest,
// since a predecessor on another calendar may still work in that gap without moving the
// successor, and its free float is counted on its own calendar.
double lag_free_float_bound(ProjectContext* context, int32_t predecessor, int32_t successor, const PrecedenceLink& link,
                            int32_t requirement_head);

}  // namespace zep

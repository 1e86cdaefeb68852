// Implements the requirement-schedule steps of the passes (see requirement_steps.h).
//
// A requirement's calendar is its resource's calendar, or its activity's when the resource has
// none; the lag rules use the resource's calendar alone (plain arithmetic without one). A
// requirement "with a duration" has a duration of its own; a spanning requirement has none and
// takes its activity's dates.
//
// Uses only services reached through the service root.
#include "input/requirement_steps.h"

#include <cfloat>
#include <cmath>
#include <functional>

#include "base/host_access.h"
#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/resource_statement.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kRequirementCut = 269;

// Calls `step` with each node of list `head` and its schedule, for changing them.
void each_requirement(ProjectContext* c, int32_t head,
                      const std::function<void(RequirementNode&, RequirementSchedule&)>& step) {
  // The walk stops at the first index not above 0, so an empty list (-1) ends it at once. The node
  // and its schedule are copied before `step` because an element address lasts only until the next
  // access to the same array, and `step` may fetch other records in between.
  for (int32_t n = head; n > 0;) {
    RequirementNode node = *requirement_fetch(c, n, RECORD_READ);
    RequirementSchedule schedule = *requirement_schedule(requirement_fetch(c, n, RECORD_READ));
    step(node, schedule);
    // The node is fetched again, now for change, and only the schedule is written back; changes
    // that `step` makes to the node copy are dropped. Every schedule on the list is rewritten,
    // changed or not.
    RequirementNode* stored = requirement_fetch(c, n, RECORD_MODIFY);
    *requirement_schedule(stored) = schedule;
    n = stored->next;
  }
}

// A missing duration marks a spanning requirement, which every duration step skips.
bool has_duration(const RequirementSchedule& s) { return !is_missing(s.duration); }

// A value within the run's tolerance of zero counts as zero.
bool is_zero(const ProjectContext* c, double v) { return std::fabs(v) <= c->tolerance; }

const CalendarDefinition* resource_calendar(ProjectContext* c, int32_t resource) {
  return resource_fetch(c, resource, RECORD_READ)->calendar;
}

// The resource's own calendar wins; the activity's calendar is used only when the resource has
// none.
const CalendarDefinition* requirement_calendar(ProjectContext* c, int32_t resource, const ActivityRecord& a) {
  const CalendarDefinition* own = resource_calendar(c, resource);
  return own != nullptr ? own : a.calendar;
}

// A requirement cut to its activity's dates: message 269 once per run, under SETFINISH=EARLY.
void note_cut(ProjectContext* c) {
  // The `requirement_cut_noted` flag keeps this to one message per run, and only under
  // SETFINISH=EARLY.
  if (c->options->setfinish != SETFINISH_EARLY || c->requirement_cut_noted) return;
  c->requirement_cut_noted = 1;
  message_issue(kCatalogue, kRequirementCut);
}

// Plain arithmetic with no calendar. For example, an activity starting at 10 with a requirement of
// 4 gives a requirement finish of 14, and the activity's early finish rises to at least 14.
void structural_early(ProjectContext* c, ActivityRecord* a) {
  each_requirement(c, a->ressched_block.requested, [&](RequirementNode&, RequirementSchedule& s) {
    if (!has_duration(s)) return;
    s.early_start = a->early_start;
    s.early_finish = a->early_start + s.duration;
    a->early_finish = std::fmax(a->early_finish, s.early_finish);
  });
}

void constrained_early(ProjectContext* c, ActivityRecord* a, bool may_extend) {
  each_requirement(c, a->ressched_block.requested, [&](RequirementNode& q, RequirementSchedule& s) {
    if (!has_duration(s)) return;
    const CalendarDefinition* r = requirement_calendar(c, q.resource, *a);
    // A zero offset with start semantics places the requirement's start on its calendar r, where
    // it may differ from the activity's.
    s.early_start = checked_add_start(c, a->early_start, 0, r);
    s.early_finish = is_zero(c, s.duration) ? s.early_start : checked_add_finish(c, s.early_start, s.duration, r);
    if (may_extend) {
      a->early_finish = std::fmax(a->early_finish, s.early_finish);
      return;
    }
    // A finish that passes the activity's by no more than the tolerance is kept as it is.
    if (s.early_finish < a->early_finish + c->tolerance) return;
    note_cut(c);
    // The duration becomes the work on r between the requirement's start and the activity's
    // finish. For example, a finish of 15 against an activity finish of 12 is cut back to the work
    // up to 12.
    s.duration = checked_work(c, s.early_start, a->early_finish, r);
    if (is_zero(c, s.duration)) {
      s.duration = 0;
      s.early_finish = s.early_start;
    } else {
      s.early_finish = checked_add_finish(c, a->early_finish, 0, r);
    }
  });
}

// This mirrors structural_early from the finish side. Spanning requirements copy the activity's
// dates only after its late start may have been lowered here.
void structural_late(ProjectContext* c, ActivityRecord* a) {
  each_requirement(c, a->ressched_block.requested, [&](RequirementNode&, RequirementSchedule& s) {
    if (!has_duration(s)) return;
    s.late_finish = a->late_finish;
    s.late_start = a->late_finish - s.duration;
    a->late_start = std::fmin(a->late_start, s.late_start);
  });
  if ((a->flags & ACT_HAS_SPANNING) != 0) requirements_span(c, *a);
}

void constrained_late(ProjectContext* c, ActivityRecord* a, bool may_lower) {
  each_requirement(c, a->ressched_block.requested, [&](RequirementNode& q, RequirementSchedule& s) {
    if (!has_duration(s)) return;
    const CalendarDefinition* r = requirement_calendar(c, q.resource, *a);
    // A zero duration puts both late times at the same start-semantics point, so start and finish
    // coincide.
    if (is_zero(c, s.duration)) {
      s.late_finish = s.late_start = checked_add_start(c, a->late_finish, 0, r);
    } else {
      s.late_finish = checked_add_finish(c, a->late_finish, 0, r);
      s.late_start = checked_add_start(c, a->late_finish, -s.duration, r);
    }
    if (may_lower) {
      a->late_start = std::fmin(a->late_start, s.late_start);
      return;
    }
    // A requirement that starts no earlier than the activity's late start, within the tolerance,
    // is left alone.
    if (s.late_start > a->late_start - c->tolerance) return;
    note_cut(c);
    s.late_start = checked_add_start(c, a->late_start, 0, r);
    // When no work remains on r between the pulled-up start and the finish, the finish collapses
    // onto the start.
    if (is_zero(c, checked_work(c, s.late_start, s.late_finish, r))) s.late_finish = s.late_start;
  });
}

}  // namespace

void requirements_early_times(ProjectContext* context, ActivityRecord* activity, bool structural, bool may_extend) {
  if (structural) {
    structural_early(context, activity);
  } else {
    constrained_early(context, activity, may_extend);
  }
}

void requirements_late_times(ProjectContext* context, ActivityRecord* activity, bool structural, bool may_lower) {
  if (structural) {
    structural_late(context, activity);
  } else {
    constrained_late(context, activity, may_lower);
  }
}

void requirements_span(ProjectContext* context, const ActivityRecord& activity) {
  each_requirement(context, activity.ressched_block.requested, [&](RequirementNode&, RequirementSchedule& s) {
    if (has_duration(s)) return;
    s.early_start = activity.early_start;
    s.early_finish = activity.early_finish;
    s.late_start = activity.late_start;
    s.late_finish = activity.late_finish;
  });
}

// The resource's calendar alone is used here, and it may be null. For example, x=20, bound 18 and
// durations 3 and 5 give min(18, 17, 15) = 15 in plain arithmetic.
double requirements_forward_bound(ProjectContext* context, double x, double bound, int32_t requirement_head) {
  each_requirement(context, requirement_head, [&](RequirementNode& q, RequirementSchedule& s) {
    if (has_duration(s))
      bound = std::fmin(bound, checked_add_finish(context, x, -s.duration, resource_calendar(context, q.resource)));
  });
  return bound;
}

// For example, x=10, bound 12 and durations 3 and 5 give max(12, 13, 15) = 15 in plain arithmetic.
double requirements_backward_bound(ProjectContext* context, double x, double bound, int32_t requirement_head) {
  each_requirement(context, requirement_head, [&](RequirementNode& q, RequirementSchedule& s) {
    if (has_duration(s))
      bound = std::fmax(bound, checked_add_start(context, x, s.duration, resource_calendar(context, q.resource)));
  });
  return bound;
}

double requirements_take_duration(ProjectContext* context, const ActivityRecord& activity) {
  double longest = activity.duration;
  // Without requirement schedules the activity's own duration is the answer, and no list is
  // walked.
  if (!context->req_schedules) return longest;
  each_requirement(context, activity.ressched_block.requested, [&](RequirementNode&, RequirementSchedule& s) {
    // Fixed requirements are set to the activity's duration before the maximum is taken. For
    // example, an activity of 4 with a driven requirement of 6 gives 6.
    if ((s.kind & REQ_FIXED) != 0) s.duration = activity.duration;
    if (has_duration(s)) longest = std::fmax(longest, s.duration);
  });
  return longest;
}

void requirements_widen_alignment(ProjectContext* context, ActivityRecord* activity, double t, double t_exclusive) {
  AlignmentBlock& align = activity->align_block;
  bool finish_type = align.align_type == ALIGN_FGE || align.align_type == ALIGN_FEQ || align.align_type == ALIGN_MF;
  bool start_type = align.align_type == ALIGN_SEQ || align.align_type == ALIGN_MS || align.align_type == ALIGN_SLE;
  // Alignment types that are neither start nor finish types leave both bounds unchanged.
  if (!finish_type && !start_type) return;
  each_requirement(context, activity->ressched_block.requested, [&](RequirementNode& q, RequirementSchedule& s) {
    if (!has_duration(s)) return;
    const CalendarDefinition* r = requirement_calendar(context, q.resource, *activity);
    if (finish_type)
      align.start_bound = std::fmin(align.start_bound, checked_add_start(context, t_exclusive, -s.duration, r));
    if (start_type) align.finish_bound = std::fmax(align.finish_bound, checked_add_finish(context, t, s.duration, r));
  });
}

void progress_fit_requirements(ProjectContext* context, ActivityRecord* activity) {
  ProgressBlock& progress = activity->progress_block;
  bool finished = (activity->flags & ACT_FINISHED) != 0;
  // DBL_MAX means there is no bound. The bound is the actual finish once finished, or TIMENOW when
  // the remaining duration is zero.
  double bound = DBL_MAX;
  if (finished) {
    bound = progress.actual_finish;
  } else if (!is_missing(progress.remaining_duration) && is_zero(context, progress.remaining_duration)) {
    bound = context->timenow;
  }
  each_requirement(context, activity->ressched_block.requested, [&](RequirementNode& q, RequirementSchedule& s) {
    if (!has_duration(s)) return;
    const CalendarDefinition* r = requirement_calendar(context, q.resource, *activity);
    double planned_end = checked_add_finish(context, progress.actual_start, s.duration, r);
    bool driven = (s.kind & REQ_DRIVEN) != 0;
    // The duration is refitted to end at the bound when the bound falls before the planned end by
    // more than the tolerance. A requirement that is not driven is always refitted when a bound
    // exists, which can lengthen it as well.
    if (bound <= planned_end - context->tolerance || (bound < DBL_MAX && !driven)) {
      s.duration = checked_work(context, progress.actual_start, bound, r);
      planned_end = checked_add_finish(context, progress.actual_start, s.duration, r);
    }
    // Only an unfinished activity has its actual finish raised. The end used is the one taken
    // after any refit.
    if (!finished) progress.actual_finish = std::fmax(progress.actual_finish, planned_end);
  });
}

}  // namespace zep

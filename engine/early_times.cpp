// Implements the early times of one activity (see early_times.h).
//
// Uses only services reached through the service root.
#include "engine/early_times.h"

#include <algorithm>
#include <cmath>

#include "calendar/checked_calendar.h"
#include "engine/pass_nodes.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/requirement_steps.h"

namespace zep {
namespace {

constexpr int32_t kSetFinishEarly = 2;

bool is_zero(const ProjectContext* context, double v) { return std::fabs(v) <= context->tolerance; }

template <class Node>
bool has(const Node* activity, uint32_t flag) {
  return (activity->flags & flag) != 0;
}

// A finish `duration` after `start` on the activity's calendar; a zero duration ends where it
// starts.
template <class Node>
double finish_after(ProjectContext* context, const Node* activity, double start) {
  if (is_zero(context, activity->duration)) return start;
  return checked_add_finish(context, start, activity->duration, activity->calendar);
}

// Both early finishes, from both early starts.
template <class Node>
void finishes_after_starts(ProjectContext* context, Node* activity) {
  activity->early_finish = finish_after(context, activity, activity->early_start);
  activity->ind_early_finish = same_time(activity->ind_early_start, activity->early_start)
                                   ? activity->early_finish
                                   : finish_after(context, activity, activity->ind_early_start);
}

// A finish milestone done, as a saved schedule marks it (FINMILE_ACTUAL_DAY_END): its actual
// dates stand at the end of the work before it (input/progress_update.h).
template <class Node>
bool finish_milestone_done(const ProjectContext* context, const Node* activity) {
  const auto& progress = activity->progress_block;
  return (activity->milestone_flags & FINMILE_ACTUAL_DAY_END) != 0 && has(activity, ACT_FINISHED) &&
         is_zero(context, activity->duration) && same_time(progress.actual_start, progress.actual_finish);
}

// A started activity. Returns whether its requirements may extend its early finish. A finish
// milestone done stays one, so that its row shows the day it ended and the successors without
// duration it starts are finish milestones too; any other loses the marks.
template <class Node>
bool started_times(ProjectContext* context, Node* activity) {
  const auto& progress = activity->progress_block;
  activity->early_start = activity->ind_early_start = progress.actual_start;
  activity->milestone_flags &= ~(FINMILE_EARLY | FINMILE_LATE);
  if (finish_milestone_done(context, activity)) activity->milestone_flags |= FINMILE_EARLY | FINMILE_LATE;
  if (has(activity, ACT_FINISHED)) {
    activity->early_finish = activity->ind_early_finish = progress.actual_finish;
    return false;
  }
  if (!has(activity, ACT_SUMMARY)) finishes_after_starts(context, activity);
  return context->options->setfinish != kSetFinishEarly;
}

template <class Node>
void fixed_times(Node* activity) {
  const auto& align = activity->align_block;
  activity->early_start = activity->ind_early_start = align.start_bound;
  activity->early_finish = activity->ind_early_finish = align.finish_bound;
  activity->milestone_flags &= ~(FINMILE_EARLY | FINMILE_LATE);
}

// Raises the early starts to `bound`. A finish milestone that the bound overtakes stops being
// one: it then loses the milestone flags in `lost`.
template <class Node>
void raise_to(Node* activity, double bound, uint32_t lost) {
  if ((activity->milestone_flags & FINMILE_EARLY) != 0 && activity->early_start <= bound) {
    activity->early_start = bound;
    activity->milestone_flags &= ~lost;
  } else {
    activity->early_start = std::max(activity->early_start, bound);
  }
  activity->ind_early_start = std::max(activity->ind_early_start, bound);
}

// Moves the early starts into work time; a finish milestone stays at the end of the work before
// it rather than moving on to the next work.
template <class Node>
void snap_into_work(ProjectContext* context, Node* activity) {
  const CalendarDefinition* calendar = activity->calendar;
  bool agree = same_time(activity->ind_early_start, activity->early_start);
  if ((activity->milestone_flags & FINMILE_EARLY) != 0) {
    activity->early_start =
        std::max(activity->early_start, checked_add_finish(context, activity->early_start, 0.0, calendar));
    if (agree) {
      activity->ind_early_start = activity->early_start;
    } else {
      activity->ind_early_start =
          std::max(activity->ind_early_start, checked_add_finish(context, activity->ind_early_start, 0.0, calendar));
    }
    return;
  }
  activity->early_start = checked_add_start(context, activity->early_start, 0.0, calendar);
  activity->ind_early_start =
      agree ? activity->early_start : checked_add_start(context, activity->ind_early_start, 0.0, calendar);
}

template <class Node>
void planned_times(ProjectContext* context, Node* activity) {
  if (context->aligndate_var_count > 0) raise_to(activity, activity->align_block.start_bound, FINMILE_EARLY);
  if (has(activity, ACT_NOT_BEFORE_TIMENOW)) raise_to(activity, context->timenow, FINMILE_EARLY | FINMILE_LATE);
  snap_into_work(context, activity);
  if (has(activity, ACT_SUMMARY)) return;
  finishes_after_starts(context, activity);
}

// Progress mode: what the schedule puts before TIMENOW has happened.
template <class Node>
void infer_progress(ProjectContext* context, Node* activity) {
  if (has(activity, ACT_SUMMARY) || !(activity->early_start < context->timenow)) return;
  auto& progress = activity->progress_block;
  if (!has(activity, ACT_STARTED)) {
    activity->flags |= ACT_STARTED;
    progress.actual_start = activity->early_start;
    if (context->options->embedded_mode != 0 && context->options->setfinishmilestone) {
      activity->milestone_flags &= ~FINMILE_ACTUAL;
      if ((activity->milestone_flags & FINMILE_EARLY) != 0) activity->milestone_flags |= FINMILE_ACTUAL;
    }
  }
  if (activity->early_finish <= context->timenow + context->tolerance && !has(activity, ACT_FINISHED)) {
    activity->flags |= ACT_FINISHED;
    progress.actual_finish = activity->early_finish;
  }
}

}  // namespace

template <class Node>
void early_times_structural(ProjectContext* context, Node* activity) {
  if (!has(activity, ACT_SUMMARY)) {
    activity->early_finish = activity->early_start + activity->duration;
    activity->ind_early_finish = activity->ind_early_start + activity->duration;
  }
  if constexpr (is_record_node<Node>) {
    if (has(activity, ACT_REQ_SCHEDULES)) requirements_early_times(context, activity, true, true);
  }
}

template <class Node>
void early_times_constrained(ProjectContext* context, Node* activity) {
  bool may_extend = false;
  if (has(activity, ACT_STARTED)) {
    may_extend = started_times(context, activity);
  } else if (has(activity, ACT_FIXED_ALIGNMENT)) {
    fixed_times(activity);
  } else {
    planned_times(context, activity);
    may_extend = true;
  }
  if constexpr (is_record_node<Node>) {
    if (has(activity, ACT_REQ_SCHEDULES)) requirements_early_times(context, activity, false, may_extend);
  }
  if (context->progress_mode) infer_progress(context, activity);
}

template void early_times_structural(ProjectContext*, ActivityRecord*);
template void early_times_structural(ProjectContext*, PassNode*);
template void early_times_constrained(ProjectContext*, ActivityRecord*);
template void early_times_constrained(ProjectContext*, PassNode*);

}  // namespace zep

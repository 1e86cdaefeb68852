// Implements the project-tree steps of the critical-path pass (see project_tree_steps.h).
//
// The steps work on copies of the records (activity_load) and store them back, since reaching a
// child or a parent moves the activity array's window.
//
// Uses only services reached through the service root.
#include "engine/project_tree_steps.h"

#include <algorithm>
#include <cfloat>

#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "engine/pass_nodes.h"
#include "engine/ready_list.h"
#include "engine/release_successors.h"
#include "input/activity_record.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Alignment types that bound the finish: SEQ, SLE, FEQ, FLE, MS, MF.
constexpr int32_t kFinishBoundingTypes = ALIGN_SEQ | ALIGN_SLE | ALIGN_FEQ | ALIGN_FLE | ALIGN_MS | ALIGN_MF;

bool has(const ActivityRecord& record, uint32_t flag) { return (record.flags & flag) != 0; }

bool started_or_fixed(const ActivityRecord& record) { return has(record, ACT_STARTED | ACT_FIXED_ALIGNMENT); }

// A finished activity keeps its actual finish on the way back unless SHOWFLOAT.
bool keeps_actual_finish(const ProjectContext* context, const ActivityRecord& record) {
  return has(record, ACT_FINISHED) && !context->options->showfloat;
}

// tree_finish_for_summary in the pass at hand: the structural pass counts plain units, with no
// work time to move back over.
double finish_for_summary(ProjectContext* context, double start, double finish, const CalendarDefinition* calendar,
                          bool structural) {
  return structural ? finish : tree_finish_for_summary(context, start, finish, calendar);
}

// ---- forward ----

// The children of `summary` (its record as visited) become eligible and, unless started or
// fixed, start no earlier than it; those without open predecessors join the ready list.
void children_make_ready(ProjectContext* context, const ActivityRecord& summary) {
  for (int32_t child = summary.tree_block.first_child; child != 0;) {
    ActivityRecord* record = activity_get(context, child, RECORD_MODIFY);
    if (!started_or_fixed(*record)) {
      record->early_start = std::max(record->early_start, summary.early_start);
      record->ind_early_start = std::max(record->ind_early_start, summary.ind_early_start);
    }
    record->flags |= ACT_ELIGIBLE;
    int32_t next = record->tree_block.next_sibling;
    if (record->pending_predecessors == 0) ready_list_insert(context, child);
    child = next;
  }
}

// An activity done widens its parent to hold it. A finished parent that it outlasts is not
// finished after all.
void roll_up(ProjectContext* context, const ActivityRecord& done, bool structural) {
  const double finish = finish_for_summary(context, done.early_start, done.early_finish, done.calendar, structural);
  const double independent_finish =
      finish_for_summary(context, done.ind_early_start, done.ind_early_finish, done.calendar, structural);
  const int32_t parent = done.tree_block.parent;
  ActivityRecord p = activity_load(context, parent);
  if (has(p, ACT_FINISHED) && finish > p.early_finish) {
    p.early_finish = finish;
    p.flags &= ~ACT_FINISHED;
    ProgressBlock& progress = p.progress_block;
    progress.actual_finish = progress.remaining_duration = progress.percent_complete = MISSING_VALUE;
  }
  bool fixed = has(p, ACT_FIXED_ALIGNMENT);
  if (has(p, ACT_FINISHED)) {
    p.ind_early_finish = std::max(p.ind_early_finish, independent_finish);
  } else if (!fixed) {
    p.early_finish = std::max(p.early_finish, finish);
    p.ind_early_finish = std::max(p.ind_early_finish, independent_finish);
  }
  if (!has(p, ACT_STARTED) && !fixed) {
    p.early_start = std::min(p.early_start, done.early_start);
    p.ind_early_start = std::min(p.ind_early_start, done.ind_early_start);
  }
  p.children_left -= 1;
  activity_store(context, parent, p);
  // Its last child done, the summary waiting off the list comes back to be released.
  if (p.children_left == 0 && has(p, ACT_CHILDREN_DONE)) ready_list_insert(context, parent);
}

// SEPCRIT: the late finishes of a summary whose span is `span`, from the first rule that holds.
void late_finish_seed(ProjectContext* context, int32_t index, ActivityRecord* summary, double span, bool structural) {
  if (context->options->useprojdur && duration_was_given(*summary)) {
    span = context->unit_length * summary->duration_given;
  }
  const AlignmentBlock& align = summary->align_block;
  double finish = 0.0;
  double independent_finish = 0.0;
  if (structural) {
    finish = summary->early_start + span;
    independent_finish = summary->ind_early_start + span;
  } else if (keeps_actual_finish(context, *summary)) {
    finish = independent_finish = summary->progress_block.actual_finish;
  } else if (context->aligndate_var_count > 0 && (align.align_type & kFinishBoundingTypes) != 0) {
    finish = independent_finish = align.finish_bound;
  } else if (index == context->tree_root && context->finish_bound_set) {
    finish = independent_finish = context->finish_bound;
  } else {
    finish = checked_add_finish(context, summary->early_start, span, summary->calendar);
    independent_finish = checked_add_finish(context, summary->ind_early_start, span, summary->calendar);
  }
  summary->late_finish = finish;
  summary->ind_late_finish = independent_finish;
  context->project_finish = std::max(context->project_finish, finish);
  context->project_finish_independent = std::max(context->project_finish_independent, independent_finish);
}

// A summary whose children are all done takes its span: it ends no earlier than it starts (a
// summary of milestones only starts and ends with them), and the work between is its duration.
void summary_close(ProjectContext* context, ActivityRecord* summary, bool structural) {
  if (!has(*summary, ACT_FIXED_ALIGNMENT | ACT_FINISHED)) {
    summary->early_finish = std::max(summary->early_finish, summary->early_start);
    summary->ind_early_finish = std::max(summary->ind_early_finish, summary->ind_early_start);
  }
  summary->duration = summary->effective_duration =
      structural ? summary->early_finish - summary->early_start
                 : checked_work(context, summary->early_start, summary->early_finish, summary->calendar);
}

// A summary closed (summary_close) is released.
void summary_release(ProjectContext* context, int32_t index, ActivityRecord* summary, bool structural) {
  if (context->options->sepcrit) late_finish_seed(context, index, summary, summary->duration, structural);
  activity_store(context, index, *summary);
  schedule_release_successors(context, index, *summary, structural);
}

// The finish-milestone marks (FINMILE_EARLY, FINMILE_LATE) that every child of `summary` has.
uint32_t marks_of_all_children(ProjectContext* context, const ActivityRecord& summary) {
  uint32_t marks = FINMILE_EARLY | FINMILE_LATE;
  for (int32_t child = summary.tree_block.first_child; child != 0 && marks != 0;) {
    const ActivityRecord* record = activity_get(context, child, RECORD_READ);
    marks &= record->milestone_flags;
    child = record->tree_block.next_sibling;
  }
  return summary.tree_block.first_child != 0 ? marks : 0;
}

// A summary whose children are all finish milestones of a schedule starts and ends with them:
// its rows show both its dates of that schedule on the day of the work before them, as theirs
// do, not on the next day, which may be a day of rest. Marked once its successors are released,
// so that they are scheduled as before.
void summary_milestone_marks(ProjectContext* context, int32_t index, const ActivityRecord& summary) {
  if (!context->options->setfinishmilestone) return;
  const uint32_t marks = marks_of_all_children(context, summary);
  if (marks != 0) activity_get(context, index, RECORD_MODIFY)->milestone_flags |= marks;
}

// ---- backward ----

// `activity` (not a summary) widens the late times of every ancestor that is not fixed; each
// ancestor passes its own times on to the next one up.
void ancestors_widen(ProjectContext* context, const ActivityRecord& activity, bool structural) {
  ActivityRecord below = activity;
  below.late_finish =
      finish_for_summary(context, activity.late_start, activity.late_finish, activity.calendar, structural);
  below.ind_late_finish =
      finish_for_summary(context, activity.ind_late_start, activity.ind_late_finish, activity.calendar, structural);
  for (int32_t up = activity.tree_block.parent; up != 0;) {
    ActivityRecord a = activity_load(context, up);
    if (!has(a, ACT_FIXED_ALIGNMENT)) {
      if (!(has(a, ACT_STARTED) && !context->options->showfloat)) {
        a.late_start = std::min(a.late_start, below.late_start);
        a.ind_late_start = std::min(a.ind_late_start, below.ind_late_start);
      }
      if (!keeps_actual_finish(context, a)) {
        a.late_finish = std::max(a.late_finish, below.late_finish);
        a.ind_late_finish = std::max(a.ind_late_finish, below.ind_late_finish);
      }
      activity_store(context, up, a);
    }
    below = a;
    up = a.tree_block.parent;
  }
}

// Summary `index` bounds the late finishes of its children by its own, and (unless fixed, or
// finished without SHOWFLOAT) starts its late finishes over, to be widened by its descendants.
// It counts its children open again, to be closed (children_closed) as the sweep passes them.
void children_bound(ProjectContext* context, int32_t index, ActivityRecord summary) {
  const double bound = summary.late_finish;
  const double independent_bound = summary.ind_late_finish;
  if (!has(summary, ACT_FIXED_ALIGNMENT) && !keeps_actual_finish(context, summary)) {
    summary.late_finish = summary.ind_late_finish = -DBL_MAX;
  }
  summary.children_left = summary.tree_block.child_count;
  activity_store(context, index, summary);
  for (int32_t child = summary.tree_block.first_child; child != 0;) {
    ActivityRecord* record = activity_get(context, child, RECORD_MODIFY);
    if (!has(*record, ACT_FIXED_ALIGNMENT) && !keeps_actual_finish(context, *record)) {
      record->late_finish = std::min(record->late_finish, bound);
      record->ind_late_finish = std::min(record->ind_late_finish, independent_bound);
    }
    child = record->tree_block.next_sibling;
  }
}

// A child of `summary` has its late times: the summary, once its last child is done, ends no
// earlier than it starts (its widened finish can lie before its start when it holds milestones
// only), and counts as done for its own parent.
void children_closed(ProjectContext* context, int32_t summary) {
  for (int32_t s = summary; s != 0;) {
    ActivityRecord a = activity_load(context, s);
    a.children_left -= 1;
    const bool done = a.children_left == 0;
    if (done && !has(a, ACT_FIXED_ALIGNMENT) && !keeps_actual_finish(context, a)) {
      a.late_finish = std::max(a.late_finish, a.late_start);
      a.ind_late_finish = std::max(a.ind_late_finish, a.ind_late_start);
    }
    activity_store(context, s, a);
    if (!done) return;
    s = a.tree_block.parent;
  }
}

}  // namespace

double tree_finish_for_summary(ProjectContext* context, double start, double finish,
                               const CalendarDefinition* calendar) {
  if (finish - start > context->tolerance) return finish;
  return checked_add_finish(context, finish, 0.0, calendar);
}

void tree_pass_reset(ProjectContext*, ActivityRecord* activity) {
  if (has(*activity, ACT_SUMMARY)) {
    activity->children_left = activity->tree_block.child_count;
    activity->flags &= ~ACT_CHILDREN_DONE;
    activity->early_finish = activity->ind_early_finish = -DBL_MAX;  // invariant (2)
    activity->milestone_flags &= ~(FINMILE_EARLY | FINMILE_LATE);    // marked again when closed
  }
  if (activity->tree_block.parent != 0) activity->flags &= ~ACT_ELIGIBLE;
}

void tree_forward_step(ProjectContext* context, int32_t index, bool structural) {
  ActivityRecord record = activity_load(context, index);
  if (has(record, ACT_SUMMARY) && !has(record, ACT_CHILDREN_DONE)) {
    const ActivityRecord visited = record;
    record.flags |= ACT_CHILDREN_DONE;
    if (!started_or_fixed(record)) record.early_start = record.ind_early_start = DBL_MAX;
    activity_store(context, index, record);
    children_make_ready(context, visited);
  }
  if (record.children_left != 0) {
    // waits off the list, so that the sweeps do not pass it until its last child is done
    ready_list_unlink(RecordNodes{context});
    activity_get(context, index, RECORD_MODIFY)->pending_predecessors = 0;
    return;
  }
  if (has(record, ACT_SUMMARY)) summary_close(context, &record, structural);
  if (record.tree_block.parent != 0) roll_up(context, record, structural);
  if (!has(record, ACT_SUMMARY)) return;
  summary_release(context, index, &record, structural);
  summary_milestone_marks(context, index, record);
}

void tree_backward_step(ProjectContext* context, int32_t index, bool structural) {
  const ActivityRecord record = activity_load(context, index);
  if (has(record, ACT_SUMMARY)) {
    children_bound(context, index, record);
  } else if (record.tree_block.parent != 0) {
    ancestors_widen(context, record, structural);
    children_closed(context, record.tree_block.parent);
  }
}

}  // namespace zep

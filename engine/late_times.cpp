// Implements the late times of one activity (see late_times.h).
//
// Uses only services reached through the service root.
#include "engine/late_times.h"

#include <algorithm>
#include <cmath>

#include "engine/checked_calendar.h"
#include "engine/lag_rules.h"
#include "engine/pass_records.h"
#include "engine/requirement_steps.h"
#include "frame/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

constexpr int32_t kSetFinishEarly = 2;

bool has(const ActivityRecord* record, uint32_t flag) { return (record->flags & flag) != 0; }

// The late finishes of an activity before its successors bound them: the project finishes, and
// with FIXFINISH the activity's own early finishes when it has no successors.
struct LateBounds {
  double finish;              // bounds the late finish
  double independent_finish;  // bounds the independent late finish
};

LateBounds project_bounds(const ProjectContext* context, const ActivityRecord* record) {
  LateBounds b{std::min(record->late_finish, context->project_finish),
               std::min(record->ind_late_finish, context->project_finish_independent)};
  if (context->fixfinish && has(record, ACT_NO_SUCCESSORS)) {
    b.finish = std::min(b.finish, record->early_finish);
    b.independent_finish = std::min(b.independent_finish, record->ind_early_finish);
  }
  return b;
}

// What a successor's late times are, as its predecessors need them.
struct SuccessorLate {
  double start;
  double finish;
  double independent_start;
  double independent_finish;
  bool summary;
};

SuccessorLate successor_late(ProjectContext* context, int32_t successor) {
  const ActivityRecord* s = activity_get(context, successor, RECORD_READ);
  return SuccessorLate{s->late_start, s->late_finish, s->ind_late_start, s->ind_late_finish, has(s, ACT_SUMMARY)};
}

LateBounds structural_successor_bounds(ProjectContext* context, const ActivityRecord* record, LateBounds b) {
  for (int32_t l = record->first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(context, l);
    l = link.next_successor_link;
    SuccessorLate s = successor_late(context, link.successor);
    if ((link.lag_flags & LAG_PRESENT) == 0) {
      b.finish = std::min(b.finish, s.start);
      b.independent_finish = std::min(b.independent_finish, s.independent_start);
      continue;
    }
    double h = structural_backward_bound(link, record->effective_duration, s.start, s.finish, s.summary);
    b.finish = std::min(b.finish, h);
    b.independent_finish = std::min(b.independent_finish, h);
  }
  return b;
}

LateBounds timed_successor_bounds(ProjectContext* context, const ActivityRecord* record, LateBounds b) {
  int32_t head = has(record, ACT_REQ_SCHEDULES) ? record->ressched_block.requested : -1;
  for (int32_t l = record->first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(context, l);
    l = link.next_successor_link;
    SuccessorLate s = successor_late(context, link.successor);
    double bound = lag_backward_time(context, record->duration, record->calendar, s.start, s.finish,
                                     link.successor, link, head);
    double bound_independent = bound;
    if (!same_time(s.independent_start, s.start) || !same_time(s.independent_finish, s.finish)) {
      bound_independent = lag_backward_time(context, record->duration, record->calendar,
                                            s.independent_start, s.independent_finish, link.successor, link, head);
    }
    b.finish = std::min(b.finish, bound);
    b.independent_finish = std::min(b.independent_finish, bound_independent);
  }
  return b;
}

void structural_late(ProjectContext* context, ActivityRecord* record) {
  LateBounds b = structural_successor_bounds(context, record, project_bounds(context, record));
  record->late_finish = b.finish;
  record->ind_late_finish = b.independent_finish;
  if (has(record, ACT_SUMMARY)) {
    record->late_start = record->late_finish;
    record->ind_late_start = record->ind_late_finish;
  } else {
    record->late_start = record->late_finish - record->duration;
    record->ind_late_start = record->ind_late_finish - record->duration;
  }
  if (has(record, ACT_REQ_SCHEDULES)) requirements_late_times(context, record, true, true);
}

// A planned activity of the time-constrained pass.
void planned_late(ProjectContext* context, ActivityRecord* record) {
  LateBounds b = timed_successor_bounds(context, record, project_bounds(context, record));
  if (context->aligndate_var_count > 0) {
    b.finish = std::min(b.finish, record->align_block.finish_bound);
    b.independent_finish = std::min(b.independent_finish, record->align_block.finish_bound);
  }
  const CalendarDefinition* calendar = record->calendar;
  bool finish_milestone = context->setfinishmilestone && (record->milestone_flags & FINMILE_LATE) != 0;
  bool finish_semantics = std::fabs(record->duration) > context->tolerance || finish_milestone;
  auto snap = [&](double t) {
    return finish_semantics ? checked_add_finish(context, t, 0.0, calendar)
                            : checked_add_start(context, t, 0.0, calendar);
  };
  record->late_finish = snap(b.finish);
  record->ind_late_finish =
      same_time(b.independent_finish, b.finish) ? record->late_finish : snap(b.independent_finish);
  if (has(record, ACT_SUMMARY) && has(record, ACT_STARTED) && !context->showfloat) {
    record->late_start = record->ind_late_start = record->progress_block.actual_start;
  } else if (has(record, ACT_SUMMARY) || finish_milestone) {
    record->late_start = record->late_finish;
    record->ind_late_start = record->ind_late_finish;
  } else {
    record->late_start = checked_add_start(context, record->late_finish, -record->duration, calendar);
    record->ind_late_start = same_time(record->ind_late_finish, record->late_finish)
                                 ? record->late_start
                                 : checked_add_start(context, record->ind_late_finish, -record->duration, calendar);
  }
}

// The time-constrained pass. Returns whether the requirements may lower the late start.
bool timed_late(ProjectContext* context, ActivityRecord* record) {
  const ProgressBlock& progress = record->progress_block;
  bool started = has(record, ACT_STARTED);
  bool finished = has(record, ACT_FINISHED);
  if (finished && !context->showfloat) {
    record->late_finish = record->ind_late_finish = progress.actual_finish;
    record->late_start = record->ind_late_start = progress.actual_start;
    return false;
  }
  if (started && !has(record, ACT_SUMMARY) && !context->showfloat) {
    record->late_finish = record->early_finish;
    record->ind_late_finish = record->ind_early_finish;
    record->late_start = record->ind_late_start = progress.actual_start;
    return false;
  }
  if (has(record, ACT_FIXED_ALIGNMENT)) {
    record->late_finish = record->ind_late_finish = record->align_block.finish_bound;
    record->late_start = record->ind_late_start = record->align_block.start_bound;
    return false;
  }
  planned_late(context, record);
  bool in_progress = started && !finished && !has(record, ACT_SUMMARY);
  return !(context->setfinish == kSetFinishEarly && in_progress);
}

}  // namespace

void schedule_late_times(ProjectContext* context, ActivityRecord* record, bool structural) {
  if (structural) {
    structural_late(context, record);
  } else {
    bool may_lower = timed_late(context, record);
    if (has(record, ACT_REQ_SCHEDULES)) requirements_late_times(context, record, false, may_lower);
  }
  if (has(record, ACT_HAS_SPANNING)) requirements_span(context, *record);
}

}  // namespace zep

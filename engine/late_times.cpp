// Implements the late times of one activity (see late_times.h).
//
// Uses only services reached through the service root.
#include "engine/late_times.h"

#include <algorithm>
#include <cmath>

#include "calendar/checked_calendar.h"
#include "engine/lag_rules.h"
#include "engine/pass_nodes.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirement_steps.h"

namespace zep {
namespace {

// Compared with options->setfinish in timed_late: with this value an in-progress activity's
// requirements may not lower its late start.
constexpr int32_t kSetFinishEarly = 2;

template <class Node>
bool has(const Node* record, uint32_t flag) {
  return (record->flags & flag) != 0;
}

// The late finishes of an activity before its successors bound them: the project finishes, and
// with FIXFINISH the activity's own early finishes when it has no successors.
struct LateBounds {
  double finish;              // bounds the late finish
  double independent_finish;  // bounds the independent late finish
};

template <class Node>
LateBounds project_bounds(const ProjectContext* context, const Node* record) {
  // The record's current late finishes take part in the min, so the result never rises above them.
  LateBounds b{std::min(record->late_finish, context->project_finish),
               std::min(record->ind_late_finish, context->project_finish_independent)};
  // With fixfinish, an activity without successors is held to its early finishes and gets no float
  // after them.
  if (context->options->fixfinish && has(record, ACT_NO_SUCCESSORS)) {
    b.finish = std::min(b.finish, record->early_finish);
    b.independent_finish = std::min(b.independent_finish, record->ind_early_finish);
  }
  return b;
}

// What a successor's late times are, as its predecessors need them. A plain link bounds by the
// starts alone: the finishes (0) and the link end are filled in for a lagged link only.
struct SuccessorLate {
  double start;
  double finish;
  double independent_start;
  double independent_finish;
  LinkEnd end;
};

template <class Nodes>
SuccessorLate successor_late(const Nodes& nodes, const PrecedenceLink& link) {
  const auto* s = nodes.at(link.successor, RECORD_READ);
  // For a plain link the finishes stay 0 and the LinkEnd is empty. Neither is read, since every
  // rule returns from the start for kind 0.
  if (!link_reads_other_end(link)) return SuccessorLate{s->late_start, 0.0, s->ind_late_start, 0.0, LinkEnd{}};
  return SuccessorLate{s->late_start, s->late_finish, s->ind_late_start, s->ind_late_finish, link_end_of(*s)};
}

template <class Nodes>
LateBounds structural_successor_bounds(const Nodes& nodes, const typename Nodes::Node* record, LateBounds b) {
  nodes.for_each_link(*record, [&](const PrecedenceLink& link) {
    SuccessorLate s = successor_late(nodes, link);
    if ((link.lag_flags & LAG_PRESENT) == 0) {
      b.finish = std::min(b.finish, s.start);
      b.independent_finish = std::min(b.independent_finish, s.independent_start);
      return;
    }
    // A lagged link bounds both late finishes by h, which is computed from the successor's late
    // times only.
    double h =
        structural_backward_bound(nodes.context, link, record->effective_duration, s.start, s.finish, s.end.summary);
    b.finish = std::min(b.finish, h);
    b.independent_finish = std::min(b.independent_finish, h);
  });
  return b;
}

template <class Nodes>
LateBounds timed_successor_bounds(const Nodes& nodes, const typename Nodes::Node* record, LateBounds b) {
  ProjectContext* context = nodes.context;
  // Both bounds below take the predecessor's own requirement head, and -1 when it has none.
  int32_t head = requirement_head_of(*record);
  nodes.for_each_link(*record, [&](const PrecedenceLink& link) {
    SuccessorLate s = successor_late(nodes, link);
    double bound = lag_backward_time(context, record->duration, record->calendar, s.start, s.finish, s.end, link, head);
    double bound_independent = bound;
    // The second calendar walk runs only when the successor's independent times differ from its
    // late times. For a plain link both finishes are 0, so only the starts decide.
    if (!same_time(s.independent_start, s.start) || !same_time(s.independent_finish, s.finish)) {
      bound_independent = lag_backward_time(context, record->duration, record->calendar, s.independent_start,
                                            s.independent_finish, s.end, link, head);
    }
    b.finish = std::min(b.finish, bound);
    b.independent_finish = std::min(b.independent_finish, bound_independent);
  });
  return b;
}

template <class Nodes>
void structural_late(const Nodes& nodes, typename Nodes::Node* record) {
  LateBounds b = structural_successor_bounds(nodes, record, project_bounds(nodes.context, record));
  record->late_finish = b.finish;
  record->ind_late_finish = b.independent_finish;
  if (has(record, ACT_SUMMARY)) {
    record->late_start = record->late_finish;
    record->ind_late_start = record->ind_late_finish;
  } else {
    // Plain arithmetic: a late finish of 30 with duration 5 gives a late start of 25.
    record->late_start = record->late_finish - record->duration;
    record->ind_late_start = record->ind_late_finish - record->duration;
  }
}

// A planned activity of the time-constrained pass.
template <class Nodes>
void planned_late(const Nodes& nodes, typename Nodes::Node* record) {
  ProjectContext* context = nodes.context;
  LateBounds b = timed_successor_bounds(nodes, record, project_bounds(context, record));
  // Alignment bounds apply only when the project has alignment variables.
  if (context->aligndate_var_count > 0) {
    b.finish = std::min(b.finish, record->align_block.finish_bound);
    b.independent_finish = std::min(b.independent_finish, record->align_block.finish_bound);
  }
  const CalendarDefinition* calendar = record->calendar;
  bool finish_milestone = context->options->setfinishmilestone && (record->milestone_flags & FINMILE_LATE) != 0;
  // A zero-duration activity, unless it is a late finish milestone, snaps with start semantics, so
  // its late finish sits on a work start rather than on the end of earlier work.
  bool finish_semantics = std::fabs(record->duration) > context->tolerance || finish_milestone;
  auto snap = [&](double t) {
    return finish_semantics ? checked_add_finish(context, t, 0.0, calendar)
                            : checked_add_start(context, t, 0.0, calendar);
  };
  record->late_finish = snap(b.finish);
  // The independent finish reuses the late finish when both bounds match, which saves a second
  // snap.
  record->ind_late_finish =
      same_time(b.independent_finish, b.finish) ? record->late_finish : snap(b.independent_finish);
  if (has(record, ACT_SUMMARY) && has(record, ACT_STARTED) && !context->options->showfloat) {
    // A started summary without showfloat is pinned to its actual start.
    record->late_start = record->ind_late_start = record->progress_block.actual_start;
  } else if (has(record, ACT_SUMMARY) || finish_milestone) {
    record->late_start = record->late_finish;
    record->ind_late_start = record->ind_late_finish;
  } else {
    // Stepping back the duration with start semantics gives the late start, on the activity's own
    // calendar.
    record->late_start = checked_add_start(context, record->late_finish, -record->duration, calendar);
    record->ind_late_start = same_time(record->ind_late_finish, record->late_finish)
                                 ? record->late_start
                                 : checked_add_start(context, record->ind_late_finish, -record->duration, calendar);
  }
}

// The time-constrained pass. Returns whether the requirements may lower the late start.
template <class Nodes>
bool timed_late(const Nodes& nodes, typename Nodes::Node* record) {
  const ProjectContext* context = nodes.context;
  const auto& progress = record->progress_block;
  bool started = has(record, ACT_STARTED);
  bool finished = has(record, ACT_FINISHED);
  // Without showfloat a finished activity keeps its actual times and has no float.
  if (finished && !context->options->showfloat) {
    record->late_finish = record->ind_late_finish = progress.actual_finish;
    record->late_start = record->ind_late_start = progress.actual_start;
    return false;
  }
  // A started, non-summary activity without showfloat gets its early finish as its late finish, so
  // it has zero float.
  if (started && !has(record, ACT_SUMMARY) && !context->options->showfloat) {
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
  planned_late(nodes, record);
  // This is reached with in_progress true only when showfloat is set, since otherwise the started
  // case has already returned.
  bool in_progress = started && !finished && !has(record, ACT_SUMMARY);
  return !(context->options->setfinish == kSetFinishEarly && in_progress);
}

// The requirement steps of an activity record; compact nodes have none (engine/pass_nodes.h).
template <class Node>
void requirements_late(ProjectContext* context, Node* record, bool structural, bool may_lower) {
  // Only record nodes carry requirement steps; for compact nodes this compiles to nothing.
  if constexpr (is_record_node<Node>) {
    if (has(record, ACT_REQ_SCHEDULES)) requirements_late_times(context, record, structural, may_lower);
    if (has(record, ACT_HAS_SPANNING)) requirements_span(context, *record);
  }
}

}  // namespace

template <class Nodes>
void schedule_late_times(const Nodes& nodes, typename Nodes::Node* record, bool structural) {
  if (structural) {
    structural_late(nodes, record);
    // The structural pass always lets the requirements lower the late start.
    requirements_late(nodes.context, record, true, true);
  } else {
    // timed_late runs first, and its result decides whether the requirements may lower the late
    // start.
    requirements_late(nodes.context, record, false, timed_late(nodes, record));
  }
}

// Explicit instantiations for the two node kinds; any other Nodes type fails to link.
template void schedule_late_times(const RecordNodes&, ActivityRecord*, bool);
template void schedule_late_times(const CompactNodes&, PassNode*, bool);

}  // namespace zep

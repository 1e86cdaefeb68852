// Implements the release of an activity in the forward sweep (see release_successors.h).
//
// Uses only services reached through the service root.
#include "engine/release_successors.h"

#include <algorithm>
#include <cmath>

#include "engine/lag_rules.h"
#include "engine/pass_records.h"
#include "engine/ready_list.h"
#include "frame/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

bool is_zero(const ProjectContext* context, double v) { return std::fabs(v) <= context->tolerance; }

// The earliest start that `link` allows its successor.
double forward_bound(ProjectContext* context, const ActivityRecord& record, const PrecedenceLink& link,
                     bool structural) {
  const ActivityRecord* successor = activity_get(context, link.successor, RECORD_READ);
  if (structural) return structural_forward_bound(link, record.early_start, record.early_finish, *successor);
  int32_t head = (successor->flags & ACT_REQ_SCHEDULES) != 0 ? successor->ressched_block.requested : -1;
  return lag_forward_time(context, record.early_start, record.early_finish, link.successor, link, head);
}

// A zero-duration successor reached from the end of work of its predecessor (a finish-type link
// from an activity with a duration, or from a finish milestone) is a finish milestone: early
// when this link sets its early start, late in any case.
void mark_finish_milestone(const ProjectContext* context, const ActivityRecord& record,
                           const PrecedenceLink& link, ActivityRecord* successor, bool link_sets_start) {
  if ((successor->flags & ACT_SUMMARY) != 0 || !is_zero(context, successor->duration)) return;
  bool finish_type = (link.lag_flags & LAG_PRESENT) == 0 ||
                     (link.lag_flags & (LAG_FS | LAG_SS | LAG_SF | LAG_FF)) == 0 ||
                     (link.lag_flags & (LAG_FS | LAG_FF)) != 0;
  bool from_work = !is_zero(context, record.duration) && finish_type;
  if (link_sets_start) {
    if (from_work || (record.milestone_flags & FINMILE_EARLY) != 0) {
      successor->milestone_flags |= FINMILE_EARLY;
    } else {
      successor->milestone_flags &= ~FINMILE_EARLY;
    }
  }
  if (from_work || (record.milestone_flags & FINMILE_LATE) != 0) successor->milestone_flags |= FINMILE_LATE;
}

void raise_successor(ProjectContext* context, const ActivityRecord& record, const PrecedenceLink& link,
                     bool structural) {
  double bound = forward_bound(context, record, link, structural);
  ActivityRecord* successor = activity_get(context, link.successor, RECORD_MODIFY);
  double before = successor->early_start;
  successor->early_start = std::max(before, bound);
  successor->ind_early_start = std::max(successor->ind_early_start, bound);
  if (!structural && context->setfinishmilestone) {
    mark_finish_milestone(context, record, link, successor, bound >= before);
  }
  successor->pending_predecessors -= 1;
  if (successor->pending_predecessors == 0 && (successor->flags & ACT_ELIGIBLE) != 0) {
    ready_list_insert(context, link.successor);
  }
}

}  // namespace

void schedule_release_successors(ProjectContext* context, int32_t index, const ActivityRecord& record,
                                 bool structural) {
  activity_get(context, index, RECORD_MODIFY)->pending_predecessors = 0;
  context->pass_remaining -= 1;
  ready_list_unlink(context);
  activity_get(context, index, RECORD_MODIFY)->processed_link = context->processed_top;
  context->processed_top = index;
  for (int32_t l = record.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(context, l);
    l = link.next_successor_link;
    raise_successor(context, record, link, structural);
  }
}

}  // namespace zep

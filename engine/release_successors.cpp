// Implements the release of an activity in the forward sweep (see release_successors.h).
//
// Uses only services reached through the service root.
#include "engine/release_successors.h"

#include <algorithm>
#include <cmath>

#include "engine/lag_rules.h"
#include "engine/pass_nodes.h"
#include "engine/ready_list.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Treats a value as zero when it lies within the context's tolerance of 0.
bool is_zero(const ProjectContext* context, double v) { return std::fabs(v) <= context->tolerance; }

// The earliest start that `link` allows its successor.
template <class Nodes>
double forward_bound(const Nodes& nodes, const typename Nodes::Node& node, const PrecedenceLink& link,
                     bool structural) {
  const auto* successor = nodes.at(link.successor, RECORD_READ);
  // The successor's link end is read only for links that use it; the others get a default LinkEnd.
  LinkEnd end = link_reads_other_end(link) ? link_end_of(*successor) : LinkEnd{};
  if (structural) return structural_forward_bound(nodes.context, link, node.early_start, node.early_finish, end);
  return lag_forward_time(nodes.context, node.early_start, node.early_finish, end, link,
                          requirement_head_of(*successor));
}

// A zero-duration successor reached from the end of work of its predecessor (a finish-type link
// from an activity with a duration, or from a finish milestone) is a finish milestone: early
// when this link sets its early start, late in any case.
template <class Node>
void mark_finish_milestone(const ProjectContext* context, const Node& node, const PrecedenceLink& link, Node* successor,
                           bool link_sets_start) {
  if ((successor->flags & ACT_SUMMARY) != 0 || !is_zero(context, successor->duration)) return;
  // A link counts as finish-type when it has no lag, has no type flag, or has FS or FF.
  bool finish_type = (link.lag_flags & LAG_PRESENT) == 0 ||
                     (link.lag_flags & (LAG_FS | LAG_SS | LAG_SF | LAG_FF)) == 0 ||
                     (link.lag_flags & (LAG_FS | LAG_FF)) != 0;
  bool from_work = !is_zero(context, node.duration) && finish_type;
  // Only a link that sets the successor's start may set or clear FINMILE_EARLY. FINMILE_LATE is
  // only ever added, so any one qualifying predecessor is enough for it.
  if (link_sets_start) {
    if (from_work || (node.milestone_flags & FINMILE_EARLY) != 0) {
      successor->milestone_flags |= FINMILE_EARLY;
    } else {
      successor->milestone_flags &= ~FINMILE_EARLY;
    }
  }
  if (from_work || (node.milestone_flags & FINMILE_LATE) != 0) successor->milestone_flags |= FINMILE_LATE;
}

template <class Nodes>
void raise_successor(const Nodes& nodes, const typename Nodes::Node& node, const PrecedenceLink& link,
                     bool structural) {
  ProjectContext* context = nodes.context;
  // The bound is computed before the successor is fetched for modification, because forward_bound
  // fetches records itself and may move the window.
  double bound = forward_bound(nodes, node, link, structural);
  auto* successor = nodes.at(link.successor, RECORD_MODIFY);
  double before = successor->early_start;
  // Taking the maximum lets the largest bound over all predecessors win, whatever order they are
  // released in.
  successor->early_start = std::max(before, bound);
  successor->ind_early_start = std::max(successor->ind_early_start, bound);
  if (!structural && context->options->setfinishmilestone) {
    // A tie counts as setting the start: with an earlier start of 5 and a bound of 5, this link
    // decides FINMILE_EARLY.
    mark_finish_milestone(context, node, link, successor, bound >= before);
  }
  // When the count reaches 0 the successor joins the list only if it is eligible. An ineligible
  // one with a count of 0 stays off the list.
  successor->pending_predecessors -= 1;
  if (successor->pending_predecessors == 0 && (successor->flags & ACT_ELIGIBLE) != 0) {
    ready_list_insert(nodes, link.successor);
  }
}

}  // namespace

template <class Nodes>
void schedule_release_successors(const Nodes& nodes, int32_t index, const typename Nodes::Node& node, bool structural) {
  ProjectContext* context = nodes.context;
  // A count of 0 marks the activity as released. The unlink that follows only relinks ready_prev's
  // field to the ready_next held in the context.
  nodes.at(index, RECORD_MODIFY)->pending_predecessors = 0;
  // pass_remaining counts the activities still to be released in this pass.
  context->pass_remaining -= 1;
  ready_list_unlink(nodes);
  // Pushes the activity on the processed stack through processed_link, so the stack's top is
  // always the most recent release.
  nodes.at(index, RECORD_MODIFY)->processed_link = context->processed_top;
  context->processed_top = index;
  // Successors that become ready are inserted after ready_prev, which now links straight to
  // ready_next, so this sweep does not visit them.
  nodes.for_each_link(node, [&](const PrecedenceLink& link) { raise_successor(nodes, node, link, structural); });
}

// The record overload wraps the context in RecordNodes.
void schedule_release_successors(ProjectContext* context, int32_t index, const ActivityRecord& record,
                                 bool structural) {
  schedule_release_successors(RecordNodes{context}, index, record, structural);
}

// Explicit instantiations for the two node kinds the sweeps use.
template void schedule_release_successors(const RecordNodes&, int32_t, const ActivityRecord&, bool);
template void schedule_release_successors(const CompactNodes&, int32_t, const PassNode&, bool);

}  // namespace zep

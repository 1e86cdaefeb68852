// Implements the critical-path pass (see critical_path_pass.h).
//
// Uses only services reached through the service root.
#include "engine/critical_path_pass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <type_traits>
#include <vector>

#include "base/date_range.h"
#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "engine/early_times.h"
#include "engine/late_times.h"
#include "engine/network_order.h"
#include "engine/pass_nodes.h"
#include "engine/project_tree_steps.h"
#include "engine/ready_list.h"
#include "engine/release_successors.h"
#include "input/cycle_search.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/schedule_dates.h"

namespace zep {
namespace {

enum class SweepEnd {
  RELEASED,  // every activity released
  STUCK,     // activities left that can never become ready
};

bool has_tree(const ProjectContext* context) { return context->project_var_count > 0; }

// The record a step works on. While the activity array is resident no access moves an element,
// so a record whose steps reach no other array (no requirement schedules, no spanning
// requirements, no project tree) is worked on in place; any other is copied (invariant (1) of
// pass_records.h) and stored back.
struct RecordCopy {
  ActivityRecord own;
  ActivityRecord* node;  // the element itself, or `own`
  int32_t bytes;         // copied into `own`; 0 when the steps work in place
};

void load_copy(const RecordNodes& nodes, int32_t index, RecordCopy* copy) {
  ProjectContext* context = nodes.context;
  if ((context->activities->flags & WA_RESIDENT) != 0 && !has_tree(context)) {
    ActivityRecord* record = activity_get(context, index, RECORD_MODIFY);
    if ((record->flags & (ACT_REQ_SCHEDULES | ACT_HAS_SPANNING)) == 0) {
      copy->node = record;
      copy->bytes = 0;
      return;
    }
  }
  copy->bytes = activity_load_pass_part(nodes.context, index, &copy->own);
  copy->node = &copy->own;
}
void store_copy(const RecordNodes& nodes, int32_t index, const RecordCopy& copy) {
  if (copy.bytes > 0) activity_store_pass_part(nodes.context, index, copy.own, copy.bytes);
}
ActivityRecord& node_of(RecordCopy& copy) { return *copy.node; }

// Compact nodes are copied whole: the steps see the node as it was until it is stored.
struct CompactCopy {
  PassNode node;
};

void load_copy(const CompactNodes& nodes, int32_t index, CompactCopy* copy) { copy->node = nodes.nodes[index]; }
void store_copy(const CompactNodes& nodes, int32_t index, const CompactCopy& copy) { nodes.nodes[index] = copy.node; }
PassNode& node_of(CompactCopy& copy) { return copy.node; }

template <class Nodes>
using CopyOf = std::conditional_t<std::is_same_v<Nodes, RecordNodes>, RecordCopy, CompactCopy>;

// The activities in the order the forward sweep pushed them on the processed stack, for the
// backward sweep, which pops them in the reverse order: the stack runs through the records, so
// it alone lets the hints look only one step ahead; this array lets them start the loads of a
// record and of its links several steps before the sweep reaches them. Hints only: the sweep
// follows the stack, and an entry that is not the stack's (a step that pushed some other way)
// costs a wasted load, never a different result. Empty when it could not be kept.
struct PushOrder {
  std::vector<int32_t> indices;
};

constexpr int32_t kRecordsAhead = 8;  // steps between the hint of a record and its visit
constexpr int32_t kLinksAhead = 4;    // steps between the hint of its links and its visit

// ---- set-up ----

// The predecessor counts as the set-up found them (element i for activity i), for a pass whose
// backward sweep does not run and so cannot give them back. Empty when the sweep runs.
struct SavedCounts {
  std::vector<int32_t> counts;
};

// The plain seeds that the date preparation left to the set-up (input/schedule_dates.h), which
// reaches every record anyway; only the record way takes them (the compact way's gather reads
// the seeds, so they are given before it).
struct SetUpSeeds {
  bool given;    // the set-up gives them
  double start;  // the project start
};

template <class Nodes>
void pass_set_up(const Nodes& nodes, SavedCounts* saved, SetUpSeeds seeds) {
  ProjectContext* context = nodes.context;
  context->project_finish = context->project_finish_independent = -DBL_MAX;
  context->ready_head = 0;
  context->ready_changed = 0;
  const bool save = !saved->counts.empty();
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    auto* node = nodes.at(i, RECORD_MODIFY);
    if constexpr (is_record_node<typename Nodes::Node>) {
      if (seeds.given) activity_seed_plain(node, seeds.start);
    }
    if (save) saved->counts[static_cast<size_t>(i)] = node->pending_predecessors;
    node->processed_link = 0;
    node->flags &= ~ACT_PASS_DONE;
    if constexpr (is_record_node<typename Nodes::Node>) {
      if (has_tree(context)) tree_pass_reset(context, node);
    }
    if (node->pending_predecessors == 0 && (node->flags & ACT_ELIGIBLE) != 0) {
      ready_list_push(context, i, node);  // so the start activities stand in descending order
    }
  }
  context->pass_remaining = context->activity_count;
  context->ready_prev = context->ready_next = 0;
  context->processed_top = 0;
}

// ---- forward sweep ----

template <class Nodes>
void visit(const Nodes& nodes, int32_t index, bool structural, PushOrder* order) {
  ProjectContext* context = nodes.context;
  int32_t top_before = context->processed_top;
  CopyOf<Nodes> copy;
  load_copy(nodes, index, &copy);
  auto& node = node_of(copy);
  context->ready_next = node.pending_predecessors;
  nodes.prefetch_forward(context->ready_next);
  if ((node.flags & ACT_PASS_DONE) == 0) {
    if (structural) {
      early_times_structural(context, &node);
    } else {
      early_times_constrained(context, &node);
    }
    node.flags |= ACT_PASS_DONE;
    store_copy(nodes, index, copy);
    if ((node.flags & ACT_SUMMARY) == 0) schedule_release_successors(nodes, index, node, structural);
  }
  context->project_finish = std::max(context->project_finish, node.early_finish);
  context->project_finish_independent = std::max(context->project_finish_independent, node.ind_early_finish);
  if constexpr (is_record_node<typename Nodes::Node>) {
    if (has_tree(context)) tree_forward_step(context, index, structural);
  }
  // within the reserved room only: a hint never moves the array or asks for memory mid-sweep
  if (order != nullptr && context->processed_top != top_before && order->indices.size() < order->indices.capacity()) {
    order->indices.push_back(context->processed_top);
  }
}

// Sweeps the ready list until every activity is released. A sweep that changed nothing, or an
// empty list with activities left, means the rest can never become ready.
template <class Nodes>
SweepEnd forward_sweep(const Nodes& nodes, bool structural, PushOrder* order) {
  ProjectContext* context = nodes.context;
  while (context->pass_remaining > 0) {
    int32_t index = context->ready_next;
    if (index == 0) {  // a sweep has ended
      index = context->ready_head;
      context->ready_prev = 0;
      if (!context->ready_changed || index == 0) return SweepEnd::STUCK;
      context->ready_changed = 0;
    }
    visit(nodes, index, structural, order);
  }
  return SweepEnd::RELEASED;
}

// Names the cycle that holds the network up and ends the run. With a project tree the summaries
// are expanded first, so that a cycle running through the tree is found as well. When the search
// finds no cycle the network still cannot be ordered: the run ends the same way.
[[noreturn]] void cycle_end(ProjectContext* context) {
  NetworkReader* reader = &context->reader;
  int32_t rc = has_tree(context) ? network_expand_summaries(reader) : EXIT_OK;
  if (rc == EXIT_OK) rc = network_find_cycle(reader);
  if (rc != EXIT_OK) zep_exit(context, rc);
  context->run_state = RUN_CYCLE;
  zep_exit(context, EXIT_BAD_DATA);
}

// ---- backward sweep ----

// Counts the popped activity as a predecessor of each of its successors again. The forward
// sweep left every count at 0 and the backward sweep pops every activity once, so at its end
// each count is the number of links into the activity, as the network has it.
template <class Nodes>
void recount_successors(const Nodes& nodes, const typename Nodes::Node& node) {
  nodes.for_each_link(
      node, [&](const PrecedenceLink& link) { nodes.at(link.successor, RECORD_MODIFY)->pending_predecessors += 1; });
}

// Starts the loads of the activities the backward sweep pops kRecordsAhead and kLinksAhead
// steps after step n, as the push order names them.
void prefetch_popped_later(const RecordNodes& nodes, const PushOrder& order, int32_t n) {
  auto at = static_cast<int64_t>(order.indices.size()) - 1 - n;
  if (at >= kRecordsAhead) nodes.prefetch_record_of(order.indices[static_cast<size_t>(at - kRecordsAhead)]);
  if (at >= kLinksAhead) nodes.prefetch_links_of(order.indices[static_cast<size_t>(at - kLinksAhead)]);
}

// Whether the range check after the pass can take the dates of this sweep as they are: the dates
// of a batch run's time-constrained pass stay as its sweeps leave them (the check follows it
// directly), except those of summaries, which the project tree's steps change after their own
// visit.
bool sweep_vouches_for_dates(const ProjectContext* context, bool structural) {
  return !structural && context->options->embedded_mode == 0 && !has_tree(context);
}

// The early and late dates of a finished activity, all writable (base/date_range.h).
template <class Node>
bool dates_writable(const Node& node, bool seconds) {
  return computed_date_writable(node.early_start, seconds) & computed_date_writable(node.early_finish, seconds) &
         computed_date_writable(node.late_start, seconds) & computed_date_writable(node.late_finish, seconds);
}

template <class Nodes>
void backward_sweep(const Nodes& nodes, bool structural, const PushOrder* order) {
  ProjectContext* context = nodes.context;
  if (!structural && context->finish_bound_set) {
    context->project_finish = context->project_finish_independent = context->finish_bound;
  }
  const bool vouch = sweep_vouches_for_dates(context, structural);
  const bool seconds = context->time_unit_kind == TIME_UNIT_SECONDS;
  bool writable = true;
  for (int32_t n = 0; n < context->activity_count; ++n) {
    int32_t index = context->processed_top;
    if (index == 0) zep_exit(context, EXIT_INTERNAL);  // invariant (1) broken
    if constexpr (is_record_node<typename Nodes::Node>) {
      if (order != nullptr) prefetch_popped_later(nodes, *order, n);
    }
    CopyOf<Nodes> copy;
    load_copy(nodes, index, &copy);
    auto& node = node_of(copy);
    context->processed_top = node.processed_link;
    nodes.prefetch_backward(context->processed_top);
    node.processed_link = 0;
    schedule_late_times(nodes, &node, structural);
    if (vouch) writable = writable & dates_writable(node, seconds);
    store_copy(nodes, index, copy);
    recount_successors(nodes, node);
    if constexpr (is_record_node<typename Nodes::Node>) {
      if (has_tree(context)) tree_backward_step(context, index, structural);
    }
  }
  context->processed_top = 0;
  context->pass_dates_writable = vouch && writable ? 1 : 0;
}

// Gives every activity the predecessor count the set-up found and takes it off the processed
// stack: the state the backward sweep leaves, without its late times.
template <class Nodes>
void restore_counts(const Nodes& nodes, const SavedCounts& saved) {
  ProjectContext* context = nodes.context;
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    auto* node = nodes.at(i, RECORD_MODIFY);
    node->pending_predecessors = saved.counts[static_cast<size_t>(i)];
    node->processed_link = 0;
  }
  context->processed_top = 0;
}

// Whether the late times of this pass are read before a later pass replaces them. In a batch
// run whose structural pass a time-constrained pass follows, the date preparation seeds every
// late finish afresh and the time-constrained pass computes all late times again; before it,
// only a project tree (its summaries seed late finishes and the project finish in the backward
// sweep), requirement schedules (their late times are set in the same step) and an anchor
// activity (ALIGN= may place DATE= at its late start or finish, input/schedule_dates.cpp) reach
// them. Every other structural pass of such a run needs the counts alone.
bool late_times_read(const ProjectContext* context, bool structural) {
  return !structural || context->options->embedded_mode != 0 || !time_constrained_pass_follows(context) ||
         has_tree(context) || context->req_schedules != 0 || context->anchor_state != 0;
}

// Whether anything reads the times of this pass before a later pass replaces them: its late
// times (above), or the early times and project finish that a finish bound (FBDATE=, or DATE=
// with FINISHBEFORE) measures the project start back from (input/schedule_dates.cpp).
bool times_read(const ProjectContext* context, bool structural) {
  const RunOptions& options = *context->options;
  return late_times_read(context, structural) || options.fbdate_given || (options.date_given && options.finishbefore);
}

// One pass over the nodes. Returns whether the forward sweep released every activity.
// The record way keeps the push order for the backward sweep's hints; the compact way's nodes
// hold their successors and need none. A pass whose late times nobody reads keeps the counts
// instead of running the backward sweep, which takes as long as the forward one (the same
// records and links, reached in the reverse order); when the counts cannot be kept it runs.
template <class Nodes>
bool run_pass(const Nodes& nodes, bool structural, SetUpSeeds seeds) {
  nodes.context->pass_dates_writable = 0;  // until a backward sweep vouches for the new dates
  SavedCounts saved;
  if (!late_times_read(nodes.context, structural)) {
    try {
      saved.counts.resize(static_cast<size_t>(nodes.context->activity_count) + 1);
    } catch (const std::bad_alloc&) {
      saved.counts.clear();
    }
  }
  pass_set_up(nodes, &saved, seeds);
  if (!saved.counts.empty()) {
    if (forward_sweep(nodes, structural, nullptr) == SweepEnd::STUCK) return false;
    restore_counts(nodes, saved);
    return true;
  }
  PushOrder order;
  PushOrder* kept = nullptr;
  if constexpr (is_record_node<typename Nodes::Node>) {
    try {
      order.indices.reserve(static_cast<size_t>(nodes.context->activity_count));
      kept = &order;
    } catch (const std::bad_alloc&) {
      kept = nullptr;
    }
  }
  if (forward_sweep(nodes, structural, kept) == SweepEnd::STUCK) return false;
  backward_sweep(nodes, structural, kept);
  return true;
}

// The latest project start from which the project, scheduled on its calendars, finishes by the
// finish bound: the earliest late start of the activities without predecessors.
double latest_fitting_start(ProjectContext* context) {
  double start = DBL_MAX;
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    const ActivityRecord* a = activity_get(context, i, RECORD_READ);
    if ((a->flags & ACT_NO_PREDECESSORS) != 0) start = std::min(start, a->late_start);
  }
  return start;
}

// A project start measured back from the finish bound by the length of the structural schedule
// (input/schedule_dates.cpp) fits a project on the DEFAULT calendar alone. On other calendars,
// or across holidays, the project can need more time (it would finish after the bound) or less:
// the late schedule, computed back from the finish bound on the activities' own calendars, gives
// the start that fits, and the pass runs again from it. A project whose start fits already keeps
// its schedule unchanged.
template <class Pass>
bool fit_start_to_finish_bound(ProjectContext* context, Pass pass) {
  double start = latest_fitting_start(context);
  if (!(start > -DBL_MAX && start < DBL_MAX) || std::fabs(start - context->start_bound) <= context->tolerance)
    return true;
  schedule_move_project_start(context, start);
  return pass();
}

// One pass, and the second one that a project start fitted to the finish bound takes (seeded
// by the move of the start); a structural pass that cannot order the network reports the cycle
// and ends the run. `seeds_left`: the date preparation left the plain seeds to the first pass.
void passes_run(ProjectContext* context, bool structural, bool seeds_left) {
  auto one_pass = [context, structural, &seeds_left] {
    if (seeds_left && pass_nodes_possible(context)) {
      schedule_seed_plain(context);
      seeds_left = false;
    }
    PassNodeArray compact = pass_nodes_gather(context);
    const SetUpSeeds seeds{seeds_left, context->start_bound};
    seeds_left = false;
    if (compact.block == nullptr) return run_pass(RecordNodes{context}, structural, seeds);
    bool released = run_pass(CompactNodes{context, compact.nodes}, structural, seeds);
    // A batch run's time-constrained pass finds the same lists (pass_nodes.h, invariant (5)).
    pass_nodes_write_back(context, compact, structural && released);
    return released;
  };
  bool released = one_pass();
  if (released && !structural && context->start_from_finish_bound) {
    released = fit_start_to_finish_bound(context, one_pass);
  }
  if (!released) {
    if (structural) cycle_end(context);
    context->run_state = RUN_CYCLE;  // the caller decides; the counts stay as they are
  }
}

}  // namespace

// A structural pass whose times nothing reads only shows that the network can be ordered; the
// order check shows that without the sweep. A network it cannot show ordered takes the pass,
// which reports the cycle as always.
void schedule_critical_path_pass(ProjectContext* context, bool structural) {
  if (structural && structural_pass_only_orders(context) && network_known_ordered(context)) return;
  passes_run(context, structural, false);
}

void schedule_time_constrained_pass(ProjectContext* context) {
  passes_run(context, false, schedule_prepare_dates(context, SeedsBy::PASS));
}

bool structural_pass_only_orders(const ProjectContext* context) { return !times_read(context, true); }

void schedule_structural_pass(ProjectContext* context, OrderCopies* copies) {
  if (structural_pass_only_orders(context) && network_known_ordered(context, copies)) return;
  passes_run(context, true, false);
}

bool time_constrained_pass_follows(const ProjectContext* context) {
  const RunOptions& options = *context->options;
  return options.date_given || options.fbdate_given || context->aligndate_var_count > 0 ||
         context->progress_var_total > 0 || context->start_finish_vars != 0;
}

void schedule_end_on_cycle(ProjectContext* context) {
  if (context->run_state == RUN_CYCLE) cycle_end(context);
}

}  // namespace zep

// Implements the critical-path pass (see critical_path_pass.h).
//
// Uses only services reached through the service root.
#include "engine/critical_path_pass.h"

#include <algorithm>
#include <cfloat>

#include "engine/early_times.h"
#include "engine/late_times.h"
#include "engine/pass_records.h"
#include "engine/project_tree_steps.h"
#include "engine/ready_list.h"
#include "engine/release_successors.h"
#include "frame/exit_codes.h"
#include "frame/project_context.h"
#include "frame/zep_exit.h"
#include "input/cycle_search.h"
#include "input/record_access.h"

namespace zep {
namespace {

enum class SweepEnd {
  RELEASED,  // every activity released
  STUCK,     // activities left that can never become ready
};

bool has_tree(const ProjectContext* context) { return context->project_var_count > 0; }

// ---- set-up ----

void pass_set_up(ProjectContext* context) {
  context->project_finish = context->project_finish_independent = -DBL_MAX;
  context->ready_head = 0;
  context->ready_changed = 0;
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    ActivityRecord* record = activity_get(context, i, RECORD_MODIFY);
    record->processed_link = 0;
    record->flags &= ~ACT_PASS_DONE;
    if (has_tree(context)) tree_pass_reset(context, record);
    if (record->pending_predecessors == 0 && (record->flags & ACT_ELIGIBLE) != 0) {
      ready_list_push(context, i, record);  // so the start activities stand in descending order
    }
  }
  context->pass_remaining = context->activity_count;
  context->ready_prev = context->ready_next = 0;
  context->processed_top = 0;
}

// ---- forward sweep ----

void visit(ProjectContext* context, int32_t index, bool structural) {
  ActivityRecord record;
  int32_t copied = activity_load_pass_part(context, index, &record);
  context->ready_next = record.pending_predecessors;
  if ((record.flags & ACT_PASS_DONE) == 0) {
    if (structural) {
      early_times_structural(context, &record);
    } else {
      early_times_constrained(context, &record);
    }
    record.flags |= ACT_PASS_DONE;
    activity_store_pass_part(context, index, record, copied);
    if ((record.flags & ACT_SUMMARY) == 0) schedule_release_successors(context, index, record, structural);
  }
  context->project_finish = std::max(context->project_finish, record.early_finish);
  context->project_finish_independent = std::max(context->project_finish_independent, record.ind_early_finish);
  if (has_tree(context)) tree_forward_step(context, index, structural);
}

// Sweeps the ready list until every activity is released. A sweep that changed nothing, or an
// empty list with activities left, means the rest can never become ready.
SweepEnd forward_sweep(ProjectContext* context, bool structural) {
  while (context->pass_remaining > 0) {
    int32_t index = context->ready_next;
    if (index == 0) {  // a sweep has ended
      index = context->ready_head;
      context->ready_prev = 0;
      if (!context->ready_changed || index == 0) return SweepEnd::STUCK;
      context->ready_changed = 0;
    }
    visit(context, index, structural);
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
void recount_successors(ProjectContext* context, int32_t first_successor_link) {
  for (int32_t l = first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(context, l);
    activity_get(context, link.successor, RECORD_MODIFY)->pending_predecessors += 1;
    l = link.next_successor_link;
  }
}

void backward_sweep(ProjectContext* context, bool structural) {
  if (!structural && context->finish_bound_set) {
    context->project_finish = context->project_finish_independent = context->finish_bound;
  }
  for (int32_t n = 0; n < context->activity_count; ++n) {
    int32_t index = context->processed_top;
    if (index == 0) zep_exit(context, EXIT_INTERNAL);  // invariant (1) broken
    ActivityRecord record;
    int32_t copied = activity_load_pass_part(context, index, &record);
    context->processed_top = record.processed_link;
    record.processed_link = 0;
    schedule_late_times(context, &record, structural);
    activity_store_pass_part(context, index, record, copied);
    recount_successors(context, record.first_successor_link);
    if (has_tree(context)) tree_backward_step(context, index);
  }
  context->processed_top = 0;
}

}  // namespace

void schedule_critical_path_pass(ProjectContext* context, bool structural) {
  pass_set_up(context);
  if (forward_sweep(context, structural) == SweepEnd::STUCK) {
    if (structural) cycle_end(context);
    context->run_state = RUN_CYCLE;  // the caller decides; the counts stay as they are
    return;
  }
  backward_sweep(context, structural);
}

void schedule_end_on_cycle(ProjectContext* context) {
  if (context->run_state == RUN_CYCLE) cycle_end(context);
}

}  // namespace zep

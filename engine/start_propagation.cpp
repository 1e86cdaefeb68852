// Implements the forward pass kept up between time steps (see start_propagation.h).
//
// Uses only services reached through the service root.
#include "engine/start_propagation.h"

#include <cstddef>
#include <span>
#include <vector>

#include "base/cache_prefetch.h"
#include "base/windowed_array.h"
#include "engine/key_update.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {
namespace {

// Starts loading the successors' records of an activity whose window moved, so that the loads of
// rcs_raise_successor overlap (hints only: nothing outside the arrays' windows is reached).
void prefetch_successors(const ProjectContext* c, int32_t first_successor_link) {
  constexpr int kHinted = 8;  // a longer list is left to the loads
  int32_t l = first_successor_link;
  for (int k = 0; k < kHinted && l != 0; ++k) {
    const auto* link = static_cast<const PrecedenceLink*>(windowed_array_in_window(c->links, l));
    if (link == nullptr) return;
    if (const void* successor = windowed_array_in_window(c->activities, link->successor)) {
      // the lines of its state and of its start
      prefetch_line(static_cast<const char*>(successor) + offsetof(ActivityRecord, rcs_state));
      prefetch_line(static_cast<const char*>(successor) + ACT_RESSCHED_BLOCK + offsetof(ResourceSchedBlock, rcs_start));
    }
    l = link->next_successor_link;
  }
}

}  // namespace

StartPropagation::StartPropagation(int32_t activity_count)
    : ranks_(static_cast<size_t>(activity_count) + 1, 0),
      pushed_(static_cast<size_t>(activity_count) + 1),
      queued_(static_cast<size_t>(activity_count) + 1, 0),
      by_rank_(static_cast<size_t>(activity_count) + 1, 0),
      queue_(activity_count) {}

double StartPropagation::project(ProjectContext* context, SchedulerState* state) {
  if (!ranked_ || !project_moved(context, state)) project_all(context, state);
  touched_.clear();
  return latest_;
}

std::span<const int32_t> StartPropagation::order(ProjectContext* context) {
  if (2 * finished_in_order_ > order_.size()) {
    std::erase_if(order_, [&](int32_t a) { return activity_get(context, a, RECORD_READ)->rcs_state == RCS_FINISHED; });
    finished_in_order_ = 0;
  }
  return order_;
}

void StartPropagation::project_all(ProjectContext* context, SchedulerState* state) {
  latest_ = rcs_project_all_starts(context, state, &order_);
  finished_in_order_ = 0;
  attainer_ = 0;
  auto rank = static_cast<int32_t>(order_.size());
  for (int32_t a : order_) {
    const ResourceSchedBlock& block = activity_get(context, a, RECORD_READ)->ressched_block;
    pushed_[static_cast<size_t>(a)] = {block.rcs_start, block.rcs_finish};
    ranks_[static_cast<size_t>(a)] = rank;
    by_rank_[static_cast<size_t>(rank)] = a;
    rank -= 1;
    if (attainer_ == 0 && block.rcs_finish == latest_) attainer_ = a;
  }
  ranked_ = true;
}

// The pass from the activities whose stored windows moved; false when E cannot be vouched for
// (the starts it has raised are terms of the full pass's maxima, so that pass may follow it).
bool StartPropagation::project_moved(ProjectContext* context, SchedulerState* state) {
  ++pass_;
  sure_ = attainer_ != 0;
  for (int32_t t : touched_) {
    const ActivityRecord* rec = activity_get(context, t, RECORD_READ);
    if (rec->rcs_state == RCS_FINISHED) finished_in_order_ += 1;
    int32_t first_link = rec->first_successor_link;
    consider(context, t);
    // a link's release raises the successor's start
    for (int32_t l = first_link; l != 0;) {
      PrecedenceLink link = link_load(context, l);
      l = link.next_successor_link;
      consider(context, link.successor);
    }
  }
  // candidates move and fail trials; overdue ones are retimed; the others hold starts raised by
  // releases, which the touched activities' successors cover, but are cheap to look at
  for (int32_t head : {state->candidates, state->waiting, state->overdue, state->released})
    for (int32_t a = head; a != 0; a = list_next(context, a)) consider(context, a);
  while (!queue_.empty()) {
    int32_t a = by_rank_[static_cast<size_t>(queue_.pop())];
    ProjectedWindow w = rcs_project_window(context, state, a);
    if (w.finish >= latest_) {
      latest_ = w.finish;
      attainer_ = a;
    } else if (a == attainer_) {
      sure_ = false;  // E may have fallen
    }
    Window now{w.start, w.finish};
    Window& pushed = pushed_[static_cast<size_t>(a)];
    if (now == pushed) continue;
    pushed = now;
    prefetch_successors(context, w.first_successor_link);
    for (int32_t l = w.first_successor_link; l != 0;) {
      PrecedenceLink link = link_load(context, l);
      l = link.next_successor_link;
      if (rcs_raise_successor(context, w, link)) enqueue(link.successor);
    }
  }
  return sure_;
}

// Queues an activity whose stored window differs from the one it last gave its successors.
void StartPropagation::consider(ProjectContext* context, int32_t activity) {
  const ActivityRecord* rec = activity_get(context, activity, RECORD_READ);
  if (rec->rcs_state == RCS_FINISHED) {
    if (activity == attainer_) sure_ = false;
    return;
  }
  Window now{rec->ressched_block.rcs_start, rec->ressched_block.rcs_finish};
  if (!(now == pushed_[static_cast<size_t>(activity)])) enqueue(activity);
}

void StartPropagation::enqueue(int32_t activity) {
  auto at = static_cast<size_t>(activity);
  if (queued_[at] == pass_) return;
  queued_[at] = pass_;
  if (ranks_[at] == 0) {
    sure_ = false;  // not reached by the last full pass: that pass must run again
    return;
  }
  queue_.push(ranks_[at]);
}

}  // namespace zep

// Implements the forward pass kept up between time steps (see start_propagation.h).
//
// Uses only services reached through the service root.
#include "engine/start_propagation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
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

// Starts loading the lines of a record the keys are set from, up to the end of its resource
// schedule block (hints only: nothing outside the array's window or the element is reached).
void prefetch_record(const ProjectContext* c, int32_t index) {
  const auto* record = static_cast<const char*>(windowed_array_in_window(c->activities, index));
  if (record == nullptr) return;
  int32_t end = std::min<int32_t>(c->activities->element_size, ACT_RESSCHED_BLOCK + sizeof(ResourceSchedBlock));
  for (int32_t offset = 0; offset < end; offset += 64) prefetch_line(record + offset);
}

}  // namespace

StartPropagation::StartPropagation(int32_t activity_count)
    : ranks_(static_cast<size_t>(activity_count) + 1, 0),
      pushed_(static_cast<size_t>(activity_count) + 1),
      queued_(static_cast<size_t>(activity_count) + 1, 0),
      by_rank_(static_cast<size_t>(activity_count) + 1, 0),
      queue_(activity_count),
      caps_(activity_count),
      deferred_(static_cast<size_t>(activity_count) + 1, -DBL_MAX) {}

void StartPropagation::project(ProjectContext* context, SchedulerState* state) {
  if (!ranked_ || !project_moved(context, state)) project_all(context, state);
  touched_.clear();
}

void StartPropagation::project_in_full(ProjectContext* context, SchedulerState* state) {
  project_all(context, state);
  touched_.clear();
}

std::span<const int32_t> StartPropagation::order(ProjectContext* context) {
  if (2 * finished_in_order_ > order_.size()) {
    std::erase_if(order_, [&](int32_t a) { return activity_get(context, a, RECORD_READ)->rcs_state == RCS_FINISHED; });
    finished_in_order_ = 0;
  }
  return order_;
}

// Caps counted from an earlier E stay caps (they only lie lower) and a count costs about a window
// per activity left, so the caps are counted again only once the pass has retimed, since the last
// count, an eighth as many activities as are left (a retime, which reaches records out of order,
// costs several of the count's windows, which reach them in the cache).
void StartPropagation::update_keys(ProjectContext* context, const SchedulerState* state) {
  std::span<const int32_t> order = this->order(context);
  bool caps_due = !caps_.counted() || 8 * retimed_since_caps_ >= order.size();
  constexpr size_t kAhead = 8;  // records hinted ahead of the walk: the order is not the records'
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + kAhead < order.size()) prefetch_record(context, order[k + kAhead]);
    rcs_keys_of(context, latest_, order[k]);
    // the record and its successors' are still in the cache
    if (caps_due) caps_.set(context, state, latest_, order[k]);
  }
  if (caps_due) {
    caps_.counted_from(latest_);
    retimed_since_caps_ = 0;
  }
  keyed_ = true;
  keyed_latest_ = latest_;
}

// The full pass reads the raises left aside through the windows and releases they came from,
// which have only moved later since: it gives every start exactly.
void StartPropagation::project_all(ProjectContext* context, SchedulerState* state) {
  latest_ = rcs_project_all_starts(context, state, &order_);
  drop_deferred();
  caps_.drop_if_latest_fell(latest_);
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
    take_deferred(context, a);
    ProjectedWindow w = rcs_project_window(context, state, a);
    retimed_since_caps_ += 1;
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
      raise(context, w, link);
    }
  }
  return sure_;
}

// Raises the successor over `link` behind `window` and queues it, as the full pass would raise
// it, or leaves the raise aside where it stays at or before the successor's cap.
void StartPropagation::raise(ProjectContext* context, const ProjectedWindow& window, const PrecedenceLink& link) {
  int32_t y = link.successor;
  auto at = static_cast<size_t>(y);
  if (ranks_[at] == 0) {
    if (rcs_raise_successor(context, window, link)) enqueue(y);
    return;
  }
  if (!rcs_link_moves_successor(context, link)) return;
  double bound = rcs_successor_bound(context, window.start, window.finish, link);
  // reached after the bound: a lag's rule may read the successor's record
  double start = activity_get(context, y, RECORD_READ)->ressched_block.rcs_start;
  if (!(bound > start) || !(bound > deferred_[at])) return;
  if (bound <= caps_.cap(y)) {
    deferred_[at] = bound;
    return;
  }
  activity_get(context, y, RECORD_MODIFY)->ressched_block.rcs_start = bound;
  enqueue(y);
}

// Brings a raise left aside into the start of an activity the pass is about to retime.
void StartPropagation::take_deferred(ProjectContext* context, int32_t activity) {
  double& deferred = deferred_[static_cast<size_t>(activity)];
  if (deferred == -DBL_MAX) return;
  double& start = activity_get(context, activity, RECORD_MODIFY)->ressched_block.rcs_start;
  start = std::fmax(start, deferred);
  deferred = -DBL_MAX;
}

void StartPropagation::drop_deferred() { std::fill(deferred_.begin(), deferred_.end(), -DBL_MAX); }

// The last pass, had it made every raise, would have carried the raises left aside on along the
// links out of them. Run from them over the windows as the last pass left them (pushed_), the
// activities ready or placed since among them (a release moves a successor only later, so their
// bounds over links released since are at or under what those releases gave), that pass gives
// each activity it reaches the start `from`; one not yet ready now then stands at the greater of
// that and its record's start (a release's maximum), retimed.
void StartPropagation::settle(ProjectContext* context) {
  ++pass_;
  auto count = static_cast<int32_t>(deferred_.size()) - 1;
  for (int32_t a = 1; a <= count; ++a)
    if (deferred_[static_cast<size_t>(a)] != -DBL_MAX && ranks_[static_cast<size_t>(a)] != 0) enqueue(a);
  std::vector<double> reached(deferred_.size(), -DBL_MAX);
  auto known = [&](int32_t a) {
    auto at = static_cast<size_t>(a);
    return std::fmax(std::fmax(pushed_[at].start, deferred_[at]), reached[at]);
  };
  struct Settled {
    int32_t activity;
    double from;
    Window window;
  };
  std::vector<Settled> settled;
  while (!queue_.empty()) {
    int32_t a = by_rank_[static_cast<size_t>(queue_.pop())];
    double from = known(a);
    ActivityRecord rec = activity_load(context, a);
    rcs_retime(context, &rec, from);
    Window w{rec.ressched_block.rcs_start, rec.ressched_block.rcs_finish};
    if (w == pushed_[static_cast<size_t>(a)]) continue;
    settled.push_back({a, from, w});
    for (int32_t l = rec.first_successor_link; l != 0;) {
      PrecedenceLink link = link_load(context, l);
      l = link.next_successor_link;
      double bound = rcs_successor_bound(context, w.start, w.finish, link);
      if (!(bound > known(link.successor))) continue;
      reached[static_cast<size_t>(link.successor)] = bound;
      enqueue(link.successor);
    }
  }
  for (const Settled& s : settled) {
    ActivityRecord* rec = activity_get(context, s.activity, RECORD_MODIFY);
    bool waits = rec->rcs_state == RCS_UNPLACED && rec->pending_predecessors > 0;
    if (!waits || !(s.from > rec->ressched_block.rcs_start)) continue;
    rec->ressched_block.rcs_start = s.window.start;
    rec->ressched_block.rcs_finish = s.window.finish;
  }
  drop_deferred();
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

// Implements the index of the waiting list (see waiting_index.h).
//
// Uses only services reached through the service root.
#include "engine/waiting_index.h"

#include <algorithm>
#include <cfloat>

#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// An entry's start is compared with this value in current(), so a heap entry becomes stale as soon
// as the activity's rcs_start moves.
double start_of(ProjectContext* c, int32_t activity) {
  return activity_get(c, activity, RECORD_READ)->ressched_block.rcs_start;
}

}  // namespace

// Keeps the three per-activity arrays the same size, so that any number up to `activity` can index
// them. Growth is at least a quarter of the current size, so records made one at a time during the
// loop do not resize each time: at size 100, activity 100 gives max(101, 125) = 125. New slots are
// 0, meaning not waiting and no element before.
void WaitingIndex::grow(int32_t activity) {
  size_t at = static_cast<size_t>(activity);
  if (at < waiting_.size()) return;
  size_t size = std::max(at + 1, waiting_.size() + waiting_.size() / 4);
  previous_.resize(size, 0);
  place_.resize(size, 0);
  waiting_.resize(size, 0);
}

// Records the place and marks the activity waiting, with a heap entry for its current start; the
// callers do the list links.
void WaitingIndex::enter(ProjectContext* context, int32_t activity, int64_t place) {
  grow(activity);
  size_t at = static_cast<size_t>(activity);
  place_[at] = place;
  waiting_[at] = 1;
  heap_.push(Entry{start_of(context, activity), place, activity});
}

void WaitingIndex::push_front(ProjectContext* context, SchedulerState* state, int32_t activity) {
  // Pre-decrementing gives each front push a place below all earlier ones (-1, then -2), so the
  // list stays in ascending order of places.
  enter(context, activity, --front_);
  int32_t first = state->waiting;
  list_set_next(context, activity, first);
  previous_[static_cast<size_t>(activity)] = 0;
  if (first != 0) {
    previous_[static_cast<size_t>(first)] = activity;
  } else {
    tail_ = activity;
  }
  state->waiting = activity;
}

void WaitingIndex::append(ProjectContext* context, SchedulerState* state, int32_t activity) {
  // Appends get 1, 2, … above every front place; on an empty list the element also becomes the
  // head.
  enter(context, activity, ++back_);
  list_set_next(context, activity, 0);
  previous_[static_cast<size_t>(activity)] = tail_;
  if (tail_ != 0) {
    list_set_next(context, tail_, activity);
  } else {
    state->waiting = activity;
  }
  tail_ = activity;
}

void WaitingIndex::start_changed(ProjectContext* context, int32_t activity) {
  size_t at = static_cast<size_t>(activity);
  // A second entry is pushed instead of updating the old one, which stays in the heap until
  // current() finds its start outdated. Activities not on the list are ignored.
  if (at < waiting_.size() && waiting_[at] != 0) heap_.push(Entry{start_of(context, activity), place_[at], activity});
}

void WaitingIndex::unlink(ProjectContext* context, SchedulerState* state, int32_t activity) {
  size_t at = static_cast<size_t>(activity);
  int32_t before = previous_[at];
  int32_t after = list_next(context, activity);
  if (before == 0) {
    state->waiting = after;
  } else {
    list_set_next(context, before, after);
  }
  if (after != 0) {
    previous_[static_cast<size_t>(after)] = before;
  } else {
    tail_ = before;
  }
  list_set_next(context, activity, 0);
  waiting_[at] = 0;
}

// An entry counts only if its activity still waits (flag 1, not 2 for taken), at the same place
// (one that left and came back has a new place), and with the same start.
bool WaitingIndex::current(ProjectContext* context, const Entry& e) const {
  size_t at = static_cast<size_t>(e.activity);
  return waiting_[at] == 1 && place_[at] == e.place && start_of(context, e.activity) == e.start;
}

std::vector<int32_t> WaitingIndex::take_due(ProjectContext* context, SchedulerState* state, double due) {
  std::vector<Entry> taken;
  while (!heap_.empty() && heap_.top().start <= due) {
    Entry e = heap_.top();
    heap_.pop();
    if (!current(context, e)) continue;
    waiting_[static_cast<size_t>(e.activity)] = 2;  // taken: a second entry of the same start is dropped
    taken.push_back(e);
  }
  while (!heap_.empty() && !current(context, heap_.top())) heap_.pop();
  state->earliest_waiting = heap_.empty() ? DBL_MAX : heap_.top().start;
  // The heap orders by start only; sorting by place restores the list's order (places -2, 1, 3
  // come out in that order whatever their starts).
  std::sort(taken.begin(), taken.end(), [](const Entry& x, const Entry& y) { return x.place < y.place; });
  std::vector<int32_t> order;
  order.reserve(taken.size());
  for (const Entry& e : taken) {
    unlink(context, state, e.activity);
    order.push_back(e.activity);
  }
  return order;
}

// Does nothing when the loop keeps no index.
void rcs_waiting_start_changed(ProjectContext* context, SchedulerState* state, int32_t activity) {
  if (state->waiting_index != nullptr) state->waiting_index->start_changed(context, activity);
}

}  // namespace zep

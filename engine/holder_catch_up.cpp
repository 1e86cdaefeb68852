// Implements the summaries brought up to the loop's time during a scan (see holder_catch_up.h).
//
// A batch on one resource repeats what the bookings one by one do to its primary list: each
// window [F, T) begins on the point in force at F when that point lies within the tolerance of F,
// else on a new point at F with the level in force there; a point at T (unless one lies within
// the tolerance) keeps the level in force before the batch; every point from a window's first
// one up to T is lowered by the window's amount. Finishes that differ lie more than twice the
// tolerance apart, and more than that before T, so that no window's first point is one another
// window set; then with whole amounts and levels the result is the same in every order.
//
// Uses only services reached through the service root.
#include "engine/holder_catch_up.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/availability_profile.h"
#include "engine/scheduler_state.h"
#include "engine/summary_holdings.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

// Whole numbers this small add up exactly in any order.
bool whole(double x) { return std::floor(x) == x && std::fabs(x) < 0x1p50; }

// Splits of the pending summaries by the places of the nodes a scan tries, before they are sorted.
constexpr int32_t kSplitsBeforeSorting = 8;

AvailabilityPoint point(ProjectContext* c, int32_t p) { return *avail_point_fetch(c, p, RECORD_READ); }

// The windows on one resource: from each distinct finish on (ascending), the amount added there.
using Bounds = std::vector<std::pair<double, double>>;

bool spaced(const SchedulerState* s, const Bounds& bounds) {
  for (size_t k = 0; k < bounds.size(); ++k) {
    if (s->now - bounds[k].first <= 2 * s->tol) return false;
    if (k > 0 && bounds[k].first - bounds[k - 1].first <= 2 * s->tol) return false;
  }
  return true;
}

// Point `p` (with level `level` before the batch) lowered by `demand`: false when the level is
// not whole or cannot carry it; with `book` the point is lowered.
bool lower(ProjectContext* c, int32_t p, double level, double demand, bool book) {
  if (!whole(level) || level - demand < 0) return false;
  if (book) avail_point_fetch(c, p, RECORD_MODIFY)->level = level - demand;
  return true;
}

// The windows `bounds` on resource `r`, whose cursor stands at or before the first of them:
// whether its list carries them all (see the file comment), and with `book` booked.
bool walk_resource(ProjectContext* c, const SchedulerState* s, int32_t r, const Bounds& bounds, bool book) {
  const double tol = s->tol;
  int32_t p = resource_fetch(c, r, RECORD_READ)->primary_cursor;
  if (p == -1) return false;
  for (int32_t n = point(c, p).next; n != -1 && point(c, n).date <= bounds[0].first + tol; n = point(c, n).next) p = n;
  size_t k = 0;
  double demand = 0.0;
  for (;;) {
    AvailabilityPoint at = point(c, p);
    if (at.date >= s->now - tol) return true;
    double next_date = at.next == -1 ? DBL_MAX : point(c, at.next).date;
    for (; k < bounds.size() && bounds[k].first + tol < next_date && at.date >= bounds[k].first - tol; ++k)
      demand += bounds[k].second;
    if (demand > 0.0 && !lower(c, p, at.level, demand, book)) return false;
    int32_t after = p;
    for (; k < bounds.size() && bounds[k].first + tol < next_date; ++k) {  // windows that begin inside the step
      demand += bounds[k].second;
      if (!whole(at.level) || at.level - demand < 0) return false;
      if (book) after = availability_take_node(c, after, at.next, bounds[k].first, at.level - demand);
    }
    if (next_date > s->now + tol) {
      if (book) availability_take_node(c, after, at.next, s->now, at.level);
      return true;
    }
    p = at.next;
  }
}

}  // namespace

HolderCatchUp::HolderCatchUp(ProjectContext* context, SchedulerState* state, CandidateIndex* index)
    : context_(context), state_(state), index_(index) {
  const bool batches = !context->req_schedules && !context->options->ignoreholunavail;
  auto needs_extension = [context, state](int32_t holder) {
    return rcs_holder_needs_extension(context, state, holder);
  };
  // a summary without a due child is extended by no trial at this time
  for (const auto& [holder, due] : index->due_under_holders(context, state, needs_extension)) {
    size_t needs_from = needs_.size();
    double finish = activity_get(context, holder, RECORD_READ)->ressched_block.rcs_finish;
    if (batches && state->now - finish > 2 * state->tol && plain_needs(holder)) {
      by_place_.emplace_back(index->scan_place(due), pending_.size());
      pending_.push_back(Pending{holder, due, needs_from, needs_.size(), false});
    } else {
      needs_.resize(needs_from);
      index->wake_under(context, state, holder);
    }
  }
}

bool HolderCatchUp::plain_needs(int32_t holder) {
  for (int32_t n = activity_get(context_, holder, RECORD_READ)->ressched_block.requested; n > 0;) {
    RequirementNode q = *requirement_fetch(context_, n, RECORD_READ);
    n = q.next;
    ResourceRecord r = *resource_fetch(context_, q.resource, RECORD_READ);
    if (!resource_is_constrained(r.flags)) continue;
    if (resource_is_consumable(r.flags) || r.supp_head != -1 || !whole(q.amount) || q.amount < 0) return false;
    needs_.emplace_back(q.resource, q.amount);
  }
  return true;
}

int32_t HolderCatchUp::next(int32_t after) {
  for (;;) {
    int32_t node = index_->next_to_visit(context_, state_, after);
    size_t to = node == 0 ? by_place_.size() : settled_;
    if (to < by_place_.size()) to = settle_before(index_->scan_place(node));
    std::vector<size_t> group;
    for (size_t k = settled_; k < to; ++k) group.push_back(by_place_[k].second);
    settled_ = to;
    if (bring_up(group)) return node;
    // the list's trials decide: the scan tries the first due children at their turns
    for (size_t i : group)
      if (!pending_[i].left_to_trial) index_->unpark(context_, pending_[i].due);
  }
}

// The end of the unsettled entries whose due nodes come before `place`, which are put first among
// them. Most scans try few nodes, and the entries after the last one form one batch in any order,
// so the entries are split by each node's place rather than sorted, unless the scan tries many.
size_t HolderCatchUp::settle_before(const CandidateIndex::ScanPlace& place) {
  auto from = by_place_.begin() + static_cast<std::ptrdiff_t>(settled_);
  auto before = [&place](const std::pair<CandidateIndex::ScanPlace, size_t>& entry) { return entry.first < place; };
  if (!sorted_ && ++splits_ > kSplitsBeforeSorting) {
    std::sort(from, by_place_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    sorted_ = true;
  }
  auto end =
      sorted_ ? std::partition_point(from, by_place_.end(), before) : std::partition(from, by_place_.end(), before);
  return static_cast<size_t>(end - by_place_.begin());
}

void HolderCatchUp::before_trial(int32_t activity) {
  if (settled_ == by_place_.size()) return;
  const ActivityRecord* a = activity_get(context_, activity, RECORD_READ);
  if ((a->flags & ACT_HAS_PARENT) == 0 || (a->flags & ACT_SUMMARY) != 0) return;  // its trial extends no summary
  for (int32_t holder = a->tree_block.parent; holder != 0;
       holder = activity_get(context_, holder, RECORD_READ)->tree_block.parent) {
    auto found = std::lower_bound(pending_.begin(), pending_.end(), holder,
                                  [](const Pending& entry, int32_t h) { return entry.holder < h; });
    if (found != pending_.end() && found->holder == holder) found->left_to_trial = true;
  }
}

// Brings the summaries of `taken` that are not left to a trial up to the loop's time when their
// resources carry them all; false (nothing changed) when they do not.
bool HolderCatchUp::bring_up(const std::vector<size_t>& taken) {
  std::vector<size_t> group;
  for (size_t i : taken)
    if (!pending_[i].left_to_trial) group.push_back(i);
  if (group.empty()) return true;
  Windows windows;
  double earliest = DBL_MAX;
  for (size_t i : group) {
    double finish = activity_get(context_, pending_[i].holder, RECORD_READ)->ressched_block.rcs_finish;
    for (size_t k = pending_[i].needs_from; k < pending_[i].needs_to; ++k) {
      windows.emplace_back(needs_[k].first, std::make_pair(finish, needs_[k].second));
      earliest = std::fmin(earliest, finish);
    }
  }
  if (!windows.empty()) {
    std::sort(windows.begin(), windows.end());
    availability_move_to(context_, state_, earliest);
    bool fits = batch_fits(windows, false);
    if (fits) batch_fits(windows, true);
    availability_move_to(context_, state_, state_->now);
    if (!fits) return false;
  }
  for (size_t i : group) {
    ActivityRecord* a = activity_get(context_, pending_[i].holder, RECORD_MODIFY);
    ResourceSchedBlock& block = a->ressched_block;
    if (block.first_try == DBL_MAX) block.first_try = block.rcs_start;  // as its holding test would
    block.rcs_finish = std::fmax(block.rcs_finish, state_->now);
  }
  return true;
}

// Whether every resource carries the windows (sorted; with `book`: books them). The cursors
// stand at or before the earliest window.
bool HolderCatchUp::batch_fits(const Windows& windows, bool book) {
  for (size_t w = 0; w < windows.size();) {
    int32_t r = windows[w].first;
    Bounds bounds;
    for (; w < windows.size() && windows[w].first == r; ++w) {
      if (!bounds.empty() && bounds.back().first == windows[w].second.first) {
        bounds.back().second += windows[w].second.second;
      } else {
        bounds.push_back(windows[w].second);
      }
    }
    if (!spaced(state_, bounds) || !walk_resource(context_, state_, r, bounds, book)) return false;
  }
  return true;
}

}  // namespace zep

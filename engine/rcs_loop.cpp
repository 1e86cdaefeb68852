// Implements the resource-constrained scheduling loop (see rcs_loop.h).
//
// Uses only services reached through the service root.
#include "engine/rcs_loop.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "calendar/checked_calendar.h"
#include "engine/activity_start.h"
#include "engine/activity_trial.h"
#include "engine/availability_profile.h"
#include "engine/candidate_index.h"
#include "engine/candidate_list.h"
#include "engine/candidate_parking.h"
#include "engine/continuation_keys.h"
#include "engine/delay_watch.h"
#include "engine/holder_catch_up.h"
#include "engine/infeasibility_report.h"
#include "engine/key_change_watch.h"
#include "engine/key_update.h"
#include "engine/latest_finish_rise.h"
#include "engine/link_release.h"
#include "engine/own_window_keys.h"
#include "engine/profile_marks.h"
#include "engine/refill_watch.h"
#include "engine/resting_summaries.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "engine/spanning_holds.h"
#include "engine/start_propagation.h"
#include "engine/summary_holdings.h"
#include "engine/waiting_index.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kInProgressOverallocated = 161;
constexpr int32_t kFixedOverallocated = 163;
constexpr int32_t kDelayExceeded = 205;
constexpr int32_t kDatetimeOutput = 262;

bool has_tree(const ProjectContext* c) { return c->project_var_count > 0; }
bool is_summary(const ActivityRecord& a) { return (a.flags & ACT_SUMMARY) != 0; }
bool is_unplaced(const ActivityRecord& a) { return a.rcs_state == RCS_UNPLACED || a.rcs_state == RCS_CHILDREN_PENDING; }

// Finishes the running activity `a`; `previous` is the element before it in the running list.
void finish(ProjectContext* c, SchedulerState* s, int32_t a, int32_t previous) {
  list_unlink(c, &s->running, previous, a);
  if (s->start_propagation != nullptr) s->start_propagation->touch(a);
  ActivityRecord rec = activity_load(c, a);
  if (s->key_changes != nullptr) s->key_changes->finishing(c, rec);
  s->left -= 1;
  rec.rcs_state = RCS_FINISHED;
  rec.ressched_block.ls_key = rec.ressched_block.rcs_start;
  rec.ressched_block.lf_key = rec.ressched_block.rcs_finish;
  activity_store(c, a, rec);
  rcs_release_links(c, s, a, true);
  if ((rec.flags & ACT_HAS_PARENT) != 0 && rec.tree_block.parent != 0) {
    activity_get(c, rec.tree_block.parent, RECORD_MODIFY)->children_left -= 1;
    rcs_summary_child_finished(c, s, rec.tree_block.parent);
  }
}

// A placed summary lets its children start: each becomes eligible and, when nothing else holds
// it back, ready from the summary's start on.
void expand_children(ProjectContext* c, SchedulerState* s, int32_t summary) {
  ActivityRecord sum = activity_load(c, summary);
  for (int32_t ch = sum.tree_block.first_child; ch != 0;) {
    ActivityRecord child = activity_load(c, ch);
    int32_t next = child.tree_block.next_sibling;
    child.flags |= ACT_ELIGIBLE;
    bool ready = false;
    if (s->phase == SCHED_PHASE_MAIN && is_unplaced(child)) {
      double start = std::fmax(child.ressched_block.rcs_start, sum.ressched_block.rcs_start);
      child.ressched_block.rcs_start = start;
      if (child.pending_predecessors == 0) {
        rcs_retime(c, &child, start);
        ready = true;
      }
    }
    activity_store(c, ch, child);
    if (ready) rcs_route_ready(c, s, ch);
    ch = next;
  }
  activity_get(c, summary, RECORD_MODIFY)->flags |= ACT_CHILDREN_DONE;
}

double finish_event(const ProjectContext* c, const SchedulerState* s, double f) {
  bool at_least_now = s->phase == SCHED_PHASE_MAIN && !c->has_backward_lags;
  return at_least_now ? std::fmax(f, s->now) : f;
}

// A summary whose children are all finished spans them (ending no earlier than it starts) and
// finishes.
void finish_summary(ProjectContext* c, SchedulerState* s, int32_t a, int32_t previous) {
  ActivityRecord rec = activity_load(c, a);
  ResourceSchedBlock& block = rec.ressched_block;
  block.rcs_finish = rcs_closed_finish(rec);
  block.rcs_start = std::fmin(block.rcs_start, block.children_start);
  rec.duration = rec.effective_duration = checked_work(c, block.rcs_start, block.rcs_finish, rec.calendar);
  activity_store(c, a, rec);
  finish(c, s, a, previous);
}

void after_finishing(ProjectContext* c, SchedulerState* s) {
  for (int32_t a = s->running; a != 0;) {
    ActivityRecord rec = activity_load(c, a);
    int32_t next = rec.ressched_block.list_link;
    if (is_summary(rec)) {
      if (rec.children_left == 0)  // the finish that finish_summary will give it
        s->earliest_finish = std::fmin(s->earliest_finish, finish_event(c, s, rcs_closed_finish(rec)));
      if (rec.rcs_state == RCS_IN_PROGRESS && (rec.flags & ACT_HAS_LAGS) != 0) rcs_release_links(c, s, a, false);
    }
    a = next;
  }
}

// Places candidate `a` whose trial fit: books what the test left unbooked and starts it.
void place(ProjectContext* c, SchedulerState* s, int32_t* list, int32_t previous, int32_t a, bool booked) {
  TrialGroup& t = s->trial;
  if (t.constrained_requirements != 0 && !booked) {
    availability_commit(c, s, false);
    if (s->abandoned) return;
    availability_move_to(c, s, s->now);
  }
  if (t.constrained_requirements == t.requirements_open) {
    if (list != nullptr) list_unlink(c, list, previous, a);
    rcs_start_activity(c, s, &a);
  } else {
    activity_get(c, a, RECORD_MODIFY)->rcs_state = RCS_PARTLY_ALLOCATED;
  }
  if (s->start_propagation != nullptr) s->start_propagation->touch(a);
  rcs_note_spanning_holder(c, s, a);
  if (has_tree(c)) rcs_update_parents(c, s, a);
}

// The trial of `a` at `time` with the summary-holding check; true when it fits (and, with
// holdings, is booked: *booked).
bool try_at(ProjectContext* c, SchedulerState* s, int32_t a, double time, bool* booked) {
  const ActivityRecord* rec = activity_get(c, a, RECORD_READ);
  bool child = (rec->flags & ACT_HAS_PARENT) != 0 && !is_summary(*rec);
  rcs_trial_setup(c, s, a, time);
  s->outside_summary = !c->summary_holdings || !child ? 1 : 0;
  bool fit = availability_test(c, s) != 0;
  *booked = false;
  if (s->stop) {
    if (s->trial.past_delay_limit) rcs_note_delay_stop(c, s, a);
    return false;
  }
  if (c->summary_holdings && child) {
    fit = rcs_check_summary_holding(c, s, a, fit, time) != 0;
    *booked = fit;
    availability_move_to(c, s, time);
  }
  return fit;
}

void note_delaying_resource(ProjectContext* c, const SchedulerState* s, int32_t a) {
  ResourceSchedBlock& block = activity_get(c, a, RECORD_MODIFY)->ressched_block;
  if (block.delay_resource == 0) block.delay_resource = s->trial.delaying_resource;
}

// ---- the next event ----

double candidates_delay_limit(ProjectContext* c, const SchedulerState* s) {
  if (s->candidate_index != nullptr) return s->candidate_index->least_delay_key();
  double limit = DBL_MAX;
  for (int32_t a = s->candidates; a != 0; a = list_next(c, a))
    limit = std::fmin(limit, activity_get(c, a, RECORD_READ)->ressched_block.delay_key);
  return limit;
}

// The earliest time at which a consumable becomes sufficient for a waiting candidate: its next
// point less the units the level in force can still carry. The candidate index keeps it over the
// distinct requirements (refill_watch.h); the list is walked.
double refill_time(ProjectContext* c, const SchedulerState* s) {
  if (s->candidate_index != nullptr) return s->candidate_index->refills()->earliest(c, s);
  double earliest = DBL_MAX;
  for (int32_t a = s->candidates; a != 0;) {
    ActivityRecord rec = activity_load(c, a);
    for (int32_t n = rec.ressched_block.requested; n > 0;) {
      RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
      double duration = consumption_duration(c, rec, n);
      n = q.next;
      ResourceRecord r = *resource_fetch(c, q.resource, RECORD_READ);
      if ((r.flags & RES_CONSUMABLE) == 0 || q.amount < s->eps) continue;
      double units = (r.flags & RES_USE_AT_FINISH) != 0
                         ? std::floor(duration)
                         : std::floor(availability_level_at(c, r.primary_cursor) / q.amount);
      int32_t next =
          r.primary_cursor == -1 ? r.primary_head : avail_point_fetch(c, r.primary_cursor, RECORD_READ)->next;
      if (!(units > 0) || next == -1) continue;
      double p = avail_point_fetch(c, next, RECORD_READ)->date;
      double t = checked_add_start(c, p, -units, rec.calendar);
      if (t - s->now >= s->tol) earliest = std::fmin(earliest, t);
    }
    a = rec.ressched_block.list_link;
  }
  return earliest;
}

// The next event after now (invariant (2)); DBL_MAX when there is none.
double next_event(ProjectContext* c, SchedulerState* s) {
  if (c->delay_limit != DBL_MAX || c->actdelay_var_count > 0) s->delay_limit = candidates_delay_limit(c, s);
  availability_next_change(c, s);
  if (c->consumable_usage) s->refill_time = refill_time(c, s);
  double events[] = {s->earliest_waiting, s->earliest_finish, s->next_change,
                     s->delay_limit,      s->refill_time,     s->earliest_candidate};
  double v = DBL_MAX;
  for (double e : events)
    if (e > s->now + s->tol) v = std::fmin(v, e);
  return v;
}

// Whether the next event `v` is only where holds of waiting activities end, with nothing else
// ahead: the holders extend their holds at every new time, so such ends never let the loop end
// (spanning_holds.h, invariant (6)).
bool only_hold_ends_ahead(ProjectContext* c, const SchedulerState* s, double v) {
  if (s->spanning_holds == nullptr || v != s->next_change) return false;
  double others[] = {s->earliest_waiting, s->earliest_finish, s->delay_limit, s->refill_time, s->earliest_candidate};
  for (double e : others)
    if (e > s->now + s->tol && e != DBL_MAX) return false;
  return s->spanning_holds->only_hold_ends_ahead(c, s);
}

// ---- the branches of the loop ----

void take_released(ProjectContext* c, SchedulerState* s) {
  while (s->released != 0) {
    int32_t a = s->released;
    s->released = list_next(c, a);
    list_set_next(c, a, 0);
    rcs_route_ready(c, s, a);
  }
  s->next_start = std::fmin(s->earliest_waiting, s->earliest_candidate);
}

void promote_waiting(ProjectContext* c, SchedulerState* s) {
  if (s->waiting_index != nullptr) {
    for (int32_t a : s->waiting_index->take_due(c, s, s->now + s->tol)) rcs_insert_candidate(c, s, a);
    return;
  }
  s->earliest_waiting = DBL_MAX;
  int32_t previous = 0;
  for (int32_t a = s->waiting; a != 0;) {
    int32_t next = list_next(c, a);
    double start = activity_get(c, a, RECORD_READ)->ressched_block.rcs_start;
    if (start <= s->now + s->tol) {
      list_unlink(c, &s->waiting, previous, a);
      rcs_insert_candidate(c, s, a);
    } else {
      s->earliest_waiting = std::fmin(s->earliest_waiting, start);
      previous = a;
    }
    a = next;
  }
}

void schedule_due_candidates(ProjectContext* c, SchedulerState* s) {
  bool placed = false;
  int32_t first_mode = has_tree(c) ? 1 : 2;
  rcs_schedule_candidates(c, s, first_mode, &placed);
  if (s->stop || s->abandoned) return;
  if (first_mode == 1 && !placed) rcs_schedule_candidates(c, s, 2, &placed);
  while (s->rescan && !s->stop && !s->abandoned) {
    s->rescan = 0;
    rcs_schedule_candidates(c, s, 2, &placed);
  }
}

// A time that lies after STOPDATE= ends the loop before anything starts then: what finishes at
// that time has finished, but no activity is started after the stop date.
bool past_stopdate(const ProjectContext* c, SchedulerState* s) {
  if (s->now - c->stopdate <= s->tol) return false;
  s->stop = s->stopped = 1;
  return true;
}

class IndexedLoop;
bool update_keys_at_step_end(IndexedLoop* loop, double v);

// A time step; false when the loop must end.
bool time_step(ProjectContext* c, SchedulerState* s, IndexedLoop* loop) {
  s->next_start = std::fmin(s->earliest_waiting, s->earliest_candidate);
  s->now = std::fmin(s->earliest_finish, s->next_start);
  // from the cursors of the time before; a time past STOPDATE= ends the loop below instead
  if (s->now - c->stopdate <= s->tol) {
    rcs_extend_spanning_holds(c, s);
    if (s->stop || s->abandoned) return false;
  }
  availability_move_to(c, s, s->now);
  if (!s->counts_valid) rcs_restore_counts(c, s);
  if (s->running != 0 && s->earliest_finish <= s->now + s->tol) {
    rcs_finish_due(c, s);
    if (s->stop) return false;
  }
  if (past_stopdate(c, s)) return false;
  if (s->waiting != 0 && s->earliest_waiting <= s->now + s->tol) promote_waiting(c, s);
  if (rcs_has_candidates(s) && s->earliest_candidate <= s->now + s->tol) {
    s->rescan = 0;
    schedule_due_candidates(c, s);
    if (s->stop || s->abandoned) return false;
  }
  if (s->earliest_finish < s->now + s->tol) return true;
  double v = next_event(c, s);
  if (s->left > 0 && s->overdue == 0 && (v == DBL_MAX || only_hold_ends_ahead(c, s, v))) return false;
  rcs_move_candidates(c, s, v);
  if (s->now >= c->stopdate) s->stop = s->stopped = 1;
  bool keys_move = update_keys_at_step_end(loop, v);
  if (s->stop) return false;
  if (s->reorder && !keys_move) rcs_reorder_candidates(c, s);
  return true;
}

// The main phase begins with every ready record that is not a segment on the waiting list.
void collect_ready(ProjectContext* c, SchedulerState* s) {
  for (int32_t i = 1; i <= c->activity_record_count; ++i) {
    ActivityRecord a = activity_load(c, i);
    bool ready =
        (a.flags & ACT_SEGMENT) == 0 && is_unplaced(a) && a.pending_predecessors == 0 && (a.flags & ACT_ELIGIBLE) != 0;
    if (!ready) continue;
    a.flags |= ACT_PASS_DONE;
    a.ressched_block.list_link = s->waiting;
    activity_store(c, i, a);
    if (s->waiting_index != nullptr) {
      s->waiting_index->push_front(c, s, i);
    } else {
      s->waiting = i;
    }
    s->earliest_waiting = std::fmin(s->earliest_waiting, a.ressched_block.rcs_start);
  }
}

void place_early_lists(ProjectContext* c, SchedulerState* s) {
  s->now = -DBL_MAX;
  s->phase = SCHED_PHASE_FIXED;
  availability_reset_cursors(c);
  rcs_place_list(c, s, &s->fixed_list, &s->fixed_from);
  if (s->overallocated) message_issue(kCatalogue, kFixedOverallocated);
  s->now = -DBL_MAX;
  s->overallocated = 0;
  availability_reset_cursors(c);
  s->phase = SCHED_PHASE_IN_PROGRESS;
  if (c->progress_mode) rcs_place_list(c, s, &s->in_progress_list, &s->in_progress_from);
  if (s->overallocated) message_issue(kCatalogue, kInProgressOverallocated);
  if (c->summary_holdings && s->summaries_hold) rcs_book_early_holdings(c, s);
}

// After a complete schedule: delays beyond the limits, and dates written as datetimes when an
// alternate made a fractional allocation in a run counted in whole days.
void end_complete(ProjectContext* c, const SchedulerState* s) {
  if (s->delay_exceeded) message_issue(kCatalogue, kDelayExceeded);
  bool days = c->calendar.interval_code != 0 && c->time_unit_kind == TIME_UNIT_DAYS;
  if (c->fractional_allocation && !c->output_datetime && days && !c->fractional_durations) {
    c->output_datetime = 1;
    message_issue(kCatalogue, kDatetimeOutput);
  }
}

// A parked candidate visited where its trial would only move its start, and its record's, to
// its first window's start after the loop's time and fail there for certain
// (spanning_start_ahead): the start moves as the trial would move it, and the candidate parks
// again from there without the trial. False when it must be tried.
bool park_ahead(ProjectContext* c, SchedulerState* s, CandidateIndex* index, int32_t node, int32_t a) {
  ParkingRequirement on{};
  double visit_by = DBL_MAX;
  double start = spanning_start_ahead(c, s, *activity_get(c, a, RECORD_READ), &on, &visit_by);
  if (start == DBL_MAX) return false;
  ResourceSchedBlock& block = activity_get(c, a, RECORD_MODIFY)->ressched_block;
  block.start_before_requirements = block.rcs_start;
  block.rcs_start = start;
  index->park_ahead(node, on.resource, on.amount, start, visit_by);
  return true;
}

// The scan of rcs_schedule_candidates over the candidate index: the candidates in the same
// order, passing those parked on a resource whose gate level keeps them from fitting. A
// candidate that fails parks when one of its requirements fails for certain, else it is visited
// again by the next scan. Mode 1 tries only summaries, which never park, so it passes the parked
// candidates (their starts are in parked_earliest).
void schedule_indexed_candidates(ProjectContext* c, SchedulerState* s, int32_t mode, bool* placed) {
  CandidateIndex* index = s->candidate_index;
  if (c->summary_holdings) availability_next_change(c, s);
  bool holders = index->watches_holders();
  std::optional<HolderCatchUp> catch_up;  // summaries that failed child trials would extend
  if (mode == 2 && holders) catch_up.emplace(c, s, index);
  if (mode == 2) index->wake_held_behind(c, s->now + s->tol);
  auto next_after = [&](int32_t node) {
    if (mode == 1) return index->next_visited(node);
    return catch_up ? catch_up->next(node) : index->next_to_visit(c, s, node);
  };
  double earliest = DBL_MAX;
  std::vector<ParkingRequirement> why;  // of the candidate that failed last, reused by each
  for (int32_t node = next_after(0); node != 0;) {
    index->catch_up(c, node);
    int32_t a = index->activity_of(node);
    const ActivityRecord* rec = activity_get(c, a, RECORD_READ);
    double start = rec->ressched_block.rcs_start;
    if (start > s->now + s->tol || (mode == 1 && !is_summary(*rec))) {
      earliest = std::fmin(earliest, start);
      node = next_after(node);
      continue;
    }
    if (mode == 2 && !holders && index->parked(node) && park_ahead(c, s, index, node, a)) {
      node = next_after(node);
      continue;
    }
    bool booked = false;
    if (catch_up) catch_up->before_trial(a);
    bool fit = try_at(c, s, a, s->now, &booked);
    if (s->stop || s->abandoned) return;
    if (!fit) {
      note_delaying_resource(c, s, a);
      ActivityRecord failed = activity_load(c, a);
      earliest = std::fmin(earliest, failed.ressched_block.rcs_start);
      double visit_by = DBL_MAX;
      if (parking_requirements(c, s, failed, &why, &visit_by)) {
        if (failed.rcs_state == RCS_PARTLY_ALLOCATED) {
          index->park_held(node, why[0].resource, why[0].amount, failed.ressched_block.rcs_start, s->now, visit_by);
        } else {
          index->park(node, why[0].resource, why[0].amount, failed.ressched_block.rcs_start, visit_by);
        }
        for (size_t k = 1; k < why.size(); ++k) index->park_also(node, why[k].resource, why[k].amount);
        if (holders) index->watch(node, rcs_ancestors(c, a));
      } else {
        index->unpark(c, node);
      }
      node = next_after(node);
      continue;
    }
    *placed = true;
    bool leaves = s->trial.constrained_requirements == s->trial.requirements_open;
    if (leaves) {
      index->remove(node);
      index->refills()->remove(a);
    }
    place(c, s, nullptr, 0, a, booked);
    if (s->abandoned) return;
    if (!leaves) index->unpark(c, node);  // it holds part of its requirements: tried again next time
    int32_t next = next_after(node);
    if (leaves) index->release(node);
    node = next;
  }
  s->earliest_candidate = std::fmin(earliest, index->parked_earliest());
}

// Uses the candidate index for the main phase when the run allows it (see candidate_index.h):
// from the start, or, with key updates, once they are settled. Where the updates do not settle
// but the keys follow the latest finish alone, the forward pass is kept up incrementally
// (start_propagation.h) and the keys are counted again only when the latest finish moves. end()
// puts the candidates back on the list when the loop ends. A run that ends by an exit from
// inside the loop frees the state before the stack unwinds, so the index and the propagation
// are freed here without touching the state.
class IndexedLoop {
 public:
  IndexedLoop(ProjectContext* context, SchedulerState* state)
      : context_(context),
        state_(state),
        keys_only_shift_(rcs_keys_only_shift(context, state)),
        keys_stay_with_latest_(keys_only_shift_ && rcs_keys_follow_latest_finish(context, state)) {
    open();
    if (state->update_keys && !keys_only_shift_ && rcs_keys_follow_latest_finish(context, state)) {
      propagation_ = std::make_unique<StartPropagation>(context->activity_record_count);
      state->start_propagation = propagation_.get();
    }
    // the settling paths refuse such runs (rcs_keys_only_shift): the kept-up pass alone watches
    if (propagation_ != nullptr && keys_change_without_latest(context)) {
      key_changes_ = std::make_unique<KeyChangeWatch>(context->activity_record_count);
      state->key_changes = key_changes_.get();
    }
    if (keys_only_shift_) {
      continuations_ = std::make_unique<ContinuationKeys>();
      state->continuation_keys = continuations_.get();
      if (rcs_delay_keys_need_shift(context)) continuations_->shift_delay_keys();
      out_of_sequence_ = rcs_out_of_sequence(context);
    }
  }
  IndexedLoop(const IndexedLoop&) = delete;
  IndexedLoop& operator=(const IndexedLoop&) = delete;
  void end() {
    rcs_candidates_to_list(context_, state_);
    state_->start_propagation = nullptr;
    state_->continuation_keys = nullptr;
    state_->key_changes = nullptr;
  }

  // The key update at the end of a time step whose candidates moved to `v`; true when it
  // counted the keys again, or gave continuations theirs, and put the candidates in their new
  // order.
  bool update_keys_at_step_end(double v) {
    if (!state_->update_keys) return false;
    if (state_->keys_settled) {
      // their delay keys, set at the split, are dates a stop may come at
      if (delays_ != nullptr && continuations_ != nullptr) delays_->add(context_, continuations_->made_since());
      bool sorted = key_continuations();
      if (LatestFinishShift* shift = rcs_latest_finish_shift(state_); shift != nullptr)
        shift->skipped_update(context_, v);
      project_starts_if_a_stop_may_follow(v);
      if (index_waits_) open();
      return sorted;
    }
    if (propagation_ != nullptr) return keys_from_propagation();
    update_keys();
    return true;
  }

  // Whether the last time step skipped its key update: the updates have settled.
  bool update_skipped() const { return state_->keys_settled; }

  // In a run that ends with activities left: their starts as the literal loop leaves them, where
  // the kept-up forward pass left raises aside (start_propagation.h).
  void settle_starts() {
    if (propagation_ != nullptr) propagation_->settle(context_);
  }

  // Whether the last time step ended with the forward pass of project_starts_if_a_stop_may_follow:
  // the starts are then those the literal loop's last update left.
  bool starts_projected() const { return starts_projected_; }

 private:
  // With the key updates settled, at the end of a time step whose candidates moved to `v`: runs
  // the skipped update's forward pass when the next step may stop the run in its middle, where
  // the data sets show the starts of the activities left as that update left them. That is a
  // trial failing at or past its delay key, and the next step's time is at most `v`.
  void project_starts_if_a_stop_may_follow(double v) {
    starts_projected_ = false;
    if (context_->delay_limit == DBL_MAX && context_->actdelay_var_count == 0) return;
    if (delays_ == nullptr) delays_ = std::make_unique<DelayWatch>(context_);
    if (delays_->least_unstarted(context_) > v + state_->tol) return;
    std::vector<int32_t> indexed;
    if (state_->candidate_index != nullptr) indexed = state_->candidate_index->all_in_order(context_);
    double latest = rcs_project_starts(context_, state_, indexed);
    rise_.check(context_, state_, latest);
    if (LatestFinishShift* shift = rcs_latest_finish_shift(state_); shift != nullptr) shift->check(context_, latest);
    starts_projected_ = true;
  }

  // With the updates settled: the continuations made since the last update take the keys the
  // skipped one gives them (continuation_keys.h). When those of one that is ready changed, the
  // candidates are sorted again as update_keys sorts them: true then.
  bool key_continuations() {
    if (continuations_ == nullptr || !continuations_->give_keys(context_, state_)) return false;
    continuations_->sort_candidates(context_, state_, &index_);
    return true;
  }

  // The starts as the key update's forward pass leaves them; the keys counted again only when
  // the latest finish moved, or under SHOWFLOAT when a pass from it would change keys the loop
  // reads (key_change_watch.h): the keys the loop reads, the candidates', follow nothing else.
  bool keys_from_propagation() {
    propagation_->project(context_, state_);
    if (!propagation_->latest_moved() &&
        (key_changes_ == nullptr || key_changes_->keys_stay(context_, state_, propagation_->latest())))
      return false;
    if (key_changes_ != nullptr) {
      propagation_->project_in_full(context_, state_);
      key_changes_->clear();
    }
    propagation_->update_keys(context_, state_);
    if (!state_->stop) rcs_reorder_candidates(context_, state_);
    return true;
  }

  // Recomputes the keys and puts the candidates in their new order; where they follow the latest
  // finish alone but for fixed dates, only when it moved since the last update. When later
  // updates could only shift every key alike (key_update.h), this one is the last, and the
  // candidates go into the index.
  void update_keys() {
    rcs_candidates_to_list(context_, state_);  // the update walks the lists
    if (keyed_latest_.has_value()) {
      rcs_update_keys_unless_latest_stays(context_, state_, *keyed_latest_);
    } else {
      rcs_update_keys(context_, state_);
    }
    if (keys_stay_with_latest_) keyed_latest_ = state_->keys_latest;
    if (state_->stop) return;
    // checked where settling relies on it, and in the literal loop, which the tests compare
    // against: a run whose updates never settle does not read E's rise
    if (keys_only_shift_ || context_->options->rcs_literal_loop) rise_.check(context_, state_, state_->keys_latest);
    if (continuations_ != nullptr) continuations_->clear();
    rcs_reorder_candidates(context_, state_);
    if (!keys_only_shift_ || fixed_keys_wait()) return;
    if (LatestFinishShift* shift = continuations_->shift(); shift != nullptr)
      shift->start(context_, state_, out_of_sequence_);
    state_->keys_settled = 1;
    open();
  }

  // Whether the updates still wait, just after one, for the records whose keys do not follow the
  // latest finish: those with a successor placed before them, and the rests of the activities
  // under way at TIMENOW. Some are not yet placed, and their keys do not yet keep the order for
  // good (rcs_fixed_keys_stay_first). That check costs about an update of its own, so it runs at
  // the first update that waits and then at the second, fourth, eighth and so on: the updates
  // settle at most twice as late as they could.
  // With only rests left, their keys may keep the order by the cheaper check of their own (it
  // also holds where the delay keys follow the latest finish's shift, which the other refuses).
  // Once a check found those keys fixed for good, only their order is left to see, which a walk
  // over the update's keys shows (rcs_fixed_keys_first): at every update from then on.
  bool fixed_keys_wait() {
    bool out_of_sequence = rcs_out_of_sequence_left(context_, &out_of_sequence_);
    if (!out_of_sequence && !rcs_keys_of_own_finish_left(context_)) return false;
    if (!out_of_sequence && rcs_own_window_keys_stay_first(context_, state_)) return false;
    if (fixed_for_good_) return !rcs_fixed_keys_first(context_, state_, out_of_sequence_);
    ++waited_updates_;
    if ((waited_updates_ & (waited_updates_ - 1)) != 0) return true;
    FixedKeysCheck check =
        rcs_fixed_keys_stay_first(context_, state_, out_of_sequence_, continuations_->shift() != nullptr);
    fixed_for_good_ = check.fixed_for_good;
    return !check.stay_first;
  }

  // Opens the index when the run allows it now, with the candidates of the list. With the updates
  // settled it waits, the candidates staying on the list, while the list holds a tie in an order
  // the index does not keep (rcs_candidates_in_index_order): a later time step opens it.
  void open() {
    index_waits_ = state_->keys_settled && !rcs_candidates_in_index_order(context_, state_);
    if (index_waits_) return;
    index_ = candidate_index_open(context_, state_);
    if (index_ != nullptr) rcs_candidates_to_index(context_, state_, index_.get());
  }

  ProjectContext* context_;
  SchedulerState* state_;
  bool keys_only_shift_;
  bool keys_stay_with_latest_;          // rcs_keys_follow_latest_finish, with the updates settling
  std::optional<double> keyed_latest_;  // the latest finish of the last update, where they stay with it
  std::unique_ptr<CandidateIndex> index_;
  std::unique_ptr<DelayWatch> delays_;
  LatestFinishRise rise_;
  bool starts_projected_ = false;
  std::unique_ptr<StartPropagation> propagation_;
  std::unique_ptr<ContinuationKeys> continuations_;
  std::unique_ptr<KeyChangeWatch> key_changes_;  // under SHOWFLOAT with progress, when not null
  std::vector<int32_t> out_of_sequence_;         // records with a successor placed before them (rcs_out_of_sequence)
  int32_t waited_updates_ = 0;                   // key updates that waited for records of fixed keys
  bool fixed_for_good_ = false;                  // a check found the keys of those records fixed for good
  bool index_waits_ = false;                     // the updates settled, the index not yet opened
};

bool update_keys_at_step_end(IndexedLoop* loop, double v) { return loop->update_keys_at_step_end(v); }

}  // namespace

void rcs_schedule_candidates(ProjectContext* context, SchedulerState* state, int32_t mode, bool* placed) {
  if (state->candidate_index != nullptr) {
    schedule_indexed_candidates(context, state, mode, placed);
    return;
  }
  state->earliest_candidate = DBL_MAX;
  if (context->summary_holdings) availability_next_change(context, state);
  int32_t previous = 0;
  for (int32_t a = state->candidates; a != 0;) {
    // read in place: the trial below reaches the activity array again
    const ActivityRecord* rec = activity_get(context, a, RECORD_READ);
    int32_t next = rec->ressched_block.list_link;
    double start = rec->ressched_block.rcs_start;
    if (start > state->now + state->tol || (mode == 1 && !is_summary(*rec))) {
      state->earliest_candidate = std::fmin(state->earliest_candidate, start);
      previous = a;
      a = next;
      continue;
    }
    bool booked = false;
    bool fit = try_at(context, state, a, state->now, &booked);
    if (state->stop || state->abandoned) return;
    if (!fit) {
      state->earliest_candidate =
          std::fmin(state->earliest_candidate, activity_get(context, a, RECORD_READ)->ressched_block.rcs_start);
      note_delaying_resource(context, state, a);
      previous = a;
    } else {
      *placed = true;
      bool leaves = state->trial.constrained_requirements == state->trial.requirements_open;
      place(context, state, &state->candidates, previous, a, booked);
      if (state->abandoned) return;
      if (!leaves) previous = a;
    }
    a = next;
  }
}

void rcs_finish_due(ProjectContext* context, SchedulerState* state) {
  state->earliest_finish = DBL_MAX;
  RestingSummaries* resting = state->resting_summaries;
  int32_t previous = 0;
  for (int32_t a = state->running; a != 0;) {
    ActivityRecord rec = activity_load(context, a);
    bool stays = false;
    if (is_summary(rec)) {
      if (has_tree(context) && (rec.flags & ACT_CHILDREN_DONE) == 0) {
        expand_children(context, state, a);
        rec = activity_load(context, a);
      }
      if (rec.children_left == 0) {
        finish_summary(context, state, a, previous);
      } else if (resting != nullptr && RestingSummaries::may_rest(rec)) {
        resting->rest(context, state, previous, a);
      } else {
        stays = true;
      }
    } else if (rec.ressched_block.rcs_finish - state->now <= state->tol) {
      finish(context, state, a, previous);
    } else {
      state->earliest_finish =
          std::fmin(state->earliest_finish, finish_event(context, state, rec.ressched_block.rcs_finish));
      stays = true;
    }
    if (stays) previous = a;
    int32_t next = stays ? list_next(context, a) : previous == 0 ? state->running : list_next(context, previous);
    // a summary woken by this finish at a place the walk has passed waits for the next walk
    if (resting != nullptr) {
      int64_t order = resting->order_of(a);
      for (; next != 0 && resting->order_of(next) > order; next = list_next(context, next)) previous = next;
    }
    a = next;
  }
  if (has_tree(context)) after_finishing(context, state);
}

void rcs_try_overdue(ProjectContext* context, SchedulerState* state) {
  if (context->summary_holdings) availability_next_change(context, state);
  while (state->overdue != 0) {
    int32_t a = state->overdue;
    state->overdue = list_next(context, a);
    list_set_next(context, a, 0);
    ActivityRecord rec = activity_load(context, a);
    double t = rec.ressched_block.rcs_start;
    if (rec.ressched_block.requested > 0) availability_rewind_cursors(context, state, t);
    bool placed = false;
    while (t < state->now - state->tol) {
      availability_move_to(context, state, t);
      bool booked = false;
      if (try_at(context, state, a, t, &booked)) {
        double now = state->now;
        state->now = t;
        place(context, state, nullptr, 0, a, booked);
        state->now = now;
        placed = true;
        break;
      }
      if (state->stop || state->abandoned) {
        // still overdue: the end of the run finds it there (the update of UPDTUNSCHED counts it)
        list_set_next(context, a, state->overdue);
        state->overdue = a;
        return;
      }
      note_delaying_resource(context, state, a);
      rec = activity_load(context, a);
      t = std::fmin(checked_add_start(context, t, 1, rec.calendar), state->now);
      if (rec.rcs_state != RCS_PARTLY_ALLOCATED) rcs_retime(context, &rec, t);
      if (rec.ressched_block.rcs_start - state->tol > rec.ressched_block.delay_key) state->delay_exceeded = 1;
      activity_store(context, a, rec);
    }
    // one that holds only part of its requirements waits for the rest among the candidates
    bool partly = placed && activity_get(context, a, RECORD_READ)->rcs_state == RCS_PARTLY_ALLOCATED;
    if (!placed || partly) rcs_insert_candidate(context, state, a);
  }
}

void rcs_place_list(ProjectContext* context, SchedulerState* state, int32_t* list, double* from) {
  // an empty list has no start: moving the cursors to its DBL_MAX would pass every point
  if (*list == 0) return;
  state->now = *from;
  availability_move_to(context, state, state->now);
  while (*list != 0) {
    int32_t a = *list;
    *list = list_next(context, a);
    list_set_next(context, a, 0);
    double start = activity_get(context, a, RECORD_READ)->ressched_block.rcs_start;
    if (start > state->now) {
      state->now = start;
      availability_move_to(context, state, state->now);
    }
    rcs_trial_setup(context, state, a, state->now);
    if (state->trial.constrained_requirements != 0) availability_commit(context, state, false);
    if (state->abandoned) return;
    ActivityRecord rec = activity_load(context, a);
    if (state->phase == SCHED_PHASE_FIXED || (rec.flags & ACT_FINISHED) != 0) {
      rec.rcs_state = RCS_FINISHED;
      rec.ressched_block.supplementary_resource = state->trial.supplementary_resource;
      state->left -= 1;
      activity_store(context, a, rec);
      rcs_release_links(context, state, a, true);
    } else {
      rcs_start_activity(context, state, &a);
    }
    if (has_tree(context)) rcs_update_parents(context, state, a);
  }
  *from = DBL_MAX;
  if (!has_tree(context)) return;
  for (int32_t i = 1; i <= context->activity_record_count; ++i) {
    ActivityRecord rec = activity_load(context, i);
    if (!is_summary(rec) || (rec.flags & ACT_PASS_DONE) != 0) continue;
    if (rec.rcs_state == RCS_CHILDREN_PENDING) {
      rcs_release_links(context, state, i, false);
      state->summaries_hold = 1;
    } else if (rec.rcs_state == RCS_FINISHED) {
      activity_get(context, i, RECORD_MODIFY)->flags |= ACT_PASS_DONE;
      state->left -= 1;
      rcs_release_links(context, state, i, true);
      state->summaries_hold = 1;
    }
  }
}

void rcs_run(ProjectContext* context, SchedulerState* state) {
  context->summary_holdings = !context->options->ignoreparentres && !context->aggregateparentres && has_tree(context);
  std::unique_ptr<RestingSummaries> resting;
  if (has_tree(context) && !context->options->rcs_literal_loop) {
    resting = std::make_unique<RestingSummaries>(context->activity_record_count);
    state->resting_summaries = resting.get();
  }
  std::unique_ptr<ProfileMarks> marks;  // the literal loop walks back from the heads
  if (!context->options->rcs_literal_loop) {
    marks = std::make_unique<ProfileMarks>(context->resource_count);
    state->profile_marks = marks.get();
  }
  std::unique_ptr<SpanningHolds> holds;
  if (context->independentalloc && context->res_spanning_given) {
    holds = std::make_unique<SpanningHolds>(context->resource_count);
    state->spanning_holds = holds.get();
  }
  place_early_lists(context, state);
  if (state->abandoned) {
    state->resting_summaries = nullptr;
    state->profile_marks = nullptr;
    state->spanning_holds = nullptr;
    return;
  }
  state->phase = SCHED_PHASE_MAIN;
  IndexedLoop indexed(context, state);
  std::unique_ptr<WaitingIndex> waiting;
  if (!context->options->rcs_literal_loop && !state->update_keys) {
    waiting = std::make_unique<WaitingIndex>(context->activity_record_count);
    state->waiting_index = waiting.get();
  }
  collect_ready(context, state);
  state->next_start = std::fmin(state->earliest_waiting, state->earliest_candidate);
  state->now = std::fmin(state->earliest_finish, state->next_start);
  bool going = true;
  while (state->left > 0 && going && !state->abandoned) {
    if (state->released != 0) {
      take_released(context, state);
    } else if (state->overdue != 0 || (state->running != 0 && state->now > state->earliest_finish + state->tol)) {
      rcs_finish_due(context, state);
      if (!state->stop && state->overdue != 0) rcs_try_overdue(context, state);
      going = !state->stop;
    } else {
      going = time_step(context, state, &indexed);
    }
  }
  indexed.end();
  if (resting != nullptr) resting->wake_all(context, state);
  state->resting_summaries = nullptr;
  state->waiting_index = nullptr;
  state->profile_marks = nullptr;
  state->spanning_holds = nullptr;
  if (state->abandoned) return;
  if (state->left > 0) {
    // the starts of the activities left are those the last skipped update would have given
    if (indexed.update_skipped() && !indexed.starts_projected()) rcs_update_keys(context, state);
    indexed.settle_starts();
    rcs_end_unschedulable(context, state);
    return;
  }
  end_complete(context, state);
}

}  // namespace zep

// Implements the key update of the resource-constrained scheduler (see key_update.h).
//
// Uses only services reached through the service root.
#include "engine/key_update.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_day_index.h"
#include "calendar/checked_calendar.h"
#include "calendar/interval_code.h"
#include "engine/activity_start.h"
#include "engine/lag_rules.h"
#include "engine/latest_finish_shift.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/link_lags.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_statement.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kStackEmpty = 154;
constexpr int32_t kStackLeft = 156;

bool is_released(const PrecedenceLink& link) { return (link.lag_flags & LAG_RELEASED) != 0; }
bool is_lagged(const PrecedenceLink& link) { return (link.lag_flags & LAG_PRESENT) != 0; }

// Whether a running activity waits in the forward pass for predecessors: one under way at TIMENOW
// out of sequence, with a link not yet released from a predecessor not finished. Its keys (its
// own window, SHOWFLOAT off, or from its successors) are read by those predecessors, so the
// backward pass must reach it first: the forward pass takes it after them, as it takes an
// unplaced activity after its predecessors.
bool waits_for_predecessors(const ActivityRecord& a) { return a.pending_predecessors > 0; }

// The activities the loop holds: running (but those that wait for predecessors), candidates (on
// the list, or `indexed` when the candidate index holds them), waiting, overdue and those released
// by a predecessor's start in this step (not yet sorted into the other lists), chained into a
// stack.
int32_t stack_of_lists(ProjectContext* c, const SchedulerState* s, std::span<const int32_t> indexed) {
  int32_t stack = 0;
  auto push = [&](int32_t a) {
    activity_get(c, a, RECORD_MODIFY)->pending_predecessors = stack;
    stack = a;
  };
  for (int32_t a = s->running; a != 0; a = list_next(c, a))
    if (!waits_for_predecessors(*activity_get(c, a, RECORD_READ))) push(a);
  for (int32_t head : {s->candidates, s->waiting, s->overdue, s->released})
    for (int32_t a = head; a != 0; a = list_next(c, a)) push(a);
  for (int32_t a : indexed) push(a);
  return stack;
}

// Whether the run splits activities: under SPLITFLAG, or at TIMENOW under TIMENOWSPLT
// (activity_trial.cpp).
bool run_splits(const ProjectContext* c) { return c->options->splitflag || (c->timenowsplt && c->progress_mode); }

// The working duration of a record for its window: what it still holds when it can be split.
double window_duration(const ProjectContext* c, const ActivityRecord& a) {
  return run_splits(c) && !is_missing(a.split_block.duration_left) ? a.split_block.duration_left : a.duration;
}

void retime_with(ProjectContext* c, ActivityRecord* a) {
  double duration = a->duration;
  a->duration = window_duration(c, *a);
  if (a->rcs_state == RCS_UNPLACED) {
    rcs_retime(c, a, a->ressched_block.rcs_start);
  } else if (!duration_is_zero(c, a->duration)) {
    a->ressched_block.rcs_finish = checked_add_finish(c, a->ressched_block.rcs_start, a->duration, a->calendar);
    if (c->req_schedules) requirement_windows_follow(c, a);
  }
  a->duration = duration;
}

// The record of an activity a step works on. While the activity array is resident no access
// moves an element, so the step works on the element itself; otherwise on a copy, stored back
// when the step is done.
class WorkRecord {
 public:
  WorkRecord(ProjectContext* c, int32_t index) : context_(c), index_(index) {
    if ((c->activities->flags & WA_RESIDENT) != 0) {
      record_ = activity_get(c, index, RECORD_MODIFY);
    } else {
      own_ = activity_load(c, index);
      record_ = &own_;
    }
  }
  WorkRecord(const WorkRecord&) = delete;
  WorkRecord& operator=(const WorkRecord&) = delete;
  ~WorkRecord() {
    if (record_ == &own_) activity_store(context_, index_, own_);
  }
  ActivityRecord* operator->() { return record_; }
  ActivityRecord& operator*() { return *record_; }

 private:
  ProjectContext* context_;
  int32_t index_;
  ActivityRecord* record_;
  ActivityRecord own_;
};

// The window of an activity the forward pass has retimed, and the head of its successor list.
struct Retimed {
  double start;
  double finish;
  int32_t first_successor_link;
};

// Whether the forward pass counts `link` down on its successor: not released, and the successor
// not yet placed (it moves behind the link), or running and waiting for its predecessors
// (waits_for_predecessors).
bool counts_down(ProjectContext* c, const PrecedenceLink& link) {
  if (is_released(link)) return false;
  uint8_t state = activity_get(c, link.successor, RECORD_READ)->rcs_state;
  return state == RCS_UNPLACED || state == RCS_IN_PROGRESS;
}

// Moves the unplaced successors of an activity behind its window; successors whose last open
// predecessor this was go onto the stack.
void push_successors(ProjectContext* c, const Retimed& a, int32_t* stack) {
  for (int32_t l = a.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    if (!counts_down(c, link)) continue;
    bool moves = rcs_link_moves_successor(c, link);
    double bound = moves ? rcs_successor_bound(c, a.start, a.finish, link) : 0;
    WorkRecord succ(c, link.successor);
    if (moves) succ->ressched_block.rcs_start = std::fmax(succ->ressched_block.rcs_start, bound);
    succ->pending_predecessors -= 1;
    if (succ->pending_predecessors == 0) {
      succ->pending_predecessors = *stack;
      *stack = link.successor;
    }
  }
}

// The step of the forward pass on one activity whose start its predecessors have raised: its
// window from that start, and a delay past its limit noted.
void project_window(ProjectContext* c, SchedulerState* s, ActivityRecord* a) {
  retime_with(c, a);
  if (a->ressched_block.delay_key < a->ressched_block.rcs_start - s->tol) s->delay_exceeded = 1;
}

// The forward pass; gives the head of the processed chain (last processed first) and the latest
// finish.
int32_t forward(ProjectContext* c, SchedulerState* s, std::span<const int32_t> indexed, double* latest) {
  int32_t stack = stack_of_lists(c, s, indexed);
  int32_t processed = 0;
  *latest = -DBL_MAX;
  for (int32_t k = 0; k < s->left; ++k) {
    if (stack == 0) {
      message_issue(kCatalogue, kStackEmpty);
      zep_exit(c, EXIT_INTERNAL);
    }
    int32_t a = stack;
    Retimed retimed{};
    {
      WorkRecord rec(c, a);
      stack = rec->pending_predecessors;
      rec->pending_predecessors = 0;
      project_window(c, s, &*rec);
      rec->processed_link = processed;
      processed = a;
      *latest = std::fmax(*latest, rec->ressched_block.rcs_finish);
      retimed = {rec->ressched_block.rcs_start, rec->ressched_block.rcs_finish, rec->first_successor_link};
    }
    // the record is stored first: its successors may move a spilled array's window
    push_successors(c, retimed, &stack);
  }
  if (stack != 0) {
    message_issue(kCatalogue, kStackLeft);
    zep_exit(c, EXIT_INTERNAL);
  }
  return processed;
}

// Gives one back to the count of each successor over a link not yet released.
void count_unreleased_links(ProjectContext* c, int32_t first_successor_link) {
  for (int32_t l = first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    if (!is_released(link)) activity_get(c, link.successor, RECORD_MODIFY)->pending_predecessors += 1;
  }
}

// rcs_restore_counts over the chain a forward pass processed (`head`, last processed first):
// that pass reached every unfinished record, and finished ones keep no count, so the records
// walked are those rcs_restore_counts gives counts back to, without the finished ones between.
// With `order`, appends the chain to it.
void restore_counts_along(ProjectContext* c, SchedulerState* s, int32_t head, std::vector<int32_t>* order) {
  for (int32_t a = head; a != 0;) {
    if (order != nullptr) order->push_back(a);
    ActivityRecord* rec = activity_get(c, a, RECORD_MODIFY);
    a = rec->processed_link;
    if ((rec->flags & ACT_SEGMENT) != 0) continue;
    rec->processed_link = 0;
    // read before the successors' records are reached: they may move a spilled array's window
    count_unreleased_links(c, rec->first_successor_link);
  }
  s->counts_valid = 1;
}

// LF key of an activity that is neither done nor fixed: from the keys `keys_of` gives its
// successors (a successor it gives none does not bound it).
template <class SuccessorKeys>
double latest_finish_key_from(ProjectContext* c, const ActivityRecord& a, double latest, SuccessorKeys keys_of) {
  double m = latest;
  for (int32_t l = a.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    std::optional<RecordKeys> succ = keys_of(link.successor);
    if (!succ) continue;
    double bound = is_lagged(link) ? lag_backward_time(c, window_duration(c, a), a.calendar, succ->ls, succ->lf,
                                                       link.successor, link, -1)
                                   : succ->ls;
    m = std::fmin(m, bound);
  }
  if (c->aligndate_var_count > 0) m = std::fmin(m, a.align_block.finish_bound);
  return m;
}

// LF key of an activity that is neither done nor fixed: from its successors' keys.
double latest_finish_key(ProjectContext* c, const ActivityRecord& a, double latest) {
  return latest_finish_key_from(c, a, latest, [c](int32_t s) -> std::optional<RecordKeys> {
    const ResourceSchedBlock& succ = activity_get(c, s, RECORD_READ)->ressched_block;
    return RecordKeys{succ.ls_key, succ.lf_key};
  });
}

// The keys of an activity that is neither done nor fixed, from the LF key `m` its successors and
// the latest finish give it.
RecordKeys keys_back_from(ProjectContext* c, const ActivityRecord& a, double m) {
  double d = window_duration(c, a);
  double lf = duration_is_zero(c, d) ? checked_add_start(c, m, 0, a.calendar) : checked_add_finish(c, m, 0, a.calendar);
  return {checked_add_start(c, lf, -d, a.calendar), lf};
}

// The actual start of a started activity. A continuation split off an activity under way at
// TIMENOW counts as started too but holds no actual dates of its own (its segment's row shows
// none): it takes those of the activity it continues, along its origins. A missing LS key would
// compare neither before nor after any other, and the candidates' order would fall apart.
double actual_start_of(ProjectContext* c, const ActivityRecord& a) {
  double start = a.progress_block.actual_start;
  bool continues = (a.flags & ACT_CONTINUATION) != 0;
  for (int32_t origin = a.split_block.origin; is_missing(start) && continues && origin != 0;) {
    const ActivityRecord* o = activity_get(c, origin, RECORD_READ);
    start = o->progress_block.actual_start;
    continues = (o->flags & ACT_CONTINUATION) != 0;
    origin = o->split_block.origin;
  }
  return start;
}

void set_keys(ProjectContext* c, ActivityRecord* a, double latest) {
  ResourceSchedBlock& b = a->ressched_block;
  const ProgressBlock& p = a->progress_block;
  bool started = (a->flags & ACT_STARTED) != 0, finished = (a->flags & ACT_FINISHED) != 0;
  if (finished && !c->options->showfloat) {
    b.lf_key = p.actual_finish;
    b.ls_key = p.actual_start;
  } else if (started && !c->options->showfloat) {
    b.lf_key = b.rcs_finish;
    b.ls_key = actual_start_of(c, *a);
  } else if ((a->flags & ACT_FIXED_ALIGNMENT) != 0) {
    b.lf_key = a->align_block.finish_bound;
    b.ls_key = a->align_block.start_bound;
  } else {
    RecordKeys keys = keys_back_from(c, *a, latest_finish_key(c, *a, latest));
    b.lf_key = keys.lf;
    b.ls_key = keys.ls;
    if (c->req_schedules) b.ls_key = requirement_keys_from(c, *a, b.lf_key, b.ls_key);
  }
}

// The forward pass of a key update: sets the latest finish the keys are counted from (or the
// finish bound) and gives the head of the processed chain.
int32_t forward_for_keys(ProjectContext* c, SchedulerState* s) {
  s->counts_valid = 0;
  double latest = 0;
  int32_t processed = forward(c, s, {}, &latest);
  s->keys_latest = c->finish_bound_set ? c->finish_bound : latest;
  return processed;
}

// The backward pass of a key update over the chain its forward pass processed (`head`, last
// processed first): each activity's keys from its successors' and the latest finish `latest`.
// The counts are given back on the way, as restore_counts_along does: at once, since the loop
// may finish activities, and so release their links, before its next time step.
void set_keys_along(ProjectContext* c, SchedulerState* s, int32_t head, double latest) {
  for (int32_t a = head; a != 0;) {
    int32_t next = 0;
    int32_t counted_links = 0;
    {
      WorkRecord rec(c, a);
      set_keys(c, &*rec, latest);
      next = rec->processed_link;
      if ((rec->flags & ACT_SEGMENT) == 0) {
        rec->processed_link = 0;
        counted_links = rec->first_successor_link;
      }
    }
    // the record is stored first: the counts change other records
    count_unreleased_links(c, counted_links);
    a = next;
  }
  s->counts_valid = 1;
}

// Whether time steps in the run's interval on `calendar` are plain additions.
bool adds_plainly(const ProjectContext* c, const CalendarDefinition* calendar) {
  if (calendar != nullptr && calendar->holiday_count > 0) return false;
  switch (c->calendar.interval_code) {
    case INTERVAL_BLANK:
    case INTERVAL_SECOND:
    case INTERVAL_MINUTE:
    case INTERVAL_HOUR:
    case INTERVAL_WEEK:
    case INTERVAL_DTWEEK: return true;
    case INTERVAL_DAY:
    case INTERVAL_WEEKDAY: return is_plain_day_calendar(calendar);
    default: return false;
  }
}

// Whether the run's interval counts work time in seconds on the calendars (part-day durations
// turn a day interval into one of these). Every step there adds a whole number of seconds of work
// (calendar_arithmetic.cpp rounds the amount), so steps of any size are exact.
bool counts_work_seconds(const ProjectContext* c) { return interval_counts_work_seconds(c->calendar.interval_code); }

// Delay limits do not stop the shape: the keys do not read them, and the loop still runs the
// forward pass where a delay may stop the run (rcs_loop.cpp). Splitting keeps it (a continuation
// made while the updates are skipped takes at the next skipped one the keys it would have given
// it, continuation_keys.h): with delay limits where a split counts a delay key in a frame the loop
// follows (latest_finish_shift.h), holds (a finish bound) or never reads (no splittable activity
// has a limit; note_activity), and
// with progress once the continuations of the activities under way at TIMENOW are placed
// (rcs_keys_of_own_finish_left, rcs_loop.cpp). So does TIMENOWSPLT, which splits only those
// activities, once, at TIMENOW, before the loop's main phase.
bool options_keep_shape(const ProjectContext* c, const SchedulerState* s) {
  return s->update_keys && !c->options->rcs_literal_loop && c->project_var_count == 0 && !c->req_schedules &&
         c->aligndate_var_count == 0 && !c->res_alternates && !c->options->setfinishmilestone;
}

bool has_own_window(const ActivityRecord& a) {
  constexpr uint32_t kOwnWindow = ACT_FIXED_ALIGNMENT | ACT_SUMMARY | ACT_SEGMENT;
  return (a.flags & kOwnWindow) != 0;
}

// A started or finished activity keeps keys of its actual dates (SHOWFLOAT off): it is placed
// before the loop's main phase, so it is never a candidate, but its keys bound its predecessors'.
bool keeps_actual_keys(const ProjectContext* c, const ActivityRecord& a) {
  return !c->options->showfloat && (a.flags & (ACT_STARTED | ACT_FINISHED)) != 0;
}

// A whole number of half units. Sums and differences of such amounts are exact in floating
// point, so two keys made of them by different steps are equal exactly when the amounts are, and
// unequal ones lie at least half a unit apart, far beyond the tolerance. Whole seconds of work
// keep the same property.
bool is_half_step(double v) { return 2 * v == std::floor(2 * v); }

// How a later latest finish moves the keys. Time steps are plain additions of whole or half units
// (real time), or steps of work on one calendar (work days): whole days the day index serves, or
// any amount counted in whole seconds. There a point of work time maps to real time in order, a
// start at a day's boundary to the next work day's start and a finish to the last work day's
// end. In either, each key is the latest finish less an amount of work fixed by the network, so
// all keys move alike in work time and keep their order.
struct KeyShift {
  bool real_time = true;
  bool work_days = true;
  bool whole_seconds = false;                    // work time counted in seconds, steps rounded to whole ones
  const CalendarDefinition* calendar = nullptr;  // the one calendar of the work-day shift
  bool milestones = false;                       // zero durations seen
  bool spans = false;                            // nonzero durations seen
  bool own_windows = false;                      // an activity keeps keys of its own window
  bool split_delay_keys = false;                 // a split may count a delay key from an LS key
};

void note_step(ProjectContext* c, KeyShift* k, const CalendarDefinition* calendar, double amount) {
  if (!is_half_step(amount)) k->real_time = false;
  if (amount != std::floor(amount) && !k->whole_seconds) k->work_days = false;
  if (k->real_time && !adds_plainly(c, calendar)) k->real_time = false;
  if (calendar != k->calendar) k->work_days = false;
}

// A splittable activity splits into segments of its minimum and a continuation holding the rest
// (activity_start.cpp), whose keys an update counts back over the rest: the durations of segments
// and continuations are the activity's less whole minimums. Its start-to-start and
// start-to-finish links stay with the segment, so a continuation's keys are not its origin's:
// with the updates skipped it takes them at the next skipped one (continuation_keys.h).
void note_activity(ProjectContext* c, KeyShift* k, const ActivityRecord& a) {
  if (has_own_window(a)) {
    k->own_windows = true;
    k->real_time = k->work_days = false;
    return;
  }
  if (keeps_actual_keys(c, a)) return;
  note_step(c, k, a.calendar, a.duration);
  (duration_is_zero(c, a.duration) ? k->milestones : k->spans) = true;
  bool splits = (a.flags & ACT_SPLITTABLE) != 0;
  if (splits) note_step(c, k, a.calendar, a.split_block.min_segment);
  // A continuation's delay key is its LS key at the split plus the allowed delay, a date never
  // counted again; that LS key comes from its origin's LF key, which each update counts from the
  // latest finish. With the updates skipped the origin's key stays in the frame of the last one
  // that ran, so the split counts it from that key moved as far as the latest finish moved since
  // (latest_finish_shift.h), which the loop follows where rcs_latest_finish_shift_serves.
  if (splits && a.ressched_block.allowed_delay != DBL_MAX) k->split_delay_keys = true;
  // a link to an activity placed before this one (progress out of sequence) bounds this key by a
  // fixed date: the loop lets the updates settle only once no such link is left
  // (rcs_out_of_sequence_left)
  for (int32_t l = a.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    LagSpec lag = is_lagged(link) ? link_lag(c, link) : LagSpec{};
    if (std::fabs(lag.lag) > c->tolerance) note_step(c, k, lag.calendar, lag.lag);
    l = link.next_successor_link;
  }
}

bool is_unplaced(const ActivityRecord& a) { return a.rcs_state == RCS_UNPLACED || a.rcs_state == RCS_PARTLY_ALLOCATED; }

// Whether `a`, not yet placed (or holding only part of its requirements, a candidate still), has
// a successor placed before it: progress out of sequence, a successor under way at TIMENOW or
// finished before it. Such a successor keeps keys of its own window once it finishes (at once
// with SHOWFLOAT off: of its actual dates), and the key an update gives `a` is then the smaller
// of the latest finish less a fixed amount and a fixed date, which does not move with the
// latest finish. An activity not yet placed has no other placed successor: a successor is
// placed only once its links are released, at its predecessors' start or finish.
bool precedes_placed_successor(ProjectContext* c, const ActivityRecord& a) {
  if (!is_unplaced(a) || (a.flags & ACT_SEGMENT) != 0) return false;
  for (int32_t l = a.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    if (!is_unplaced(*activity_get(c, link.successor, RECORD_READ))) return true;
    l = link.next_successor_link;
  }
  return false;
}

// The records whose keys read a successor placed before its predecessors: `found` and, walking
// the predecessor links, every record not yet placed that precedes one of them.
std::vector<char> reading_placed_successors(ProjectContext* c, std::span<const int32_t> found) {
  std::vector<char> reads(static_cast<size_t>(c->activity_record_count) + 1, 0);
  std::vector<int32_t> todo(found.begin(), found.end());
  for (int32_t i : todo) reads[i] = 1;
  while (!todo.empty()) {
    int32_t a = todo.back();
    todo.pop_back();
    for (int32_t l = activity_get(c, a, RECORD_READ)->first_predecessor_link; l != 0;) {
      PrecedenceLink link = link_load(c, l);
      l = link.next_predecessor_link;
      if (reads[link.predecessor] || !is_unplaced(*activity_get(c, link.predecessor, RECORD_READ))) continue;
      reads[link.predecessor] = 1;
      todo.push_back(link.predecessor);
    }
  }
  return reads;
}

// A latest finish far enough past `latest` that every key that follows it moves by at least a
// step of work on any calendar: a quarter of the date's distance from the origin and a thousand
// units more (years in days or in seconds).
double far_later(double latest) { return latest + 0.25 * std::fabs(latest) + 1000; }

// Finish keys of milestones are start times, those of other activities finish times: on a
// calendar with days off the two meet at a work day's boundary only when no day off lies
// between, so a shift in work days can make an LF tie of the two kinds unequal, or the reverse.
bool lf_keys_of_one_kind(const ProjectContext* c, const KeyShift& k) {
  bool lf_read = c->rule == RULE_LFT || c->rule2 == RULE_LFT;
  return !lf_read || !(k.milestones && k.spans);
}

// A rest of an activity under way at TIMENOW, not yet placed (the continuations split off it
// inherit its started flag): with SHOWFLOAT off its keys are its own window, LS its actual start
// (a fixed date) and LF its projected finish, which moves with its start.
bool is_unplaced_rest(const ActivityRecord& a) {
  constexpr uint32_t kRest = ACT_SEGMENT | ACT_CONTINUATION | ACT_STARTED;
  return (a.flags & kRest) == (ACT_CONTINUATION | ACT_STARTED) && a.rcs_state == RCS_UNPLACED;
}

// The records not yet placed whose keys do not follow the latest finish: those that read a
// successor placed before them (reading_placed_successors, from `found` and the continuations
// split off such records, which hold their links after the split) and the rests of the
// activities under way at TIMENOW.
struct FixedKeyRecords {
  std::vector<char> member;
  bool rests = false;             // a rest is among them
  bool rest_delay_limit = false;  // one of them has a delay limit
};

FixedKeyRecords fixed_key_records(ProjectContext* c, std::span<const int32_t> found) {
  std::vector<int32_t> reading(found.begin(), found.end());
  std::vector<int32_t> rests;
  // continuations live in the records after the input's activities
  for (int32_t i = c->activity_count + 1; i <= c->activity_record_count; ++i) {
    const ActivityRecord* a = activity_get(c, i, RECORD_READ);
    if (precedes_placed_successor(c, *a)) reading.push_back(i);
    if (is_unplaced_rest(*a) && !c->options->showfloat) rests.push_back(i);
  }
  FixedKeyRecords records{reading_placed_successors(c, reading)};
  for (int32_t i : rests) {
    records.member[i] = 1;
    records.rests = true;
    if (activity_get(c, i, RECORD_READ)->ressched_block.allowed_delay != DBL_MAX) records.rest_delay_limit = true;
  }
  return records;
}

// Whether the rules read only keys of the fixed records that stay where they are. A rest's LF
// key moves with its start (the literal loop's updates follow it, skipped ones would not), so
// with rests left only LST may decide, and LFT may not break its ties.
bool rules_read_fixed_keys(const ProjectContext* c, bool rests) {
  if (rests) return c->rule == RULE_LST && c->rule2 != RULE_LFT;
  return c->rule == RULE_LST || c->rule == RULE_LFT;
}

// Whether placed record `s` may still take in its continuation, not yet placed, by a merge
// (activity_start.h): its window, and the keys of its own window, would then grow. A continuation
// merges when it starts where `s` ends; once its start has moved past that (it waited), it never
// comes back: the loop's time and the starts of candidates only move later.
bool may_take_continuation(ProjectContext* c, const SchedulerState* state, int32_t s) {
  const ActivityRecord* origin = activity_get(c, s, RECORD_READ);
  double finish = origin->ressched_block.rcs_finish;
  for (int32_t l = origin->first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    const ActivityRecord* n = activity_get(c, link.successor, RECORD_READ);
    bool continuation = (n->flags & (ACT_SEGMENT | ACT_CONTINUATION)) == ACT_CONTINUATION;
    if (!continuation || n->split_block.origin != s || n->rcs_state != RCS_UNPLACED) continue;
    if (n->ressched_block.rcs_start <= finish + state->tol) return true;
  }
  return false;
}

// Whether `link` bounds its predecessor by its successor's LF key: a finish-to-finish or
// start-to-finish lag (lag_rules.h). Every other link reads the LS key, which a started
// activity's window keeps at its actual start.
bool reads_successor_finish(const PrecedenceLink& link) {
  return is_lagged(link) && (link.lag_flags & (LAG_FF | LAG_SF)) != 0;
}

// Whether a record of `member` reads the LF key of a placed successor whose window may still grow.
bool reads_a_window_that_may_grow(ProjectContext* c, const SchedulerState* state, const std::vector<char>& member) {
  for (int32_t i = 1; i <= c->activity_record_count; ++i) {
    if (member[i] == 0) continue;
    for (int32_t l = activity_get(c, i, RECORD_READ)->first_successor_link; l != 0;) {
      PrecedenceLink link = link_load(c, l);
      l = link.next_successor_link;
      if (!reads_successor_finish(link) || is_unplaced(*activity_get(c, link.successor, RECORD_READ))) continue;
      if (may_take_continuation(c, state, link.successor)) return true;
    }
  }
  return false;
}

// Whether record `a` of `member`, not started, may split while the updates are skipped: its rests
// take keys of their own then (continuation_keys.h), bounded by the same placed successors.
bool may_split_with_fixed_keys(ProjectContext* c, const std::vector<char>& member, int32_t a) {
  if (member[a] == 0) return false;
  const ActivityRecord* rec = activity_get(c, a, RECORD_READ);
  constexpr uint32_t kSplitsUnstarted = ACT_SPLITTABLE | ACT_STARTED | ACT_SEGMENT;
  return is_unplaced(*rec) && (rec->flags & kSplitsUnstarted) == ACT_SPLITTABLE;
}

// The LF key a rest split off `a` takes from the latest finish `latest` and the keys of the
// successors it holds after the split (all but the start-to-start and start-to-finish lags). Those
// links bound it whatever the rest's duration, and every later rest holds the same ones, so it
// bounds the LS and LF keys of all of them. `bounded`: one of those successors is placed or has
// fixed keys (in `member`), so the key may be a fixed date; otherwise it follows the latest finish
// alone, as every key outside `member` does.
struct ContinuationFinish {
  double key;
  bool bounded;
};

ContinuationFinish continuation_finish_key(ProjectContext* c, const std::vector<char>& member, int32_t a,
                                           double latest) {
  // a copy: reaching the successors may move a spilled array's window
  ActivityRecord rec = activity_load(c, a);
  double m = latest;
  bool bounded = false;
  for (int32_t l = rec.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    if (rcs_link_stays_with_segment(rec, link)) continue;
    const ActivityRecord& succ = *activity_get(c, link.successor, RECORD_READ);
    if (member[link.successor] != 0 || !is_unplaced(succ)) bounded = true;
    const ResourceSchedBlock& keys = succ.ressched_block;
    double bound = is_lagged(link) ? lag_backward_time(c, window_duration(c, rec), rec.calendar, keys.ls_key,
                                                       keys.lf_key, link.successor, link, -1)
                                   : keys.ls_key;
    m = std::fmin(m, bound);
  }
  return {checked_add_finish(c, m, 0, rec.calendar), bounded};
}

// The first rule's keys of the fixed records and of the others, and whether the fixed ones stayed.
struct FixedKeyBounds {
  bool fixed = true;
  double highest_fixed = -DBL_MAX;
  double lowest_moving = DBL_MAX;

  void note(bool member, double key) {
    if (member) {
      highest_fixed = std::fmax(highest_fixed, key);
    } else {
      lowest_moving = std::fmin(lowest_moving, key);
    }
  }
};

// Notes the keys of the rests record `a` (may_split_with_fixed_keys) would give while the updates
// are skipped, from their finish key `finish` in the frame of the update and `far` from the far
// later latest finish. A bounded one must be a fixed date, below every key that moves; one that
// follows the latest finish alone moves like the others and must lie above every fixed key:
// under LST from its start key, no earlier than the finish key less all of `a`'s duration.
void note_rests(ProjectContext* c, int32_t a, ContinuationFinish finish, double far, FixedKeyBounds* bounds) {
  if (finish.bounded) {
    if (finish.key != far) bounds->fixed = false;
    bounds->note(true, finish.key);
    return;
  }
  ActivityRecord rec = activity_load(c, a);
  double key =
      c->rule == RULE_LST ? checked_add_start(c, finish.key, -window_duration(c, rec), rec.calendar) : finish.key;
  bounds->note(false, key);
}

}  // namespace

bool rcs_keys_only_shift(ProjectContext* context, const SchedulerState* state) {
  if (!options_keep_shape(context, state)) return false;
  // Under SHOWFLOAT in progress mode an activity under way has keys from its successors until it
  // finishes, and then those of its own window (rcs_loop.cpp, finish): the keys of its
  // predecessors not yet placed (progress out of sequence) move then, whether the latest finish
  // moved or not, so the updates never settle (the kept-up pass watches for it instead,
  // key_change_watch.h)
  if (context->progress_mode && context->options->showfloat) return false;
  KeyShift k;
  if (context->activity_record_count > 0) k.calendar = activity_load(context, 1).calendar;
  k.whole_seconds = counts_work_seconds(context);
  k.work_days = k.whole_seconds || day_index_serves(context->calendar, k.calendar);
  for (int32_t i = 1; i <= context->activity_record_count && !k.own_windows; ++i)
    note_activity(context, &k, activity_load(context, i));
  // with a finish bound the latest finish never moves, so neither does any key
  if (context->finish_bound_set) return !k.own_windows;
  if (k.split_delay_keys && !rcs_latest_finish_shift_serves(context)) return false;
  return k.real_time || (k.work_days && lf_keys_of_one_kind(context, k));
}

FixedKeysCheck rcs_fixed_keys_stay_first(ProjectContext* context, SchedulerState* state, std::span<const int32_t> found,
                                         bool delay_keys_shift) {
  FixedKeyRecords records = fixed_key_records(context, found);
  if (!rules_read_fixed_keys(context, records.rests)) return {false, false};
  // a rest's delay key is counted from its own window as the last update left it only where the
  // loop follows the shift
  if (records.rest_delay_limit && !delay_keys_shift) return {false, false};
  bool splits = run_splits(context);
  if (splits && reads_a_window_that_may_grow(context, state, records.member)) return {false, false};
  std::vector<int32_t> order;
  double latest = rcs_project_all_starts(context, state, &order);
  double far = far_later(latest);
  struct Keys {
    double ls;
    double lf;
    double continuation_lf;  // of a rest split off it, for a record that may split
  };
  std::vector<Keys> kept;
  kept.reserve(order.size());
  for (int32_t a : order) {
    const ResourceSchedBlock& b = activity_get(context, a, RECORD_READ)->ressched_block;
    kept.push_back({b.ls_key, b.lf_key, 0});
  }
  // each record comes after its successors, whose keys are then those of the far latest finish
  for (size_t k = 0; k < order.size(); ++k) {
    rcs_keys_of(context, far, order[k]);
    if (splits && may_split_with_fixed_keys(context, records.member, order[k]))
      kept[k].continuation_lf = continuation_finish_key(context, records.member, order[k], far).key;
  }
  FixedKeyBounds bounds;
  for (size_t k = 0; k < order.size(); ++k) {
    ActivityRecord* rec = activity_get(context, order[k], RECORD_MODIFY);
    if (is_unplaced(*rec) && (rec->flags & ACT_SEGMENT) == 0) {
      const ResourceSchedBlock& b = rec->ressched_block;
      bool member = records.member[order[k]] != 0;
      if (member && (b.ls_key != kept[k].ls || b.lf_key != kept[k].lf)) bounds.fixed = false;
      bounds.note(member, context->rule == RULE_LST ? kept[k].ls : kept[k].lf);
    }
    rec->ressched_block.ls_key = kept[k].ls;
    rec->ressched_block.lf_key = kept[k].lf;
    // its successors have their keys back: the rests' finish key in the frame of the update
    if (splits && may_split_with_fixed_keys(context, records.member, order[k]))
      note_rests(context, order[k], continuation_finish_key(context, records.member, order[k], latest),
                 kept[k].continuation_lf, &bounds);
  }
  bool first = bounds.fixed && bounds.highest_fixed + state->tol < bounds.lowest_moving;
  return {first, bounds.fixed && !splits && !context->options->showfloat};
}

bool rcs_fixed_keys_first(ProjectContext* context, const SchedulerState* state, std::span<const int32_t> found) {
  FixedKeyRecords records = fixed_key_records(context, found);
  FixedKeyBounds bounds;
  for (int32_t i = 1; i <= context->activity_record_count; ++i) {
    const ActivityRecord* a = activity_get(context, i, RECORD_READ);
    if (!is_unplaced(*a) || (a->flags & ACT_SEGMENT) != 0) continue;
    const ResourceSchedBlock& b = a->ressched_block;
    bounds.note(records.member[i] != 0, context->rule == RULE_LST ? b.ls_key : b.lf_key);
  }
  return bounds.highest_fixed + state->tol < bounds.lowest_moving;
}

bool rcs_keys_follow_latest_finish(ProjectContext* context, const SchedulerState* state) {
  // splitting makes continuations while the loop runs, records without a rank in the kept-up
  // forward pass (start_propagation.h); under SHOWFLOAT with progress the loop watches what else
  // moves keys (key_change_watch.h)
  return options_keep_shape(context, state) && !run_splits(context);
}

void rcs_update_keys(ProjectContext* context, SchedulerState* state) {
  int32_t processed = forward_for_keys(context, state);
  set_keys_along(context, state, processed, state->keys_latest);
}

void rcs_update_keys_unless_latest_stays(ProjectContext* context, SchedulerState* state, double keyed_latest) {
  int32_t processed = forward_for_keys(context, state);
  if (state->keys_latest == keyed_latest) {
    restore_counts_along(context, state, processed, nullptr);
  } else {
    set_keys_along(context, state, processed, state->keys_latest);
  }
}

bool rcs_keys_of_own_finish_left(ProjectContext* context) {
  if (!run_splits(context) || !context->progress_mode || context->options->showfloat) return false;
  // continuations live in the records after the input's activities
  for (int32_t i = context->activity_count + 1; i <= context->activity_record_count; ++i) {
    const ActivityRecord* a = activity_get(context, i, RECORD_READ);
    if (is_unplaced_rest(*a)) return true;
  }
  return false;
}

std::vector<int32_t> rcs_out_of_sequence(ProjectContext* context) {
  std::vector<int32_t> found;
  // with a finish bound no key moves at all
  if (!context->progress_mode || context->finish_bound_set) return found;
  for (int32_t i = 1; i <= context->activity_record_count; ++i)
    if (precedes_placed_successor(context, *activity_get(context, i, RECORD_READ))) found.push_back(i);
  return found;
}

bool rcs_out_of_sequence_left(ProjectContext* context, std::vector<int32_t>* found) {
  if (found->empty()) return false;
  std::erase_if(*found, [context](int32_t i) {
    return !precedes_placed_successor(context, *activity_get(context, i, RECORD_READ));
  });
  if (!found->empty()) return true;
  // a continuation split off one of them holds its links after the split; continuations live in
  // the records after the input's activities
  for (int32_t i = context->activity_count + 1; i <= context->activity_record_count; ++i) {
    if (!precedes_placed_successor(context, *activity_get(context, i, RECORD_READ))) continue;
    found->push_back(i);
    return true;
  }
  return false;
}

void rcs_key_continuation(ProjectContext* context, const SchedulerState* state, int32_t segment) {
  WorkRecord rec(context, segment);
  set_keys(context, &*rec, state->keys_latest);
}

std::vector<char> rcs_fixed_key_members(ProjectContext* context, std::span<const int32_t> found) {
  return fixed_key_records(context, found).member;
}

RecordKeys rcs_moving_keys_of(ProjectContext* context, double latest, int32_t record,
                              std::span<const RecordKeys> moving) {
  // a copy: reaching the successors may move a spilled array's window
  ActivityRecord rec = activity_load(context, record);
  double m = latest_finish_key_from(context, rec, latest, [&](int32_t s) -> std::optional<RecordKeys> {
    const ActivityRecord* succ = activity_get(context, s, RECORD_READ);
    if (succ->rcs_state != RCS_UNPLACED) return std::nullopt;  // a placed window stays
    if (moving.empty()) return RecordKeys{succ->ressched_block.ls_key, succ->ressched_block.lf_key};
    return moving[static_cast<size_t>(s)];
  });
  return keys_back_from(context, rec, m);
}

std::vector<RecordKeys> rcs_moving_keys(ProjectContext* context, SchedulerState* state, double latest) {
  std::vector<int32_t> order;
  rcs_project_all_starts(context, state, &order);
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  std::vector<RecordKeys> moving(static_cast<size_t>(context->activity_record_count) + 1, RecordKeys{kNone, kNone});
  // each record comes after its successors over links not yet released
  for (int32_t a : order) {
    const ActivityRecord* rec = activity_get(context, a, RECORD_READ);
    if (rec->rcs_state != RCS_UNPLACED || (rec->flags & ACT_SEGMENT) != 0) continue;
    moving[static_cast<size_t>(a)] = rcs_moving_keys_of(context, latest, a, moving);
  }
  return moving;
}

double rcs_own_window_lf_key(ProjectContext* context, const ActivityRecord& a) {
  ActivityRecord window = a;
  window.rcs_state = RCS_UNPLACED;
  retime_with(context, &window);
  return window.ressched_block.rcs_finish;
}

double rcs_project_starts(ProjectContext* context, SchedulerState* state, std::span<const int32_t> indexed) {
  state->counts_valid = 0;
  double latest = 0;
  restore_counts_along(context, state, forward(context, state, indexed, &latest), nullptr);
  return latest;
}

double rcs_project_all_starts(ProjectContext* context, SchedulerState* state, std::vector<int32_t>* order) {
  state->counts_valid = 0;
  double latest = 0;
  order->clear();
  restore_counts_along(context, state, forward(context, state, {}, &latest), order);
  return latest;
}

ProjectedWindow rcs_project_window(ProjectContext* context, SchedulerState* state, int32_t activity) {
  WorkRecord rec(context, activity);
  project_window(context, state, &*rec);
  return {rec->ressched_block.rcs_start, rec->ressched_block.rcs_finish, rec->first_successor_link};
}

double rcs_successor_bound(ProjectContext* context, double start, double finish, const PrecedenceLink& link) {
  return is_lagged(link) ? lag_forward_time(context, start, finish, link.successor, link, -1) : finish;
}

bool rcs_link_moves_successor(ProjectContext* context, const PrecedenceLink& link) {
  return !is_released(link) && activity_get(context, link.successor, RECORD_READ)->rcs_state == RCS_UNPLACED;
}

bool rcs_raise_successor(ProjectContext* context, const ProjectedWindow& window, const PrecedenceLink& link) {
  if (!rcs_link_moves_successor(context, link)) return false;
  double bound = rcs_successor_bound(context, window.start, window.finish, link);
  // reached after the bound: a lag's rule may read the successor's record
  ResourceSchedBlock& succ = activity_get(context, link.successor, RECORD_MODIFY)->ressched_block;
  if (!(bound > succ.rcs_start)) return false;
  succ.rcs_start = bound;
  return true;
}

bool rcs_keys_hold(ProjectContext* context, double latest, int32_t activity) {
  if (context->finish_bound_set) latest = context->finish_bound;
  ActivityRecord a = activity_load(context, activity);
  if (a.rcs_state == RCS_FINISHED) return true;
  ResourceSchedBlock held = a.ressched_block;
  set_keys(context, &a, latest);
  return a.ressched_block.ls_key == held.ls_key && a.ressched_block.lf_key == held.lf_key;
}

void rcs_keys_of(ProjectContext* context, double latest, int32_t activity) {
  if (context->finish_bound_set) latest = context->finish_bound;
  WorkRecord rec(context, activity);
  if (rec->rcs_state != RCS_FINISHED) set_keys(context, &*rec, latest);
}

bool rcs_candidates_in_index_order(ProjectContext* context, const SchedulerState* state) {
  bool after_plain = false;  // the one before is no continuation
  double first = 0, second = 0;
  for (int32_t e = state->candidates; e != 0; e = list_next(context, e)) {
    const ActivityRecord& a = *activity_get(context, e, RECORD_READ);
    bool continuation = (a.flags & ACT_CONTINUATION) != 0;
    double m = priority_key(context, a, false), t = context->rule2 == RULE_NONE ? 0.0 : priority_key(context, a, true);
    bool tie = std::fabs(m - first) <= state->tol && std::fabs(t - second) <= state->tol;
    if (continuation && after_plain && tie) return false;
    after_plain = !continuation;
    first = m;
    second = t;
  }
  return true;
}

void rcs_restore_counts(ProjectContext* context, SchedulerState* state) {
  for (int32_t i = 1; i <= context->activity_record_count; ++i) {
    ActivityRecord* rec = activity_get(context, i, RECORD_MODIFY);
    if (rec->rcs_state == RCS_FINISHED || (rec->flags & ACT_SEGMENT) != 0) continue;
    rec->processed_link = 0;
    count_unreleased_links(context, rec->first_successor_link);
  }
  state->counts_valid = 1;
}

}  // namespace zep

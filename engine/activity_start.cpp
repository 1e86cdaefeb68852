// Implements the start of an activity, its split and the merge of its segments (see
// activity_start.h).
//
// Uses only services reached through the service root.
#include "engine/activity_start.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/checked_calendar.h"
#include "engine/continuation_keys.h"
#include "engine/link_release.h"
#include "engine/resting_summaries.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "engine/segment_requirements.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"

namespace zep {
namespace {

PrecedenceLink* link_modify(ProjectContext* c, int32_t index) {
  PrecedenceLink* link = link_at(c->links, index, RECORD_MODIFY);
  if (link == nullptr) zep_exit(c, EXIT_INTERNAL);
  return link;
}

// ---- same resources ----

void add_amounts(ProjectContext* c, int32_t head, double sign, std::vector<double>* amounts) {
  for (int32_t n = head; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    (*amounts)[static_cast<size_t>(q.resource)] += sign * q.amount;
    n = q.next;
  }
}

// Without RESID variables a continuation always has its origin's resources; with them, the
// amounts per resource of the origin's allocation and of this trial are compared.
bool same_resources(ProjectContext* c, const SchedulerState* s, const ActivityRecord& origin) {
  if (!c->res_alternates) return true;
  const ResourceSchedBlock& block = origin.ressched_block;
  int32_t list = block.allocated != -1 ? block.allocated : block.requested;
  if (list == s->trial.trial_requirements) return true;
  std::vector<double> amounts(static_cast<size_t>(c->resource_count) + 1, 0.0);
  add_amounts(c, list, 1.0, &amounts);
  add_amounts(c, s->trial.trial_requirements, -1.0, &amounts);
  return std::all_of(amounts.begin(), amounts.end(), [s](double d) { return std::fabs(d) <= s->eps; });
}

// ---- amounts of work ----

// Where the run counts work in seconds, the durations a split stores are whole seconds of work
// (the calendar arithmetic rounds to them anyway), so that a segment cut from a fraction of a
// unit shows that fraction and not the noise of subtracting binary fractions.
double whole_work(const ProjectContext* c, const CalendarDefinition* w, double amount) {
  return calendar_whole_work(c->calendar.interval_code, amount, w);
}

// ---- merging a continuation into its origin ----

// The continuation keys' view of record `index`: it holds something new.
void renew(SchedulerState* s, int32_t index) {
  if (LatestFinishShift* shift = rcs_latest_finish_shift(s); shift != nullptr) shift->renewed(index);
}

void free_record(ProjectContext* c, SchedulerState* s, int32_t index) {
  renew(s, index);
  ActivityRecord cleared;
  std::memset(&cleared, 0, sizeof cleared);
  cleared.flags = ACT_SEGMENT;
  cleared.ressched_block.rcs_start = cleared.ressched_block.ls_key = DBL_MAX;
  cleared.ressched_block.rcs_finish = cleared.ressched_block.lf_key = -DBL_MAX;
  cleared.early_start = cleared.late_start = DBL_MAX;
  cleared.early_finish = cleared.late_finish = -DBL_MAX;
  cleared.ressched_block.requested = cleared.ressched_block.allocated = -1;
  cleared.ressched_block.list_link = s->free_segments;
  activity_store(c, index, cleared);
  s->free_segments = index;
}

// Takes the link from `origin` to `segment` out of the origin's list onto the free links and
// puts the segment's links behind the origin's remaining ones.
void merge_links(ProjectContext* c, SchedulerState* s, ActivityRecord* origin, int32_t origin_index,
                 const ActivityRecord& segment, int32_t segment_index) {
  int32_t previous = 0;
  int32_t l = origin->first_successor_link;
  while (l != 0 && link_load(c, l).successor != segment_index) {
    previous = l;
    l = link_load(c, l).next_successor_link;
  }
  if (l == 0) zep_exit(c, EXIT_INTERNAL);  // a continuation always hangs on its origin
  int32_t after = link_load(c, l).next_successor_link;
  if (previous == 0) {
    origin->first_successor_link = after;
  } else {
    link_modify(c, previous)->next_successor_link = after;
  }
  *link_modify(c, l) = PrecedenceLink{0, s->free_links, 0, 0, 0, 0};
  s->free_links = l;
  int32_t last = 0;
  for (int32_t k = origin->first_successor_link; k != 0; k = link_load(c, k).next_successor_link) last = k;
  if (last == 0) {
    origin->first_successor_link = segment.first_successor_link;
  } else {
    link_modify(c, last)->next_successor_link = segment.first_successor_link;
  }
  for (int32_t k = segment.first_successor_link; k != 0; k = link_load(c, k).next_successor_link)
    link_modify(c, k)->predecessor = origin_index;
}

void merge(ProjectContext* c, SchedulerState* s, int32_t segment_index, int32_t origin_index) {
  ActivityRecord segment = activity_load(c, segment_index);
  ActivityRecord origin = activity_load(c, origin_index);
  if (c->req_schedules) segment_requirements_merge(c, s, origin, segment.ressched_block.requested);
  origin.split_block.last_segment = segment.split_block.last_segment;
  origin.split_block.duration_left =
      whole_work(c, origin.calendar, origin.split_block.duration_left + segment.split_block.duration_left);
  origin.ressched_block.rcs_finish = segment.ressched_block.rcs_finish;
  origin.ressched_block.lf_key = segment.ressched_block.lf_key;
  origin.flags = (origin.flags & ~ACT_SPLITTABLE) | (segment.flags & ACT_SPLITTABLE) | ACT_SPLIT;
  if ((segment.flags & ACT_SUCCESSORS_RELEASED) == 0) origin.flags &= ~ACT_SUCCESSORS_RELEASED;
  merge_links(c, s, &origin, origin_index, segment, segment_index);
  if (c->project_var_count > 0) {
    origin.tree_block.next_sibling = segment.tree_block.next_sibling;
    int32_t parent = origin.tree_block.parent;
    if (parent != 0) activity_get(c, parent, RECORD_MODIFY)->tree_block.child_count -= 1;
  }
  activity_store(c, origin_index, origin);
  free_record(c, s, segment_index);
}

// ---- start and split ----

// `merged`: the record took over a continuation, and an allocation it holds already covers
// that continuation's (same resources), extended by the merge.
void start_record(ProjectContext* c, SchedulerState* s, int32_t index, bool merged) {
  const TrialGroup& t = s->trial;
  ActivityRecord a = activity_load(c, index);
  a.ressched_block.list_link = s->running;
  s->running = index;
  rcs_note_running_push(s, index);
  a.ressched_block.supplementary_resource = t.supplementary_resource;
  if ((a.flags & ACT_SUMMARY) == 0) {
    s->earliest_finish = std::fmin(s->earliest_finish, t.trial_finish);
    a.rcs_state = RCS_IN_PROGRESS;
  } else {
    s->earliest_finish = std::fmin(s->earliest_finish, t.trial_start);
    if (a.rcs_state == RCS_UNPLACED || a.rcs_state == RCS_CHILDREN_PENDING) a.rcs_state = RCS_SUMMARY_PLACED;
  }
  // alternates with windows of their own may hold the activity beyond its window
  if (t.used_alternates && (t.trial_flags & ACT_REQ_SCHEDULES) != 0) a.ressched_block.rcs_finish = t.trial_finish;
  c->rcs_last_finish = std::fmax(c->rcs_last_finish, a.ressched_block.rcs_finish);
  if (s->phase == SCHED_PHASE_MAIN && !c->has_backward_lags) s->earliest_finish = std::fmax(s->earliest_finish, s->now);
  bool keeps_allocation = merged && a.ressched_block.allocated > 0;
  if (t.used_alternates && !keeps_allocation) a.ressched_block.allocated = t.trial_requirements;
  activity_store(c, index, a);
}

int32_t take_segment_record(ProjectContext* c, SchedulerState* s) {
  if (s->free_segments != 0) {
    int32_t index = s->free_segments;
    s->free_segments = list_next(c, index);
    return index;
  }
  if (windowed_array_append(c->activities, RECORD_MODIFY) == nullptr) zep_exit(c, EXIT_INTERNAL);
  int32_t index = windowed_array_count(c->activities);
  c->activity_record_count = index;
  return index;
}

// A new record as the input makes one. The initialisation counts the activities from the
// array, but a segment is no activity of the input: the count is kept. It also clears the
// carried values that the interactive procedure keeps behind the fixed blocks, so it works on a
// buffer of the whole record.
ActivityRecord new_record(ProjectContext* c) {
  std::vector<uint8_t> buffer(std::max(sizeof(ActivityRecord), static_cast<size_t>(c->activity_record_size)), 0);
  auto* n = reinterpret_cast<ActivityRecord*>(buffer.data());
  int32_t activities = c->activity_count;
  activity_record_init(&c->reader, n);
  c->activity_count = activities;
  return *n;
}

ActivityRecord continuation_of(ProjectContext* c, const SchedulerState* s, const ActivityRecord& a, int32_t origin,
                               double rest) {
  constexpr uint32_t kInherited = ACT_REQ_SCHEDULES | ACT_HAS_SPANNING | ACT_STARTED | ACT_FINISHED | ACT_SUMMARY;
  const CalendarDefinition* w = a.calendar;
  ActivityRecord n = new_record(c);
  n.early_start = a.early_start;
  n.early_finish = a.early_finish;
  n.late_start = a.late_start;
  n.late_finish = a.late_finish;
  if (c->options->embedded_mode) {
    n.early_start = a.early_finish;
    n.late_start = a.late_finish;
  }
  n.calendar = a.calendar;
  n.calendar_index = a.calendar_index;
  n.calendar_id = a.calendar_id;
  n.duration = n.effective_duration = rest;
  n.flags |= ACT_SPLIT | ACT_CONTINUATION | (a.flags & kInherited);
  n.rcs_state = RCS_UNPLACED;
  SplitBlock& split = n.split_block;
  split.duration_left = rest;
  split.origin = origin;
  split.min_segment = a.split_block.min_segment;
  split.splits_left = a.split_block.splits_left;
  split.segment_no = a.split_block.segment_no;
  split.segment_factor = s->trial.trial_rate;
  ResourceSchedBlock& block = n.ressched_block;
  block.priority_key = a.ressched_block.priority_key;
  block.allowed_delay = a.ressched_block.allowed_delay;
  block.requested = a.ressched_block.requested;
  block.requirement_count = a.ressched_block.requirement_count;
  block.start_before_requirements = MISSING_VALUE;
  block.rcs_start = checked_add_start(c, s->trial.trial_finish, 0, w);
  block.rcs_finish = checked_add_finish(c, block.rcs_start, rest, w);
  block.lf_key = a.ressched_block.lf_key;
  block.ls_key = checked_add_start(c, block.lf_key, -rest, w);
  // a date: counted from the keys as the last key update, run or skipped, left them
  double delay_from = checked_add_start(c, lf_key_for_delay(c, s, origin, a), -rest, w);
  block.delay_key = block.allowed_delay == DBL_MAX
                        ? a.ressched_block.delay_key
                        : checked_add_start(c, delay_from, c->unit_length * block.allowed_delay, w);
  block.first_try = DBL_MAX;
  return n;
}

// Splits record `index` after the trial's segment; `requested` heads the requirements whose work
// the trial did part of (those of the trial activity, which a merge may have freed).
void split(ProjectContext* c, SchedulerState* s, int32_t index, double rest, int32_t requested) {
  ActivityRecord a = activity_load(c, index);
  a.flags |= ACT_SPLIT;
  int32_t n_index = take_segment_record(c, s);
  renew(s, n_index);
  ActivityRecord n = continuation_of(c, s, a, index, rest);
  if (c->req_schedules && (n.flags & ACT_REQ_SCHEDULES) != 0) rcs_segment_requirements(c, s, &n, requested);
  const SplitBlock& limits = n.split_block;
  if (limits.splits_left != 0 && n.effective_duration + s->tol >= 2 * limits.min_segment) n.flags |= ACT_SPLITTABLE;
  activity_store(c, n_index, n);
  s->trial.trial_rate = MISSING_VALUE;
  SplitBlock& split = a.split_block;
  split.last_segment = n_index;
  split.duration_left = whole_work(c, a.calendar, split.duration_left - rest);
  a.ressched_block.rcs_finish = s->trial.trial_finish;
  a.ressched_block.lf_key = n.ressched_block.ls_key;
  a.ressched_block.ls_key = checked_add_start(c, a.ressched_block.lf_key, -split.duration_left, a.calendar);
  activity_store(c, index, a);
  rcs_link_segment(c, s, n_index, index);
  s->left += 1;
  // it keeps its origin's keys until the next key update, which may be skipped
  if (s->keys_settled && s->continuation_keys != nullptr) s->continuation_keys->made(n_index);
}

void split_links(ProjectContext* c, const ActivityRecord& s_record, std::vector<int32_t>* stays,
                 std::vector<int32_t>* moves) {
  for (int32_t l = s_record.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    (rcs_link_stays_with_segment(s_record, link) ? stays : moves)->push_back(l);
    l = link.next_successor_link;
  }
}

void chain(ProjectContext* c, const std::vector<int32_t>& links, int32_t predecessor) {
  for (size_t i = 0; i < links.size(); ++i) {
    PrecedenceLink* link = link_modify(c, links[i]);
    link->next_successor_link = i + 1 < links.size() ? links[i + 1] : 0;
    link->predecessor = predecessor;
  }
}

int32_t take_link(ProjectContext* c, SchedulerState* s) {
  if (s->free_links != 0) {
    int32_t index = s->free_links;
    s->free_links = link_load(c, index).next_successor_link;
    return index;
  }
  if (windowed_array_append(c->links, RECORD_MODIFY) == nullptr) zep_exit(c, EXIT_INTERNAL);
  return windowed_array_count(c->links);
}

void place_in_tree(ProjectContext* c, ActivityRecord* s_record, ActivityRecord* n, int32_t segment) {
  int32_t former_next = s_record->tree_block.next_sibling;
  s_record->tree_block.next_sibling = segment;
  int32_t p = s_record->tree_block.parent;
  if (p == 0) return;
  ActivityRecord* parent = activity_get(c, p, RECORD_MODIFY);
  parent->children_left += 1;
  parent->tree_block.child_count += 1;
  c->tree_max_children = std::max(c->tree_max_children, parent->tree_block.child_count);
  n->tree_block.parent = p;
  n->tree_block.next_sibling = former_next;
  n->tree_block.level = s_record->tree_block.level;
  n->flags |= ACT_HAS_PARENT | ACT_ELIGIBLE;
}

}  // namespace

bool rcs_link_stays_with_segment(const ActivityRecord& split, const PrecedenceLink& link) {
  bool start_type = (link.lag_flags & LAG_PRESENT) != 0 && (link.lag_flags & (LAG_SS | LAG_SF)) != 0;
  return (split.flags & ACT_HAS_LAGS) != 0 && start_type;
}

void rcs_link_segment(ProjectContext* context, SchedulerState* state, int32_t segment, int32_t split) {
  ActivityRecord s_record = activity_load(context, split);
  ActivityRecord n = activity_load(context, segment);
  std::vector<int32_t> stays, moves;
  split_links(context, s_record, &stays, &moves);
  if ((s_record.flags & ACT_HAS_LAGS) != 0) n.flags |= ACT_HAS_LAGS;
  chain(context, stays, split);
  chain(context, moves, segment);
  int32_t l = take_link(context, state);
  *link_modify(context, l) = PrecedenceLink{segment, stays.empty() ? 0 : stays.front(), 0, split, 0, 0};
  s_record.first_successor_link = l;
  s_record.successor_count = static_cast<int32_t>(stays.size()) + 1;
  s_record.flags &= ~ACT_SUCCESSORS_RELEASED;
  if (context->project_var_count > 0) place_in_tree(context, &s_record, &n, segment);
  n.pending_predecessors = 1;
  n.first_predecessor_link = l;
  n.first_successor_link = moves.empty() ? 0 : moves.front();
  n.successor_count = static_cast<int32_t>(moves.size());
  activity_store(context, split, s_record);
  activity_store(context, segment, n);
}

void rcs_start_activity(ProjectContext* context, SchedulerState* state, int32_t* activity) {
  ActivityRecord a = activity_load(context, *activity);
  double rest = whole_work(context, a.calendar, std::fmax(a.duration - state->trial.trial_duration, 0.0));
  int32_t requested = a.ressched_block.requested;
  int32_t index = *activity;
  if (LatestFinishShift* shift = rcs_latest_finish_shift(state); shift != nullptr)
    shift->placed(context, index, a.ressched_block.ls_key, a.ressched_block.rcs_start);
  if ((a.flags & ACT_CONTINUATION) != 0) {
    a.flags |= ACT_SPLIT;
    int32_t o = a.split_block.origin;
    ActivityRecord origin = activity_load(context, o);
    double sc = is_missing(a.ressched_block.start_before_requirements) ? a.ressched_block.rcs_start
                                                                       : a.ressched_block.start_before_requirements;
    bool same = same_resources(context, state, origin);
    if (!same) a.split_block.segment_no = origin.split_block.segment_no + 1;
    activity_store(context, index, a);
    if (same && std::fabs(origin.ressched_block.rcs_finish - sc) <= state->tol) {
      merge(context, state, index, o);
      index = o;
    }
  }
  start_record(context, state, index, index != *activity);
  ActivityRecord started = activity_load(context, index);
  if ((started.flags & ACT_SPLITTABLE) != 0) split(context, state, index, rest, requested);
  started = activity_load(context, index);
  if ((started.flags & ACT_HAS_LAGS) != 0 && (started.flags & ACT_SUMMARY) == 0)
    rcs_release_links(context, state, index, false);
  *activity = index;
}

}  // namespace zep

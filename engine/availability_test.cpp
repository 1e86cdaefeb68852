// Implements the trial and the availability test (see availability_test.h).
//
// Uses only services reached through the service root.
#include "engine/availability_test.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/availability_profile.h"
#include "engine/checked_calendar.h"
#include "engine/pass_records.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "frame/exit_codes.h"
#include "frame/missing_value.h"
#include "frame/project_context.h"
#include "frame/zep_exit.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

// ---- trial set-up ----

// A continuation placed after a gap of work time is a segment of its own.
void number_after_gap(ProjectContext* c, SchedulerState* s, ActivityRecord* a) {
  // Only a continuation is renumbered. The gap is work time on its own calendar from the origin's
  // finish to its start, so a gap within tol keeps it in the origin's segment.
  if ((a->flags & ACT_CONTINUATION) == 0) return;
  ActivityRecord origin = activity_load(c, a->split_block.origin);
  double gap = checked_work(c, origin.ressched_block.rcs_finish, a->ressched_block.rcs_start, a->calendar);
  if (std::fabs(gap) < s->tol) return;
  // One split is used up. An origin with 3 splits left and segment 1 gives 2 splits left and
  // segment 2. At 0 the activity can no longer split.
  a->split_block.splits_left = origin.split_block.splits_left - 1;
  if (a->split_block.splits_left == 0) a->flags &= ~ACT_SPLITTABLE;
  a->split_block.segment_no = origin.split_block.segment_no + 1;
}

// A rate set on the trial wins. Otherwise a continuation uses its own segment factor when present
// and nonzero, else 1. The nonzero test keeps a zero segment factor out of the division in the
// non-splittable case.
double rate_factor(const ActivityRecord& a, const TrialGroup& t) {
  if (!is_missing(t.trial_rate)) return t.trial_rate;
  if ((a.flags & ACT_CONTINUATION) != 0 && !is_missing(a.split_block.segment_factor) &&
      a.split_block.segment_factor != 0.0)
    return a.split_block.segment_factor;
  return 1.0;
}

void set_window(ProjectContext* c, SchedulerState* s, const ActivityRecord& a) {
  TrialGroup& t = s->trial;
  const ResourceSchedBlock& block = a.ressched_block;
  const SplitBlock& split = a.split_block;
  // An activity that cannot split is tried over its whole scheduled window: duration 8 at rate 2
  // gives a trial duration of 4.
  if ((a.flags & ACT_SPLITTABLE) == 0) {
    t.trial_finish = block.rcs_finish;
    t.trial_duration = duration_is_zero(c, a.duration) ? 0.0 : a.duration / rate_factor(a, t);
    return;
  }
  // In the main phase a splittable activity is always tried over its minimum segment. Other phases
  // try it up to timenow and fall back to the minimum segment only when the work before timenow is
  // shorter than it and timenow splitting with progress is off.
  bool minimum = s->phase == SCHED_PHASE_MAIN;
  if (!minimum) {
    t.trial_finish = c->timenow;
    t.trial_duration = checked_work(c, block.rcs_start, c->timenow, a.calendar);
    bool timenow_split = c->timenowsplt && c->progress_mode;
    minimum = t.trial_duration < split.min_segment - s->tol && !timenow_split;
  }
  // Here the trial keeps the window ending at timenow.
  if (!minimum) return;
  // The finish is the start plus min_segment scaled by the rate, in work time on the activity
  // calendar. TRIAL_MIN_SEGMENT later keeps use-at-finish requirements out of the test.
  t.trial_finish = checked_add_finish(c, block.rcs_start, split.min_segment * rate_factor(a, t), a.calendar);
  t.trial_duration = split.min_segment;
  t.trial_flags |= TRIAL_MIN_SEGMENT;
}

}  // namespace

// Walks the requirement chain through next until a non-positive index; a summary trial holds -1
// and skips it. Unconstrained resources always leave the open count. Constrained ones leave it,
// and count as constrained, only outside the main phase.
void trial_count_requirements(ProjectContext* c, SchedulerState* s) {
  TrialGroup& t = s->trial;
  for (int32_t n = t.trial_requirements; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    bool constrained = resource_is_constrained(resource_fetch(c, q.resource, RECORD_READ)->flags);
    if (!constrained) {
      t.requirements_open -= 1;
    } else if (s->phase != SCHED_PHASE_MAIN) {
      t.requirements_open -= 1;
      t.constrained_requirements += 1;
    }
    n = q.next;
  }
}

namespace {

// ---- the test of one requirement ----

struct Check {
  // Resource index into the resource records and the alternate rows.
  int32_t resource;
  // Per unit of work time for a spread consumable, otherwise the flat amount.
  double amount;
  // check_window fills both window ends.
  double start;
  double finish;
  // Flags of the resource, not of the activity.
  uint32_t flags;
};

// Extra level from the supplementary profile at its cursor. It counts only when that point's date
// is at or before the trial's delay key; no cursor gives 0.
double supplementary_level(ProjectContext* c, const SchedulerState* s, const ResourceRecord& r) {
  if (r.supp_cursor == -1) return 0.0;
  AvailabilityPoint p = *avail_point_fetch(c, r.supp_cursor, RECORD_READ);
  return p.date <= s->trial.trial_delay_key ? p.level : 0.0;
}

// Without requirement schedules or ignoreholunavail every step is tested. With either, a step
// whose work time on the trial calendar is within eps is skipped.
bool step_counts(ProjectContext* c, const SchedulerState* s, double lo, double hi) {
  if (!c->req_schedules && !c->ignoreholunavail) return true;
  return std::fabs(checked_work(c, lo, hi, s->trial.trial_calendar)) > s->eps;
}

// A consumable without use-at flags, in a non-milestone trial, needs its amount times the work
// time from the window start to the step's end: 2 per unit over 3 units of work is 6. Everything
// else needs the flat amount.
double needed_in_step(ProjectContext* c, const SchedulerState* s, const Check& k, double hi) {
  bool spread = resource_is_consumable(k.flags) && (k.flags & RES_USE_AT_MASK) == 0 && !s->trial.trial_milestone;
  if (!spread) return k.amount;
  return k.amount * checked_work(c, k.start, std::fmin(hi, k.finish), s->trial.trial_calendar);
}

// Walks the steps of the profile that the window meets, from the cursor on.
bool requirement_fits(ProjectContext* c, const SchedulerState* s, const Check& k) {
  // Starts from the resource's primary cursor. With no cursor, the level before the first point
  // applies from minus infinity and the walk continues from the head.
  ResourceRecord r = *resource_fetch(c, k.resource, RECORD_READ);
  bool consumable = resource_is_consumable(k.flags);
  bool zero_window = k.finish - k.start <= s->tol;
  double supplementary = s->trial.supplementary_now ? supplementary_level(c, s, r) : 0.0;
  bool may_supplement = s->trial.supplementary_now && r.supp_head != -1;
  int32_t p = r.primary_cursor;
  double level = availability_level_at(c, p);
  double date = p == -1 ? -DBL_MAX : avail_point_fetch(c, p, RECORD_READ)->date;
  int32_t next = p == -1 ? r.primary_head : avail_point_fetch(c, p, RECORD_READ)->next;
  for (;;) {
    double next_date = next == -1 ? DBL_MAX : avail_point_fetch(c, next, RECORD_READ)->date;
    double lo = std::fmax(date, k.start);
    // A consumable's step is not cut at the window finish, and its walk runs past the finish, so
    // what it uses by then must stay available in every later step.
    double hi = consumable ? next_date : std::fmin(next_date, k.finish);
    // A renewable stops at the first step starting at the finish, except in a zero window, where
    // the step at the start is still tested.
    if (!consumable && date >= k.finish - s->tol && !(zero_window && date <= k.start + s->tol)) break;
    // Steps ending at or before the window start are passed; in a zero window a step ending just
    // after the start still meets it.
    bool meets = next_date > k.start + s->tol || (zero_window && next_date > k.start);
    if (meets && (zero_window || (hi - lo > s->tol && step_counts(c, s, lo, hi)))) {
      double needed = needed_in_step(c, s, k, hi);
      // Short by eps or more, unless the supplementary level covers it: level 3, need 5 and
      // supplement 2 leave a shortfall of 2, which passes.
      bool is_short = needed - level >= s->eps;
      // The first uncovered shortfall ends the walk with false.
      if (is_short && !(may_supplement && needed - level <= supplementary + s->eps)) return false;
    }
    if (next == -1) break;
    AvailabilityPoint at = *avail_point_fetch(c, next, RECORD_READ);
    level = at.level;
    date = at.date;
    next = at.next;
  }
  return true;
}

// The window of a requirement, or false when the requirement is not tested at all.
bool check_window(ProjectContext* c, const SchedulerState* s, Check* k, double start, double finish) {
  const TrialGroup& t = s->trial;
  k->start = start;
  k->finish = finish;
  // An empty window is not tested, except for a consumable under MILESTONERESOURCE.
  if (k->finish - k->start <= s->tol && !(resource_is_consumable(k->flags) && c->milestoneresource)) return false;
  // A use-at-finish requirement is tested on a zero window at the finish, and not at all in a
  // minimum-segment trial.
  if ((k->flags & RES_USE_AT_FINISH) != 0) {
    if ((t.trial_flags & TRIAL_MIN_SEGMENT) != 0) return false;
    k->start = k->finish;
  }
  // A use-at-start requirement is not tested in a continuation's trial.
  if ((k->flags & RES_USE_AT_START) != 0 && (t.trial_flags & ACT_CONTINUATION) != 0) return false;
  return true;
}

// Alternates, like supplementary levels, wait for the delay limit under AWAITDELAY.
bool may_use_alternates(ProjectContext* c, const SchedulerState* s, int32_t resource) {
  // Alternates also need supplementary_allowed, so they are held back exactly when supplementary
  // levels are. Summaries never use them.
  if (!c->res_alternates || s->alternate_rows == nullptr || !s->trial.supplementary_allowed) return false;
  if ((s->trial.trial_flags & ACT_SUMMARY) != 0) return false;
  return resource_fetch(c, resource, RECORD_READ)->alternate_count > 0;
}

// ---- alternates ----

// What the trial already takes from a resource: its own requirement unless that was short, and
// what alternate steps put on it.
double held_in_trial(const AlternateRow& row) { return (row.is_short ? 0.0 : row.needed) + row.taken; }

// The amount of `resource` that is free over the whole trial window, less what the trial took.
double free_over_window(ProjectContext* c, SchedulerState* s, int32_t resource) {
  double low = 0.0, high = DBL_MAX;
  uint32_t flags = resource_fetch(c, resource, RECORD_READ)->flags;
  Check k{resource, 0.0, 0.0, 0.0, flags};
  // DBL_MAX means the resource is not tested over this window, so it limits nothing.
  if (!check_window(c, s, &k, s->trial.trial_start, s->trial.trial_finish)) return DBL_MAX;
  // Doubles from 1 until an amount fails, then halves the gap. With 5 free it tries 1, 2, 4, 8,
  // then 6, 5, 5.5 and so on until the gap is within eps. low is always an amount that fit, or 0
  // when even 1 failed.
  for (int32_t i = 0; i < 60; ++i) {  // bisection on the amount that still fits
    k.amount = high == DBL_MAX ? std::fmax(1.0, 2 * low) : (low + high) / 2;
    if (requirement_fits(c, s, k)) {
      low = k.amount;
    } else {
      high = k.amount;
    }
    if (high != DBL_MAX && high - low <= s->eps) break;
  }
  // requirement_fits sees only the profile, so this trial's own holdings on the resource are
  // subtracted here.
  return low - held_in_trial(s->alternate_rows[resource]);
}

bool alternate_takes(ProjectContext* c, SchedulerState* s, int32_t alternate, double amount) {
  AlternateRow& row = s->alternate_rows[alternate];
  uint32_t flags = resource_fetch(c, alternate, RECORD_READ)->flags;
  // An unconstrained alternate takes any amount. Otherwise the test covers the row's holdings plus
  // the new amount, so takings for several short resources add up. A window that is not tested
  // also takes it.
  if (!resource_is_constrained(flags)) {
    row.taken += amount;
    return true;
  }
  Check k{alternate, held_in_trial(row) + amount, 0.0, 0.0, flags};
  if (!check_window(c, s, &k, s->trial.trial_start, s->trial.trial_finish) || requirement_fits(c, s, k)) {
    row.taken += amount;
    return true;
  }
  return false;
}

// Covers the shortfall of one short resource with its alternates, in their sorted order.
bool cover_with_alternates(ProjectContext* c, SchedulerState* s, int32_t resource) {
  ResourceRecord r = *resource_fetch(c, resource, RECORD_READ);
  // left is in the short resource's units; each alternate's rate converts it into that alternate's
  // units.
  double left = s->alternate_rows[resource].needed;
  bool combine = (r.flags & RES_MULTALT) != 0;
  // With RES_MULTALT several alternates may share the shortfall. Each part must reach min_alt_rate
  // (missing counts as 0) capped at the shortfall. Without RES_MULTALT one alternate must take it
  // all.
  double least = combine ? std::fmin(is_missing(r.min_alt_rate) ? 0.0 : r.min_alt_rate, left) : left;
  for (int32_t i = 0; i < r.alternate_count && left > s->eps; ++i) {
    const AlternateEntry& e = r.alternates[i];
    double rate = is_missing(e.rate) ? 1.0 : e.rate;
    // First the whole remainder on one alternate: needed 4 at rate 2 asks 8 of it.
    if (alternate_takes(c, s, e.resource, rate * left)) {
      left = 0.0;
      break;
    }
    if (!combine) continue;
    // Otherwise take what is free there: 6 free at rate 2 gives part 3 of the 4, leaving 1 for the
    // next alternate. Takings stay in the rows even when the cover fails; clear_rows runs before
    // each test.
    double part = free_over_window(c, s, e.resource) / rate;
    if (part < s->eps || part < least - s->eps) continue;
    part = std::fmin(part, left);
    s->alternate_rows[e.resource].taken += part * rate;
    left -= part;
  }
  return left <= s->eps;
}

// The allocated list: one node per resource that carries something in this trial.
int32_t build_allocated_list(ProjectContext* c, SchedulerState* s) {
  // Counts down from the last resource so that prepending leaves the list in ascending resource
  // order. Resources holding no more than eps get no node, and -1 means an empty list.
  int32_t head = -1;
  for (int32_t r = c->resource_count; r >= 1; --r) {
    const AlternateRow& row = s->alternate_rows[r];
    double amount = held_in_trial(row);
    if (amount <= s->eps) continue;
    auto* node = static_cast<RequirementNode*>(windowed_array_append(c->requirements, RECORD_MODIFY));
    if (node == nullptr) zep_exit(c, EXIT_INTERNAL);
    node->amount = amount;
    node->resource = r;
    node->next = head;
    // The array's count after the append serves as the new node's index in the chain.
    head = windowed_array_count(c->requirements);
  }
  return head;
}

void clear_rows(ProjectContext* c, SchedulerState* s) {
  // Rows are indexed by resource number, so resource_count + 1 entries are cleared, row 0
  // included.
  if (s->alternate_rows != nullptr)
    std::memset(s->alternate_rows, 0, sizeof(AlternateRow) * static_cast<size_t>(c->resource_count + 1));
  if (s->excluded != nullptr) std::memset(s->excluded, 0, static_cast<size_t>(c->resource_count + 1));
}

// The requirement pass decides alone unless it marked shortages that alternates may cover; then
// the alternate pass decides.
int32_t test_once(ProjectContext* c, SchedulerState* s) {
  int32_t fit = availability_test_requirements(c, s);
  if (s->trial.used_alternates) fit = availability_try_alternates(c, s);
  return fit;
}

}  // namespace

void rcs_trial_setup(ProjectContext* context, SchedulerState* state, int32_t activity, double time) {
  ActivityRecord a = activity_load(context, activity);
  const ResourceSchedBlock& block = a.ressched_block;
  bool summary = (a.flags & ACT_SUMMARY) != 0;
  TrialGroup& t = state->trial;
  state->trial_activity = activity;
  // Every field not set below starts from its default, so nothing carries over from the previous
  // trial.
  t = TrialGroup{};
  t.trial_calendar = a.calendar;
  t.trial_holidays = a.calendar != nullptr ? a.calendar->holidays : nullptr;
  t.trial_rate = MISSING_VALUE;
  // A summary brings no requirements into the trial: -1 ends every walk of the chain, and nothing
  // is open.
  t.trial_requirements = summary ? -1 : block.requested;
  t.trial_delay_key = block.delay_key;
  t.trial_state = a.rcs_state;
  t.requirements_open = summary ? 0 : block.requirement_count;
  t.trial_milestone = duration_is_zero(context, a.effective_duration) ? 1 : 0;
  t.independent_trial = context->independentalloc && !summary && !t.trial_milestone;
  t.trial_start = block.rcs_start;
  if (state->phase == SCHED_PHASE_MAIN) {
    // In the main phase, a trial at or past the delay key (within tol) disables splitting. A
    // continuation after a gap is renumbered, and the changed record is stored. Other phases leave
    // the record untouched.
    t.past_delay_limit = time + state->tol >= block.delay_key;
    if (t.past_delay_limit) a.flags &= ~ACT_SPLITTABLE;
    number_after_gap(context, state, &a);
    activity_store(context, activity, a);
  }
  // The flags are copied after those changes, so set_window and check_window see the final
  // splittable and continuation bits.
  t.trial_flags = a.flags;
  set_window(context, state, a);
  trial_count_requirements(context, state);
}

int32_t availability_test(ProjectContext* context, SchedulerState* state) {
  TrialGroup& t = state->trial;
  ActivityRecord* record = activity_get(context, state->trial_activity, RECORD_MODIFY);
  // DBL_MAX marks an activity never tried; the start of its first trial is kept.
  if (record->ressched_block.first_try == DBL_MAX) record->ressched_block.first_try = record->ressched_block.rcs_start;
  // Under AWAITDELAY, before the delay limit and with a finite delay key, neither supplementary
  // levels nor alternates are allowed.
  bool waits_for_delay = !t.past_delay_limit && context->awaitdelay && t.trial_delay_key != DBL_MAX;
  t.supplementary_allowed = waits_for_delay ? 0 : 1;
  t.used_alternates = 0;
  clear_rows(context, state);
  // With ALTBEFORESUP the first test goes without supplementary levels. Only a failure then
  // retries with them, after resetting stop, the alternate flag and the rows left by the first
  // attempt.
  t.supplementary_now = context->altbeforesup ? 0 : t.supplementary_allowed;
  int32_t fit = test_once(context, state);
  if (!fit && context->altbeforesup && t.supplementary_allowed) {
    state->stop = 0;
    t.supplementary_now = 1;
    t.used_alternates = 0;
    clear_rows(context, state);
    fit = test_once(context, state);
  }
  return fit;
}

int32_t availability_test_requirements(ProjectContext* context, SchedulerState* state) {
  TrialGroup& t = state->trial;
  bool zero_window = t.trial_finish - t.trial_start <= state->tol;
  // A zero window is not tested unless MILESTONERESOURCE is set, and a trial without requirements
  // fits. Every open requirement then counts as constrained.
  if ((zero_window && !context->milestoneresource) || t.trial_requirements <= 0) {
    t.constrained_requirements = t.requirements_open;
    return 1;
  }
  bool fit = true;
  for (int32_t n = t.trial_requirements; n > 0 && fit;) {
    RequirementNode q = *requirement_fetch(context, n, RECORD_READ);
    double start = 0.0, finish = 0.0;
    requirement_trial_window(context, state, n, &start, &finish);
    // n moves on before any continue below, so skipped requirements do not stall the walk.
    n = q.next;
    uint32_t flags = resource_fetch(context, q.resource, RECORD_READ)->flags;
    state->check =
        CheckGroup{t.trial_start, t.trial_finish, t.trial_holidays, t.trial_calendar, q.resource, q.amount, flags};
    // Every requirement records its amount, tested or not, so a trial covered by alternates still
    // allocates it through held_in_trial.
    if (state->alternate_rows != nullptr) state->alternate_rows[q.resource].needed = q.amount;
    Check k{q.resource, q.amount, 0.0, 0.0, flags};
    // Unconstrained resources and amounts within tolerance are never tested.
    bool tested = resource_is_constrained(flags) && q.amount > context->tolerance;
    if (!tested || !check_window(context, state, &k, start, finish)) continue;
    if (requirement_fits(context, state, k)) continue;
    // The last short resource found is kept as the delaying one.
    t.delaying_resource = q.resource;
    // A shortage that alternates may cover is only marked, and the walk goes on; any other
    // shortage ends it.
    if (may_use_alternates(context, state, q.resource)) {
      state->alternate_rows[q.resource].is_short = 1;
      t.used_alternates = 1;
    } else {
      fit = false;
    }
  }
  if (!fit) t.used_alternates = 0;  // a shortage without alternates decides alone
  if (fit && !t.used_alternates) t.constrained_requirements = t.requirements_open;
  // A failure past the delay limit sets stop unless infeasibility diagnostics are on.
  if (!fit && t.past_delay_limit && !context->infeasdiagnostic) state->stop = 1;
  // 1 only when every tested requirement fit on its own. 0 with used_alternates set sends
  // test_once on to the alternate pass.
  return fit && !t.used_alternates ? 1 : 0;
}

int32_t availability_try_alternates(ProjectContext* context, SchedulerState* state) {
  TrialGroup& t = state->trial;
  // Short resources are covered in resource order, so earlier covers' takings reduce what later
  // ones find free.
  for (int32_t r = 1; r <= context->resource_count; ++r) {
    if (!state->alternate_rows[r].is_short) continue;
    if (!cover_with_alternates(context, state, r)) {
      // Past the delay limit, with supplementary levels in use, an uncovered shortage also sets
      // stop.
      if (t.past_delay_limit && t.supplementary_now && !context->infeasdiagnostic) state->stop = 1;
      return 0;
    }
  }
  t.constrained_requirements = t.requirements_open;
  // On success the requested list is replaced by the allocated one. It includes what alternates
  // took and leaves out the short resources.
  t.trial_requirements = build_allocated_list(context, state);
  return 1;
}

}  // namespace zep

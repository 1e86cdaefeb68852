// Implements the trial and the availability test (see activity_trial.h).
//
// Uses only services reached through the service root.
#include "engine/activity_trial.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/relative_tolerance.h"
#include "base/zep_exit.h"
#include "calendar/checked_calendar.h"
#include "engine/availability_profile.h"
#include "engine/reported_pairs.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "engine/spanning_holds.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"

namespace zep {
namespace {

// ---- trial set-up ----

// A continuation placed after a gap of work time is a segment of its own.
void number_after_gap(ProjectContext* c, SchedulerState* s, ActivityRecord* a) {
  if ((a->flags & ACT_CONTINUATION) == 0) return;
  ActivityRecord origin = activity_load(c, a->split_block.origin);
  double gap = checked_work(c, origin.ressched_block.rcs_finish, a->ressched_block.rcs_start, a->calendar);
  if (std::fabs(gap) < s->tol) return;
  a->split_block.splits_left = origin.split_block.splits_left - 1;
  if (a->split_block.splits_left == 0) a->flags &= ~ACT_SPLITTABLE;
  a->split_block.segment_no = origin.split_block.segment_no + 1;
}

void set_window(ProjectContext* c, SchedulerState* s, const ActivityRecord& a) {
  TrialGroup& t = s->trial;
  const ResourceSchedBlock& block = a.ressched_block;
  const SplitBlock& split = a.split_block;
  if ((a.flags & ACT_SPLITTABLE) == 0) {
    t.trial_finish = block.rcs_finish;
    t.trial_duration = duration_is_zero(c, a.duration) ? 0.0 : a.duration;
    return;
  }
  bool minimum = s->phase == SCHED_PHASE_MAIN;
  if (!minimum) {
    t.trial_finish = c->timenow;
    t.trial_duration = checked_work(c, block.rcs_start, c->timenow, a.calendar);
    bool timenow_split = c->timenowsplt && c->progress_mode;
    minimum = t.trial_duration < split.min_segment - s->tol && !timenow_split;
  }
  if (!minimum) return;
  // an alternate at another rate stretches the segment through its own hold (cover_with_alternates)
  t.trial_finish = checked_add_finish(c, block.rcs_start, split.min_segment, a.calendar);
  t.trial_duration = split.min_segment;
  t.trial_flags |= TRIAL_MIN_SEGMENT;
  // requirements with windows of their own are cut where the next segment would start, and
  // never beyond the activity's whole window
  if (c->req_schedules && (a.flags & ACT_REQ_SCHEDULES) != 0)
    t.trial_finish = std::fmin(checked_add_start(c, t.trial_finish, 0, a.calendar), block.rcs_finish);
}

// An activity whose requirements carry windows of their own starts with the first of them: a
// resource that does not work at the activity's start holds it back. The trial window moves
// with it, so that a requirement held over the trial (a spanning one) is not held before the
// activity starts. An activity under way at TIMENOW keeps its actual start.
void start_with_requirements(ProjectContext* c, SchedulerState* s, ActivityRecord* a) {
  if (!c->req_schedules || (a->flags & ACT_SUMMARY) != 0) return;
  if (c->progress_mode && (a->flags & ACT_STARTED) != 0) return;
  double first = requirement_windows_first_start(c, *a);
  if (first == DBL_MAX) return;
  ResourceSchedBlock& block = a->ressched_block;
  block.start_before_requirements = block.rcs_start;
  block.rcs_start = std::fmax(block.rcs_start, first);
  s->trial.trial_start = std::fmax(s->trial.trial_start, block.rcs_start);
}

}  // namespace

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
    } else if (t.independent_trial && requirement_is_placed(c, n) && !requirement_is_spanning(c, n)) {
      t.requirements_open -= 1;
    }
    n = q.next;
  }
}

namespace {

// ---- the test of one requirement ----

struct Check {
  int32_t resource;
  double amount;
  double start;
  double finish;
  uint32_t flags;
  const CalendarDefinition* calendar;  // work time in the window is counted on it
  bool beside_holds = true;  // the units waiting activities keep beyond their holds are taken (spanning_holds.h)
};

double supplementary_level(ProjectContext* c, const SchedulerState* s, const ResourceRecord& r) {
  if (r.supp_cursor == -1) return 0.0;
  AvailabilityPoint p = *avail_point_fetch(c, r.supp_cursor, RECORD_READ);
  return p.date <= s->trial.trial_delay_key ? p.level : 0.0;
}

bool step_counts(ProjectContext* c, const SchedulerState* s, const Check& k, double lo, double hi) {
  if (!c->req_schedules && !c->options->ignoreholunavail) return true;
  return std::fabs(checked_work(c, lo, hi, k.calendar)) > s->eps;
}

// What a requirement needs of a step ending at `hi` for each unit of its amount: one unit, or
// for a consumable spread over the window the work done from the window start to the step's end.
double step_weight(ProjectContext* c, const SchedulerState* s, const Check& k, double hi) {
  bool spread = resource_is_consumable(k.flags) && (k.flags & RES_USE_AT_MASK) == 0 && !s->trial.trial_milestone;
  return spread ? checked_work(c, k.start, std::fmin(hi, k.finish), k.calendar) : 1.0;
}

// What a short step may draw on besides its free level: the supplementary level when the trial
// may use it, else nothing (`allowed` false).
struct Supplement {
  bool allowed;
  double level;
};

Supplement supplement_of(ProjectContext* c, const SchedulerState* s, const ResourceRecord& r) {
  if (!s->trial.supplementary_now) return {false, 0.0};
  return {r.supp_head != -1, supplementary_level(c, s, r)};
}

// Calls visit(level, weight, lo, hi) for every step [lo, hi) of the profile of `r` (the resource
// of `k`) that the window of `k` meets and that counts, from the cursor on, until visit gives
// false; gives false then.
template <typename Visit>
bool all_steps(ProjectContext* c, const SchedulerState* s, const Check& k, const ResourceRecord& r, Visit visit) {
  bool consumable = resource_is_consumable(k.flags);
  bool zero_window = k.finish - k.start <= s->tol;
  int32_t p = r.primary_cursor;
  double level = availability_level_at(c, p);
  double date = p == -1 ? -DBL_MAX : avail_point_fetch(c, p, RECORD_READ)->date;
  int32_t next = p == -1 ? r.primary_head : avail_point_fetch(c, p, RECORD_READ)->next;
  for (;;) {
    double next_date = next == -1 ? DBL_MAX : avail_point_fetch(c, next, RECORD_READ)->date;
    double lo = std::fmax(date, k.start);
    double hi = consumable ? next_date : std::fmin(next_date, k.finish);
    if (!consumable && date >= k.finish - s->tol && !(zero_window && date <= k.start + s->tol)) break;
    bool meets = next_date > k.start + s->tol || (zero_window && next_date > k.start);
    if (meets && (zero_window || (hi - lo > s->tol && step_counts(c, s, k, lo, hi))) &&
        !visit(level, step_weight(c, s, k, hi), lo, hi))
      return false;
    if (next == -1) break;
    AvailabilityPoint at = *avail_point_fetch(c, next, RECORD_READ);
    level = at.level;
    date = at.date;
    next = at.next;
  }
  return true;
}

// Whether `k` fits: on every step that counts, what it needs is short of the free level by less
// than the tolerance, or by no more than the supplementary level the trial may draw on. The
// units that waiting activities keep beyond their booked holds are not free (spanning_holds.h);
// a step short only for them is noted there.
bool requirement_fits(ProjectContext* c, const SchedulerState* s, const Check& k) {
  ResourceRecord r = *resource_fetch(c, k.resource, RECORD_READ);
  Supplement extra = supplement_of(c, s, r);
  SpanningHolds* holds = k.beside_holds ? s->spanning_holds : nullptr;
  if (holds != nullptr && !holds->holds(k.resource)) holds = nullptr;
  auto covered = [&](double short_by) {
    return short_by < s->eps || (extra.allowed && short_by <= extra.level + s->eps);
  };
  return all_steps(c, s, k, r, [&](double level, double weight, double lo, double hi) {
    double short_by = k.amount * weight - level;
    if (holds == nullptr) return covered(short_by);
    if (covered(short_by + holds->held_beyond(c, s, k.resource, lo, hi, s->trial_activity))) return true;
    if (covered(short_by)) holds->note_refusal(s->now);
    return false;
  });
}

// The largest amount that fits, computed rather than searched for, so that it is the free amount
// itself and never up to the tolerance above it: on every step that counts, the free level (with
// the supplementary level the trial may draw on) over what the step needs per unit. A step that
// needs nothing limits nothing unless it is overbooked already.
double fitting_amount(ProjectContext* c, const SchedulerState* s, const Check& k) {
  ResourceRecord r = *resource_fetch(c, k.resource, RECORD_READ);
  Supplement extra = supplement_of(c, s, r);
  double most = DBL_MAX;
  all_steps(c, s, k, r, [&](double level, double weight, double, double) {
    double room = level + (extra.allowed ? std::fmax(extra.level, 0.0) : 0.0);
    if (weight > 0.0) {
      most = std::fmin(most, room / weight);
    } else if (level <= -s->eps && !(extra.allowed && -level <= extra.level + s->eps)) {
      most = 0.0;
    }
    return most > 0.0;
  });
  return std::fmax(most, 0.0);
}

// The window of a requirement, or false when the requirement is not tested at all.
bool check_window(ProjectContext* c, const SchedulerState* s, Check* k, double start, double finish) {
  const TrialGroup& t = s->trial;
  k->start = start;
  k->finish = finish;
  if (k->finish - k->start <= s->tol && !(resource_is_consumable(k->flags) && c->options->milestoneresource))
    return false;
  if ((k->flags & RES_USE_AT_FINISH) != 0) {
    if ((t.trial_flags & TRIAL_MIN_SEGMENT) != 0) return false;
    k->start = k->finish;
  }
  if ((k->flags & RES_USE_AT_START) != 0 && (t.trial_flags & ACT_CONTINUATION) != 0) return false;
  return true;
}

// Alternates, like supplementary levels, wait for the delay limit under AWAITDELAY.
bool may_use_alternates(ProjectContext* c, const SchedulerState* s, int32_t resource) {
  if (!c->res_alternates || s->alternate_rows == nullptr || !s->trial.supplementary_allowed) return false;
  if ((s->trial.trial_flags & ACT_SUMMARY) != 0) return false;
  return resource_fetch(c, resource, RECORD_READ)->alternate_count > 0;
}

// ---- alternates ----

constexpr int32_t kCatalogue = 224;
constexpr int32_t kTwoDurations = 231;

// Whether the trial's requirements hold windows of their own, which an alternate then holds on
// its own calendar.
bool trial_has_windows(const ProjectContext* c, const SchedulerState* s) {
  return c->req_schedules && s->window_rows != nullptr && (s->trial.trial_flags & ACT_REQ_SCHEDULES) != 0;
}

// What the trial already takes from a resource: its own requirement unless that was short, and
// what alternate steps put on it.
double held_in_trial(const AlternateRow& row) { return (row.is_short ? 0.0 : row.needed) + row.taken; }

// Where and how long a resource is held in the trial.
struct Hold {
  double start;
  double finish;
  double duration;  // missing: spanning, or no windows of their own
  uint32_t kind;    // REQ_DRIVEN, REQ_SPANNING
};

// The hold of the short requirement on `from` moved to alternate `to` at `rate`: the trial window
// when requirements have no windows of their own (or for a spanning one); otherwise from the
// trial's start on the alternate's calendar for the requirement's duration, which the rate
// stretches for a resource-driven requirement (the same work done at another rate).
Hold alternate_hold(ProjectContext* c, const SchedulerState* s, int32_t from, int32_t to, double rate) {
  const TrialGroup& t = s->trial;
  const AlternateRow& source = s->alternate_rows[from];
  Hold h{t.trial_start, t.trial_finish, MISSING_VALUE, source.kind};
  if (!trial_has_windows(c, s) || (source.kind & REQ_SPANNING) != 0 || is_missing(source.duration)) return h;
  const CalendarDefinition* k = requirement_trial_calendar(c, s, to);
  h.duration = (source.kind & REQ_DRIVEN) != 0 ? source.duration * rate : source.duration;
  h.start = checked_add_start(c, t.trial_start, 0, k);
  h.finish = duration_is_zero(c, h.duration) ? h.start : checked_add_finish(c, h.start, h.duration, k);
  return h;
}

// The activity a record belongs to: a split segment's is that of the record it was split from.
int32_t activity_of_record(ProjectContext* c, int32_t record) {
  while (record > c->activity_count) record = activity_get(c, record, RECORD_READ)->split_block.origin;
  return record;
}

// An alternate that already holds a requirement of another duration in this trial cannot carry
// this one as well: it would need two windows. The message is given once for each activity and
// alternate, not at every time the activity is tried.
bool hold_conflicts(ProjectContext* c, SchedulerState* s, int32_t to, const Hold& h) {
  const AlternateRow& row = s->alternate_rows[to];
  if (held_in_trial(row) <= s->eps || is_missing(row.duration) || is_missing(h.duration)) return false;
  double scale = std::fmax(std::fabs(row.duration), std::fabs(h.duration));
  if (std::fabs(row.duration - h.duration) <= RELATIVE_TOLERANCE * scale) return false;
  if (!reported_pairs_insert(c, &s->two_durations_reported, activity_of_record(c, s->trial_activity), to)) return true;
  ResourceRecord r = *resource_fetch(c, to, RECORD_READ);
  message_issue(kCatalogue, kTwoDurations, {msg_text_n(r.name, r.name_length)});
  return true;
}

// The first hold of a resource in the trial gives its row its window and duration.
void record_hold(ProjectContext* c, SchedulerState* s, int32_t r, const Hold& h) {
  AlternateRow& row = s->alternate_rows[r];
  if (held_in_trial(row) > s->eps) return;
  row.duration = h.duration;
  row.kind = h.kind;
  if (s->window_rows == nullptr) return;
  const CalendarDefinition* k = requirement_trial_calendar(c, s, r);
  s->window_rows[r] = WindowRow{h.start, h.finish, k != nullptr ? k->holidays : nullptr, k};
}

// The amount of `resource` that is free over the whole hold, less what the trial took: exactly
// what an alternate combined with others (MULTALT) takes, so it must not exceed the free amount.
double free_over_window(ProjectContext* c, SchedulerState* s, int32_t resource, const Hold& h) {
  uint32_t flags = resource_fetch(c, resource, RECORD_READ)->flags;
  Check k{resource, 0.0, 0.0, 0.0, flags, requirement_trial_calendar(c, s, resource)};
  if (!check_window(c, s, &k, h.start, h.finish)) return DBL_MAX;
  return fitting_amount(c, s, k) - held_in_trial(s->alternate_rows[resource]);
}

// Puts `amount` more of `resource` into the trial over the hold when it fits beside what the
// trial already takes from it.
bool resource_takes(ProjectContext* c, SchedulerState* s, int32_t resource, double amount, const Hold& h) {
  AlternateRow& row = s->alternate_rows[resource];
  uint32_t flags = resource_fetch(c, resource, RECORD_READ)->flags;
  Check k{resource, held_in_trial(row) + amount, 0.0, 0.0, flags, requirement_trial_calendar(c, s, resource)};
  bool tested = resource_is_constrained(flags) && check_window(c, s, &k, h.start, h.finish);
  if (tested && !requirement_fits(c, s, k)) return false;
  record_hold(c, s, resource, h);
  row.taken += amount;
  return true;
}

// Whether auxiliary factor `f` implies anything.
bool auxiliary_factor_counts(const ProjectContext* c, double f) {
  return !is_missing(f) && std::fabs(f) > c->tolerance;
}

// An alternate brings its own auxiliary resources: factor x the amount it takes, held with it.
// When one of them does not fit, what the others took is given back and the alternate cannot
// be used.
bool auxiliaries_take(ProjectContext* c, SchedulerState* s, int32_t alternate, double amount, const Hold& h) {
  ResourceRecord r = *resource_fetch(c, alternate, RECORD_READ);
  std::vector<std::pair<int32_t, double>> taken;
  for (int32_t j = 1; r.auxiliaries != nullptr && j <= c->resource_count; ++j) {
    double f = auxiliary_factor(r, j);
    if (!auxiliary_factor_counts(c, f)) continue;
    if (hold_conflicts(c, s, j, h) || !resource_takes(c, s, j, f * amount, h)) {
      for (const auto& [resource, b] : taken) s->alternate_rows[resource].taken -= b;
      return false;
    }
    taken.emplace_back(j, f * amount);
  }
  return true;
}

bool alternate_takes(ProjectContext* c, SchedulerState* s, int32_t alternate, double amount, const Hold& h) {
  if (!resource_takes(c, s, alternate, amount, h)) return false;
  if (auxiliaries_take(c, s, alternate, amount, h)) return true;
  s->alternate_rows[alternate].taken -= amount;
  return false;
}

// Covers the shortfall of one short resource with its alternates, in their sorted order. An
// alternate at rate r carries r units for each unit short; for a resource-driven requirement it
// carries the same amount for r times as long.
// `allowed`, when not null, limits the alternates to those it marks (by resource).
bool cover_with_alternates(ProjectContext* c, SchedulerState* s, int32_t resource,
                           const std::vector<uint8_t>* allowed) {
  ResourceRecord r = *resource_fetch(c, resource, RECORD_READ);
  double left = s->alternate_rows[resource].needed;
  bool driven = trial_has_windows(c, s) && (s->alternate_rows[resource].kind & REQ_DRIVEN) != 0;
  bool combine = (r.flags & RES_MULTALT) != 0;
  double least = combine ? std::fmin(is_missing(r.min_alt_rate) ? 0.0 : r.min_alt_rate, left) : left;
  for (int32_t i = 0; i < r.alternate_count && left > s->eps; ++i) {
    const AlternateEntry& e = r.alternates[i];
    if (allowed != nullptr && (*allowed)[static_cast<size_t>(e.resource)] == 0) continue;
    double rate = is_missing(e.rate) ? 1.0 : e.rate;
    double per_unit = driven ? 1.0 : rate;
    Hold h = alternate_hold(c, s, resource, e.resource, rate);
    if (hold_conflicts(c, s, e.resource, h)) continue;
    if (alternate_takes(c, s, e.resource, per_unit * left, h)) {
      if (driven) s->trial.trial_rate = rate;
      left = 0.0;
      break;
    }
    if (!combine) continue;
    double part = free_over_window(c, s, e.resource, h) / per_unit;
    if (part < s->eps || part < least - s->eps) continue;
    part = std::fmin(part, left);
    if (!auxiliaries_take(c, s, e.resource, part * per_unit, h)) continue;
    record_hold(c, s, e.resource, h);
    s->alternate_rows[e.resource].taken += part * per_unit;
    if (driven) s->trial.trial_rate = rate;
    left -= part;
  }
  return left <= s->eps;
}

// With requirement windows the trial lasts its duration from its start (a minimum segment its
// window as set up), and at least until every resource it holds is free again.
void settle_trial_finish(ProjectContext* c, SchedulerState* s) {
  TrialGroup& t = s->trial;
  bool segment = (t.trial_flags & TRIAL_MIN_SEGMENT) != 0;
  t.trial_finish =
      segment ? t.segment_finish : checked_add_finish(c, t.trial_start, t.trial_duration, t.trial_calendar);
  for (int32_t r = 1; r <= c->resource_count; ++r) {
    const AlternateRow& row = s->alternate_rows[r];
    if (held_in_trial(row) > s->eps && (row.kind & REQ_SPANNING) == 0)
      t.trial_finish = std::fmax(t.trial_finish, s->window_rows[r].window_finish);
  }
}

// The spanning requirements, tested before the alternates stretched the trial, must still fit
// over the whole of it.
bool spanning_holds_fit(ProjectContext* c, SchedulerState* s) {
  for (int32_t r = 1; r <= c->resource_count; ++r) {
    const AlternateRow& row = s->alternate_rows[r];
    if ((row.kind & REQ_SPANNING) == 0 || held_in_trial(row) <= s->eps) continue;
    uint32_t flags = resource_fetch(c, r, RECORD_READ)->flags;
    Check k{r, held_in_trial(row), 0.0, 0.0, flags, requirement_trial_calendar(c, s, r)};
    if (!resource_is_constrained(flags) || !check_window(c, s, &k, s->trial.trial_start, s->trial.trial_finish))
      continue;
    if (!requirement_fits(c, s, k)) return false;
  }
  return true;
}

// The schedule of an allocated node: the row's window and kind, with the row's duration for a
// resource-driven requirement and the trial's otherwise; a spanning one gets its window when
// it is booked.
RequirementSchedule allocated_schedule(const SchedulerState* s, int32_t r) {
  const AlternateRow& row = s->alternate_rows[r];
  const WindowRow& w = s->window_rows[r];
  RequirementSchedule q{};
  bool spanning = (row.kind & REQ_SPANNING) != 0, driven = (row.kind & REQ_DRIVEN) != 0;
  q.kind = spanning ? REQ_SPANNING : driven ? REQ_DRIVEN : REQ_FIXED;
  q.duration = spanning ? MISSING_VALUE : driven ? row.duration : s->trial.trial_duration;
  q.rcs_start = spanning ? MISSING_VALUE : w.window_start;
  q.rcs_finish = spanning ? MISSING_VALUE : w.window_finish;
  q.early_start = q.early_finish = q.late_start = q.late_finish = MISSING_VALUE;
  q.ls_key = q.lf_key = MISSING_VALUE;
  return q;
}

// The allocated list: one node per resource that carries something in this trial, with its
// window when requirements have windows of their own.
int32_t build_allocated_list(ProjectContext* c, SchedulerState* s) {
  bool windows = trial_has_windows(c, s);
  int32_t head = -1;
  for (int32_t r = c->resource_count; r >= 1; --r) {
    double amount = held_in_trial(s->alternate_rows[r]);
    if (amount <= s->eps) continue;
    auto* node = static_cast<RequirementNode*>(windowed_array_append(c->requirements, RECORD_MODIFY));
    if (node == nullptr) zep_exit(c, EXIT_INTERNAL);
    *node = RequirementNode{amount, r, head};
    if (windows) *requirement_schedule(node) = allocated_schedule(s, r);
    head = windowed_array_count(c->requirements);
  }
  return head;
}

void clear_rows(ProjectContext* c, SchedulerState* s) {
  size_t rows = static_cast<size_t>(c->resource_count + 1);
  if (s->alternate_rows != nullptr) std::memset(s->alternate_rows, 0, sizeof(AlternateRow) * rows);
  if (s->window_rows != nullptr) std::memset(s->window_rows, 0, sizeof(WindowRow) * rows);
  if (s->excluded != nullptr) std::memset(s->excluded, 0, rows);
}

int32_t test_once(ProjectContext* c, SchedulerState* s) {
  int32_t fit = availability_test_requirements(c, s);
  if (s->trial.used_alternates) fit = availability_try_alternates(c, s);
  return fit;
}

// What a requirement of duration `duration` does in the trial window [start, finish): all of it,
// except in a minimum segment, which does the work of its window (on `calendar`) and leaves
// the rest to the continuation. An alternate standing in for the requirement holds this share.
double segment_share(ProjectContext* c, const SchedulerState* s, double duration, double start, double finish,
                     const CalendarDefinition* calendar) {
  if (is_missing(duration) || (s->trial.trial_flags & TRIAL_MIN_SEGMENT) == 0) return duration;
  return std::fmin(duration, std::fmax(0.0, checked_work(c, start, finish, calendar)));
}

// Tests requirement node `n` (`q`) of the trial over its window; true when it fits or is not
// tested at all (an unconstrained resource, a negligible amount, a window with nothing to hold).
bool requirement_test(ProjectContext* c, SchedulerState* s, int32_t n, const RequirementNode& q) {
  double start = 0.0, finish = 0.0;
  requirement_trial_window(c, s, n, &start, &finish);
  uint32_t flags = resource_fetch(c, q.resource, RECORD_READ)->flags;
  const CalendarDefinition* calendar = requirement_trial_calendar(c, s, q.resource);
  const HolidayEntry* holidays = calendar != nullptr ? calendar->holidays : nullptr;
  s->check = CheckGroup{start, finish, holidays, calendar, q.resource, q.amount, flags};
  if (s->alternate_rows != nullptr) {
    AlternateRow& row = s->alternate_rows[q.resource];
    row.needed = q.amount;
    if (trial_has_windows(c, s)) {
      RequirementSchedule own = *requirement_schedule(requirement_fetch(c, n, RECORD_READ));
      row.duration = segment_share(c, s, own.duration, start, finish, calendar);
      row.kind = static_cast<uint32_t>(own.kind) & (REQ_DRIVEN | REQ_SPANNING);
      s->window_rows[q.resource] = WindowRow{start, finish, holidays, calendar};
    }
  }
  Check k{q.resource, q.amount, 0.0, 0.0, flags, calendar};
  // a waiting activity extending its own hold takes what it keeps, beside what others keep
  k.beside_holds = !(s->trial.trial_state == RCS_PARTLY_ALLOCATED && requirement_is_spanning(c, n));
  bool tested = resource_is_constrained(flags) && q.amount > c->tolerance;
  if (!tested || !check_window(c, s, &k, start, finish)) return true;
  return requirement_fits(c, s, k);
}

// ---- the auxiliaries of short resources ----

// A resource that is short and has alternates does not need its auxiliaries: the alternate that
// stands in for it brings its own. Shortages without alternates then wait until the short
// resources are known, since they may be those auxiliaries.
bool auxiliaries_follow_alternates(const SchedulerState* s) {
  return s->excluded != nullptr && s->alternate_rows != nullptr;
}

// Takes what the short resources (SchedulerState.excluded) imply on their auxiliaries out of the
// trial's rows, so that neither the test nor the allocated list counts it. The stored
// requirement list is left as it is.
void release_auxiliaries(ProjectContext* c, SchedulerState* s) {
  for (int32_t n = s->trial.trial_requirements; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    n = q.next;
    if (s->excluded[q.resource] == 0) continue;
    ResourceRecord r = *resource_fetch(c, q.resource, RECORD_READ);
    for (int32_t j = 1; r.auxiliaries != nullptr && j <= c->resource_count; ++j) {
      double f = auxiliary_factor(r, j);
      if (!auxiliary_factor_counts(c, f)) continue;
      AlternateRow& row = s->alternate_rows[j];
      row.needed -= f * q.amount;
      if (std::fabs(row.needed) <= s->eps) row.needed = 0.0;
    }
  }
}

// The requirements (nodes) that were short with no alternates to turn to, tested again with what
// the short resources released; one that is still short keeps the trial from fitting.
bool shortages_released(ProjectContext* c, SchedulerState* s, const std::vector<int32_t>& nodes) {
  for (int32_t n : nodes) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    double needed = s->alternate_rows[q.resource].needed;
    bool lowered = needed < q.amount - s->eps;
    q.amount = needed;
    if (lowered && requirement_test(c, s, n, q)) continue;
    s->trial.delaying_resource = q.resource;
    return false;
  }
  return true;
}

// An independent trial places what fits of the requirements still open, each in its own window:
// a requirement with a duration that fits is marked placed and stays placed; a spanning one is
// held over the trial as far as it goes. The trial fits when it placed something (or had only
// spanning requirements left, all fitting); a spanning requirement that does not fit undoes this
// trial's placements, and once the activity holds resources it cannot go on without it: the
// loop ends as infeasible.
int32_t independent_test(ProjectContext* c, SchedulerState* s) {
  TrialGroup& t = s->trial;
  std::vector<int32_t> placed;
  int32_t open_with_duration = 0, fitted_with_duration = 0;
  bool spanning_short = false;
  t.constrained_requirements = 0;
  for (int32_t n = t.trial_requirements; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    if (!resource_is_constrained(resource_fetch(c, q.resource, RECORD_READ)->flags)) continue;
    bool spanning = requirement_is_spanning(c, at);
    if (!spanning && requirement_is_placed(c, at)) continue;
    if (!spanning) open_with_duration += 1;
    if (!requirement_test(c, s, at, q)) {
      t.delaying_resource = q.resource;
      spanning_short = spanning_short || spanning;
      continue;
    }
    t.constrained_requirements += 1;
    if (spanning) continue;
    fitted_with_duration += 1;
    if (!s->outside_summary) continue;  // placed once the summaries' holdings are settled
    requirement_mark_placed(c, at, true);
    placed.push_back(at);
  }
  bool fit = !spanning_short && (open_with_duration == 0 || fitted_with_duration > 0);
  if (spanning_short && t.trial_state == RCS_PARTLY_ALLOCATED) s->stop = 1;
  if (!fit) {
    for (int32_t n : placed) requirement_mark_placed(c, n, false);
    t.constrained_requirements = 0;
    if (t.past_delay_limit && !c->infeasdiagnostic) s->stop = 1;
  }
  return fit ? 1 : 0;
}

// Covers the short requirements with their alternates (only those `allowed` marks, when not null)
// and makes the trial's list the allocated list.
int32_t try_alternates(ProjectContext* context, SchedulerState* state, const std::vector<uint8_t>* allowed) {
  TrialGroup& t = state->trial;
  for (int32_t r = 1; r <= context->resource_count; ++r) {
    if (!state->alternate_rows[r].is_short) continue;
    if (!cover_with_alternates(context, state, r, allowed)) {
      if (t.past_delay_limit && t.supplementary_now && !context->infeasdiagnostic) state->stop = 1;
      return 0;
    }
  }
  t.constrained_requirements = t.requirements_open;
  if (trial_has_windows(context, state)) {
    settle_trial_finish(context, state);
    if (!spanning_holds_fit(context, state)) return 0;
  }
  t.trial_requirements = build_allocated_list(context, state);
  return 1;
}

// ---- a continuation goes on with the alternates its segment held ----

// The amounts per resource (1..resource_count) that the record a continuation was split from
// holds by its allocation; empty when that record ran on its own resources.
std::vector<double> origin_allocation(ProjectContext* c, const SchedulerState* s) {
  std::vector<double> held;
  int32_t origin = activity_get(c, s->trial_activity, RECORD_READ)->split_block.origin;
  if (origin <= 0) return held;
  int32_t list = activity_get(c, origin, RECORD_READ)->ressched_block.allocated;
  if (list <= 0) return held;
  held.assign(static_cast<size_t>(c->resource_count) + 1, 0.0);
  for (int32_t n = list; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    held[static_cast<size_t>(q.resource)] += q.amount;
    n = q.next;
  }
  return held;
}

// Whether requirement `q` was carried by alternates in the segment before: its resource did not
// hold it there, some of its alternates did. Marks those alternates in `allowed`.
bool carried_by_alternates(ProjectContext* c, const SchedulerState* s, const RequirementNode& q,
                           const std::vector<double>& held, std::vector<uint8_t>* allowed) {
  if (held[static_cast<size_t>(q.resource)] >= q.amount - s->eps) return false;
  ResourceRecord r = *resource_fetch(c, q.resource, RECORD_READ);
  bool carried = false;
  for (int32_t i = 0; i < r.alternate_count; ++i) {
    size_t alternate = static_cast<size_t>(r.alternates[i].resource);
    if (held[alternate] <= s->eps) continue;
    (*allowed)[alternate] = 1;
    carried = true;
  }
  return carried;
}

// The trial of a continuation on the alternates its segment held: each requirement they carried
// goes to them again (at their rate, for the work left), the others to their own resources.
int32_t test_held_alternates(ProjectContext* c, SchedulerState* s) {
  TrialGroup& t = s->trial;
  std::vector<double> held = origin_allocation(c, s);
  if (held.empty()) return 0;
  std::vector<uint8_t> allowed(held.size(), 0);
  std::vector<int32_t> waiting;  // short on their own resources
  for (int32_t n = t.trial_requirements; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    bool fits = requirement_test(c, s, at, q);
    if (carried_by_alternates(c, s, q, held, &allowed)) {
      s->alternate_rows[q.resource].is_short = 1;
      if (s->excluded != nullptr) s->excluded[q.resource] = 1;
      t.used_alternates = 1;
    } else if (!fits) {
      waiting.push_back(at);
    }
  }
  if (!t.used_alternates) return 0;
  if (s->excluded != nullptr) release_auxiliaries(c, s);
  if (!shortages_released(c, s, waiting)) return 0;
  return try_alternates(c, s, &allowed);
}

bool continues_on_alternates(ProjectContext* c, const SchedulerState* s) {
  const TrialGroup& t = s->trial;
  bool continuation = (t.trial_flags & ACT_CONTINUATION) != 0 && (t.trial_flags & ACT_SUMMARY) == 0;
  return continuation && s->phase == SCHED_PHASE_MAIN && trial_has_windows(c, s) && s->alternate_rows != nullptr &&
         c->res_alternates && t.supplementary_allowed && !t.independent_trial;
}

// A continuation whose segment ran on alternates goes on with them when they fit; otherwise the
// trial is left as it was, to be tried as any trial.
int32_t test_held_first(ProjectContext* c, SchedulerState* s) {
  if (!continues_on_alternates(c, s)) return 0;
  TrialGroup before = s->trial;
  uint8_t stop = s->stop;
  if (test_held_alternates(c, s)) return 1;
  s->trial = before;
  s->stop = stop;
  clear_rows(c, s);
  return 0;
}

}  // namespace

namespace {

// Whether setting up a trial of `a` at `time` changes the record: a splittable activity past its
// delay limit stops being splittable, a continuation may become a segment of its own, and the
// requirements' own windows may move the start.
bool trial_setup_changes(const ProjectContext* c, const SchedulerState* s, const ActivityRecord& a, double time) {
  bool summary = (a.flags & ACT_SUMMARY) != 0;
  if (c->req_schedules && !summary) return true;
  if (s->phase != SCHED_PHASE_MAIN) return false;
  if ((a.flags & ACT_CONTINUATION) != 0) return true;
  return (a.flags & ACT_SPLITTABLE) != 0 && time + s->tol >= a.ressched_block.delay_key;
}

// The part of the trial set-up read from the record before any change to it.
void begin_trial(ProjectContext* c, SchedulerState* s, int32_t activity, const ActivityRecord& a, double time) {
  const ResourceSchedBlock& block = a.ressched_block;
  bool summary = (a.flags & ACT_SUMMARY) != 0;
  TrialGroup& t = s->trial;
  s->trial_activity = activity;
  t = TrialGroup{};
  t.trial_calendar = a.calendar;
  t.trial_holidays = a.calendar != nullptr ? a.calendar->holidays : nullptr;
  t.trial_rate = MISSING_VALUE;
  t.trial_requirements = summary ? -1 : block.requested;
  t.trial_delay_key = block.delay_key;
  t.trial_state = a.rcs_state;
  t.requirements_open = summary ? 0 : block.requirement_count;
  t.trial_milestone = duration_is_zero(c, a.effective_duration) ? 1 : 0;
  t.independent_trial = c->independentalloc && !summary && !t.trial_milestone;
  t.trial_start = block.rcs_start;
  if (s->phase == SCHED_PHASE_MAIN) t.past_delay_limit = time + s->tol >= block.delay_key;
}

// The part of the trial set-up read from the record as the set-up leaves it.
void end_trial(ProjectContext* c, SchedulerState* s, const ActivityRecord& a) {
  TrialGroup& t = s->trial;
  t.trial_flags = a.flags;
  set_window(c, s, a);
  t.segment_finish = t.trial_finish;
  trial_count_requirements(c, s);
}

}  // namespace

// Most trials leave the record as it is: they are set up from the record in place, without
// copying it (the requirement and resource accesses of the set-up leave the activity array
// alone). The others work on a copy written back at the end.
void rcs_trial_setup(ProjectContext* context, SchedulerState* state, int32_t activity, double time) {
  const ActivityRecord* record = activity_get(context, activity, RECORD_READ);
  if (!trial_setup_changes(context, state, *record, time)) {
    begin_trial(context, state, activity, *record, time);
    end_trial(context, state, *record);
    return;
  }
  ActivityRecord a = activity_load(context, activity);
  begin_trial(context, state, activity, a, time);
  if (state->phase == SCHED_PHASE_MAIN) {
    if (state->trial.past_delay_limit) a.flags &= ~ACT_SPLITTABLE;
    number_after_gap(context, state, &a);
  }
  end_trial(context, state, a);
  start_with_requirements(context, state, &a);
  activity_store(context, activity, a);
}

int32_t availability_test_spanning(ProjectContext* context, SchedulerState* state) {
  for (int32_t n = state->trial.trial_requirements; n > 0;) {
    RequirementNode q = *requirement_fetch(context, n, RECORD_READ);
    int32_t at = n;
    n = q.next;
    if (!requirement_is_spanning(context, at) || requirement_test(context, state, at, q)) continue;
    state->trial.delaying_resource = q.resource;
    return 0;
  }
  return 1;
}

int32_t availability_test(ProjectContext* context, SchedulerState* state) {
  TrialGroup& t = state->trial;
  ActivityRecord* record = activity_get(context, state->trial_activity, RECORD_MODIFY);
  if (record->ressched_block.first_try == DBL_MAX) record->ressched_block.first_try = record->ressched_block.rcs_start;
  bool waits_for_delay = !t.past_delay_limit && context->options->awaitdelay && t.trial_delay_key != DBL_MAX;
  t.supplementary_allowed = waits_for_delay ? 0 : 1;
  t.used_alternates = 0;
  clear_rows(context, state);
  t.supplementary_now = context->altbeforesup ? 0 : t.supplementary_allowed;
  int32_t fit = test_held_first(context, state);
  if (!fit) fit = test_once(context, state);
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
  if ((zero_window && !context->options->milestoneresource) || t.trial_requirements <= 0) {
    t.constrained_requirements = t.requirements_open;
    return 1;
  }
  if (t.independent_trial && state->phase == SCHED_PHASE_MAIN) return independent_test(context, state);
  bool fit = true;
  bool shortages_wait = auxiliaries_follow_alternates(state);
  std::vector<int32_t> waiting;  // short without alternates: maybe auxiliaries of a short resource
  for (int32_t n = t.trial_requirements; n > 0 && fit;) {
    RequirementNode q = *requirement_fetch(context, n, RECORD_READ);
    int32_t at = n;
    bool fits = requirement_test(context, state, n, q);
    n = q.next;
    if (fits) continue;
    t.delaying_resource = q.resource;
    if (may_use_alternates(context, state, q.resource)) {
      state->alternate_rows[q.resource].is_short = 1;
      if (state->excluded != nullptr) state->excluded[q.resource] = 1;
      t.used_alternates = 1;
    } else if (shortages_wait) {
      waiting.push_back(at);
    } else {
      fit = false;
    }
  }
  if (fit && t.used_alternates && state->excluded != nullptr) release_auxiliaries(context, state);
  if (fit && !waiting.empty()) {
    if (!t.used_alternates) t.delaying_resource = requirement_fetch(context, waiting.front(), RECORD_READ)->resource;
    fit = t.used_alternates && shortages_released(context, state, waiting);
  }
  if (!fit) t.used_alternates = 0;  // a shortage without alternates decides alone
  if (fit && !t.used_alternates) t.constrained_requirements = t.requirements_open;
  if (!fit && t.past_delay_limit && !context->infeasdiagnostic) state->stop = 1;
  return fit && !t.used_alternates ? 1 : 0;
}

int32_t availability_try_alternates(ProjectContext* context, SchedulerState* state) {
  return try_alternates(context, state, nullptr);
}

}  // namespace zep

// Implements the period writer of RESOURCEOUT= (see usage_period_writer.h).
//
// Two tolerances are at work: `tol` (TIME_TOLERANCE x the finish offset) for grid and interval
// bounds, `eps` (ProjectContext.tolerance) for tests of a date against a grid point. Durations
// are taken in the run's interval on a calendar with its own holidays; a null calendar means
// plain arithmetic.
#include "output/usage_period_writer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/holiday_arithmetic.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "output/usage_data_set.h"
#include "output/usage_grid.h"
#include "output/usage_profiles.h"
#include "output/written_values.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kReplenishableMask = RES_REPLENISHABLE | RES_REPLENISHABLE_UNLIMITED;

// What the writer needs of a resource, read once per pass.
struct ResourceFacts {
  uint32_t flags = 0;
  const CalendarDefinition* calendar = nullptr;
  int32_t head = -1;    // first point of the primary list
  int32_t cursor = -1;  // point in force at the current grid point (-1 none yet)
};

// How a requirement counts, for amount V on resource r.
enum class Use { spread, at_start, at_finish };

struct Requirement {
  int32_t resource;
  Use use;
  double rate;    // W: the addend of rate use
  double amount;  // amt: the addend of amount use
  double value;   // V itself, or 0 for a use-at-start (at-finish) piece other than the first (last)
  bool own;       // scheduled on its own: own dates and calendar
  RequirementSchedule schedule;
  const CalendarDefinition* calendar;
};

struct Writer {
  ProjectContext* c;
  UsageOutputState* s;
  double tol;
  double eps;
  std::vector<ResourceFacts> resources;  // by resource index (0 unused)
  UsageGrid grid;                        // hands out the grid points in order
  int32_t step;                          // counted from 1
};

// What processing an active entry found for one of its kinds.
struct KindState {
  bool counts = false;  // the interval adds amounts this period
  bool runs = false;    // the interval runs on past the grid point
  double overlap = 0;   // its duration within the period
};

double duration_on(const ProjectContext* c, const CalendarDefinition* calendar, double a, double b) {
  return calendar_duration_with_holidays(c->calendar.interval_code, a, b, calendar, holidays_of(calendar));
}

bool consumable(uint32_t flags) { return resource_is_consumable(flags); }

// ---- set-up ----

void resources_read(Writer& w) {
  w.resources.assign(static_cast<size_t>(w.c->resource_count) + 1, ResourceFacts{});
  for (int32_t i = 1; i <= w.c->resource_count; ++i) {
    const ResourceRecord* r = resource_fetch(w.c, i, RECORD_READ);
    w.resources[static_cast<size_t>(i)] = ResourceFacts{r->flags, r->calendar, r->primary_head_saved, -1};
  }
}

void values_bind(Writer& w) {
  ProjectContext* c = w.c;
  UsageOutputState* s = w.s;
  UsageValueBlocks blocks = usage_value_blocks(c);
  s->ess_values = blocks.ess;
  s->lss_values = blocks.lss;
  s->rcs_values = blocks.rcs;
  s->avl_values = blocks.avl;
  s->consumed_values = blocks.consumed;
  if (s->early != nullptr) s->early->values = blocks.ess;
  if (s->late != nullptr) s->late->values = blocks.lss;
  if (s->rcs != nullptr) s->rcs->values = blocks.rcs;
}

void values_clear(Writer& w) {
  ProjectContext* c = w.c;
  int32_t n = c->resource_count;
  for (double* block : {w.s->ess_values, w.s->lss_values, w.s->rcs_values, w.s->avl_values, w.s->consumed_values})
    if (block != nullptr) std::fill(block, block + n, 0.0);
  if (w.s->avl_values == nullptr) return;
  for (int32_t i = 1; i <= n; ++i)
    if (resource_is_unlimited(w.resources[static_cast<size_t>(i)].flags)) w.s->avl_values[i - 1] = MISSING_VALUE;
}

double smallest_pending(const UsageOutputState* s) {
  double next = DBL_MAX;
  for (const UsageIntervalList* list : {s->early, s->late, s->rcs})
    if (list != nullptr) next = std::min(next, list->next_start);
  return next;
}

// One step on from t: the end of the periods in amount mode, one step after the last date.
double grid_add(const Writer& w, double t) {
  return calendar_add_with_holidays(w.c->stepint_code, t, w.c->stepsize, w.s->calendar, w.s->holidays, CALENDAR_START);
}

// ---- resources at the grid point ----

// A resource with its own calendar works in the period when the calendar has work in it.
bool resource_works(const Writer& w, int32_t r) {
  const ResourceFacts& facts = w.resources[static_cast<size_t>(r)];
  if (!w.c->res_calendars || facts.calendar == nullptr) return true;
  return duration_on(w.c, facts.calendar, w.s->period_end, w.s->next_end) > w.tol;
}

Requirement requirement_of(const Writer& w, const ActivityRecord& a, RequirementNode* node, bool first_piece,
                           bool last_piece) {
  const ProjectContext* c = w.c;
  Requirement q{};
  q.resource = node->resource;
  uint32_t flags = w.resources[static_cast<size_t>(q.resource)].flags;
  double v = node->amount;
  q.use = Use::spread;
  q.rate = v;
  q.value = v;
  if (consumable(flags)) {
    if (c->options->milestoneresource && std::fabs(a.effective_duration) <= w.eps) {
      q.use = Use::at_start;
    } else if ((flags & RES_USE_AT_START) != 0) {
      q.use = Use::at_start;
      q.value = first_piece ? v : 0.0;
    } else if ((flags & RES_USE_AT_FINISH) != 0) {
      q.use = Use::at_finish;
      q.value = last_piece ? v : 0.0;
    } else {
      q.rate = v / c->interval_length;
    }
  }
  q.amount = q.value;
  if (!consumable(flags) && std::fabs(c->usage_unit_length - 1.0) > w.eps) q.amount = q.value / c->usage_unit_length;
  if (c->req_schedules && (a.flags & ACT_REQ_SCHEDULES) != 0) {
    q.schedule = *requirement_schedule(node);
    q.own = (q.schedule.kind & (REQ_FIXED | REQ_DRIVEN)) != 0;
    const CalendarDefinition* own = w.resources[static_cast<size_t>(q.resource)].calendar;
    q.calendar = own != nullptr ? own : a.calendar;
  }
  return q;
}

// ---- adding to a slot ----

bool in_period(const Writer& w, double date) {
  return w.s->period_start - w.eps <= date && date <= w.s->period_end - w.eps;
}

void usage_add_period_amount(const Writer& w, double amount, double start, double finish, double overlap, double* slot,
                             Use use) {
  if (use == Use::at_start) {
    if (in_period(w, start)) *slot += amount;
  } else if (use == Use::at_finish) {
    if (in_period(w, finish)) *slot += amount;
  } else {
    *slot += overlap * amount;
  }
}

void usage_add_period_amount_on_calendar(const Writer& w, double amount, double start, double finish,
                                         const CalendarDefinition* calendar, double* slot, Use use) {
  if (use != Use::spread) {
    usage_add_period_amount(w, amount, start, finish, 0.0, slot, use);
    return;
  }
  double d = duration_on(w.c, calendar, std::max(start, w.s->period_start), std::min(finish, w.s->period_end));
  if (d > w.tol) *slot += d * amount;
}

// Adds an amount of requirement q with the activity's dates (start, finish) and the
// requirement's own dates (own_start, own_finish) when it has its own schedule.
void add_requirement_amount(const Writer& w, const Requirement& q, double amount, double start, double finish,
                            double own_start, double own_finish, double overlap, double* slot) {
  if (q.own)
    usage_add_period_amount_on_calendar(w, amount, own_start, own_finish, q.calendar, slot, q.use);
  else
    usage_add_period_amount(w, amount, start, finish, overlap, slot, q.use);
}

// The rate test at the grid point for dates (start, finish).
bool point_holds(const Writer& w, Use use, double start, double finish) {
  double t = w.s->period_end;
  if (use == Use::at_start) return std::fabs(start - t) <= w.eps;
  if (use == Use::at_finish) return std::fabs(finish - t) <= w.eps;
  return finish >= t + w.tol;
}

bool within(double point, double start, double finish) { return start <= point && point <= finish; }

// The rate test for a requirement: the activity's dates (start, finish), or its own dates when
// it has its own schedule; a spread one then also needs the activity running past the grid
// point and the point within its own window.
bool requirement_point_holds(const Writer& w, const Requirement& q, double start, double finish, double own_start,
                             double own_finish) {
  if (!q.own) return point_holds(w, q.use, start, finish);
  if (q.use != Use::spread) return point_holds(w, q.use, own_start, own_finish);
  double point = w.s->period_end + w.tol;
  return finish >= point && within(point, own_start, own_finish);
}

// ---- one active entry ----

// Early or late: whether the interval counts or runs on, clearing its kind once it has ended.
KindState kind_state(const Writer& w, const ActivityRecord& a, int32_t* kinds, int32_t kind, double start,
                     double finish) {
  KindState k;
  if ((*kinds & kind) == 0) return k;
  if (w.s->cumulative_mode || w.s->amount_mode) {
    k.counts = true;
    k.overlap = duration_on(w.c, a.calendar, std::max(start, w.s->period_start), std::min(finish, w.s->period_end));
  }
  if (w.s->period_end >= finish + w.tol)
    *kinds &= ~kind;
  else
    k.runs = true;
  return k;
}

int32_t list_head(int32_t head) { return head > 0 ? head : -1; }

// The dates of one schedule for a requirement: the activity's and, with its own schedule, the
// requirement's.
struct ScheduleDates {
  double start;
  double finish;
  double own_start;
  double own_finish;
};

// Adds requirement q under one early or late schedule to `values`: its amount within the
// period when the interval counts for amounts, else its rate when the interval runs on.
void schedule_usage(const Writer& w, const Requirement& q, const KindState& k, const ScheduleDates& d, double* values) {
  bool amounts = consumable(w.resources[static_cast<size_t>(q.resource)].flags) || w.s->amount_mode;
  double* slot = &values[q.resource - 1];
  if (k.counts && amounts) {
    add_requirement_amount(w, q, q.amount, d.start, d.finish, d.own_start, d.own_finish, k.overlap, slot);
  } else if (k.runs && resource_works(w, q.resource) &&
             requirement_point_holds(w, q, d.start, d.finish, d.own_start, d.own_finish)) {
    *slot += q.rate;
  }
}

void early_late_usage(const Writer& w, const ActivityRecord& a, const UsageActiveEntry& e, const KindState& early,
                      const KindState& late, bool first_piece, bool last_piece) {
  UsageOutputState* s = w.s;
  for (int32_t n = list_head(a.ressched_block.requested); n != -1;) {
    RequirementNode* node = requirement_fetch(w.c, n, RECORD_READ);
    Requirement q = requirement_of(w, a, node, first_piece, last_piece);
    n = node->next;
    const RequirementSchedule& own = q.schedule;
    if (s->ess_values != nullptr)
      schedule_usage(w, q, early, {e.early_start, e.early_finish, own.early_start, own.early_finish}, s->ess_values);
    if (s->lss_values != nullptr)
      schedule_usage(w, q, late, {e.late_start, e.late_finish, own.late_start, own.late_finish}, s->lss_values);
  }
}

// The window in which a resource-constrained requirement with its own schedule is in use: the
// activity's own when a split activity books a resource-driven requirement, else the
// requirement's.
void rcs_window(const ActivityRecord& a, const Requirement& q, double* start, double* finish) {
  const ResourceSchedBlock& b = a.ressched_block;
  bool split_driven = (a.flags & ACT_SPLIT) != 0 && list_head(b.allocated) != -1 && (q.schedule.kind & REQ_DRIVEN) != 0;
  *start = split_driven ? b.rcs_start : q.schedule.rcs_start;
  *finish = split_driven ? b.rcs_finish : q.schedule.rcs_finish;
}

void rcs_usage(const Writer& w, const ActivityRecord& a, const UsageActiveEntry& e, const KindState& rcs, bool track,
               bool first_piece, bool last_piece) {
  UsageOutputState* s = w.s;
  const ResourceSchedBlock& b = a.ressched_block;
  int32_t head = list_head(b.allocated) != -1 ? b.allocated : list_head(b.requested);
  for (int32_t n = head; n != -1;) {
    RequirementNode* node = requirement_fetch(w.c, n, RECORD_READ);
    Requirement q = requirement_of(w, a, node, first_piece, last_piece);
    n = node->next;
    bool is_consumable = consumable(w.resources[static_cast<size_t>(q.resource)].flags);
    size_t slot = static_cast<size_t>(q.resource - 1);
    if (rcs.counts && (is_consumable || s->amount_mode)) {
      add_requirement_amount(w, q, q.amount, e.rcs_start, e.rcs_finish, q.schedule.rcs_start, q.schedule.rcs_finish,
                             rcs.overlap, &s->rcs_values[slot]);
    } else if (rcs.runs && resource_works(w, q.resource)) {
      bool holds = false;
      if (q.own && q.use == Use::spread) {
        double start = 0;
        double finish = 0;
        rcs_window(a, q, &start, &finish);
        double point = s->period_end + w.tol;
        holds = e.rcs_finish >= point && within(point, start, finish);
      } else {
        holds = requirement_point_holds(w, q, e.rcs_start, e.rcs_finish, q.schedule.rcs_start, q.schedule.rcs_finish);
      }
      if (holds) s->rcs_values[slot] += q.rate;
    }
    if (track && is_consumable) {
      add_requirement_amount(w, q, q.value, e.rcs_start, e.rcs_finish, q.schedule.rcs_start, q.schedule.rcs_finish,
                             rcs.overlap, &s->consumed_values[slot]);
    }
  }
}

// Processes activity `a` of entry `e`; its usage flags lose the kinds that have ended.
void entry_process(const Writer& w, ActivityRecord* a, const UsageActiveEntry& e) {
  ProjectContext* c = w.c;
  UsageOutputState* s = w.s;
  int32_t kinds = a->ressched_block.usage_flags;
  bool first_piece = !c->splitting || a->split_block.origin == 0;
  bool last_piece = !c->splitting || a->split_block.last_segment == 0;
  KindState early = kind_state(w, *a, &kinds, USAGE_EARLY, e.early_start, e.early_finish);
  KindState late = kind_state(w, *a, &kinds, USAGE_LATE, e.late_start, e.late_finish);
  KindState rcs;
  bool track = false;
  if ((kinds & USAGE_RCS) != 0) {
    bool placed = c->options->inclunsched || a->rcs_state != RCS_UNPLACED;
    bool amounts = s->cumulative_mode || s->amount_mode;
    rcs.counts = placed && amounts;
    if (s->period_end >= e.rcs_finish + w.tol)
      kinds &= ~USAGE_RCS;
    else
      rcs.runs = placed;
    track = placed && c->avl_profile && !s->cumulative_mode;
    if (rcs.counts || track)
      rcs.overlap =
          duration_on(c, a->calendar, std::max(e.rcs_start, s->period_start), std::min(e.rcs_finish, s->period_end));
  }
  a->ressched_block.usage_flags = kinds;
  if (c->options->ess_profile || c->options->lss_profile)
    early_late_usage(w, *a, e, early, late, first_piece, last_piece);
  if (s->rcs_values != nullptr && (rcs.counts || rcs.runs || track))
    rcs_usage(w, *a, e, rcs, track, first_piece, last_piece);
}

UsageActiveEntry* entry_at(const Writer& w, int32_t index) {
  auto* entry = static_cast<UsageActiveEntry*>(windowed_array_get(w.s->active, index, WA_READ | WA_MODIFY));
  if (entry == nullptr) zep_exit(w.c, EXIT_INTERNAL);
  return entry;
}

ActivityRecord* activity_fetch(const Writer& w, int32_t index) {
  ActivityRecord* a = activity_at(w.c->activities, index, RECORD_MODIFY);
  if (a == nullptr) zep_exit(w.c, EXIT_INTERNAL);
  return a;
}

// Processes every active entry; an entry whose activity has no active kind left goes to the
// free list.
void entries_process(const Writer& w) {
  UsageOutputState* s = w.s;
  int32_t previous = -1;
  for (int32_t index = s->active_head; index != -1;) {
    UsageActiveEntry e = *entry_at(w, index);
    ActivityRecord* a = activity_fetch(w, e.activity);
    entry_process(w, a, e);
    bool ended = a->ressched_block.usage_flags == 0;
    if (ended) a->ressched_block.usage_entry = -1;
    int32_t next = e.next;
    if (ended) {
      if (previous == -1)
        s->active_head = next;
      else
        entry_at(w, previous)->next = next;
      entry_at(w, index)->next = s->free_head;
      s->free_head = index;
    } else {
      previous = index;
    }
    index = next;
  }
}

// ---- activation ----

// Gives activity `a` an entry (its own while it has one) and records the interval of `kind`.
void usage_active_entry_set(const Writer& w, const UsageInterval& interval, int32_t kind, ActivityRecord* a) {
  UsageOutputState* s = w.s;
  ResourceSchedBlock& b = a->ressched_block;
  int32_t index = b.usage_entry;
  UsageActiveEntry* entry = nullptr;
  if (b.usage_flags == 0) {
    if (s->free_head != -1) {
      index = s->free_head;
      entry = entry_at(w, index);
      s->free_head = entry->next;
    } else {
      entry = static_cast<UsageActiveEntry*>(windowed_array_append(s->active, WA_SEQUENTIAL));
      if (entry == nullptr) zep_exit(w.c, EXIT_INTERNAL);
      index = s->active->count;
    }
    *entry = UsageActiveEntry{};
    entry->activity = interval.activity;
    entry->next = s->active_head;
    s->active_head = index;
    b.usage_entry = index;
  } else {
    entry = entry_at(w, index);
  }
  b.usage_flags |= kind;
  if (kind == USAGE_EARLY) {
    entry->early_start = interval.start;
    entry->early_finish = interval.finish;
  } else if (kind == USAGE_LATE) {
    entry->late_start = interval.start;
    entry->late_finish = interval.finish;
  } else {
    entry->rcs_start = interval.start;
    entry->rcs_finish = interval.finish;
  }
}

// An interval that ended within the period is counted at once, without an entry.
void interval_count_at_once(const Writer& w, const UsageIntervalList* list, const UsageInterval& interval,
                            const ActivityRecord& a, bool track) {
  UsageOutputState* s = w.s;
  double d = duration_on(w.c, a.calendar, interval.start, interval.finish);
  const ResourceSchedBlock& b = a.ressched_block;
  int32_t head = list_head(b.requested);
  if (list->kind == USAGE_RCS && list_head(b.allocated) != -1) head = b.allocated;
  for (int32_t n = head; n != -1;) {
    RequirementNode* node = requirement_fetch(w.c, n, RECORD_READ);
    int32_t r = node->resource;
    double amount = node->amount;
    double multiplier = d;
    uint32_t flags = w.resources[static_cast<size_t>(r)].flags;
    if ((flags & RES_USE_AT_MASK) != 0)
      multiplier = 1.0;
    else if (w.c->req_schedules && (a.flags & ACT_REQ_SCHEDULES) != 0 &&
             !is_missing(requirement_schedule(node)->duration))
      multiplier = requirement_schedule(node)->duration;
    n = node->next;
    size_t slot = static_cast<size_t>(r - 1);
    if ((s->cumulative_mode && consumable(flags)) || s->amount_mode) list->values[slot] += amount * multiplier;
    if (track && consumable(flags)) s->consumed_values[slot] += amount * multiplier;
  }
}

void interval_activate(const Writer& w, UsageIntervalList* list, const UsageInterval& interval, bool track) {
  ProjectContext* c = w.c;
  UsageOutputState* s = w.s;
  double t = s->period_end;
  if (is_missing(interval.start) || is_missing(interval.finish)) return;  // not in this schedule
  ActivityRecord* a = activity_fetch(w, interval.activity);
  bool segment = (a->flags & ACT_SEGMENT) != 0;
  if (c->options->milestoneresource && !segment && std::fabs(a->effective_duration) <= w.eps) {
    usage_active_entry_set(w, interval, list->kind, a);
  } else if (interval.finish > t + w.tol) {
    if (!segment) usage_active_entry_set(w, interval, list->kind, a);
  } else if (!segment && (s->cumulative_mode || s->amount_mode || track)) {
    if (a->ressched_block.usage_flags != 0)
      usage_active_entry_set(w, interval, list->kind, a);
    else
      interval_count_at_once(w, list, interval, *a, track);
  }
}

UsageInterval interval_at(const Writer& w, UsageIntervalList* list, int32_t index) {
  auto* interval = static_cast<UsageInterval*>(windowed_array_get(list->intervals, index, WA_READ | WA_SEQUENTIAL));
  if (interval == nullptr) zep_exit(w.c, EXIT_INTERNAL);
  return *interval;
}

// Takes the intervals of `list` that start by the grid point.
void usage_activate_intervals(const Writer& w, UsageIntervalList* list) {
  UsageOutputState* s = w.s;
  double limit = s->period_end + w.tol;
  if (list == nullptr || list->kind == 0 || list->next_start > limit) return;
  bool track = !s->cumulative_mode && list->kind == USAGE_RCS && w.c->avl_profile;
  int32_t index = list->cursor;
  while (index <= list->count) {
    UsageInterval interval = interval_at(w, list, index);
    if (interval.start > limit) break;
    interval_activate(w, list, interval, track);
    ++index;
    if (index > list->count) {
      list->next_start = DBL_MAX;
      list->kind = 0;
      break;
    }
    list->next_start = interval_at(w, list, index).start;
  }
  list->cursor = index;
}

// ---- available levels ----

AvailabilityPoint point_at(const Writer& w, int32_t index) {
  auto* point = static_cast<AvailabilityPoint*>(windowed_array_get(w.s->snapshot, index, WA_READ));
  if (point == nullptr) zep_exit(w.c, EXIT_INTERNAL);
  return *point;
}

int32_t point_after(const Writer& w, const ResourceFacts& facts, int32_t point) {
  if (w.s->snapshot == nullptr) return -1;
  return point == -1 ? facts.head : point_at(w, point).next;
}

// The calendar whose work time the availability of a resource is counted in: its own, else
// DEFAULT's, on which the activities that name no calendar work and their usage is counted (null
// without calendars: plain arithmetic). So a resource without a calendar of its own offers
// nothing over a weekend in which nothing can use it, not its level times the days of rest.
const CalendarDefinition* availability_calendar(const Writer& w, const ResourceFacts& facts) {
  if (facts.calendar != nullptr) return facts.calendar;
  const CalendarEntry* list = w.c->calendar.calendar_list;
  return list != nullptr ? list->definition : nullptr;
}

// The availability over [period_end, next_end] in usage units, each stretch weighted by the
// level in force.
double available_amount(const Writer& w, const ResourceFacts& facts, double level, int32_t next) {
  const CalendarDefinition* calendar = availability_calendar(w, facts);
  double from = w.s->period_end;
  double total = 0;
  while (next != -1) {
    AvailabilityPoint p = point_at(w, next);
    if (p.date > w.s->next_end + w.tol) break;
    total += level * duration_on(w.c, calendar, from, p.date) / w.c->usage_unit_length;
    from = p.date;
    level = p.level;
    next = p.next;
  }
  return total + level * duration_on(w.c, calendar, from, w.s->next_end) / w.c->usage_unit_length;
}

void usage_available_levels(Writer& w, bool full) {
  ProjectContext* c = w.c;
  UsageOutputState* s = w.s;
  double limit = s->period_end + w.tol;
  for (int32_t k = 0; k < c->found_resource_count; ++k) {
    int32_t r = c->found_resources[k];
    ResourceFacts& facts = w.resources[static_cast<size_t>(r)];
    int32_t next = point_after(w, facts, facts.cursor);
    while (next != -1 && point_at(w, next).date <= limit) {
      facts.cursor = next;
      next = point_after(w, facts, next);
    }
    double level = facts.cursor != -1 ? point_at(w, facts.cursor).level : 0.0;
    size_t slot = static_cast<size_t>(r - 1);
    double& avl = s->avl_values[slot];
    if ((facts.flags & (RES_REPLENISHABLE | RES_CONSUMABLE)) == 0) continue;
    if ((facts.flags & kReplenishableMask) != 0) {
      if (!s->amount_mode)
        avl = resource_works(w, r) ? level - s->rcs_values[slot] : 0.0;
      else if (!full)
        avl -= s->rcs_values[slot];
      else
        avl = available_amount(w, facts, level, point_after(w, facts, facts.cursor));
    } else if (full) {
      avl = level - s->consumed_values[slot];
    }
  }
}

// ---- one step ----

// A usage value settled on its own scale. The usage of a consumable resource spread over its
// activity is, in rate mode, its rate per time unit of the values: per second in a run counted
// in seconds, so that 10 a day is 10/86400. Settled on the grid of amounts it would keep six
// digits of that; it is settled as the rate per duration unit it stands for (10 a day) and
// brought back, and keeps every digit. A consumable used whole at the start or the finish shows
// the amounts themselves (requirement_of), which are settled as they are: scaled to a step of a
// day in a run of hours, 2.5 would come back as 2.500000008.
double usage_settled(const Writer& w, int32_t resource, double value) {
  const double per_unit = w.c->interval_length * w.c->unit_length;
  const bool rate = !w.s->cumulative_mode && !w.s->amount_mode;
  const uint32_t flags = w.resources[static_cast<size_t>(resource)].flags;
  const bool spread = (flags & (RES_USE_AT_START | RES_USE_AT_FINISH)) == 0;
  if (!rate || !consumable(flags) || !spread || per_unit == 1.0) return settle_amount(value);
  return settle_amount(value * per_unit) / per_unit;
}

// The amounts of the row are settled where they are kept, so that what is written is what a
// person reads and the sums carried to the next step (cumulative usage, amounts available)
// carry no rounding of their own forward.
void amounts_settle(const Writer& w) {
  int32_t n = w.c->resource_count;
  for (double* block : {w.s->ess_values, w.s->lss_values, w.s->rcs_values}) {
    if (block == nullptr) continue;
    for (int32_t i = 0; i < n; ++i) block[i] = usage_settled(w, i + 1, block[i]);
  }
  if (w.s->avl_values == nullptr) return;
  for (int32_t i = 0; i < n; ++i) w.s->avl_values[i] = settle_amount(w.s->avl_values[i]);
}

// _TIME_ as written: a time of a run counted in days in whole seconds within the tolerance, as
// the schedule's dates are, in seconds when dates are written as datetimes; other runs' times as
// they are.
double usage_time_written(const ProjectContext* c, double time) {
  if (c->output_datetime) return day_time_in_seconds(time, c->tolerance);
  return c->time_unit_kind == TIME_UNIT_DAYS ? day_date_in_whole_seconds(time, c->tolerance) : time;
}

void row_write(const Writer& w) {
  ProjectContext* c = w.c;
  UsageOutputState* s = w.s;
  amounts_settle(w);
  c->usage_time_value = usage_time_written(c, s->amount_mode ? s->period_start : s->period_end);
  if (host_ds_transfer_out(static_cast<QorTransfer*>(c->resout_list), nullptr) < 0) zep_exit(c, EXIT_IO);
  if (host_ds_append(c->resout_ds) < 0) zep_exit(c, EXIT_IO);
}

// Outside cumulative mode every usage slot starts the next step at 0; in cumulative mode only
// those of replenishable resources, so that consumable usage adds up.
void usage_clear(const Writer& w) {
  int32_t n = w.c->resource_count;
  for (double* block : {w.s->ess_values, w.s->lss_values, w.s->rcs_values}) {
    if (block == nullptr) continue;
    for (int32_t i = 1; i <= n; ++i)
      if (!w.s->cumulative_mode || (w.resources[static_cast<size_t>(i)].flags & kReplenishableMask) != 0)
        block[i - 1] = 0.0;
  }
}

void step_run(Writer& w) {
  ProjectContext* c = w.c;
  UsageOutputState* s = w.s;
  s->period_start = s->period_end;
  s->period_end = s->next_end;
  s->next_end = w.grid.next();
  if (s->next_pending <= s->period_end + w.tol) {
    if (c->options->ess_profile) usage_activate_intervals(w, s->early);
    if (c->options->lss_profile) usage_activate_intervals(w, s->late);
    if (c->rcs_profile || c->avl_profile) usage_activate_intervals(w, s->rcs);
  }
  entries_process(w);
  if (c->avl_profile) usage_available_levels(w, !s->amount_mode);
  if (!(w.step == 1 && s->amount_mode)) row_write(w);
  if (s->amount_mode && c->avl_profile) usage_available_levels(w, true);
  usage_clear(w);
  s->next_pending = smallest_pending(s);
}

// Invariant (2): the pass is over, its arrays go back.
void pass_release(UsageOutputState* s) {
  for (UsageIntervalList* list : {s->early, s->late, s->rcs})
    if (list != nullptr && list->intervals != nullptr) windowed_array_destroy(&list->intervals);
  if (s->active != nullptr) windowed_array_destroy(&s->active);
}

}  // namespace

void usage_write_periods(ProjectContext* context, UsageOutputState* state) {
  if (state->first_date == DBL_MAX || state->last_date == -DBL_MAX) return;
  UsageGrid grid(context->stepint_code, context->stepsize, state->first_date, state->calendar, state->holidays);
  Writer w{context, state, TIME_TOLERANCE * context->finish_offset, context->tolerance, {}, grid, 0};
  resources_read(w);
  values_bind(w);
  values_clear(w);
  state->tolerance = w.tol;
  state->active_head = -1;
  state->next_pending = smallest_pending(state);
  state->period_start = state->period_end = -DBL_MAX;
  state->next_end = w.grid.next();
  double last = state->last_date;
  if (state->amount_mode) last = grid_add(w, last);
  // A grid point that does not move on (no work left in the grid calendar) ends the grid.
  while (state->next_end - last <= w.tol && state->next_end > state->period_end) {
    ++w.step;
    step_run(w);
  }
  pass_release(state);
}

}  // namespace zep

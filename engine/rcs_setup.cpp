// Implements the set-up of a resource-constrained scheduling run (see rcs_setup.h).
//
// Uses only services reached through the service root.
#include "engine/rcs_setup.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "calendar/checked_calendar.h"
#include "engine/activity_floats.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/consumable_amounts.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/resource_statement.h"
#include "input/work_memory.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kSummaryRequirementsDropped = 71;
constexpr int32_t kDelayBeforeStart = 152;
constexpr double kTimeToleranceFactor = 1.053671212772351e-8 * 1000;

struct Classification {
  bool summary_requirements_dropped = false;
  bool summary_needs_constrained = false;
};

bool requires_constrained(ProjectContext* c, int32_t head) {
  for (int32_t n = head; n > 0;) {
    RequirementNode node = *requirement_fetch(c, n, RECORD_READ);
    if (resource_is_constrained(resource_fetch(c, node.resource, RECORD_READ)->flags)) return true;
    n = node.next;
  }
  return false;
}

void classify_summary(ProjectContext* c, ActivityRecord* a, Classification* found) {
  ResourceSchedBlock& block = a->ressched_block;
  if ((a->flags & ACT_SUMMARY) == 0 || block.requested <= 0) return;
  if (c->options->ignoreparentres) {
    block.requested = -1;
    block.requirement_count = 0;
    found->summary_requirements_dropped = true;
  } else if (!c->aggregateparentres && requires_constrained(c, block.requested)) {
    found->summary_needs_constrained = true;
  }
}

void reset_pass_flags(const ProjectContext* c, ActivityRecord* a) {
  a->flags &= ~ACT_PASS_DONE;
  if (c->project_var_count == 0) return;
  if ((a->flags & ACT_SUMMARY) != 0) {
    a->children_left = a->tree_block.child_count;
    a->flags &= ~(ACT_PASS_DONE | ACT_CHILDREN_DONE);
  }
  if ((a->flags & ACT_HAS_PARENT) != 0) a->flags &= ~ACT_ELIGIBLE;
}

void start_from_early_times(ActivityRecord* a) {
  ResourceSchedBlock& block = a->ressched_block;
  block.rcs_start = a->early_start;
  block.rcs_finish = a->early_finish;
  block.ls_key = a->late_start;
  block.lf_key = a->late_finish;
  block.start_before_requirements = MISSING_VALUE;
  block.children_start = DBL_MAX;
  block.list_link = 0;
  a->rcs_state = RCS_UNPLACED;
}

bool is_started(const ActivityRecord& a) { return (a.flags & ACT_STARTED) != 0; }

// S starts at the early start, and so does the finish-milestone mark: an activity without
// duration that the early pass keeps at the end of the work before it (FINMILE_EARLY) starts as a
// finish milestone of the resource-constrained schedule, until a link released in the main phase
// says otherwise (link_release.cpp). The successors of activities placed before the main phase
// (fixed, or under way at TIMENOW) get no bound from them, so this is the only mark they get; a
// started activity keeps it as rcs_started_finish_milestone allows.
void seed_finish_milestone(const ProjectContext* c, ActivityRecord* a) {
  a->milestone_flags &= ~FINMILE_RCS;
  if (!c->options->setfinishmilestone || (a->flags & (ACT_SUMMARY | ACT_FIXED_ALIGNMENT)) != 0) return;
  if (!duration_is_zero(c, a->duration) || (a->milestone_flags & FINMILE_EARLY) == 0) return;
  if (is_started(*a) && !rcs_started_finish_milestone(c, *a)) return;
  a->milestone_flags |= FINMILE_RCS;
}

// The latest allowed start; an activity that could not even start at its earliest start ends
// the run.
void settle_delay(ProjectContext* c, SchedulerState* s, ActivityRecord* a) {
  ResourceSchedBlock& block = a->ressched_block;
  if (block.allowed_delay == DBL_MAX) block.allowed_delay = c->delay_limit;
  if (block.allowed_delay == DBL_MAX) return;
  block.delay_key = checked_add_start(c, block.ls_key, block.allowed_delay * c->unit_length, a->calendar);
  bool summary = (a->flags & ACT_SUMMARY) != 0;
  bool checked = !is_started(*a) && (!summary || !c->progress_mode || c->timenow <= block.rcs_start);
  if (checked && block.delay_key < block.rcs_start - s->tol) {
    message_issue(kCatalogue, kDelayBeforeStart);
    zep_exit(c, EXIT_UNKNOWN);
  }
}

// As many splits as minimum segments fit into duration d; more than the count holds is no limit
// in practice and is kept at its largest value.
int32_t splits_fitting(const ProjectContext* c, double d, double min_segment) {
  if (min_segment < c->tolerance) return 0;
  double fit = std::floor(d / min_segment);
  return fit >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(fit);
}

void settle_split_limits(ProjectContext* c, SchedulerState* s, ActivityRecord* a) {
  SplitBlock& split = a->split_block;
  double d = a->duration;
  split.duration_left = d;
  split.segment_no = 1;
  if (is_missing(split.min_segment)) {
    split.min_segment = c->fractional_durations ? 0.2 * d : std::ceil(0.2 * d - s->tol);
    split.min_segment = std::fmin(split.min_segment, d);
  } else {
    split.min_segment *= c->unit_length;
  }
  if (split.splits_left == -1) split.splits_left = splits_fitting(c, d, split.min_segment);
  if (split.splits_left != 0 && d >= 2 * split.min_segment) a->flags |= ACT_SPLITTABLE;
}

// TIMENOWSPLT: an activity running across TIMENOW may split there once.
void settle_timenow_split(ProjectContext* c, ActivityRecord* a) {
  SplitBlock& split = a->split_block;
  const ResourceSchedBlock& block = a->ressched_block;
  split.min_segment = split.duration_left = a->duration;
  split.splits_left = 0;
  split.segment_no = 1;
  if (!(block.rcs_start < c->timenow && c->timenow < block.rcs_finish)) return;
  double rest = checked_work(c, c->timenow, block.rcs_finish, a->calendar);
  if (rest < 0.2 * a->duration) return;
  split.min_segment = rest;
  split.splits_left = 1;
  a->flags |= ACT_SPLITTABLE;
}

void settle_splitting(ProjectContext* c, SchedulerState* s, ActivityRecord* a) {
  if (c->options->splitflag) {
    settle_split_limits(c, s, a);
  } else if (c->timenowsplt && c->progress_mode) {
    settle_timenow_split(c, a);
  }
  bool fixed = (a->flags & ACT_FIXED_ALIGNMENT) != 0;
  if (fixed || a->ressched_block.requirement_count == 0 || (a->flags & ACT_SUMMARY) != 0 ||
      duration_is_zero(c, a->duration))
    a->flags &= ~ACT_SPLITTABLE;
}

// Records with fixed dates go to the fixed phase, those already running at TIMENOW to the
// in-progress phase.
void enter_early_lists(ProjectContext* c, SchedulerState* s, int32_t i, ActivityRecord* a) {
  const ResourceSchedBlock& block = a->ressched_block;
  if ((a->flags & ACT_SUMMARY) != 0) return;
  if ((a->flags & ACT_FIXED_ALIGNMENT) != 0) {
    s->fixed_from = std::fmin(s->fixed_from, block.rcs_start);
    activity_store(c, i, *a);
    list_insert_by_dates(c, &s->fixed_list, i);
    return;
  }
  if (!c->progress_mode || !(block.rcs_start < c->timenow)) return;
  s->in_progress_from = std::fmin(s->in_progress_from, block.rcs_start);
  bool ends_by_timenow = block.rcs_finish <= c->timenow;
  bool rest_too_short =
      c->splitting && (a->split_block.splits_left == 0 ||
                       checked_work(c, c->timenow, block.rcs_finish, a->calendar) < a->split_block.min_segment);
  if (ends_by_timenow || rest_too_short) a->flags &= ~ACT_SPLITTABLE;
  activity_store(c, i, *a);
  list_insert_by_dates(c, &s->in_progress_list, i);
}

void classify_one(ProjectContext* c, SchedulerState* s, int32_t i, Classification* found) {
  ActivityRecord a = activity_load(c, i);
  classify_summary(c, &a, found);
  reset_pass_flags(c, &a);
  start_from_early_times(&a);
  seed_finish_milestone(c, &a);
  if (c->req_schedules) requirement_windows_start(c, a);
  if (c->f_float_out) {
    double free_float = activity_compute_floats(c, i, a.calendar, holidays_of(a.calendar));
    a.ressched_block.free_float = is_started(a) && !c->options->showfloat ? 0.0 : free_float;
  }
  settle_delay(c, s, &a);
  settle_splitting(c, s, &a);
  activity_store(c, i, a);
  enter_early_lists(c, s, i, &a);
  // the interactive procedure takes its amounts into usage units as it reads them, once, since it
  // schedules the same lists again after every edit
  if (!c->options->embedded_mode) requirements_to_usage_units(c, a);
}

}  // namespace

SchedulerState* rcs_create_state(ProjectContext* context) {
  context->activity_record_count = context->activity_count;
  auto* state = static_cast<SchedulerState*>(work_allocate(context, sizeof(SchedulerState)));
  int64_t rows = context->resource_count + 1;
  if (context->res_alternates)
    state->alternate_rows = static_cast<AlternateRow*>(work_allocate(context, rows * sizeof(AlternateRow)));
  if (context->req_schedules)
    state->window_rows = static_cast<WindowRow*>(work_allocate(context, rows * sizeof(WindowRow)));
  if (context->res_auxiliaries) state->excluded = static_cast<uint8_t*>(work_allocate(context, rows));
  state->eps = SCHED_EPS;
  state->tol = context->finish_offset * kTimeToleranceFactor;
  state->left = context->activity_record_count;
  state->counts_valid = 1;
  if (!context->req_schedules) context->independentalloc = 0;
  state->update_keys = context->options->updtsched && (context->rule == RULE_LST || context->rule == RULE_LFT);
  state->reorder = context->reorder;
  rcs_classify_activities(context, state);
  return state;
}

void rcs_classify_activities(ProjectContext* context, SchedulerState* state) {
  context->rcs_last_finish = -DBL_MAX;
  state->stop = 0;
  state->running = state->waiting = state->candidates = state->in_progress_list = 0;
  state->fixed_list = state->overdue = state->released = 0;
  state->next_start = state->earliest_finish = state->earliest_waiting = state->earliest_candidate = DBL_MAX;
  state->in_progress_from = state->fixed_from = state->delay_limit = DBL_MAX;
  state->next_change = state->refill_time = DBL_MAX;
  Classification found;
  for (int32_t i = 1; i <= context->activity_record_count; ++i) classify_one(context, state, i, &found);
  if (found.summary_requirements_dropped) message_issue(kCatalogue, kSummaryRequirementsDropped);
  if (!context->options->ignoreparentres && !found.summary_needs_constrained) context->aggregateparentres = 1;
}

}  // namespace zep

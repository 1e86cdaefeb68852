// Implements the holdings of summary activities (see summary_holdings.h).
//
// Bookings of front holders are remembered window by window, so that a child that cannot be
// placed gives back exactly what was booked for it and the holders' finishes return to what
// they were. A child placed requirement by requirement (INDEPENDENTALLOC) keeps what its trial
// placed and booked in a list of its own, since the holders' tests reuse the trial rows and the
// requirement marks: when a holder fails, exactly those bookings are given back and the child's
// requirements are left unplaced.
//
// Uses only services reached through the service root.
#include "engine/summary_holdings.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "calendar/checked_calendar.h"
#include "engine/activity_trial.h"
#include "engine/availability_profile.h"
#include "engine/requirement_windows.h"
#include "engine/scheduler_state.h"
#include "input/activity_report.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kHoldingNotExtended = 72;

struct HeldWindow {
  int32_t summary;
  double start;
  double finish;
  double former_finish;  // the summary's finish before the booking
};

bool is_running_holder(const ActivityRecord& a, double t0) {
  return a.rcs_state == RCS_IN_PROGRESS || a.ressched_block.children_start <= t0;
}

bool is_front_holder(const ActivityRecord& a, double t0) {
  return a.rcs_state == RCS_SUMMARY_PLACED && a.ressched_block.children_start > t0;
}

void setup_holding(ProjectContext* c, SchedulerState* s, int32_t summary, double x, double y, bool past_delay) {
  s->trial.trial_start = x;
  s->trial.trial_finish = y;
  s->trial.past_delay_limit = past_delay ? 1 : 0;
  rcs_trial_from_summary(c, s, summary);
  availability_move_to(c, s, x);
}

bool holding_test(ProjectContext* c, SchedulerState* s, int32_t summary, double x, double y, bool past_delay) {
  setup_holding(c, s, summary, x, y, past_delay);
  return availability_test(c, s) != 0;
}

void book(ProjectContext* c, SchedulerState* s, double x) {
  availability_move_to(c, s, x);
  availability_commit(c, s, false);
}

void give_back(ProjectContext* c, SchedulerState* s, const HeldWindow& w) {
  setup_holding(c, s, w.summary, w.start, w.finish, true);
  availability_commit(c, s, true);
}

void set_finish(ProjectContext* c, int32_t summary, double finish) {
  activity_get(c, summary, RECORD_MODIFY)->ressched_block.rcs_finish = finish;
}

void note_supplementary(ProjectContext* c, const SchedulerState* s, int32_t summary, bool delaying) {
  ResourceSchedBlock& block = activity_get(c, summary, RECORD_MODIFY)->ressched_block;
  if (block.supplementary_resource == 0) block.supplementary_resource = s->trial.supplementary_resource;
  if (delaying && block.delay_resource == 0) block.delay_resource = s->trial.delaying_resource;
}

std::vector<int32_t> ancestors_of(ProjectContext* c, int32_t child) {
  std::vector<int32_t> up;
  for (int32_t p = activity_load(c, child).tree_block.parent; p != 0; p = activity_load(c, p).tree_block.parent)
    up.push_back(p);
  return up;
}

// First for a child: extends every running holder forward to E, from its finish or from `from` when that
// is later (what an earlier extension for the same child booked). False (and the run stopped)
// when one cannot hold its resources; *retest when a booking took resources the child may need.
bool extend_running_holders(ProjectContext* c, SchedulerState* s, const std::vector<int32_t>& up, double t0,
                            double from, double e, bool* retest) {
  for (int32_t a : up) {
    ActivityRecord holder = activity_load(c, a);
    if (!is_running_holder(holder, t0)) continue;
    double f = std::fmax(holder.ressched_block.rcs_finish, from);
    if (!holding_test(c, s, a, f, std::fmax(f, e), true)) {
      s->stop = 1;
      message_issue(kCatalogue, kHoldingNotExtended);
      if (a <= c->reader.names_added) {
        int32_t code = network_report_activity(&c->reader, a, 0, REPORT_LISTED);
        if (code != 0) zep_exit(c, code);
      }
      return false;
    }
    book(c, s, f);
    if (s->abandoned) return false;
    if (s->trial.trial_duration > s->eps && s->trial.constrained_requirements != 0) *retest = true;
  }
  return true;
}

// Once the child fits: extends the front holders backward to T0 and forward to E, remembering what was
// booked. False when one cannot.
bool extend_front_holders(ProjectContext* c, SchedulerState* s, const std::vector<int32_t>& up, double t0, double e,
                          bool p0, std::vector<HeldWindow>* held) {
  for (int32_t a : up) {
    ActivityRecord holder = activity_load(c, a);
    if (!is_front_holder(holder, t0)) continue;
    double cs = holder.ressched_block.children_start, f = holder.ressched_block.rcs_finish;
    HeldWindow back{a, std::fmin(t0, cs), std::fmax(std::fmin(cs, f), std::fmin(t0, cs)), f};
    if (cs == DBL_MAX) {
      back = HeldWindow{a, t0, std::fmax(checked_add_finish(c, t0, holder.duration, holder.calendar), e), f};
      set_finish(c, a, back.finish);
    }
    bool fits = holding_test(c, s, a, back.start, back.finish, p0);
    note_supplementary(c, s, a, !fits);
    if (!fits) {
      set_finish(c, a, f);
      return false;
    }
    book(c, s, back.start);
    held->push_back(back);
    if (s->abandoned) return false;
    if (cs == DBL_MAX) continue;
    f = activity_load(c, a).ressched_block.rcs_finish;
    HeldWindow forward{a, f, std::fmax(f, e), f};
    fits = holding_test(c, s, a, forward.start, forward.finish, p0);
    note_supplementary(c, s, a, false);
    if (!fits) return false;
    book(c, s, forward.start);
    held->push_back(forward);
    if (s->abandoned) return false;
  }
  return true;
}

// What an independent child's trial placed and booked, kept apart from the trial rows and the
// requirement marks that the summaries' tests reuse: its requirements' schedules before its
// test and as they were booked, and the requirements the booking covered.
using Schedules = std::vector<std::pair<int32_t, RequirementSchedule>>;

struct ChildPlacements {
  Schedules before_test;
  Schedules at_booking;
  std::vector<int32_t> booked;
};

Schedules schedules_of(ProjectContext* c, int32_t list) {
  Schedules kept;
  for (int32_t n = list; n > 0;) {
    RequirementNode* node = requirement_fetch(c, n, RECORD_READ);
    kept.emplace_back(n, *requirement_schedule(node));
    n = node->next;
  }
  return kept;
}

void restore_schedules(ProjectContext* c, const Schedules& kept) {
  for (const auto& [n, schedule] : kept) *requirement_schedule(requirement_fetch(c, n, RECORD_MODIFY)) = schedule;
}

// Notes what the child's booking is about to cover.
void note_booking(ProjectContext* c, const SchedulerState* s, ChildPlacements* placements) {
  placements->at_booking = schedules_of(c, s->trial.trial_requirements);
  for (const auto& entry : placements->at_booking) {
    if (requirement_in_commit(c, s, entry.first, false)) placements->booked.push_back(entry.first);
  }
}

// Gives back exactly what the child's trial booked, over the windows it was booked on, and
// leaves its requirements as they were before the trial: not placed, not booked, a spanning
// one's window as it was.
void give_back_placements(ProjectContext* c, SchedulerState* s, const ChildPlacements& placements) {
  restore_schedules(c, placements.at_booking);
  availability_give_back_nodes(c, s, placements.booked.data(), static_cast<int32_t>(placements.booked.size()));
  restore_schedules(c, placements.before_test);
}

// When the child is not placed: the running holders keep their extension up to T0.
void give_back_all(ProjectContext* c, SchedulerState* s, const std::vector<int32_t>& up, double t0, double e,
                   const std::vector<HeldWindow>& held) {
  for (int32_t a : up) {
    ActivityRecord holder = activity_load(c, a);
    if (!is_running_holder(holder, t0)) continue;
    double f = std::fmax(holder.ressched_block.rcs_finish, t0);
    set_finish(c, a, f);
    if (e > t0 + s->tol) give_back(c, s, HeldWindow{a, f, std::fmax(f, e), f});
  }
  for (const HeldWindow& w : held) {
    give_back(c, s, w);
    set_finish(c, w.summary, w.former_finish);
  }
}

// The child's trial as set up before its test: a test that went to alternates has replaced the
// requirement list by the allocated one and stretched the window. The set-up is done a second
// time at the same time, so the start the requirements moved is kept as the first one noted it.
void set_up_child_again(ProjectContext* c, SchedulerState* s, int32_t child, double time) {
  double before = activity_load(c, child).ressched_block.start_before_requirements;
  rcs_trial_setup(c, s, child, time);
  activity_get(c, child, RECORD_MODIFY)->ressched_block.start_before_requirements = before;
}

// Tests the child again after the running holders' extensions took resources it may need, from
// its own requirements. When it now lasts beyond *e (it went to an alternate at another rate),
// the running holders are extended to its new finish too, and it is tested again; *e becomes
// that finish. False when it does not fit or a holder cannot be extended (the run stopped).
bool retest_child(ProjectContext* c, SchedulerState* s, int32_t child, double time, const std::vector<int32_t>& up,
                  double t0, double* e) {
  for (;;) {
    if (s->trial.used_alternates) set_up_child_again(c, s, child, time);
    availability_move_to(c, s, t0);
    if (availability_test(c, s) == 0) return false;
    double finish = s->trial.trial_finish;
    if (s->stop || finish <= *e + s->tol) return true;
    double extended_to = *e;
    *e = finish;
    bool retest = false;
    s->saved = s->trial;
    bool extended = extend_running_holders(c, s, up, t0, extended_to, *e, &retest);
    s->trial = s->saved;
    s->trial_activity = child;
    if (!extended) return false;
    if (!retest) return true;
  }
}

}  // namespace

void rcs_trial_from_summary(ProjectContext* context, SchedulerState* state, int32_t summary) {
  ActivityRecord a = activity_load(context, summary);
  TrialGroup& t = state->trial;
  state->trial_activity = summary;
  t.trial_calendar = a.calendar;
  t.trial_holidays = a.calendar != nullptr ? a.calendar->holidays : nullptr;
  t.delaying_resource = t.supplementary_resource = 0;
  t.trial_requirements = a.ressched_block.requested;
  t.trial_delay_key = a.ressched_block.delay_key;
  t.used_alternates = 0;
  t.trial_flags = a.flags;
  t.trial_state = a.rcs_state;
  t.requirements_open = a.ressched_block.requirement_count;
  t.constrained_requirements = 0;
  t.independent_trial = 0;
  t.trial_milestone = 0;
  t.trial_duration = checked_work(context, t.trial_start, t.trial_finish, a.calendar);
  trial_count_requirements(context, state);
}

int32_t rcs_check_summary_holding(ProjectContext* context, SchedulerState* state, int32_t child, bool child_fits,
                                  double time) {
  const double t0 = state->trial.trial_start;
  double e = child_fits ? state->trial.trial_finish : t0;
  const bool p0 = state->trial.past_delay_limit != 0;
  // giving back what this check booked frees nothing: the candidates need no new scan for it,
  // and a scan would only try the same child at the same time again, without end
  const uint8_t rescan_before = state->rescan;
  state->saved = state->trial;
  if (!child_fits) rcs_trial_setup(context, state, child, time);
  std::vector<int32_t> up = ancestors_of(context, child);
  bool retest = false;
  bool extended = extend_running_holders(context, state, up, t0, -DBL_MAX, e, &retest);
  state->trial = state->saved;
  state->trial_activity = child;
  if (!extended) return 0;
  const bool independent = state->trial.independent_trial != 0;
  ChildPlacements placements;
  if (independent) {
    state->outside_summary = 1;
    availability_move_to(context, state, t0);
    placements.before_test = schedules_of(context, state->trial.trial_requirements);
    child_fits = availability_test(context, state) != 0;
  } else if (retest) {
    state->outside_summary = 1;
    child_fits = retest_child(context, state, child, time, up, t0, &e);
  }
  if (state->stop) return child_fits ? 1 : 0;
  std::vector<HeldWindow> held;
  bool child_booked = false;
  if (child_fits) {
    if (state->trial.constrained_requirements != 0) {
      availability_move_to(context, state, t0);
      if (independent) note_booking(context, state, &placements);
      availability_commit(context, state, false);
      child_booked = true;
    }
    state->saved = state->trial;
    bool front = extend_front_holders(context, state, up, t0, e, p0, &held);
    state->trial = state->saved;
    state->trial_activity = child;
    if (state->abandoned) return 0;
    if (front) {
      for (int32_t a : up) {
        ActivityRecord* holder = activity_get(context, a, RECORD_MODIFY);
        holder->ressched_block.rcs_finish = std::fmax(holder->ressched_block.rcs_finish, e);
      }
      return 1;
    }
    if (state->stop) child_fits = false;
  }
  state->saved = state->trial;
  give_back_all(context, state, up, t0, e, held);
  state->trial = state->saved;
  state->trial_activity = child;
  if (child_booked) availability_move_to(context, state, t0);
  if (independent) {
    if (child_booked) give_back_placements(context, state, placements);
    restore_schedules(context, placements.before_test);
  } else if (child_booked) {
    availability_commit(context, state, true);
  }
  state->rescan = rescan_before;
  return 0;
}

void rcs_book_early_holdings(ProjectContext* context, SchedulerState* state) {
  availability_reset_cursors(context);
  for (int32_t i = 1; i <= context->activity_record_count; ++i) {
    ActivityRecord a = activity_load(context, i);
    bool holds = (a.flags & ACT_SUMMARY) != 0 && (a.rcs_state == RCS_FINISHED || a.rcs_state == RCS_CHILDREN_PENDING);
    if (!holds) continue;
    double cs = a.ressched_block.children_start;
    if (cs == DBL_MAX) continue;
    state->trial.trial_start = cs;
    state->trial.trial_finish = std::fmax(a.ressched_block.rcs_finish, cs);
    rcs_trial_from_summary(context, state, i);
    if (state->trial.constrained_requirements == 0) continue;
    availability_move_to(context, state, cs);
    availability_commit(context, state, false);
  }
  availability_reset_cursors(context);
}

std::vector<int32_t> rcs_ancestors(ProjectContext* context, int32_t child) { return ancestors_of(context, child); }

bool rcs_holder_needs_extension(ProjectContext* context, const SchedulerState* state, int32_t summary) {
  const ActivityRecord* a = activity_get(context, summary, RECORD_READ);
  return is_running_holder(*a, state->now) && a->ressched_block.rcs_finish < state->now - state->tol;
}

}  // namespace zep

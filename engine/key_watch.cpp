// Implements the watch on the latest finish between key updates (see key_watch.h).
//
// Uses only services reached through the service root.
#include "engine/key_watch.h"

#include <cmath>
#include <vector>

#include "calendar/checked_calendar.h"
#include "engine/lag_rules.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {
namespace {

// What the checks read of a record, copied out: reaching another record may move a spilled
// array's window.
struct Seen {
  uint8_t state;
  double start;
  double finish;
  double ls_key;
  double duration;
  const CalendarDefinition* calendar;
  int32_t first_successor_link;
};

Seen seen(ProjectContext* c, int32_t a) {
  const ActivityRecord* r = activity_get(c, a, RECORD_READ);
  return {
      r->rcs_state, r->ressched_block.rcs_start, r->ressched_block.rcs_finish, r->ressched_block.ls_key, r->duration,
      r->calendar,  r->first_successor_link};
}

struct Window {
  double start;
  double finish;
};

// The window the forward pass gives an unplaced activity whose start it has raised to `from`
// (rcs_retime).
Window window_from(ProjectContext* c, const Seen& a, double from) {
  double start = checked_add_start(c, from, 0, a.calendar);
  double finish = duration_is_zero(c, a.duration) ? start : checked_add_finish(c, start, a.duration, a.calendar);
  return {start, finish};
}

// The window the forward pass gives a placed activity (its finish recomputed from its start).
Window placed_window(ProjectContext* c, const Seen& a) {
  if (duration_is_zero(c, a.duration)) return {a.start, a.finish};
  return {a.start, checked_add_finish(c, a.start, a.duration, a.calendar)};
}

bool is_released(const PrecedenceLink& link) { return (link.lag_flags & LAG_RELEASED) != 0; }

double forward_bound(ProjectContext* c, const Window& w, const PrecedenceLink& link) {
  return (link.lag_flags & LAG_PRESENT) != 0 ? lag_forward_time(c, w.start, w.finish, link.successor, link, -1)
                                             : w.finish;
}

// Whether every unplaced successor of an activity with window `w` starts at or before its cap
// and, over a link not yet released, is bounded by `w` no later than it. Without a window (a
// finished activity) no link may be left unreleased. Successors over released links are left out
// while the caps are being set: the update may have reached them first, and they get their own
// caps at or after their starts.
bool successors_within_caps(ProjectContext* c, const std::vector<double>& caps, int32_t first_successor_link,
                            const Window* w, bool released_too = true) {
  for (int32_t l = first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    if (!released_too && is_released(link)) continue;
    const ActivityRecord* succ = activity_get(c, link.successor, RECORD_READ);
    if (succ->rcs_state != RCS_UNPLACED) continue;
    double cap = caps[static_cast<size_t>(link.successor)];
    if (succ->ressched_block.rcs_start > cap) return false;
    if (!is_released(link) && (w == nullptr || forward_bound(c, *w, link) > cap)) return false;
  }
  return true;
}

// Whether every activity on one of the loop's lists is unplaced and starts at or before its cap.
bool list_within_caps(ProjectContext* c, const std::vector<double>& caps, int32_t head) {
  for (int32_t a = head; a != 0; a = list_next(c, a)) {
    const ActivityRecord* r = activity_get(c, a, RECORD_READ);
    if (r->rcs_state != RCS_UNPLACED || r->ressched_block.rcs_start > caps[static_cast<size_t>(a)]) return false;
  }
  return true;
}

// A lag counted on another calendar than its successor's can carry the window from an LS key a
// day past the successor's key; a few work days back the window fits.
constexpr int kStepsBack = 3;

// Sets the cap of an unplaced activity whose successors have theirs: its LS key, or a work start
// up to kStepsBack work days before it, where the window from there finishes by E (`latest`) and
// bounds its successors by their caps; else the start the forward pass just gave it, whose window
// does so where the successors' caps lie at or after their own new starts. False when none does.
bool set_cap(ProjectContext* c, std::vector<double>* caps, double latest, int32_t a) {
  Seen u = seen(c, a);
  auto fits = [&](double cap) {
    Window w = window_from(c, u, cap);
    return w.start == cap && w.finish <= latest && successors_within_caps(c, *caps, u.first_successor_link, &w);
  };
  double cap = u.ls_key;
  for (int k = 0; k <= kStepsBack && cap > u.start; ++k) {
    if (fits(cap)) break;
    cap = checked_add_start(c, cap, -1, u.calendar);
  }
  if (!(cap > u.start)) cap = u.start;
  if (!fits(cap)) return false;
  (*caps)[static_cast<size_t>(a)] = cap;
  return true;
}

}  // namespace

void KeyWatch::updating(ProjectContext* context, double latest, int32_t attainer) {
  touched_.clear();
  armed_ = false;
  proof_holds_ = true;
  latest_ = latest;
  attainer_ = attainer;
  caps_.resize(static_cast<size_t>(context->activity_record_count) + 1);
}

void KeyWatch::keys_set(ProjectContext* context, int32_t activity) {
  if (!proof_holds_) return;
  Seen u = seen(context, activity);
  if (u.state == RCS_UNPLACED) {
    proof_holds_ = set_cap(context, &caps_, latest_, activity);
  } else if (u.state == RCS_IN_PROGRESS) {
    Window w = placed_window(context, u);
    proof_holds_ = w.finish <= latest_ && successors_within_caps(context, caps_, u.first_successor_link, &w, false);
  } else {
    proof_holds_ = false;
  }
}

void KeyWatch::updated() { armed_ = proof_holds_ && attainer_ != 0; }

bool KeyWatch::keys_stay(ProjectContext* context, const SchedulerState* state) {
  bool stays = armed_ && state->candidate_index == nullptr;
  for (size_t k = 0; stays && k < touched_.size(); ++k) {
    Seen a = seen(context, touched_[k]);
    if (a.state == RCS_IN_PROGRESS) {
      Window w = placed_window(context, a);
      stays = w.finish <= latest_ && successors_within_caps(context, caps_, a.first_successor_link, &w);
    } else {
      // a finished activity has released every link: only its successors' starts moved
      stays = a.state == RCS_FINISHED && successors_within_caps(context, caps_, a.first_successor_link, nullptr);
    }
  }
  touched_.clear();
  for (int32_t head : {state->candidates, state->waiting, state->overdue, state->released})
    stays = stays && list_within_caps(context, caps_, head);
  if (stays) {
    Seen x = seen(context, attainer_);
    if (x.state == RCS_UNPLACED) {
      stays = window_from(context, x, x.start).finish >= latest_;
    } else {
      stays = x.state == RCS_IN_PROGRESS && placed_window(context, x).finish >= latest_;
    }
  }
  armed_ = stays;
  return stays;
}

}  // namespace zep

// Implements the watch on the latest finish between key updates (see key_watch.h).
//
// Uses only services reached through the service root.
#include "engine/key_watch.h"

#include <cfloat>
#include <cmath>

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
  return {r->rcs_state,   r->ressched_block.rcs_start, r->ressched_block.rcs_finish, r->ressched_block.ls_key,
          r->duration,    r->calendar,                 r->first_successor_link};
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

// Whether every unplaced successor of an activity with window `w` starts at or before its LS key
// and, over a link not yet released, is bounded by `w` no later than it. Without a window (a
// finished activity) no link may be left unreleased.
bool successors_within_keys(ProjectContext* c, int32_t first_successor_link, const Window* w) {
  for (int32_t l = first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    Seen succ = seen(c, link.successor);
    if (succ.state != RCS_UNPLACED) continue;
    if (succ.start > succ.ls_key) return false;
    if (!is_released(link) && (w == nullptr || forward_bound(c, *w, link) > succ.ls_key)) return false;
  }
  return true;
}

// Whether every activity on one of the loop's lists is unplaced and starts at or before its LS key.
bool list_within_keys(ProjectContext* c, int32_t head) {
  for (int32_t a = head; a != 0; a = list_next(c, a)) {
    const ActivityRecord* r = activity_get(c, a, RECORD_READ);
    if (r->rcs_state != RCS_UNPLACED || r->ressched_block.rcs_start > r->ressched_block.ls_key) return false;
  }
  return true;
}

}  // namespace

void KeyWatch::updated(ProjectContext* context) {
  touched_.clear();
  armed_ = false;
  latest_ = -DBL_MAX;
  attainer_ = 0;
  double reach = -DBL_MAX;  // the latest finish of a window from an LS key or a placed window
  for (int32_t i = 1; i <= context->activity_record_count; ++i) {
    if ((activity_get(context, i, RECORD_READ)->flags & ACT_SEGMENT) != 0) continue;
    Seen a = seen(context, i);
    if (a.state == RCS_FINISHED) continue;
    if (a.finish > latest_) {
      latest_ = a.finish;
      attainer_ = i;
    }
    Window w{};
    if (a.state == RCS_UNPLACED) {
      w = window_from(context, a, a.ls_key);
      if (a.start > a.ls_key || w.start != a.ls_key) return;
    } else if (a.state == RCS_IN_PROGRESS) {
      w = placed_window(context, a);
    } else {
      return;
    }
    reach = std::fmax(reach, w.finish);
    if (!successors_within_keys(context, a.first_successor_link, &w)) return;
  }
  armed_ = attainer_ != 0 && reach <= latest_;
}

bool KeyWatch::keys_stay(ProjectContext* context, const SchedulerState* state) {
  bool stays = armed_ && state->candidate_index == nullptr;
  for (size_t k = 0; stays && k < touched_.size(); ++k) {
    Seen a = seen(context, touched_[k]);
    if (a.state == RCS_IN_PROGRESS) {
      Window w = placed_window(context, a);
      stays = w.finish <= latest_ && successors_within_keys(context, a.first_successor_link, &w);
    } else {
      // a finished activity has released every link: only its successors' starts moved
      stays = a.state == RCS_FINISHED && successors_within_keys(context, a.first_successor_link, nullptr);
    }
  }
  touched_.clear();
  for (int32_t head : {state->candidates, state->waiting, state->overdue, state->released})
    stays = stays && list_within_keys(context, head);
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

// Implements the caps of the starts the kept-up forward pass may leave behind (see start_caps.h).
//
// Uses only services reached through the service root.
#include "engine/start_caps.h"

#include <algorithm>
#include <cfloat>

#include "calendar/checked_calendar.h"
#include "engine/key_update.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {
namespace {

// A lag counted on another calendar than its successor's can carry the window from an LS key a
// day past the successor's key; a few work days back the window fits.
constexpr int kStepsBack = 3;

// What the checks read of a record, copied out: reaching another record may move a spilled
// array's window.
struct Seen {
  double start;
  double ls_key;
  double latest_start;  // the latest start the pass may leave behind: the delay key, while watched
  double duration;
  const CalendarDefinition* calendar;
  int32_t first_successor_link;
};

struct Window {
  double start;
  double finish;
};

// The window the forward pass gives an unplaced activity from `from` (rcs_retime, in the runs
// these caps serve: no finish milestones, requirement schedules, summaries or splitting).
Window window_from(ProjectContext* c, const Seen& a, double from) {
  double start = checked_add_start(c, from, 0, a.calendar);
  double finish = duration_is_zero(c, a.duration) ? start : checked_add_finish(c, start, a.duration, a.calendar);
  return {start, finish};
}

// Whether a start past its delay key may still have to be noted: the run has delay limits and no
// delay has been noted yet.
bool watches_delays(const ProjectContext* c, const SchedulerState* s) {
  return (c->delay_limit != DBL_MAX || c->actdelay_var_count > 0) && s->delay_exceeded == 0;
}

// Whether the window from `from` starts by the latest start, finishes by `latest` and bounds every
// unplaced successor over a link not yet released at or before its cap.
bool fits(ProjectContext* c, const std::vector<double>& caps, double latest, const Seen& a, double from) {
  Window w = window_from(c, a, from);
  if (w.start > a.latest_start || w.finish > latest) return false;
  for (int32_t l = a.first_successor_link; l != 0;) {
    PrecedenceLink link = link_load(c, l);
    l = link.next_successor_link;
    if (!rcs_link_moves_successor(c, link)) continue;
    if (rcs_successor_bound(c, w.start, w.finish, link) > caps[static_cast<size_t>(link.successor)]) return false;
  }
  return true;
}

}  // namespace

void StartCaps::set(ProjectContext* context, const SchedulerState* state, double latest, int32_t activity) {
  const ActivityRecord* rec = activity_get(context, activity, RECORD_READ);
  if (rec->rcs_state != RCS_UNPLACED || rec->pending_predecessors == 0) return;
  bool delays_watched = watches_delays(context, state);
  const ResourceSchedBlock& block = rec->ressched_block;
  Seen u{block.rcs_start, block.ls_key,  delays_watched ? block.delay_key + state->tol : DBL_MAX,
         rec->duration,   rec->calendar, rec->first_successor_link};
  double& cap = caps_[static_cast<size_t>(activity)];
  if (!delays_watched) cap = std::max(cap, u.start);
  double from = u.ls_key;
  for (int k = 0; k <= kStepsBack && from > cap; ++k) {
    if (fits(context, caps_, latest, u, from)) {
      cap = from;
      return;
    }
    from = checked_add_start(context, from, -1, u.calendar);
  }
  if (u.start > cap && fits(context, caps_, latest, u, u.start)) cap = u.start;
}

void StartCaps::drop_if_latest_fell(double latest) {
  if (!(latest < latest_)) return;
  std::fill(caps_.begin(), caps_.end(), -DBL_MAX);
  latest_ = -DBL_MAX;
}

}  // namespace zep

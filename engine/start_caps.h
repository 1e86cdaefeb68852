// Bounds under which the starts of activities not yet ready may be left behind by the forward pass
// kept up between time steps (start_propagation.h), in runs whose keys follow the latest finish E
// alone (key_update.h, rcs_keys_follow_latest_finish).
//
// The cap of an unplaced activity x is a start such that the window the forward pass gives x from
// any start at or before it finishes by E, and bounds each unplaced successor over a link not yet
// released at or before that successor's cap; in a run with delay limits where no delay has been
// noted yet (SchedulerState.delay_exceeded), that window also starts by x's delay key. Calendar
// steps and lag rules are monotone in their inputs, so a start of x anywhere at or before its cap
// can carry no activity behind it past its own cap, no finish past E and no start past its delay
// key: the pass may leave such a start where it was (start_propagation.h says what it keeps for it
// instead).
//
// Each cap is checked on the values, successors first, against the caps just set for them; none
// rests on forward and backward steps being inverses across calendars. The candidates, from the
// highest: the LS key the keys have just been given, or a work start up to three work days
// before it (a lag counted on another calendar can carry the window from an LS key a day past the
// successor's key); the cap the activity had (still a cap while E has not fallen: links are only
// released, delay keys stay, and a noted delay is never taken back); the start stored in the
// record. Without delay keys to watch the stored start needs no check: it lies at or before the
// start the full forward pass would give now, whose window finishes by E and bounds each successor
// at or before its exact start, which lies at or before its cap (its stored one, or, where the pass
// left it behind, under the cap it was left under). With them it is checked like the others.
//
// Invariants: (1) caps_ holds a cap for every unplaced activity with a link not yet released into it,
// counted from an E no later than the current one (or none: -DBL_MAX), as long as E does not fall;
//  (2) `latest_` is the E the caps were last set from (counted_from).
//
// Called only on the module thread.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep {

struct ProjectContext;
struct SchedulerState;

class StartCaps {
 public:
  explicit StartCaps(int32_t activity_count) : caps_(static_cast<size_t>(activity_count) + 1, -DBL_MAX) {}

  // Sets the cap of `activity` from E `latest` and its LS key, just counted from `latest`, when it
  // is unplaced and not ready; its successors over links not yet released have theirs.
  void set(ProjectContext* context, const SchedulerState* state, double latest, int32_t activity);

  // The caps have been set from E `latest`.
  void counted_from(double latest) { latest_ = latest; }

  // Whether there are caps (set and not dropped since).
  bool counted() const { return latest_ != -DBL_MAX; }

  // Drops every cap when E has fallen to `latest`, below the one they were set from.
  void drop_if_latest_fell(double latest);

  // The cap of `activity`; -DBL_MAX when it has none.
  double cap(int32_t activity) const { return caps_[static_cast<size_t>(activity)]; }

 private:
  std::vector<double> caps_;  // by activity
  double latest_ = -DBL_MAX;
};

}  // namespace zep

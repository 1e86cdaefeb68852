// The check that the latest finish E of the key updates' forward passes never falls while
// activities are left (UPDTSCHED without a finish bound).
//
// Settling the key updates relies on it: the shift of E followed for the delay keys is the
// greatest term seen since the updates settled (latest_finish_shift.h), and with progress out of
// sequence the keys bounded by fixed dates stay below those that follow E
// (rcs_fixed_keys_stay_first, key_update.h). It holds because every unfinished activity ends
// at or after the loop's time, which only moves on: an activity that finishes there and gave E
// either had no unfinished successor (then E was the loop's time, and every window left ends at or
// after it) or released its links, which raise its successors' starts as far as its window did.
// A fall is a fault in the loop, not a case to fall back from: it ends the run with message
// (224, 348) and 9999. The loop checks it where its updates may settle, and the literal loop at
// every update, so that the tests comparing the two check the argument on every project.
//
// Invariant: `last_` is the greatest E seen so far (-DBL_MAX before the first).
//
// Called only on the module thread.
#pragma once

#include <cfloat>

namespace zep {

struct ProjectContext;
struct SchedulerState;

class LatestFinishRise {
 public:
  // E of a forward pass over the unfinished activities, run at the end of a time step (-DBL_MAX
  // when none is left). Ignored with a finish bound, which the keys are counted from instead.
  void check(ProjectContext* context, const SchedulerState* state, double latest);

 private:
  double last_ = -DBL_MAX;
};

}  // namespace zep

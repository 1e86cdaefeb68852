// Running summary tasks kept off the running list while nothing can happen to them, so that the
// walks of the running list at every finish (rcs_finish_due) pass only what may finish.
//
// A summary on the running list whose children have been let start (ACT_CHILDREN_DONE) and are
// not all finished does nothing when the list is walked: it finishes only once its last child
// has, and without lags of its own it releases nothing before. Such a summary rests: it leaves
// the list, and goes back into it, at the place it had, when its last child finishes. The list
// keeps its order (most recently started first) because every activity pushed on it gets a
// number that grows with each push, and a summary that wakes goes back in before the first
// element with a smaller number; a walk that passed that place already passes it too
// (rcs_finish_due).
//
// Invariants:
//  (1) the running list is in descending order of push numbers;
//  (2) a resting summary is on no list, has ACT_CHILDREN_DONE, no lags and children left;
//  (3) a summary whose last child finishes is back on the running list at once.
//
// Used only outside the literal loop (RunOptions.rcs_literal_loop), which keeps every
// running summary on the list. Called only on the module thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep {

struct ActivityRecord;
struct ProjectContext;
struct SchedulerState;

class RestingSummaries {
 public:
  // For `records` activity records; more may be made while the loop runs.
  explicit RestingSummaries(int32_t records)
      : order_(static_cast<size_t>(records) + 1, 0), resting_(static_cast<size_t>(records) + 1, 0) {}

  // Notes that `activity` was pushed on the running list.
  void pushed(int32_t activity);

  // The push number of an activity on the running list.
  int64_t order_of(int32_t activity) const { return order_[static_cast<size_t>(activity)]; }

  // Whether the running summary `record` may rest (invariant (2)).
  static bool may_rest(const ActivityRecord& record);

  // Takes summary `activity` (on the running list after `previous`) off the list to rest.
  void rest(ProjectContext* context, SchedulerState* state, int32_t previous, int32_t activity);

  // Puts a resting summary whose children have all finished back on the running list.
  void wake_if_done(ProjectContext* context, SchedulerState* state, int32_t summary);

  // Puts every resting summary back on the running list, when the loop ends.
  void wake_all(ProjectContext* context, SchedulerState* state);

 private:
  void put_back(ProjectContext* context, SchedulerState* state, int32_t summary);

  std::vector<int64_t> order_;    // [activity] its last push number
  std::vector<uint8_t> resting_;  // [activity]
  int64_t pushes_ = 0;
  int64_t resting_count_ = 0;
};

// The loop's RestingSummaries, when it keeps one (SchedulerState.resting_summaries): notes a
// push, and wakes a summary whose last child finished.
void rcs_note_running_push(SchedulerState* state, int32_t activity);
void rcs_summary_child_finished(ProjectContext* context, SchedulerState* state, int32_t summary);

}  // namespace zep

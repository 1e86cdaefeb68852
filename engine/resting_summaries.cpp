// Implements the resting summaries (see resting_summaries.h).
//
// Uses only services reached through the service root.
#include "engine/resting_summaries.h"

#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {

void RestingSummaries::pushed(int32_t activity) {
  size_t at = static_cast<size_t>(activity);
  if (order_.size() <= at) {
    order_.resize(at + 1, 0);
    resting_.resize(at + 1, 0);
  }
  order_[at] = ++pushes_;
}

bool RestingSummaries::may_rest(const ActivityRecord& record) {
  constexpr uint32_t kNeeded = ACT_SUMMARY | ACT_CHILDREN_DONE;
  return (record.flags & kNeeded) == kNeeded && (record.flags & ACT_HAS_LAGS) == 0 && record.children_left > 0;
}

// The caller must pass the summary's true predecessor on the running list. Afterwards the summary
// is on no list and is counted in resting_count_, which lets wake_all stop as soon as every
// resting summary is back.
void RestingSummaries::rest(ProjectContext* context, SchedulerState* state, int32_t previous, int32_t activity) {
  list_unlink(context, &state->running, previous, activity);
  list_set_next(context, activity, 0);
  resting_[static_cast<size_t>(activity)] = 1;
  resting_count_ += 1;
}

// The walk passes every element with a larger push number and links the summary before the first
// one whose number is smaller or equal. For example, with push numbers 9, 7, 4, 2 and a summary
// numbered 5, `previous` ends on the element numbered 7, and the summary goes in between 7 and 4.
// This keeps the list in descending order.
void RestingSummaries::put_back(ProjectContext* context, SchedulerState* state, int32_t summary) {
  resting_[static_cast<size_t>(summary)] = 0;
  resting_count_ -= 1;
  int64_t order = order_of(summary);
  int32_t previous = 0;
  for (int32_t a = state->running; a != 0 && order_of(a) > order; a = list_next(context, a)) previous = a;
  list_link_after(context, &state->running, previous, summary);
}

// An index past resting_ belongs to a record made after the vectors were last sized, so it cannot
// be resting.
void RestingSummaries::wake_if_done(ProjectContext* context, SchedulerState* state, int32_t summary) {
  size_t at = static_cast<size_t>(summary);
  if (at >= resting_.size() || resting_[at] == 0) return;
  if (activity_get(context, summary, RECORD_READ)->children_left == 0) put_back(context, state, summary);
}

// The scan ends early once resting_count_ reaches zero.
void RestingSummaries::wake_all(ProjectContext* context, SchedulerState* state) {
  for (size_t a = 0; a < resting_.size() && resting_count_ > 0; ++a)
    if (resting_[a] != 0) put_back(context, state, static_cast<int32_t>(a));
}

// Does nothing when the run keeps no RestingSummaries, as in the literal loop.
void rcs_note_running_push(SchedulerState* state, int32_t activity) {
  if (state->resting_summaries != nullptr) state->resting_summaries->pushed(activity);
}

void rcs_summary_child_finished(ProjectContext* context, SchedulerState* state, int32_t summary) {
  if (state->resting_summaries != nullptr) state->resting_summaries->wake_if_done(context, state, summary);
}

}  // namespace zep

// Implements the holds of spanning resources by waiting activities (see spanning_holds.h).
//
// Uses only services reached through the service root.
#include "engine/spanning_holds.h"

#include <cstdint>
#include <vector>

#include "engine/availability_profile.h"
#include "engine/availability_test.h"
#include "engine/candidate_index.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/activity_record.h"
#include "input/pass_records.h"
#include "input/project_context.h"

namespace zep {
namespace {

bool holds_spanning_while_waiting(const ActivityRecord& a) {
  return a.rcs_state == RCS_PARTLY_ALLOCATED && (a.flags & ACT_HAS_SPANNING) != 0;
}

// Extends the holds of activity `a`: its trial at the new time, with only its spanning
// requirements tested and booked (everything it placed is booked already).
void extend_holds(ProjectContext* c, SchedulerState* s, int32_t a) {
  rcs_trial_setup(c, s, a, s->now);
  if (!s->trial.independent_trial) return;  // would book what it placed again
  if (availability_test_spanning(c, s) == 0) {
    ResourceSchedBlock& block = activity_get(c, a, RECORD_MODIFY)->ressched_block;
    if (block.delay_resource == 0) block.delay_resource = s->trial.delaying_resource;
    s->stop = 1;
    return;
  }
  availability_commit(c, s, false);
}

}  // namespace

void rcs_extend_spanning_holds(ProjectContext* context, SchedulerState* state) {
  if (!context->independentalloc || !context->res_spanning_given) return;
  std::vector<int32_t> waiting;
  auto note = [&](int32_t a) {
    if (holds_spanning_while_waiting(*activity_get(context, a, RECORD_READ))) waiting.push_back(a);
  };
  if (state->candidate_index != nullptr) {
    state->candidate_index->for_each_visited(note);
  } else {
    for (int32_t a = state->candidates; a != 0; a = list_next(context, a)) note(a);
  }
  for (int32_t a : waiting) {
    extend_holds(context, state, a);
    if (state->stop || state->abandoned) return;
  }
}

}  // namespace zep

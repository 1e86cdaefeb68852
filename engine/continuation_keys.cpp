// Implements the keys of the continuations split off while the key updates are skipped (see
// continuation_keys.h).
//
// Uses only services reached through the service root.
#include "engine/continuation_keys.h"

#include "engine/key_update.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Whether record `index` still holds the continuation made in it, not yet placed.
bool unplaced_continuation(const ActivityRecord& a) {
  return (a.flags & ACT_SEGMENT) == 0 && (a.flags & ACT_CONTINUATION) != 0 && a.rcs_state == RCS_UNPLACED;
}

}  // namespace

bool ContinuationKeys::give_keys(ProjectContext* context, const SchedulerState* state) {
  if (made_.empty()) return true;
  if (state->counts_valid == 0) return false;
  for (int32_t segment : made_) {
    const ActivityRecord* a = activity_get(context, segment, RECORD_READ);
    if (unplaced_continuation(*a) && a->pending_predecessors == 0) return false;
  }
  for (int32_t segment : made_) {
    if (unplaced_continuation(*activity_get(context, segment, RECORD_READ)))
      rcs_key_continuation(context, state, segment);
  }
  made_.clear();
  return true;
}

}  // namespace zep

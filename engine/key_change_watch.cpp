// Implements the watch of the keys that move while the latest finish stays under SHOWFLOAT (see
// key_change_watch.h).
//
// Uses only services reached through the service root.
#include "engine/key_change_watch.h"

#include <cstdint>

#include "engine/key_update.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/run_options.h"

namespace zep {

bool keys_change_without_latest(const ProjectContext* context) {
  return context->options->showfloat && context->progress_mode;
}

void KeyChangeWatch::finishing(ProjectContext* context, const ActivityRecord& before) {
  if (finish_moved_) return;
  const ResourceSchedBlock& b = before.ressched_block;
  // compared exactly: equal keys give every reader the same values
  if (b.ls_key == b.rcs_start && b.lf_key == b.rcs_finish) return;
  // placed predecessors are read by keys_stay
  for (int32_t l = before.first_predecessor_link; l != 0 && !finish_moved_;) {
    PrecedenceLink link = link_load(context, l);
    l = link.next_predecessor_link;
    uint8_t state = activity_get(context, link.predecessor, RECORD_READ)->rcs_state;
    finish_moved_ = state != RCS_FINISHED && state != RCS_IN_PROGRESS;
  }
}

bool KeyChangeWatch::keys_stay(ProjectContext* context, const SchedulerState* state, double latest) {
  if (finish_moved_) return false;
  // only placed records can hold keys a pass would change without a finish; most have no reader
  // not yet placed, which the walk finds sooner than the keys
  for (int32_t a = state->running; a != 0; a = list_next(context, a))
    if (read_by_unplaced(context, a) && !rcs_keys_hold(context, latest, a)) return false;
  return true;
}

// A walk over predecessor links through records placed and not finished; it ends at the first
// record not yet placed (a candidate, waiting, or holding part of its requirements) and skips
// finished ones.
bool KeyChangeWatch::read_by_unplaced(ProjectContext* context, int32_t activity) {
  ++walk_;
  todo_.clear();
  todo_.push_back(activity);
  seen_[static_cast<size_t>(activity)] = walk_;
  while (!todo_.empty()) {
    int32_t a = todo_.back();
    todo_.pop_back();
    for (int32_t l = activity_get(context, a, RECORD_READ)->first_predecessor_link; l != 0;) {
      PrecedenceLink link = link_load(context, l);
      l = link.next_predecessor_link;
      auto at = static_cast<size_t>(link.predecessor);
      if (seen_[at] == walk_) continue;
      seen_[at] = walk_;
      uint8_t state = activity_get(context, link.predecessor, RECORD_READ)->rcs_state;
      if (state == RCS_FINISHED) continue;
      if (state != RCS_IN_PROGRESS) return true;
      todo_.push_back(link.predecessor);
    }
  }
  return false;
}

}  // namespace zep

// Implements the keys of the continuations split off while the key updates are skipped (see
// continuation_keys.h).
//
// Uses only services reached through the service root.
#include "engine/continuation_keys.h"

#include "engine/candidate_index.h"
#include "engine/candidate_list.h"
#include "engine/key_update.h"
#include "engine/scheduler_lists.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_statement.h"

namespace zep {
namespace {

// Whether record `a` still holds the continuation made in it, not yet placed.
bool unplaced_continuation(const ActivityRecord& a) {
  return (a.flags & ACT_SEGMENT) == 0 && (a.flags & ACT_CONTINUATION) != 0 && a.rcs_state == RCS_UNPLACED;
}

// Whether the keys of every continuation on the candidate list are apart from those `index` keeps
// (taking them in).
bool admits_candidates(ProjectContext* c, const SchedulerState* s, CandidateIndex* index) {
  // Checks only continuations; a single clash leaves the candidates on the list, and the new index
  // is dropped.
  for (int32_t e = s->candidates; e != 0; e = list_next(c, e)) {
    const ActivityRecord* a = activity_get(c, e, RECORD_READ);
    if ((a->flags & ACT_CONTINUATION) == 0) continue;
    // The second key is 0.0 when no second rule is set, built the same way give_keys builds it, so
    // both compare alike.
    double second = c->rule2 == RULE_NONE ? 0.0 : priority_key(c, *a, true);
    if (!index->admit_keys(priority_key(c, *a, false), second)) return false;
  }
  return true;
}

}  // namespace

LatestFinishShift* rcs_latest_finish_shift(const SchedulerState* state) {
  // No shift exists before the keys are settled or when there is no ContinuationKeys object.
  if (!state->keys_settled || state->continuation_keys == nullptr) return nullptr;
  return state->continuation_keys->shift();
}

double lf_key_for_delay(ProjectContext* context, const SchedulerState* state, int32_t index,
                        const ActivityRecord& origin) {
  LatestFinishShift* shift = rcs_latest_finish_shift(state);
  // Without a shift, the stored LF key is the one the last update that ran gave.
  return shift == nullptr ? origin.ressched_block.lf_key : shift->key_at_last_update(context, index, origin);
}

bool ContinuationKeys::give_keys(ProjectContext* context, const SchedulerState* state) {
  bool moved = false;
  changed_.clear();
  for (int32_t segment : made_) {
    // The shift takes the keys of every recorded segment, including ones passed over below.
    if (shift_) shift_->own_keys(context, segment);
    const ActivityRecord* a = activity_get(context, segment, RECORD_READ);
    if (!unplaced_continuation(*a)) continue;
    // With counts_valid at 0 the predecessor counts are borrowed, so the continuation is treated
    // as possibly ready.
    bool ready = a->pending_predecessors == 0 || state->counts_valid == 0;
    double ls = a->ressched_block.ls_key, lf = a->ressched_block.lf_key;
    rcs_key_continuation(context, state, segment);
    // Read again after keying so the comparison sees the new keys.
    a = activity_get(context, segment, RECORD_READ);
    if (!ready || (a->ressched_block.ls_key == ls && a->ressched_block.lf_key == lf)) continue;
    moved = true;
    double second = context->rule2 == RULE_NONE ? 0.0 : priority_key(context, *a, true);
    changed_.push_back(CandidateIndex::NewKeys{segment, priority_key(context, *a, false), second});
  }
  // changed_ stays filled for sort_candidates; made_ starts afresh for the next update.
  made_.clear();
  return moved;
}

void ContinuationKeys::sort_candidates(ProjectContext* context, SchedulerState* state,
                                       std::unique_ptr<CandidateIndex>* index) {
  bool indexed = *index != nullptr && state->candidate_index == index->get();
  // sort_again returns true when it resorted in place; otherwise the list way below runs.
  if (indexed && !(*index)->watches_holders() && (*index)->sort_again(context, changed_, state->reorder != 0)) return;
  rcs_candidates_to_list(context, state);
  rcs_reorder_candidates(context, state);
  // Candidates stay on the list when the old index did not hold them or watches holders.
  if (!indexed || (*index)->watches_holders()) return;
  auto again = std::make_unique<CandidateIndex>(context->resource_count);
  // The new index keeps the old spacing, so each record's keys stand as they were when it was
  // opened.
  again->keep_spacing((*index)->take_spacing());
  if (!admits_candidates(context, state, again.get())) return;
  *index = std::move(again);
  rcs_candidates_to_index(context, state, index->get());
}

}  // namespace zep

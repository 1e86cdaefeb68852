// The keys of the continuation segments split off while the key updates are skipped (UPDTSCHED,
// SchedulerState.keys_settled, key_update.h).
//
// A splittable activity splits at its start into a segment and a continuation holding the rest
// (activity_start.cpp). The continuation takes the LF key its origin had and keeps it until the
// next key update, and the loop reads it so: a continuation whose origin was placed before the
// loop's time (a backward lag makes it overdue) may be tried before that update. The update then
// gives it keys from its own successors and the latest finish, which differ from its origin's
// where one of the origin's start-to-start or start-to-finish links bounded them: those links stay
// with the origin. With the updates skipped, every other key stays in the frame of the latest
// finish the last update ran with (SchedulerState.keys_latest), so at each skipped update the
// continuations made since take the keys that update would have given them in that frame
// (rcs_key_continuation). No other key a skipped update would set that the loop reads changes
// through them: a continuation's one predecessor is its origin, placed already, and the keys of
// the activities not yet placed read only successors that are not placed either.
//
// A continuation whose origin has finished is ready: it may stand among the candidates, which an
// update sorts again by the new keys (update_keys in rcs_loop.cpp). When the keys of one changed
// they are then sorted again the same way; the other keys would only shift, so the new order is
// the update's. The index does it in place when those continuations move to later keys, apart
// from the others' (CandidateIndex::sort_again). Otherwise the candidates are sorted on the list
// and go back into a new index that keeps the keys the last one kept (key_spacing.h): every
// record's keys stand as they were when it was opened, but for those of the continuations, which
// are checked as they come in.
//
// A continuation's delay key (with a delay limit) is its LS key at the split plus the allowed
// delay, a date that is never counted again; the literal loop counts that LS key from its
// origin's LF key as the last key update left it, in the frame of that update's latest finish.
// Where no finish bound holds that frame, `shift_` keeps how far the latest finish of each skipped
// update lies past the frame of the keys (latest_finish_shift.h), and the split counts the delay
// key from the origin's LF key shifted so far (lf_key_for_delay).
//
// Invariants:
//  (1) `made_` holds every continuation made since the last key update, run or skipped; records
//      placed since, or freed by a merge (and perhaps taken again by a later one), are passed
//      over where they no longer hold an unplaced continuation.
//  (2) `changed_` holds, after give_keys, the new keys of the ready continuations whose keys it
//      changed.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/candidate_index.h"
#include "engine/latest_finish_shift.h"

namespace zep {

struct ActivityRecord;
struct ProjectContext;
struct SchedulerState;

class ContinuationKeys {
 public:
  // A continuation made while the updates are skipped, in record `segment`.
  void made(int32_t segment) {
    made_.push_back(segment);
    if (shift_) shift_->origin_keys(segment);
  }

  // The records of the continuations made since the last key update, run or skipped (some may
  // have been placed or freed since).
  std::span<const int32_t> made_since() const { return made_; }

  // At a skipped key update: gives every continuation made since, not yet placed, the keys that
  // update would have given it, and forgets them. True when the keys of one that is ready (or
  // may be: the predecessor counts are borrowed) changed: the candidates must be sorted again
  // (sort_candidates).
  bool give_keys(ProjectContext* context, const SchedulerState* state);

  // The candidates, held by `*index` when it is SchedulerState.candidate_index and on the list
  // otherwise, are sorted again as a key update sorts them (rcs_reorder_candidates): in the
  // index itself when the continuations give_keys changed allow it (CandidateIndex::sort_again),
  // else on the list, then put into a new index in `*index` that keeps the keys the old one kept.
  // They stay on the list when a continuation's keys come too close to others, or when `*index`
  // did not hold them.
  void sort_candidates(ProjectContext* context, SchedulerState* state, std::unique_ptr<CandidateIndex>* index);

  // After a key update that ran: it gave every continuation its keys.
  void clear() { made_.clear(); }

  // From now on, delay keys are counted in the frame of the latest finish of each skipped update
  // (latest_finish_shift.h).
  void shift_delay_keys() { shift_.emplace(); }

  // The shift of the latest finish kept for the delay keys; null when they need none.
  LatestFinishShift* shift() { return shift_ ? &*shift_ : nullptr; }

 private:
  std::vector<int32_t> made_;
  std::vector<CandidateIndex::NewKeys> changed_;  // the ready ones whose keys the last give_keys changed
  std::optional<LatestFinishShift> shift_;
};

// The shift of the latest finish the delay keys are counted with while the key updates are
// skipped; null when they are not, or the run needs none.
LatestFinishShift* rcs_latest_finish_shift(const SchedulerState* state);

// The LF key of `origin`, record `index`, from which a continuation split off it counts its delay
// key: the one the last key update, run or skipped, gave it (its stored key is that of the last
// one that ran).
double lf_key_for_delay(ProjectContext* context, const SchedulerState* state, int32_t index,
                        const ActivityRecord& origin);

}  // namespace zep

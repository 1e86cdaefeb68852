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
// A continuation whose origin has finished is ready: it stands on the loop's lists, where an
// update would also sort it again by its new keys. Then the skipped update runs after all
// (give_keys is false), as the literal loop runs every one.
//
// Invariants:
//  (1) `made_` holds every continuation made since the last key update, run or skipped; records
//      placed since, or freed by a merge (and perhaps taken again by a later one), are passed
//      over where they no longer hold an unplaced continuation.
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <vector>

namespace zep {

struct ProjectContext;
struct SchedulerState;

class ContinuationKeys {
 public:
  // A continuation made while the updates are skipped, in record `segment`.
  void made(int32_t segment) { made_.push_back(segment); }

  // At a skipped key update: gives every continuation made since, not placed and not ready, the
  // keys that update would have given it, and forgets them. False, giving none, when one is ready
  // (or the predecessor counts are borrowed): the update must run.
  bool give_keys(ProjectContext* context, const SchedulerState* state);

  // After a key update that ran: it gave every continuation its keys.
  void clear() { made_.clear(); }

 private:
  std::vector<int32_t> made_;
};

}  // namespace zep

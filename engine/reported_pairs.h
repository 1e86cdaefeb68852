// The (activity, resource) pairs that a message of the scheduling run was already given for, so
// that a message about one activity and one resource appears once however often the activity is
// tried.
//
// Invariants:
//  (1) a set that was never inserted into is all zeros (the state it lives in is zero-filled);
//  (2) keys are stored plus one, so 0 marks a free slot; at most half the slots are used.
//
// The slots come from the run's work pool, which the exit path releases; a set that grows gives
// its smaller table back at once. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

struct ReportedPairs {
  uint64_t* slots;
  int32_t capacity;  // a power of two, 0 before the first insertion
  int32_t count;
};

// Adds the pair; true when it was not in the set yet (the message is then due).
bool reported_pairs_insert(ProjectContext* context, ReportedPairs* pairs, int32_t activity, int32_t resource);

}  // namespace zep

// Implements the set of reported (activity, resource) pairs (see reported_pairs.h): open
// addressing with linear probing, doubled when half full; the smaller table goes back to the
// work pool at once.
#include "engine/reported_pairs.h"

#include "engine/scheduler_lists.h"
#include "input/project_context.h"
#include "input/work_memory.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kFirstCapacity = 16;

uint64_t key_of(int32_t activity, int32_t resource) {
  return ((static_cast<uint64_t>(static_cast<uint32_t>(activity)) << 32) | static_cast<uint32_t>(resource)) + 1;
}

// The slot holding `key`, or the free slot where it belongs.
uint64_t* slot_for(uint64_t* slots, int32_t capacity, uint64_t key) {
  uint64_t mask = static_cast<uint64_t>(capacity) - 1;
  uint64_t i = ((key * 0x9E3779B97F4A7C15ULL) >> 17) & mask;
  while (slots[i] != 0 && slots[i] != key) i = (i + 1) & mask;
  return &slots[i];
}

void grow(ProjectContext* c, ReportedPairs* pairs) {
  int32_t capacity = pairs->capacity == 0 ? kFirstCapacity : pairs->capacity * 2;
  auto* slots = static_cast<uint64_t*>(work_allocate(c, static_cast<int64_t>(capacity) * sizeof(uint64_t)));
  for (int32_t i = 0; i < pairs->capacity; ++i) {
    if (pairs->slots[i] != 0) *slot_for(slots, capacity, pairs->slots[i]) = pairs->slots[i];
  }
  if (pairs->slots != nullptr) host_pool_free(c->work_pool, pairs->slots, 0, 0);
  pairs->slots = slots;
  pairs->capacity = capacity;
}

}  // namespace

bool reported_pairs_insert(ProjectContext* context, ReportedPairs* pairs, int32_t activity, int32_t resource) {
  if (2 * (pairs->count + 1) > pairs->capacity) grow(context, pairs);
  uint64_t key = key_of(activity, resource);
  uint64_t* slot = slot_for(pairs->slots, pairs->capacity, key);
  if (*slot == key) return false;
  *slot = key;
  pairs->count += 1;
  return true;
}

}  // namespace zep

// Implements the host's memory pools: blocks handed to modules, freed one by one or all at once
// when their pool is destroyed.
//
// Invariants:
//  (1) a pool knows every live block it gave and its size; `bytes_in_use` is their sum;
//  (2) `pools_bytes_in_use()` is the sum over all live pools, and the memory figure less it is
//      what host_memory_available reports (never below 0);
//  (3) a pool created while a step runs belongs to that step and is destroyed when the step ends
//      if the procedure did not destroy it (`release_step_pools`).
#pragma once

#include <cstdint>
#include <unordered_map>

struct MemoryPool {
  std::unordered_map<void*, int64_t> blocks;  // live block -> size in bytes
  int64_t bytes_in_use = 0;
  int64_t owner_step = 0;  // step that created it, 0 for the session
};

namespace qor::runtime {

MemoryPool* pool_create(int64_t owner_step);
void pool_destroy(MemoryPool* pool);
// `random_access`: the block is reached at random all over it; a large one may get huge pages
// (huge_page_blocks.h).
void* pool_allocate(MemoryPool* pool, int64_t size, bool zero_fill, bool random_access = false);
// False when the block is not one of the pool's live blocks (nothing is freed then).
bool pool_free(MemoryPool* pool, void* block);

int64_t pools_bytes_in_use();
// Destroys every pool that `step` created and left behind; returns how many there were.
int release_step_pools(int64_t step);

}  // namespace qor::runtime

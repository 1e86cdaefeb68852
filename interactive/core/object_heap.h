// The object heap: the memory behind the RootObject `alloc` and `release` slots. A window of a
// large project holds hundreds of thousands of small objects (a row view and its bars per
// task, an arc view per link); taking each one from the host's main pool on its own made the
// pool's bookkeeping and the system allocator most of the cost of opening the window. Small
// blocks are therefore cut from slabs taken from the main pool, and a released block goes onto
// a free list of its size class for the next block of that class.
//
// Invariants:
//  (1) every block handed out is preceded by a header that says how it was taken: its size
//      class, or kDirectBlock for a block larger than the largest class, which is a pool block
//      of its own (the header starts it);
//  (2) a block handed out is zero-filled, as the main pool's blocks are: fresh slab memory
//      comes zero-filled from the pool, a reused block is zeroed when it is taken again;
//  (3) slabs are never returned one by one: they go back with the main pool at the end of the
//      step, when no object of the run is left.
//
// Called only on the module thread. Uses only services reached through the service root.
#pragma once

#include <cstdint>

namespace zq {

inline constexpr int32_t kObjectHeapClasses = 32;  // sizes 16, 32, ... 512 bytes

struct ObjectHeap {
  void* free_blocks[kObjectHeapClasses];  // per size class: released blocks, linked through their first word
  uint8_t* slab_start;                    // the current slab (null before the first)
  uint8_t* slab_next;                     // the next free byte of the current slab
  uint8_t* slab_end;                      // the end of the current slab
  int64_t slab_prepared;                  // bytes of the current slab whose pages were asked for
};

// `size` zero-filled bytes, 16-byte aligned, or null when the pool has no memory (the failure is
// not reported: callers report it as they did for a pool block). Without a heap every block is
// a pool block of its own.
void* object_heap_allocate(ObjectHeap* heap, int64_t size);

// Returns a block from object_heap_allocate with the same heap (null is ignored).
void object_heap_release(ObjectHeap* heap, void* block);

}  // namespace zq

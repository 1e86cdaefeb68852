// The object heap: the memory behind the RootObject `alloc` and `release` slots. A window of a
// large project holds hundreds of thousands of small objects (a row view and its bars per
// task, an arc view per link); taking each one from the host's main pool on its own made the
// pool's bookkeeping and the system allocator most of the cost of opening the window. Small
// blocks are therefore cut from slabs taken from the main pool, and a released block goes onto
// a free list of its size class for the next block of that class.
//
// Each slab serves one size class, so a block needs no header: the slab table says which slab,
// and so which class, an address lies in. On the machines this runs on, every fresh page costs
// far more than the work done on it, and a header per block was a tenth of a large window's
// objects.
//
// Invariants:
//  (1) every block of a slab belongs to the slab's size class; the slab table lists every slab
//      in the order of their addresses, and no two slabs overlap;
//  (2) a block larger than the largest class, or taken without a heap, is a pool block of its
//      own preceded by a header that says so; it lies in no slab;
//  (3) a block handed out is zero-filled, as the main pool's blocks are: fresh slab memory
//      comes zero-filled from the pool, a reused block is zeroed when it is taken again;
//  (4) slabs and the table are never returned one by one: they go back with the main pool at
//      the end of the step, when no object of the run is left.
//
// Called only on the module thread. Uses only services reached through the service root.
#pragma once

#include <cstdint>

namespace zq {

inline constexpr int32_t kObjectHeapClasses = 32;  // sizes 16, 32, ... 512 bytes

// A slab: [start, end) cut into blocks of one size class.
struct ObjectSlab {
  uint8_t* start;
  uint8_t* end;
  int32_t size_class;
};

// Where the next block of a size class is cut from.
struct ObjectClassSpace {
  uint8_t* slab_start;  // the class's current slab (null before the first)
  uint8_t* next;        // its next free byte
  uint8_t* end;         // its end
  int64_t prepared;     // bytes of the current slab whose pages were asked for
};

struct ObjectHeap {
  void* free_blocks[kObjectHeapClasses];  // per size class: released blocks, linked through their first word
  ObjectClassSpace spaces[kObjectHeapClasses];
  ObjectSlab* slabs;  // the slab table, invariant (1)
  int32_t slab_count;
  int32_t slab_capacity;
};

// `size` zero-filled bytes, 16-byte aligned, or null when the pool has no memory (the failure is
// not reported: callers report it as they did for a pool block). Without a heap every block is
// a pool block of its own.
void* object_heap_allocate(ObjectHeap* heap, int64_t size);

// Returns a block from object_heap_allocate with the same heap (null is ignored).
void object_heap_release(ObjectHeap* heap, void* block);

}  // namespace zq

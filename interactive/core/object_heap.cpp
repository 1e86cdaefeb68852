// Implements the object heap (see object_heap.h for its invariants).
//
// Uses only services reached through the service root.
#include "interactive/core/object_heap.h"

#include <algorithm>
#include <cstring>

#include "base/memory_prepare.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

constexpr int64_t kClassBytes = 16;  // class c holds blocks of (c + 1) * 16 bytes
constexpr int64_t kLargestBlock = kObjectHeapClasses * kClassBytes;
// A class's slabs double from the first size to the largest: a small window takes little
// memory, and a slab of the largest size is a mapping of its own in the main pool
// (host/runtime/memory_pool.cpp), fresh zero pages that the pool need not clear.
constexpr int64_t kFirstSlabBytes = int64_t{64} << 10;
constexpr int64_t kLargestSlabBytes = int64_t{8} << 20;
constexpr int32_t kFirstTableSlabs = 16;
constexpr uint32_t kZeroFilledMayFail = QOR_ALLOC_CONTEXT;

// What precedes a pool block of its own, invariant (2): 16 bytes keep the block aligned.
constexpr int64_t kDirectHeaderBytes = 16;

void* pool_block(int64_t size) { return host_pool_allocate(qor_module_root->main_pool, size, kZeroFilledMayFail); }

int32_t size_class_of(int64_t size) {
  return size <= kClassBytes ? 0 : static_cast<int32_t>((size + kClassBytes - 1) / kClassBytes - 1);
}

int64_t class_bytes(int32_t size_class) { return (size_class + 1) * kClassBytes; }

void* allocate_direct(int64_t size) {
  auto* memory = static_cast<uint8_t*>(pool_block(kDirectHeaderBytes + size));
  return memory == nullptr ? nullptr : memory + kDirectHeaderBytes;
}

void release_direct(void* block) {
  host_pool_free(qor_module_root->main_pool, static_cast<uint8_t*>(block) - kDirectHeaderBytes, 0, 4);
}

// The slab holding `block`, or null when it lies in none (a pool block of its own).
const ObjectSlab* slab_of(const ObjectHeap* heap, const void* block) {
  const auto* address = static_cast<const uint8_t*>(block);
  const ObjectSlab* begin = heap->slabs;
  const ObjectSlab* after = std::upper_bound(begin, begin + heap->slab_count, address,
                                             [](const uint8_t* a, const ObjectSlab& s) { return a < s.start; });
  if (after == begin) return nullptr;
  const ObjectSlab* slab = after - 1;
  return address < slab->end ? slab : nullptr;
}

// Room for one more slab in the table; false when the pool has no memory.
bool table_room(ObjectHeap* heap) {
  if (heap->slab_count < heap->slab_capacity) return true;
  const int32_t capacity = heap->slab_capacity == 0 ? kFirstTableSlabs : 2 * heap->slab_capacity;
  auto* table = static_cast<ObjectSlab*>(pool_block(capacity * static_cast<int64_t>(sizeof(ObjectSlab))));
  if (table == nullptr) return false;
  if (heap->slab_count > 0) {
    std::memcpy(table, heap->slabs, heap->slab_count * sizeof(ObjectSlab));
    host_pool_free(qor_module_root->main_pool, heap->slabs, 0, 4);
  }
  heap->slabs = table;
  heap->slab_capacity = capacity;
  return true;
}

// Enters a slab in the table at its place by address.
void table_insert(ObjectHeap* heap, const ObjectSlab& slab) {
  ObjectSlab* end = heap->slabs + heap->slab_count;
  ObjectSlab* at =
      std::upper_bound(heap->slabs, end, slab.start, [](const uint8_t* a, const ObjectSlab& s) { return a < s.start; });
  std::memmove(at + 1, at, (end - at) * sizeof(ObjectSlab));
  *at = slab;
  ++heap->slab_count;
}

// A new slab replaces the class's current one; what is left of that one (less than a block)
// stays unused.
bool take_slab(ObjectHeap* heap, int32_t size_class) {
  ObjectClassSpace& space = heap->spaces[size_class];
  const int64_t size =
      space.slab_start == nullptr ? kFirstSlabBytes : std::min(2 * (space.end - space.slab_start), kLargestSlabBytes);
  if (!table_room(heap)) return false;
  auto* slab = static_cast<uint8_t*>(pool_block(size));
  if (slab == nullptr) return false;
  table_insert(heap, ObjectSlab{slab, slab + size, size_class});
  space.slab_start = slab;
  space.next = slab;
  space.end = slab + size;
  space.prepared = 0;
  return true;
}

// The blocks of a class are written one after another: their pages are asked for a step ahead
// of them, in one call instead of a fault each.
void prepare_block(ObjectClassSpace& space, const uint8_t* block) {
  uint8_t* slab = space.slab_start;
  space.prepared = zep::prepare_ahead(slab, space.end - slab, block - slab, space.next - slab, space.prepared);
}

void* reuse_block(ObjectHeap* heap, int32_t size_class) {
  void* block = heap->free_blocks[size_class];
  std::memcpy(&heap->free_blocks[size_class], block, sizeof(void*));
  std::memset(block, 0, static_cast<size_t>(class_bytes(size_class)));
  return block;
}

}  // namespace

void* object_heap_allocate(ObjectHeap* heap, int64_t size) {
  if (size < 0) return nullptr;
  if (size > kLargestBlock || heap == nullptr) return allocate_direct(size);
  const int32_t size_class = size_class_of(size);
  if (heap->free_blocks[size_class] != nullptr) return reuse_block(heap, size_class);
  const int64_t bytes = class_bytes(size_class);
  ObjectClassSpace& space = heap->spaces[size_class];
  if (space.end - space.next < bytes && !take_slab(heap, size_class)) return nullptr;
  uint8_t* block = space.next;
  space.next += bytes;
  prepare_block(space, block);
  return block;
}

void object_heap_release(ObjectHeap* heap, void* block) {
  if (block == nullptr) return;
  const ObjectSlab* slab = heap == nullptr ? nullptr : slab_of(heap, block);
  if (slab == nullptr) {
    release_direct(block);
    return;
  }
  std::memcpy(block, &heap->free_blocks[slab->size_class], sizeof(void*));
  heap->free_blocks[slab->size_class] = block;
}

}  // namespace zq

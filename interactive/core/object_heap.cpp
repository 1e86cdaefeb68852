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

constexpr int64_t kHeaderBytes = 16;  // keeps every block 16-byte aligned
constexpr int64_t kClassBytes = 16;   // class c holds blocks of (c + 1) * 16 bytes
constexpr int64_t kLargestBlock = kObjectHeapClasses * kClassBytes;
// Slabs double from the first size to the largest: a small window takes little memory, and a
// slab of the largest size is a mapping of its own in the main pool
// (host/runtime/memory_pool.cpp), fresh zero pages that the pool need not clear.
constexpr int64_t kFirstSlabBytes = int64_t{1} << 20;
constexpr int64_t kLargestSlabBytes = int64_t{8} << 20;
constexpr int32_t kDirectBlock = -1;
constexpr uint32_t kZeroFilledMayFail = QOR_ALLOC_CONTEXT;

struct BlockHeader {
  int32_t size_class;  // kDirectBlock for a pool block of its own
  int32_t unused[3];
};
static_assert(sizeof(BlockHeader) == kHeaderBytes);

BlockHeader* header_of(void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(block) - kHeaderBytes);
}

int32_t size_class_of(int64_t size) {
  return size <= kClassBytes ? 0 : static_cast<int32_t>((size + kClassBytes - 1) / kClassBytes - 1);
}

int64_t class_bytes(int32_t size_class) { return (size_class + 1) * kClassBytes; }

void* allocate_direct(int64_t size) {
  auto* memory = static_cast<uint8_t*>(
      host_pool_allocate(qor_module_root->main_pool, kHeaderBytes + size, kZeroFilledMayFail));
  if (memory == nullptr) return nullptr;
  reinterpret_cast<BlockHeader*>(memory)->size_class = kDirectBlock;
  return memory + kHeaderBytes;
}

// A new slab replaces the current one; what is left of that one (less than a cell) stays unused.
bool take_slab(ObjectHeap* heap) {
  const int64_t size = heap->slab_end == nullptr ? kFirstSlabBytes
                                                 : std::min(2 * (heap->slab_end - heap->slab_start), kLargestSlabBytes);
  auto* slab = static_cast<uint8_t*>(host_pool_allocate(qor_module_root->main_pool, size, kZeroFilledMayFail));
  if (slab == nullptr) return false;
  heap->slab_start = slab;
  heap->slab_next = slab;
  heap->slab_end = slab + size;
  heap->slab_prepared = 0;
  return true;
}

// The cells are written one after another: their pages are asked for a step ahead of them, in
// one call instead of a fault each.
void prepare_cell(ObjectHeap* heap, const uint8_t* cell) {
  uint8_t* slab = heap->slab_start;
  heap->slab_prepared =
      zep::prepare_ahead(slab, heap->slab_end - slab, cell - slab, heap->slab_next - slab, heap->slab_prepared);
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
  int32_t size_class = size_class_of(size);
  if (heap->free_blocks[size_class] != nullptr) return reuse_block(heap, size_class);
  int64_t cell = kHeaderBytes + class_bytes(size_class);
  if (heap->slab_end - heap->slab_next < cell && !take_slab(heap)) return nullptr;
  uint8_t* start = heap->slab_next;
  heap->slab_next += cell;
  prepare_cell(heap, start);
  reinterpret_cast<BlockHeader*>(start)->size_class = size_class;
  return start + kHeaderBytes;
}

void object_heap_release(ObjectHeap* heap, void* block) {
  if (block == nullptr) return;
  int32_t size_class = header_of(block)->size_class;
  if (size_class == kDirectBlock) {
    host_pool_free(qor_module_root->main_pool, header_of(block), 0, 4);
    return;
  }
  if (heap == nullptr) return;  // not reached: a heap's blocks come back with the same heap
  std::memcpy(block, &heap->free_blocks[size_class], sizeof(void*));
  heap->free_blocks[size_class] = block;
}

}  // namespace zq

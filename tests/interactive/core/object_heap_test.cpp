// Tests of the object heap: blocks are zero-filled, aligned and distinct; a released block is
// reused for its size class only and comes back zeroed; large blocks and blocks without a heap
// are pool blocks of their own; a pool that has no memory gives a null block.
#include "interactive/core/object_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "tests/base/step_pools.h"

namespace zq {
namespace {

class ObjectHeapTest : public zep::test::StepPools {
 protected:
  static bool all_zero(const void* block, int64_t size) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (int64_t i = 0; i < size; ++i)
      if (bytes[i] != 0) return false;
    return true;
  }

  ObjectHeap heap{};
};

TEST_F(ObjectHeapTest, BlocksAreZeroAlignedAndDisjoint) {
  std::vector<std::pair<uint8_t*, int64_t>> blocks;
  for (int64_t size : {0, 1, 16, 17, 100, 512, 513, 4000}) {
    for (int k = 0; k < 50; ++k) {
      auto* block = static_cast<uint8_t*>(object_heap_allocate(&heap, size));
      ASSERT_NE(block, nullptr) << size;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
      EXPECT_TRUE(all_zero(block, size)) << size;
      std::memset(block, 0xA5, static_cast<size_t>(size));
      blocks.emplace_back(block, size);
    }
  }
  // Writing every block in full changed no other one.
  for (auto [block, size] : blocks) {
    for (int64_t i = 0; i < size; ++i) ASSERT_EQ(block[i], 0xA5) << size;
  }
  for (auto [block, size] : blocks) object_heap_release(&heap, block);
}

TEST_F(ObjectHeapTest, ReleasedBlocksComeBackZeroedForTheirClassOnly) {
  auto* small = static_cast<uint8_t*>(object_heap_allocate(&heap, 40));
  std::memset(small, 0xFF, 40);
  object_heap_release(&heap, small);
  auto* other_class = object_heap_allocate(&heap, 100);
  EXPECT_NE(other_class, small);
  auto* same_class = static_cast<uint8_t*>(object_heap_allocate(&heap, 48));
  EXPECT_EQ(same_class, small);
  EXPECT_TRUE(all_zero(same_class, 48));
}

TEST_F(ObjectHeapTest, SlabsServeManyBlocksPerPoolAllocation) {
  long before = calls_to("host_pool_allocate");
  for (int k = 0; k < 10000; ++k) ASSERT_NE(object_heap_allocate(&heap, 96), nullptr);
  long taken = calls_to("host_pool_allocate") - before;
  EXPECT_GE(taken, 1);
  EXPECT_LE(taken, 5);  // 10000 blocks of 96 bytes fit in four doubling slabs; the fifth is the slab table
}

// Every class gets slabs of its own, more than the first slab table holds: each released block
// still goes back to its own class, wherever its slab lies in the table.
TEST_F(ObjectHeapTest, ReleasedBlocksFindTheirClassAmongManySlabs) {
  std::vector<uint8_t*> first;
  for (int64_t size = 16; size <= 512; size += 16) {
    first.push_back(static_cast<uint8_t*>(object_heap_allocate(&heap, size)));
    ASSERT_NE(first.back(), nullptr) << size;
    std::memset(first.back(), 0x5A, static_cast<size_t>(size));
  }
  for (uint8_t* block : first) object_heap_release(&heap, block);
  for (int64_t size = 512; size >= 16; size -= 16) {
    auto* again = static_cast<uint8_t*>(object_heap_allocate(&heap, size));
    EXPECT_EQ(again, first[static_cast<size_t>(size / 16 - 1)]) << size;
    EXPECT_TRUE(all_zero(again, size)) << size;
  }
}

TEST_F(ObjectHeapTest, LargeBlocksAndBlocksWithoutAHeapArePoolBlocks) {
  long before = calls_to("host_pool_allocate");
  void* large = object_heap_allocate(&heap, 4096);
  void* unowned = object_heap_allocate(nullptr, 32);
  ASSERT_NE(large, nullptr);
  ASSERT_NE(unowned, nullptr);
  EXPECT_EQ(calls_to("host_pool_allocate") - before, 2);
  long frees = calls_to("host_pool_free");
  object_heap_release(&heap, large);
  object_heap_release(nullptr, unowned);
  EXPECT_EQ(calls_to("host_pool_free") - frees, 2);
}

TEST_F(ObjectHeapTest, AnExhaustedPoolGivesNull) {
  host.allocations_before_failure = 0;
  EXPECT_EQ(object_heap_allocate(&heap, 64), nullptr);
  EXPECT_EQ(object_heap_allocate(&heap, 4096), nullptr);
  host.allocations_before_failure = -1;
  EXPECT_NE(object_heap_allocate(&heap, 64), nullptr);
}

}  // namespace
}  // namespace zq

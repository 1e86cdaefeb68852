// Memory pools: zero-filled blocks, frees, destroy, step release and the memory figure.
#include "host/runtime/memory_pool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/runtime/huge_page_blocks.h"
#include "host/runtime/services.h"
#include "host/runtime/session.h"

namespace qor::runtime {
namespace {

TEST(MemoryPool, ZeroFillsContextAllocationsAndTracksUse) {
  int64_t before = pools_bytes_in_use();
  MemoryPool* pool = svc::host_pool_create(5120, 1024, 2);
  auto* block = static_cast<unsigned char*>(svc::host_pool_allocate(pool, 64, QOR_ALLOC_CONTEXT));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(pools_bytes_in_use(), before + 64);
  EXPECT_EQ(svc::host_pool_free(pool, block, 0, 4), 0);
  EXPECT_EQ(svc::host_pool_free(pool, block, 0, 4), -1);  // not a live block any more
  EXPECT_EQ(pools_bytes_in_use(), before);
  svc::host_pool_destroy(pool);
}

// Zero-filled blocks below the mapped size are cleared by the pool from some size on, by the
// allocator below it: on either side, memory that an earlier block left dirty comes back zero.
TEST(MemoryPool, ZeroFilledBlocksAreZeroOnReusedMemory) {
  MemoryPool* pool = svc::host_pool_create(0, 0, 2);
  for (int64_t size : {int64_t{4096}, (int64_t{64} << 10) - 1, int64_t{64} << 10, int64_t{300} << 10}) {
    SCOPED_TRACE(size);
    for (int round = 0; round < 3; ++round) {
      auto* dirty = static_cast<unsigned char*>(svc::host_pool_allocate(pool, size, 0));
      ASSERT_NE(dirty, nullptr);
      std::memset(dirty, 0xA5, static_cast<size_t>(size));
      EXPECT_EQ(svc::host_pool_free(pool, dirty, 0, 4), 0);
      auto* block = static_cast<unsigned char*>(svc::host_pool_allocate(pool, size, QOR_ALLOC_ZERO));
      ASSERT_NE(block, nullptr);
      int64_t nonzero = 0;
      for (int64_t i = 0; i < size; ++i) nonzero += block[i] != 0;
      EXPECT_EQ(nonzero, 0);
      EXPECT_EQ(svc::host_pool_free(pool, block, 0, 4), 0);
    }
  }
  svc::host_pool_destroy(pool);
}

TEST(MemoryPool, AvailableMemoryFollowsTheFigureAndWhatPoolsHold) {
  Session& s = session();
  int64_t saved = s.memory_size;
  s.memory_size = 1 << 20;
  int64_t base = svc::host_memory_available(nullptr);
  MemoryPool* pool = svc::host_pool_create(0, 0, 2);
  ASSERT_NE(svc::host_pool_allocate(pool, 4096, 0x2000), nullptr);
  EXPECT_EQ(svc::host_memory_available(nullptr), base - 4096);
  svc::host_pool_destroy(pool);  // frees every block of the pool
  EXPECT_EQ(svc::host_memory_available(nullptr), base);
  MemoryPool* held = svc::host_pool_create(0, 0, 2);
  ASSERT_NE(svc::host_pool_allocate(held, 4096, 0x2000), nullptr);
  s.memory_size = 1;
  EXPECT_EQ(svc::host_memory_available(nullptr), 0);  // never below zero
  svc::host_pool_destroy(held);
  s.memory_size = saved;
}

// Blocks of several megabytes are mapped on their own: they must be zero-filled when asked,
// writable to their last byte, counted, and given back by a free as by the pool's destruction.
// Those reached at random start on a 2 MiB boundary besides, so that huge pages can back them.
TEST(MemoryPool, LargeBlocksAreZeroFilledCountedAndGivenBack) {
  const int64_t before = pools_bytes_in_use();
  MemoryPool* pool = svc::host_pool_create(0, 0, 2);
  const int64_t sizes[] = {(int64_t{8} << 20) - 1, int64_t{8} << 20, (int64_t{24} << 20) + 3};
  for (uint32_t flags : {uint32_t{QOR_ALLOC_CONTEXT}, uint32_t{QOR_ALLOC_CONTEXT | QOR_ALLOC_RANDOM_ACCESS}}) {
    for (int64_t size : sizes) {
      SCOPED_TRACE(testing::Message() << "size " << size << ", flags " << flags);
      auto* block = static_cast<unsigned char*>(svc::host_pool_allocate(pool, size, flags));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(block[0], 0);
      EXPECT_EQ(block[size / 2], 0);
      EXPECT_EQ(block[size - 1], 0);
      block[0] = block[size - 1] = 0xAB;
      if ((flags & QOR_ALLOC_RANDOM_ACCESS) != 0 && size >= int64_t{8} << 20) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePageBytes, 0u);
      }
      EXPECT_EQ(pools_bytes_in_use(), before + size);
      EXPECT_EQ(svc::host_pool_free(pool, block, 0, 4), 0);
      EXPECT_EQ(pools_bytes_in_use(), before);
    }
  }
  ASSERT_NE(svc::host_pool_allocate(pool, int64_t{16} << 20, 0x2000), nullptr);
  svc::host_pool_destroy(pool);  // unmaps the block it still holds
  EXPECT_EQ(pools_bytes_in_use(), before);
}

// Preparing memory for writing changes none of its bytes, for a mapped and a heap block, written
// or still zero, from an address inside a page; null and empty ranges are ignored.
TEST(MemoryPool, PreparedMemoryKeepsItsBytes) {
  MemoryPool* pool = svc::host_pool_create(0, 0, 2);
  for (int64_t size : {int64_t{12} << 20, int64_t{100000}}) {
    auto* block = static_cast<unsigned char*>(svc::host_pool_allocate(pool, size, QOR_ALLOC_ZERO));
    ASSERT_NE(block, nullptr) << size;
    for (int64_t i = 0; i < size / 2; i += 977) block[i] = static_cast<unsigned char>(i % 251 + 1);
    svc::host_memory_prepare(block + 13, size - 13);
    svc::host_memory_prepare(nullptr, size);
    svc::host_memory_prepare(block, 0);
    for (int64_t i = 0; i < size; ++i) {
      unsigned char expected = i < size / 2 && i % 977 == 0 ? static_cast<unsigned char>(i % 251 + 1) : 0;
      if (block[i] != expected) FAIL() << "byte " << i << " of " << size << " changed";
    }
  }
  svc::host_pool_destroy(pool);
}

TEST(MemoryPool, StepReleaseDestroysOnlyThatStepsPools) {
  MemoryPool* mine = pool_create(41);
  MemoryPool* other = pool_create(42);
  ASSERT_NE(pool_allocate(mine, 10, false), nullptr);
  EXPECT_EQ(release_step_pools(41), 1);
  EXPECT_EQ(release_step_pools(41), 0);
  EXPECT_NE(pool_allocate(other, 10, false), nullptr);  // still alive
  pool_destroy(other);
}

}  // namespace
}  // namespace qor::runtime

// Implements the host's memory pools and the memory services of family 1 (see memory_pool.h).
#include "host/runtime/memory_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "host/log/log.h"
#include "host/runtime/huge_page_blocks.h"
#include "host/runtime/services.h"
#include "host/runtime/session.h"

namespace qor::runtime {
namespace {

std::unordered_set<MemoryPool*>& live_pools() {
  static std::unordered_set<MemoryPool*> pools;
  return pools;
}

int64_t& total_in_use() {
  static int64_t total = 0;
  return total;
}

// Blocks this big (the activity and link arrays of a large project) are mapped on their own, so
// that a free gives their memory back to the system at once; a mapping is zero-filled by the
// system. They are not marked for huge pages: where the system compacts memory for such a
// request at the first touch, a machine whose memory is filled by the file cache spent several
// times the run's own time in that compaction, and where it need not, the first touch of a
// huge page costs this machine's virtualised memory several times what the page walks of a
// block read in order cost. Only blocks the module reaches at random, all over them, ask for
// huge pages, and get them only when the system has them free (huge_page_blocks.h).
constexpr size_t kMappedBlockBytes = size_t{8} << 20;

bool is_mapped_size(int64_t size) { return static_cast<size_t>(size) >= kMappedBlockBytes; }

// Zero-filled blocks from this size up are cleared here, after their pages are made present in
// one call: the clear touches every page, and a page faulted in one at a time costs about twice
// as much. Smaller ones have few pages and are left to calloc.
constexpr size_t kPreparedClearBytes = size_t{64} << 10;

void* allocate_block(size_t bytes, bool zero_fill, bool random_access) {
  if (bytes >= kMappedBlockBytes) {
    if (random_access) return map_random_access_block(bytes);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
  }
  if (!zero_fill) return std::malloc(bytes);
  if (bytes < kPreparedClearBytes) return std::calloc(1, bytes);
  void* block = std::malloc(bytes);
  if (block == nullptr) return nullptr;
  svc::host_memory_prepare(block, static_cast<int64_t>(bytes));
  return std::memset(block, 0, bytes);
}

void free_block(void* block, int64_t size) {
  if (is_mapped_size(size))
    munmap(block, static_cast<size_t>(size));
  else
    std::free(block);
}

}  // namespace

MemoryPool* pool_create(int64_t owner_step) {
  auto* pool = new MemoryPool;
  pool->owner_step = owner_step;
  live_pools().insert(pool);
  return pool;
}

void pool_destroy(MemoryPool* pool) {
  if (pool == nullptr || live_pools().erase(pool) == 0) return;
  for (auto& [block, size] : pool->blocks) free_block(block, size);
  total_in_use() -= pool->bytes_in_use;
  delete pool;
}

void* pool_allocate(MemoryPool* pool, int64_t size, bool zero_fill, bool random_access) {
  if (pool == nullptr || size < 0) return nullptr;
  size_t bytes = size == 0 ? 1 : static_cast<size_t>(size);
  void* block = allocate_block(bytes, zero_fill, random_access);
  if (block == nullptr) return nullptr;
  pool->blocks.emplace(block, size);
  pool->bytes_in_use += size;
  total_in_use() += size;
  return block;
}

bool pool_free(MemoryPool* pool, void* block) {
  if (pool == nullptr) return false;
  auto it = pool->blocks.find(block);
  if (it == pool->blocks.end()) return false;
  pool->bytes_in_use -= it->second;
  total_in_use() -= it->second;
  const int64_t size = it->second;
  pool->blocks.erase(it);
  free_block(block, size);
  return true;
}

int64_t pools_bytes_in_use() { return total_in_use(); }

int release_step_pools(int64_t step) {
  std::unordered_set<MemoryPool*> left;
  for (MemoryPool* pool : live_pools())
    if (pool->owner_step == step) left.insert(pool);
  for (MemoryPool* pool : left) pool_destroy(pool);
  return static_cast<int>(left.size());
}

}  // namespace qor::runtime

namespace qor::svc {

MemoryPool* host_pool_create(int64_t initial, int64_t increment, int32_t kind) {
  (void)initial;  // blocks come from the system allocator one by one: sizes are only hints
  (void)increment;
  (void)kind;
  return runtime::pool_create(runtime::session().step_id);
}

void* host_pool_allocate(MemoryPool* pool, int64_t size, uint32_t flags) {
  return runtime::pool_allocate(pool, size, (flags & QOR_ALLOC_ZERO) != 0, (flags & QOR_ALLOC_RANDOM_ACCESS) != 0);
}

int32_t host_pool_free(MemoryPool* pool, void* block, int64_t size, int32_t mode) {
  (void)size;
  (void)mode;
  if (block == nullptr) return 0;
  return runtime::pool_free(pool, block) ? 0 : -1;
}

int32_t host_pool_destroy(MemoryPool* pool) {
  runtime::pool_destroy(pool);
  return 0;
}

int64_t host_memory_available(MemoryPool* procedure_pool) {
  (void)procedure_pool;
  int64_t left = runtime::session().memory_size - runtime::pools_bytes_in_use();
  return left > 0 ? left : 0;
}

int64_t host_memory_free() { return host_memory_available(nullptr); }

// The pages the range touches are made present and writable without being written. A page it
// shares with memory outside the caller's block is made present as well (that only takes the
// memory a touch would); a range the system refuses is left to fault page by page, as without
// the hint.
void host_memory_prepare(void* address, int64_t size) {
  if (address == nullptr || size <= 0) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
  const auto end = reinterpret_cast<uintptr_t>(address) + static_cast<uintptr_t>(size);
#ifdef MADV_POPULATE_WRITE  // older C libraries lack it: the pages then fault one at a time
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)end;
#endif
}

void host_memory_report_failure(int64_t size) {
  if (size > 0)
    log::error("Out of memory: " + std::to_string(size) + " bytes could not be allocated.");
  else
    log::error("Out of memory: a memory request could not be met.");
}

}  // namespace qor::svc

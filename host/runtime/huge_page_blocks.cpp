// Implements the mapping of randomly reached blocks (see huge_page_blocks.h).
#include "host/runtime/huge_page_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace qor::runtime {
namespace {

// log2 of the pages in a 2 MiB block; -1 when the page size does not divide it.
int huge_page_order(size_t page_bytes) {
  // With 4096-byte pages a 2 MiB block is 512 pages, and halving until one page remains gives
  // order 9.
  if (page_bytes == 0 || kHugePageBytes % page_bytes != 0) return -1;
  int order = 0;
  for (size_t pages = kHugePageBytes / page_bytes; pages > 1; pages /= 2) ++order;
  return order;
}

// Reads the whole file; a file that cannot be opened gives empty text.
std::string read_small_file(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool huge_pages_at_hand(size_t bytes) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole 2 MiB blocks, so 5 MiB wants 3. Unreadable buddyinfo counts 0 free blocks.
  const int64_t wanted = static_cast<int64_t>((bytes + kHugePageBytes - 1) / kHugePageBytes);
  return free_huge_blocks_in(read_small_file("/proc/buddyinfo"), page) >= wanted;
}

}  // namespace

int64_t free_huge_blocks_in(std::string_view buddyinfo, size_t page_bytes) {
  const int order_2m = huge_page_order(page_bytes);
  if (order_2m < 0) return 0;
  int64_t blocks = 0;
  while (!buddyinfo.empty()) {
    const size_t end = buddyinfo.find('\n');
    std::string_view line = buddyinfo.substr(0, end);
    buddyinfo = end == std::string_view::npos ? std::string_view() : buddyinfo.substr(end + 1);
    // "Node 0, zone   Normal   c0 c1 ... c10": the counts of free blocks by order follow the
    // zone's name
    const size_t zone = line.find("zone");
    // Lines without a zone are skipped; the first field after "zone" is the zone's name, not a
    // count.
    if (zone == std::string_view::npos) continue;
    std::istringstream fields{std::string(line.substr(zone + 4))};
    std::string name;
    fields >> name;
    std::string count;
    for (int order = 0; fields >> count; ++order) {
      int64_t n = 0;
      const auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
      // One malformed or negative count makes the whole result 0, not a partial sum.
      if (ec != std::errc() || ptr != count.data() + count.size() || n < 0) return 0;
      // Orders below 2 MiB are ignored, and a block of a higher order counts 2^(order-order_2m)
      // blocks. With 4 KiB pages, 3 free blocks at order 10 add 6. The shift is capped below 32.
      if (order >= order_2m && order - order_2m < 32) blocks += n << (order - order_2m);
    }
  }
  return blocks;
}

void* map_random_access_block(size_t bytes) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // Mapping 2 MiB extra guarantees that a 2 MiB boundary with `bytes` after it lies inside the
  // span.
  const size_t span = bytes + kHugePageBytes;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (begin + kHugePageBytes - 1) & ~(uintptr_t{kHugePageBytes} - 1);
  const uintptr_t used_end = (aligned + bytes + page - 1) & ~(page - 1);
  // The head before the boundary and the tail past the page-rounded end are unmapped, leaving only
  // the aligned block.
  if (aligned > begin) munmap(raw, aligned - begin);
  if (begin + span > used_end) munmap(reinterpret_cast<void*>(used_end), begin + span - used_end);
  void* block = reinterpret_cast<void*>(aligned);
  if (huge_pages_at_hand(bytes)) madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

}  // namespace qor::runtime

// The count of free 2 MiB blocks read from the system's free lists, which decides whether a
// randomly reached block asks for huge pages.
#include "host/runtime/huge_page_blocks.h"

#include <gtest/gtest.h>

namespace qor::runtime {
namespace {

// The input follows the Linux /proc/buddyinfo layout: per zone, free counts for orders 0, 1, 2 and
// so on. With 4 KiB pages, 2 MiB is order 9 and an order-10 block counts as two. In the first
// case, DMA gives 1 + 3·2 and DMA32 gives 30 + 598·2, while Normal has nothing at order 9 or
// above, so the total is 1233. With 64 KiB pages the orders shift: 3 + 1·2 = 5. A bad count or a
// page size that does not divide 2 MiB gives 0 for the whole text.
TEST(HugePageBlocks, FreeBlocksAreCountedFromTheFreeListsOfEveryZone) {
  struct Case {
    const char* name;
    const char* text;
    size_t page_bytes;
    int64_t blocks;
  };
  const Case cases[] = {
      {"orders 9 and 10 of each zone, 4 KiB pages",
       "Node 0, zone      DMA      0      0      0      0      0      0      0      0      1      1      3 \n"
       "Node 0, zone    DMA32    358    246    218    216    139     97     43      1      0     30    598 \n"
       "Node 0, zone   Normal    455    402   4344   1252    130    287     45      7      1      0      0 \n",
       4096, (1 + 3 * 2) + (30 + 598 * 2) + 0},
      {"no free block of 2 MiB or more", "Node 0, zone   Normal  5 5 5 5 5 5 5 5 5 0 0\n", 4096, 0},
      {"two nodes, no final line end",
       "Node 0, zone   Normal  0 0 0 0 0 0 0 0 0 2 0\nNode 1, zone   Normal  0 0 0 0 0 0 0 0 0 0 1", 4096, 4},
      {"64 KiB pages: 2 MiB is order 5", "Node 0, zone   Normal  0 0 0 0 0 3 1 0\n", 65536, 5},
      {"empty", "", 4096, 0},
      {"not the free lists", "MemTotal: 24000000 kB\n", 4096, 0},
      {"a count that is no number", "Node 0, zone   Normal  0 0 0 0 0 0 0 0 0 x 4\n", 4096, 0},
      {"a page size that does not divide 2 MiB", "Node 0, zone   Normal  0 0 0 0 0 0 0 0 0 9 9\n", 3000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(free_huge_blocks_in(c.text, c.page_bytes), c.blocks);
  }
}

}  // namespace
}  // namespace qor::runtime

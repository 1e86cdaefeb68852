// Large blocks that a module reaches at random (a hash table's slots, say), mapped so that the
// system can back them with 2 MiB pages: one translation then covers 512 times the memory, and
// random loads stop waiting for page-table walks.
//
// Invariants:
//  (1) a block mapped here starts on a 2 MiB boundary and is exactly the bytes asked for (the
//      slack mapped to align it is given back at once), so munmap(block, bytes) frees all of it;
//  (2) huge pages are asked for (transparent huge pages, `madvise`) only when the system's free
//      lists hold enough free 2 MiB blocks right now: where the system would first have to
//      compact memory, a first touch can wait far longer than the page walks it saves (a machine
//      whose memory is filled by the file cache), so the block then keeps ordinary pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qor::runtime {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// The free 2 MiB blocks that /proc/buddyinfo text `buddyinfo` lists over all zones (a free
// block of a higher order counts as the 2 MiB blocks it holds), for pages of `page_bytes`; 0
// for text that is not in that form.
int64_t free_huge_blocks_in(std::string_view buddyinfo, size_t page_bytes);

// Maps `bytes` zero-filled bytes on a 2 MiB boundary, asking for huge pages where invariant (2)
// allows; null when the mapping cannot be made.
void* map_random_access_block(size_t bytes);

}  // namespace qor::runtime

// The windowed array: an indexed array of fixed-size elements of which one window of
// consecutive elements is held in memory and the rest in a utility (spill) file of its own.
//
// Invariants:
//  (1) count is the index of the last element: the array holds count + 1 elements, -1 when
//      empty;
//  (2) while WA_RESIDENT is set nothing was ever written to the spill file and element i lies
//      at buffer + i * element_size;
//  (3) the window holds elements first..last (in_window = last - first + 1), last <= count;
//  (4) WA_DIRTY means the window holds changes not yet written back to the spill file.
//
// Uses only services reached through the service root. Called only on the module thread; one
// owner at a time.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace zep {

// Flags of WindowedArray.flags.
inline constexpr uint8_t WA_RESIDENT = 1;  // never written to the spill file
inline constexpr uint8_t WA_SPILLED = 2;   // the spill file holds the array
inline constexpr uint8_t WA_DIRTY = 8;     // the window holds changes not yet written back

// Access modes, a bit set: 2 reads, 10 reads and changes, 1 scans sequentially.
inline constexpr int32_t WA_SEQUENTIAL = 1;  // a reload starts right after the current window
inline constexpr int32_t WA_READ = 2;
inline constexpr int32_t WA_MODIFY = 8;      // mark the window dirty

struct WindowedArray {
  int32_t first;           // index of the first element in the window
  int32_t last;            // index of the last element in the window (-1 while empty)
  int32_t capacity;        // elements the window buffer holds
  int32_t in_window;       // valid elements in the window
  int32_t count;           // index of the last element; -1 for an empty array
  int32_t element_size;    // bytes per element
  QorUtilFile* spill_file; // null until the first write-back
  uint8_t* buffer;         // the window buffer, capacity * element_size bytes
  uint8_t flags;           // WA_RESIDENT, WA_SPILLED, WA_DIRTY
  uint8_t* current;        // address of the element last reached by direct addressing
  int32_t grow_in_memory;  // nonzero: appends enlarge the buffer instead of moving the window
  int32_t grow_increment;  // elements added to the capacity at each growth
};

}  // namespace zep

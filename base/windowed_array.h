// The windowed array: an indexed array of fixed-size elements of which one window of
// consecutive elements is held in memory and the rest in a utility (spill) file of its own.
// With growth on (the NOUTIL option) the window grows in memory instead and the array never
// spills.
//
// States and transitions:
//   EMPTY (count -1, resident) -> RESIDENT [windowed_array_append, windowed_array_fill_field]
//   RESIDENT -> SPILLED     [first write-back: append past the window, flush, load, fill]
//   RESIDENT, SPILLED -> destroyed [windowed_array_destroy]
//
// Invariants:
//  (1) count is the index of the last element: the array holds count + 1 elements, -1 when
//      empty;
//  (2) while WA_RESIDENT is set nothing was ever written to the spill file and element i lies
//      at buffer + i * element_size;
//  (3) the window holds elements first..last (in_window = last - first + 1), last <= count;
//  (4) WA_DIRTY means the window holds changes not yet written back to the spill file;
//  (5) every element outside the window is in the spill file at byte offset
//      index * element_size (64-bit offsets);
//  (6) a failed spill-file write leaves the window dirty and the array unchanged; a failed
//      read leaves the window empty, so the next access reads again;
//  (7) the bytes of the buffer from zeroed_from to its end are zero: the buffer comes
//      zero-filled from the pool (for a large block the system hands over zeroed pages), so an
//      append there writes nothing before its caller does, and the pages of a large array are
//      first touched by the caller's own initialisation instead of a memset before it;
//  (8) appends ask for the pages of the buffer a step ahead of them (prepared, see
//      base/memory_prepare.h): a growing array's fresh pages come in one system call per step
//      instead of a page fault each.
//
// Frames: a window of at least two frames' worth of bytes (see window_frames.h) is divided into
// frames when the array first spills. Each frame then holds one aligned block of elements
// (block b: elements b * frame_capacity up to the next block), the least recently used frame
// gives way on a miss, and first..last describe the current frame. An access pattern that
// alternates between a few regions (a pass that reads one layer of the network and changes the
// next) then reloads nothing, where one window would be written back and read again at every
// turn. Small windows keep the single window (frame_count 1).
//
// An element address is valid only until the next call on the same array (or direct access
// to it): code that holds two elements of one array fetches again before it writes.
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
inline constexpr uint8_t WA_FRAMED = 4;    // the window buffer is divided into frames
inline constexpr uint8_t WA_DIRTY = 8;     // the window holds changes not yet written back

// Access modes, a bit set: 2 reads, 10 reads and changes, 1 scans sequentially.
inline constexpr int32_t WA_SEQUENTIAL = 1;  // a reload starts right after the current window
inline constexpr int32_t WA_READ = 2;
inline constexpr int32_t WA_MODIFY = 8;  // mark the window dirty

// One frame of a framed window (see window_frames.h).
struct WindowFrame {
  int32_t first;      // index of the first element of the frame's block; -1 for a free frame
  int32_t in_frame;   // elements of the block the frame holds
  uint32_t last_use;  // when the frame last became the current one
  uint8_t dirty;      // the frame holds changes not yet written back
};

struct WindowedArray {
  int32_t first;            // index of the first element in the window
  int32_t last;             // index of the last element in the window (-1 while empty)
  int32_t capacity;         // elements the window buffer holds
  int32_t in_window;        // valid elements in the window
  int32_t count;            // index of the last element; -1 for an empty array
  int32_t element_size;     // bytes per element
  QorUtilFile* spill_file;  // null until the first write-back
  uint8_t* buffer;          // the window buffer, capacity * element_size bytes
  uint8_t flags;            // WA_RESIDENT, WA_SPILLED, WA_DIRTY
  int32_t prepared;         // elements of buffer whose pages appends asked for (invariant (8))
  uint8_t* current;         // address of the element last reached by direct addressing
  int32_t grow_in_memory;   // nonzero: appends enlarge the buffer instead of moving the window
  int32_t grow_increment;   // least elements added at each growth (the capacity at least doubles)
  WindowFrame* frames;      // frame_count frames; their state is current only while framed
  int32_t frame_count;      // frames the window divides into once spilled (1: a single window)
  int32_t frame_capacity;   // elements per frame
  int32_t current_frame;    // the frame that first..last describe while framed
  uint32_t use_clock;       // counts frame switches, for the least recently used frame
  int64_t zeroed_from;      // byte offset in buffer from which the buffer is all zero (invariant (7))
};

// Creates an empty array whose window holds floor(*budget_bytes / element_size) elements and
// rewrites *budget_bytes to the bytes that window takes. The header and the window come from
// the main pool in one allocation. Growth is off.
// Returns 0; 1008 when the budget or the element size is below 1; 1016 when the window holds
// no element or the allocation fails (reported to the host first). *array is null on failure.
int32_t windowed_array_create(WindowedArray** array, int64_t* budget_bytes, int32_t element_size);

// windowed_array_get for an element outside the window: moves the window to it.
void* windowed_array_get_moving(WindowedArray* array, int32_t index, int32_t mode);

// Address of element `index` when it lies in the window, else null; never moves the window (for
// hints such as prefetching).
inline const void* windowed_array_in_window(const WindowedArray* array, int64_t index) {
  if (array == nullptr || index < array->first || index > array->last) return nullptr;
  return array->buffer + (index - array->first) * array->element_size;
}

// Address of element `index` (0 <= index <= count), moving the window when needed. `mode` is
// a set of WA_READ, WA_MODIFY (the window becomes dirty) and WA_SEQUENTIAL (a miss on the
// element right after the window starts the new window there; any other miss centres it).
// Null for a null array, an index out of range or a spill-file failure. An element in the
// window is reached without a call (the window lies within 0..count, invariant (3)).
inline void* windowed_array_get(WindowedArray* array, int32_t index, int32_t mode) {
  if (array != nullptr && index >= array->first && index <= array->last) {
    if ((mode & WA_MODIFY) != 0) array->flags |= WA_DIRTY;
    return array->buffer + static_cast<int64_t>(index - array->first) * array->element_size;
  }
  return windowed_array_get_moving(array, index, mode);
}

// Appends element count + 1, zero-filled, and returns its address (the window becomes dirty).
// With growth on the window grows in memory; otherwise it moves as for a get (WA_SEQUENTIAL
// starts the new window at the new element). Null when the growth allocation or the spill file
// fails, or the array is full; nothing changes then.
void* windowed_array_append(WindowedArray* array, int32_t mode);

// Direct addressing: while the array is resident element i lies at buffer + i * element_size
// and is reached without a call; otherwise this is a get with WA_READ | WA_MODIFY. Every
// index is checked against 0..count. Null like windowed_array_get.
inline void* windowed_array_at(WindowedArray* array, int32_t index) {
  if (array != nullptr && (array->flags & WA_RESIDENT) != 0 && index >= 0 && index <= array->count) {
    array->current = array->buffer + static_cast<int64_t>(index) * array->element_size;
    array->flags |= WA_DIRTY;
    return array->current;
  }
  return windowed_array_get(array, index, WA_READ | WA_MODIFY);
}

// Index of the last element (-1 when empty); -1 for a null array.
inline int32_t windowed_array_count(const WindowedArray* array) { return array == nullptr ? -1 : array->count; }

// Writes `width` bytes from `source` at `offset` into every element 0..last. An empty array is
// first given elements 0..last, all zero (a null source then only sizes it): window by window
// through the spill file, or, with growth on, in memory (a growth array never spills). A
// non-empty array must have count == last. Returns 0; 1008 for bad arguments; 1016 when a growth allocation
// fails; 1020 when the spill file fails (an empty array is then empty again; the fill may be
// repeated to complete it).
int32_t windowed_array_fill_field(WindowedArray* array, int32_t last, const void* source, int32_t width,
                                  int32_t offset);

// For i = 0..last copies `width` bytes at from_offset of element i of `from` to to_offset of
// element i of `to` (the two may be the same array). Returns 0; 1008 when either array is
// empty, last exceeds either count or a field overruns its element; 1020 when a spill file
// fails (part of the copy is done then; repeating it completes it unless the two fields
// overlap within one array).
int32_t windowed_array_copy_field(WindowedArray* from, WindowedArray* to, int32_t width, int32_t from_offset,
                                  int32_t to_offset, int32_t last);

// Writes the window back to the spill file (opening it on first use); a framed window writes
// every dirty frame. Returns 0 or 1020.
int32_t windowed_array_flush(WindowedArray* array);

// Makes elements first..last the window, writing back a window that the file lacks first. A
// framed window writes its dirty frames back, forgets every frame (the file may have been
// replaced) and reads the blocks of first..last, as many as the frames hold.
// Returns 0; 1008 when the range is not within 0..count or exceeds the capacity; 1020.
int32_t windowed_array_load(WindowedArray* array, int32_t first, int32_t last);

// Closes the spill file, returns the array's memory to the main pool and sets *array to null.
// Returns 0, or 1020 when the spill file failed to close (the memory is returned all the same,
// since the host's handle is gone either way).
// REQUIRES: *array is not null.
int32_t windowed_array_destroy(WindowedArray** array);

}  // namespace zep

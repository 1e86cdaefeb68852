// The frames of a spilled windowed array: the window buffer divided into frame_count frames of
// frame_capacity elements, each holding one aligned block of elements (block b: elements
// b * frame_capacity up to the next block, or to count), so that an array whose accesses turn
// between a few regions keeps all of them in memory instead of moving one window back and forth.
//
// Invariants (besides those of windowed_array.h):
//  (1) no two frames hold the same block; a frame holds every existing element of its block
//      (appends go to the frame of the last block, which is brought in first);
//  (2) the current frame's state is in the array's first, last, in_window and WA_DIRTY; its
//      entry in the frame table is brought up to date whenever another frame becomes current;
//  (3) a frame that is dirty is written back before it takes another block; a failed write
//      leaves it dirty and holding its block; a failed read leaves the frame free;
//  (4) frame_capacity is a power of two whenever frame_count > 1.
//
// Internal to the windowed array: only windowed_array.cpp calls these, on the module thread.
#pragma once

#include <bit>
#include <cstdint>

#include "base/windowed_array.h"

namespace zep {

// Smallest frame, in bytes: reading or writing less at a time costs more in system calls than
// the frames save. A window shorter than two frames keeps a single window.
inline constexpr int64_t WINDOW_FRAME_MIN_BYTES = 16 * 1024;
// Most frames of one window: a miss looks through all of them.
inline constexpr int32_t WINDOW_FRAMES_MAX = 64;
// Hints of the frame table: block b's frame is most often hint b % WINDOW_FRAME_HINTS.
inline constexpr int32_t WINDOW_FRAME_HINTS = 2 * WINDOW_FRAMES_MAX;

// Frames a window of `capacity` elements of `element_size` bytes divides into: 1 (a single
// window) when it holds less than two smallest frames or less than two elements.
int32_t window_frame_count(int64_t capacity, int32_t element_size);

// Elements per frame of a window of `capacity` elements divided into about `frame_count` frames
// (window_frame_count): a power of two, so that a frame switch finds an element's block by a
// shift instead of a division. Rounded up when at least two frames of it fit the window, which
// then holds capacity / result frames (at least half as many as asked, the buffer used to within
// one frame), else rounded down.
int32_t window_frame_capacity(int64_t capacity, int32_t frame_count);

// Block of element `index`: the elements of frame-sized block b start at b * frame_capacity.
inline int32_t window_frame_block(const WindowedArray* array, int32_t index) {
  return index >> std::countr_zero(static_cast<uint32_t>(array->frame_capacity));
}

// Bytes of the frame table of `frame_count` frames and its hints, a multiple of 16 (0 for a
// single window): the table lies between the array's header and its window buffer. Inline:
// every frame switch works out its frame's buffer from it.
inline int64_t window_frame_table_bytes(int32_t frame_count) {
  if (frame_count <= 1) return 0;
  return (frame_count * static_cast<int64_t>(sizeof(WindowFrame)) + WINDOW_FRAME_HINTS + 15) / 16 * 16;
}

// Divides the window of an array that has just written it back for the first time into frames:
// the buffer holds elements 0..count from its start, so frame j takes block j as it lies, clean.
// The frame holding count becomes current.
// REQUIRES: frame_count > 1 and frame_capacity set; the window is first = 0 .. last = count,
// written back.
void window_frames_adopt(WindowedArray* array);

// Makes the frame holding element `index` (0 <= index <= count) current, reading its block in
// when no frame holds it. Returns 0 or 1020.
int32_t window_frames_bring(WindowedArray* array, int32_t index);

// Makes the current frame one that can take element n = count + 1 as its last. Returns 0 or
// 1020.
int32_t window_frames_make_room(WindowedArray* array, int32_t n);

// Writes every dirty frame back. Returns 0 or 1020 (frames not yet written stay dirty).
int32_t window_frames_write_back(WindowedArray* array);

// Writes every dirty frame back, then forgets every frame (the spill file may have been replaced)
// and reads the blocks of elements first..last, as many as the frames hold; the frame of `first`
// becomes current. Returns 0 or 1020.
int32_t window_frames_reload(WindowedArray* array, int32_t first, int32_t last);

// Forgets every frame without writing any back (the array became empty).
void window_frames_clear(WindowedArray* array);

}  // namespace zep

// Implements the frames of a spilled windowed array (see window_frames.h for the invariants).
//
// Uses only services reached through the service root.
#include "base/window_frames.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/exit_codes.h"
#include "base/spill_file.h"

namespace zep {
namespace {

constexpr int32_t kNone = -1;

int64_t bytes_of(const WindowedArray* array, int64_t elements) {
  return elements * array->element_size;  // 64-bit: files may pass 2 GiB
}

uint8_t* frame_buffer(const WindowedArray* array, int32_t frame) {
  uint8_t* base = reinterpret_cast<uint8_t*>(array->frames) + window_frame_table_bytes(array->frame_count);
  return base + bytes_of(array, static_cast<int64_t>(frame) * array->frame_capacity);
}

int32_t block_start(const WindowedArray* array, int32_t index) {
  return window_frame_block(array, index) * array->frame_capacity;
}

// Copies the current frame's state from the array into its table entry (invariant (2)).
void park_current(WindowedArray* array) {
  WindowFrame& frame = array->frames[array->current_frame];
  if (frame.first == kNone && array->in_window == 0) return;  // a free frame stays free
  frame.first = array->first;
  frame.in_frame = array->in_window;
  frame.dirty = (array->flags & WA_DIRTY) != 0 ? 1 : 0;
}

// Makes `frame` current: the array's window describes it.
void activate(WindowedArray* array, int32_t frame) {
  WindowFrame& entry = array->frames[frame];
  entry.last_use = ++array->use_clock;
  array->current_frame = frame;
  array->buffer = frame_buffer(array, frame);
  array->first = entry.first == kNone ? 0 : entry.first;
  array->in_window = entry.first == kNone ? 0 : entry.in_frame;
  array->last = array->first + array->in_window - 1;
  if (entry.dirty != 0) {
    array->flags |= WA_DIRTY;
  } else {
    array->flags &= static_cast<uint8_t>(~WA_DIRTY);
  }
}

// The hints follow the frames in the frame table; block b's hint is entry b % WINDOW_FRAME_HINTS.
int8_t& hint_of(WindowedArray* array, int32_t block) {
  auto* hints = reinterpret_cast<int8_t*>(array->frames + array->frame_count);
  return hints[block % WINDOW_FRAME_HINTS];
}

// The frame holding block `block`, which starts at element `start`: the hint's frame most
// often, else found by a look through all frames (which sets the hint).
int32_t frame_holding(WindowedArray* array, int32_t block, int32_t start) {
  int8_t& hint = hint_of(array, block);
  if (array->frames[hint].first == start) return hint;
  for (int32_t f = 0; f < array->frame_count; ++f) {
    if (array->frames[f].first == start) {
      hint = static_cast<int8_t>(f);
      return f;
    }
  }
  return kNone;
}

// A free frame, else the least recently used one other than the current.
int32_t frame_to_replace(const WindowedArray* array) {
  int32_t chosen = kNone;
  for (int32_t f = 0; f < array->frame_count; ++f) {
    const WindowFrame& frame = array->frames[f];
    if (frame.first == kNone) return f;
    if (f == array->current_frame) continue;
    if (chosen == kNone || frame.last_use < array->frames[chosen].last_use) chosen = f;
  }
  return chosen;
}

// SPILL: writes a parked frame back when dirty.
int32_t write_frame(WindowedArray* array, int32_t f) {
  WindowFrame& frame = array->frames[f];
  if (frame.dirty == 0 || frame.in_frame == 0) return EXIT_OK;
  if (spill_file_write(array->spill_file, bytes_of(array, frame.first), frame_buffer(array, f),
                       bytes_of(array, frame.in_frame)) != 0) {
    return EXIT_IO;
  }
  frame.dirty = 0;
  return EXIT_OK;
}

// SPILL: reads the block starting at `start` into frame f, which is parked and clean.
int32_t read_frame(WindowedArray* array, int32_t f, int32_t start) {
  WindowFrame& frame = array->frames[f];
  int32_t in_block = std::min(array->frame_capacity, array->count - start + 1);
  frame = WindowFrame{kNone, 0, 0, 0};
  if (spill_file_read(array->spill_file, bytes_of(array, start), frame_buffer(array, f), bytes_of(array, in_block)) !=
      0) {
    return EXIT_IO;
  }
  frame = WindowFrame{start, in_block, 0, 0};
  return EXIT_OK;
}

// Gives block `block` a frame, reading it in unless it is a new block (no element exists yet),
// and returns that frame in *taken. A frame switch that finds its frame is a table look-up and
// a shift (invariant (4)): the spilled scheduling loops make one at almost every record they
// reach.
int32_t take_frame(WindowedArray* array, int32_t block, int32_t* taken) {
  park_current(array);
  const int32_t start = block * array->frame_capacity;
  int32_t f = frame_holding(array, block, start);
  if (f == kNone) {
    f = frame_to_replace(array);
    int32_t rc = write_frame(array, f);
    if (rc != EXIT_OK) return rc;
    if (start <= array->count) {
      rc = read_frame(array, f, start);
      if (rc != EXIT_OK) return rc;
    } else {
      array->frames[f] = WindowFrame{start, 0, 0, 0};
    }
  }
  hint_of(array, block) = static_cast<int8_t>(f);
  *taken = f;
  return EXIT_OK;
}

}  // namespace

int32_t window_frame_count(int64_t capacity, int32_t element_size) {
  int64_t frames = std::min({capacity * element_size / WINDOW_FRAME_MIN_BYTES, capacity, int64_t{WINDOW_FRAMES_MAX}});
  return frames < 2 ? 1 : static_cast<int32_t>(frames);
}

int32_t window_frame_capacity(int64_t capacity, int32_t frame_count) {
  auto asked = static_cast<uint32_t>(std::max<int64_t>(1, capacity / frame_count));
  uint32_t up = std::bit_ceil(asked);
  return static_cast<int32_t>(capacity / up >= 2 ? up : std::bit_floor(asked));
}

void window_frames_adopt(WindowedArray* array) {
  std::memset(array->frames + array->frame_count, 0, WINDOW_FRAME_HINTS);  // every hint: frame 0
  for (int32_t f = 0; f < array->frame_count; ++f) {
    int64_t start = static_cast<int64_t>(f) * array->frame_capacity;
    int64_t held = std::min<int64_t>(array->frame_capacity, array->count - start + 1);
    array->frames[f] = held > 0 ? WindowFrame{static_cast<int32_t>(start), static_cast<int32_t>(held), 0, 0}
                                : WindowFrame{kNone, 0, 0, 0};
  }
  array->flags |= WA_FRAMED;
  array->use_clock = 0;
  int32_t holding_count = array->count < 0 ? 0 : array->count / array->frame_capacity;
  activate(array, std::min(holding_count, array->frame_count - 1));
}

int32_t window_frames_bring(WindowedArray* array, int32_t index) {
  int32_t f = kNone;
  int32_t rc = take_frame(array, window_frame_block(array, index), &f);
  if (rc == EXIT_OK) activate(array, f);
  return rc;
}

int32_t window_frames_make_room(WindowedArray* array, int32_t n) {
  if (array->first == block_start(array, n) && array->last == array->count) return EXIT_OK;
  return window_frames_bring(array, n);
}

int32_t window_frames_write_back(WindowedArray* array) {
  park_current(array);
  for (int32_t f = 0; f < array->frame_count; ++f) {
    int32_t rc = write_frame(array, f);
    if (rc != EXIT_OK) return rc;
  }
  array->flags &= static_cast<uint8_t>(~WA_DIRTY);
  return EXIT_OK;
}

int32_t window_frames_reload(WindowedArray* array, int32_t first, int32_t last) {
  int32_t rc = window_frames_write_back(array);
  if (rc != EXIT_OK) return rc;
  window_frames_clear(array);
  int32_t blocks = last / array->frame_capacity - first / array->frame_capacity + 1;
  int32_t start = block_start(array, first);
  for (int32_t b = std::min(blocks, array->frame_count) - 1; b >= 0; --b) {
    rc = window_frames_bring(array, start + b * array->frame_capacity);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

void window_frames_clear(WindowedArray* array) {
  for (int32_t f = 0; f < array->frame_count; ++f) array->frames[f] = WindowFrame{kNone, 0, 0, 0};
  activate(array, 0);
}

}  // namespace zep

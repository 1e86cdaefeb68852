// Implements the windowed array (see windowed_array.h for its states and invariants).
//
// Uses only services reached through the service root. Memory comes from the main pool,
// zero-filled: the header, the frame table and the first window in one allocation, a grown
// window in its own allocation (the previous grown window is returned at once, so growth costs
// linear memory). Appends into the part of a buffer never written since (invariant (7)) leave
// it as the pool gave it: a large block's pages are zero-filled by the system when first
// touched, and zeroing them again would touch half a gigabyte for nothing at 10^6 activities.
// Once framed, the window functions here hand every move over to window_frames.cpp.
#include "base/windowed_array.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/exit_codes.h"
#include "base/memory_prepare.h"
#include "base/spill_file.h"
#include "base/window_frames.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr uint32_t kAllocFlags = 0x3006;  // may fail, zero-filled
constexpr int64_t kNothingZeroed = std::numeric_limits<int64_t>::max();
constexpr int64_t kHeaderBytes = (sizeof(WindowedArray) + 15) / 16 * 16;
constexpr int32_t kMaxIndex = std::numeric_limits<int32_t>::max();

uint8_t* first_buffer(WindowedArray* array) {
  return reinterpret_cast<uint8_t*>(array) + kHeaderBytes + window_frame_table_bytes(array->frame_count);
}

bool framed(const WindowedArray* array) { return (array->flags & WA_FRAMED) != 0; }

// A window that was never written back lies at the start of the first buffer; dividing it into
// frames needs that buffer (a grown one has no frame table).
bool may_frame(WindowedArray* array) {
  return array->frame_count > 1 && array->grow_in_memory == 0 && array->buffer == first_buffer(array);
}

int64_t element_offset(const WindowedArray* array, int64_t index) {
  return index * array->element_size;  // 64-bit: files may pass 2 GiB
}

uint8_t* slot(WindowedArray* array, int32_t index) {
  return array->buffer + element_offset(array, index - array->first);
}

// Zeroes the buffer after the window's elements, as far as it is not zero already.
void zero_window_tail(WindowedArray* array) {
  int64_t used = element_offset(array, array->in_window);
  int64_t end = std::min(array->zeroed_from, element_offset(array, array->capacity));
  if (end > used) std::memset(array->buffer + used, 0, static_cast<size_t>(end - used));
  array->zeroed_from = used;
}

void make_window_empty(WindowedArray* array) {
  array->first = 0;
  array->last = -1;
  array->in_window = 0;
  array->flags &= static_cast<uint8_t>(~WA_DIRTY);
}

// ---- the spill file ----

// SPILL: writes the window to the file. A failure leaves the window dirty (invariant (6)).
int32_t write_window(WindowedArray* array) {
  if (array->spill_file == nullptr && spill_file_open(&array->spill_file) != 0) return EXIT_IO;
  if (spill_file_write(array->spill_file, element_offset(array, array->first), array->buffer,
                       element_offset(array, array->in_window)) != 0) {
    return EXIT_IO;
  }
  bool first_write_back = (array->flags & WA_RESIDENT) != 0;
  array->flags = static_cast<uint8_t>((array->flags & ~(WA_RESIDENT | WA_DIRTY)) | WA_SPILLED);
  if (first_write_back && may_frame(array)) {
    window_frames_adopt(array);
    array->zeroed_from = kNothingZeroed;  // frames move the buffer: appends zero their elements
  }
  return EXIT_OK;
}

// The file lacks the window when it holds changes, or when nothing was ever written.
int32_t write_window_if_needed(WindowedArray* array) {
  bool file_lacks_window = (array->flags & (WA_DIRTY | WA_RESIDENT)) != 0 && array->in_window > 0;
  return file_lacks_window ? write_window(array) : EXIT_OK;
}

// SPILL: reads elements first..last into the window and zeroes the rest of the buffer. A
// failure leaves the window empty (invariant (6)).
int32_t read_window(WindowedArray* array, int32_t first, int32_t last) {
  int32_t n = last - first + 1;
  if (array->zeroed_from < element_offset(array, n))
    array->zeroed_from = element_offset(array, n);  // the read writes that far, even when it fails
  if (spill_file_read(array->spill_file, element_offset(array, first), array->buffer, element_offset(array, n)) != 0) {
    make_window_empty(array);
    return EXIT_IO;
  }
  array->first = first;
  array->last = last;
  array->in_window = n;
  zero_window_tail(array);
  return EXIT_OK;
}

// First index of a window that must contain `index`: right after the current window for a
// sequential step, centred on the index otherwise.
int32_t window_start(const WindowedArray* array, int32_t index, int32_t mode) {
  if ((mode & WA_SEQUENTIAL) != 0 && static_cast<int64_t>(index) == array->last + 1LL) return index;
  int32_t start = index - array->capacity / 2;
  return start > 0 ? start : 0;
}

// ---- growth in memory ----

int32_t grown_capacity(const WindowedArray* array) {
  int64_t step = array->grow_increment > array->capacity ? array->grow_increment : array->capacity;
  if (step < 1) step = 1;
  int64_t capacity = array->capacity + step;  // at least doubles: linear total cost
  return capacity > kMaxIndex ? kMaxIndex : static_cast<int32_t>(capacity);
}

// Moves the window into a larger buffer and returns the previous grown buffer to the pool.
int32_t grow_window(WindowedArray* array) {
  int32_t capacity = grown_capacity(array);
  int64_t bytes = element_offset(array, capacity);
  auto* buffer = static_cast<uint8_t*>(host_pool_allocate(qor_module_root->main_pool, bytes, kAllocFlags));
  if (buffer == nullptr) {
    host_memory_report_failure(bytes);
    return EXIT_NO_MEMORY;
  }
  int64_t used = element_offset(array, array->in_window);
  std::memcpy(buffer, array->buffer, static_cast<size_t>(used));
  array->zeroed_from = used;
  array->prepared = array->in_window;  // a new buffer: the copy made those pages present
  if (array->buffer != first_buffer(array)) host_pool_free(qor_module_root->main_pool, array->buffer, 0, 0);
  array->buffer = buffer;
  array->capacity = capacity;
  return EXIT_OK;
}

bool fits_window(const WindowedArray* array, int32_t index) {
  return static_cast<int64_t>(index) <= static_cast<int64_t>(array->first) + array->capacity - 1;
}

// Makes element `index` (0 <= index <= count) part of the window.
int32_t bring_into_window(WindowedArray* array, int32_t index, int32_t mode) {
  if (index >= array->first && index <= array->last) return EXIT_OK;
  if (framed(array)) return window_frames_bring(array, index);
  int32_t rc = write_window_if_needed(array);
  if (rc != EXIT_OK) return rc;
  if (framed(array)) return window_frames_bring(array, index);  // divided at its first write-back
  int32_t first = window_start(array, index, mode);
  int64_t last = static_cast<int64_t>(first) + array->capacity - 1;
  if (last > array->count) last = array->count;
  return read_window(array, first, static_cast<int32_t>(last));
}

// Makes room in the window for the new element n = count + 1. The window takes it in place
// only when it ends at the last element (a load or a failed read may have left it elsewhere).
int32_t make_room_for(WindowedArray* array, int32_t n, int32_t mode) {
  if (framed(array)) return window_frames_make_room(array, n);
  bool ends_at_count = array->last == array->count;
  if (ends_at_count && array->grow_in_memory != 0) {
    while (!fits_window(array, n)) {
      int32_t rc = grow_window(array);
      if (rc != EXIT_OK) return rc;
    }
    return EXIT_OK;
  }
  if (ends_at_count && fits_window(array, n)) return EXIT_OK;
  int32_t rc = write_window_if_needed(array);  // SPILL: the window moves on
  if (rc != EXIT_OK) return rc;
  if (framed(array)) return window_frames_make_room(array, n);  // divided at its first write-back
  int32_t first = window_start(array, n, mode);
  if (first < n) return read_window(array, first, array->count);
  array->first = n;
  array->last = n - 1;
  array->in_window = 0;
  zero_window_tail(array);
  return EXIT_OK;
}

bool field_fits(const WindowedArray* array, int32_t width, int32_t offset) {
  return width >= 0 && offset >= 0 && static_cast<int64_t>(width) + offset <= array->element_size;
}

// Appends element count + 1, zero-filled; *element is its address, or null on failure.
int32_t append_element(WindowedArray* array, int32_t mode, uint8_t** element) {
  *element = nullptr;
  if (array->count == kMaxIndex) return EXIT_NO_MEMORY;
  int32_t n = array->count + 1;
  int32_t rc = make_room_for(array, n, mode);
  if (rc != EXIT_OK) return rc;
  array->last = n;
  array->count = n;
  array->in_window += 1;
  *element = slot(array, n);
  int64_t offset = *element - array->buffer;
  if (offset < array->zeroed_from) std::memset(*element, 0, static_cast<size_t>(array->element_size));
  int64_t end = offset + array->element_size;
  int64_t prepared = prepare_ahead(array->buffer, element_offset(array, array->capacity), offset, end,
                                   element_offset(array, array->prepared));
  array->prepared = static_cast<int32_t>(prepared / array->element_size);
  if (array->zeroed_from != kNothingZeroed && array->zeroed_from < end) array->zeroed_from = end;
  array->flags |= WA_DIRTY;  // the new element exists only in memory until written back
  return EXIT_OK;
}

// Gives an empty array elements 0..last, all zero, filling the field when a source is given.
int32_t fill_empty(WindowedArray* array, int32_t last, const void* source, int32_t width, int32_t offset) {
  for (int32_t i = 0; i <= last; ++i) {
    uint8_t* element = nullptr;
    int32_t rc = append_element(array, WA_SEQUENTIAL | WA_MODIFY, &element);
    if (rc != EXIT_OK) {
      array->count = -1;  // empty again: what reached the file is no element any more
      make_window_empty(array);
      if (framed(array)) window_frames_clear(array);
      return rc;
    }
    if (source != nullptr) std::memcpy(element + offset, source, static_cast<size_t>(width));
  }
  return EXIT_OK;
}

}  // namespace

int32_t windowed_array_create(WindowedArray** array, int64_t* budget_bytes, int32_t element_size) {
  *array = nullptr;
  if (*budget_bytes < 1 || element_size < 1) return EXIT_BAD_DATA;
  int64_t capacity = *budget_bytes / element_size;
  if (capacity < 1) return EXIT_NO_MEMORY;
  if (capacity > kMaxIndex) capacity = kMaxIndex;
  int32_t frame_count = window_frame_count(capacity, element_size);
  auto frame_capacity = static_cast<int32_t>(capacity);
  if (frame_count > 1) {
    frame_capacity = window_frame_capacity(capacity, frame_count);
    frame_count = static_cast<int32_t>(std::min<int64_t>(frame_count, capacity / frame_capacity));
  }
  int64_t bytes = kHeaderBytes + window_frame_table_bytes(frame_count) + capacity * element_size;
  void* memory = host_pool_allocate(qor_module_root->main_pool, bytes, kAllocFlags);
  if (memory == nullptr) {
    host_memory_report_failure(bytes);
    return EXIT_NO_MEMORY;
  }
  auto* created = static_cast<WindowedArray*>(memory);
  std::memset(created, 0, sizeof *created);
  created->capacity = static_cast<int32_t>(capacity);
  created->element_size = element_size;
  created->frame_count = frame_count;
  created->frame_capacity = frame_capacity;
  if (frame_count > 1) created->frames = reinterpret_cast<WindowFrame*>(static_cast<uint8_t*>(memory) + kHeaderBytes);
  created->buffer = first_buffer(created);
  created->flags = WA_RESIDENT;
  created->zeroed_from = 0;
  created->count = -1;
  make_window_empty(created);
  *budget_bytes = capacity * element_size;
  *array = created;
  return EXIT_OK;
}

void* windowed_array_get_moving(WindowedArray* array, int32_t index, int32_t mode) {
  if (array == nullptr || index < 0 || index > array->count) return nullptr;
  if (bring_into_window(array, index, mode) != EXIT_OK) return nullptr;
  if ((mode & WA_MODIFY) != 0) array->flags |= WA_DIRTY;
  return slot(array, index);
}

void* windowed_array_append(WindowedArray* array, int32_t mode) {
  if (array == nullptr) return nullptr;
  uint8_t* element = nullptr;
  append_element(array, mode, &element);
  return element;
}

int32_t windowed_array_fill_field(WindowedArray* array, int32_t last, const void* source, int32_t width,
                                  int32_t offset) {
  if (array == nullptr || array->capacity < 1 || !field_fits(array, width, offset) || last < -1) {
    return EXIT_BAD_DATA;
  }
  if (array->count < 0) return fill_empty(array, last, source, width, offset);
  if (last != array->count) return EXIT_BAD_DATA;
  for (int32_t i = 0; i <= last; ++i) {
    auto* element = static_cast<uint8_t*>(windowed_array_get(array, i, WA_SEQUENTIAL | WA_MODIFY));
    if (element == nullptr) return EXIT_IO;
    if (source != nullptr) std::memcpy(element + offset, source, static_cast<size_t>(width));
  }
  return EXIT_OK;
}

int32_t windowed_array_copy_field(WindowedArray* from, WindowedArray* to, int32_t width, int32_t from_offset,
                                  int32_t to_offset, int32_t last) {
  if (from == nullptr || to == nullptr || from->count < 0 || to->count < 0 || last < 0 || last > from->count ||
      last > to->count || !field_fits(from, width, from_offset) || !field_fits(to, width, to_offset)) {
    return EXIT_BAD_DATA;
  }
  for (int32_t i = 0; i <= last; ++i) {
    // The source address stays valid while the other array moves its window.
    auto* source = static_cast<uint8_t*>(windowed_array_get(from, i, WA_SEQUENTIAL | WA_READ));
    if (source == nullptr) return EXIT_IO;
    auto* target = static_cast<uint8_t*>(windowed_array_get(to, i, WA_SEQUENTIAL | WA_MODIFY));
    if (target == nullptr) return EXIT_IO;
    std::memmove(target + to_offset, source + from_offset, static_cast<size_t>(width));
  }
  return EXIT_OK;
}

int32_t windowed_array_flush(WindowedArray* array) {
  if (framed(array)) return window_frames_write_back(array);
  return write_window(array);
}

int32_t windowed_array_load(WindowedArray* array, int32_t first, int32_t last) {
  if (first < 0 || last < first || last > array->count || static_cast<int64_t>(last) - first + 1 > array->capacity) {
    return EXIT_BAD_DATA;
  }
  if (framed(array)) return window_frames_reload(array, first, last);
  int32_t rc = write_window_if_needed(array);
  if (rc != EXIT_OK) return rc;
  if (framed(array)) return window_frames_reload(array, first, last);  // divided at its first write-back
  return read_window(array, first, last);
}

int32_t windowed_array_destroy(WindowedArray** array) {
  WindowedArray* doomed = *array;
  int32_t rc = EXIT_OK;
  if (doomed->spill_file != nullptr && host_util_close(doomed->spill_file, 0) != 0) rc = EXIT_IO;
  if (!framed(doomed) && doomed->buffer != first_buffer(doomed))
    host_pool_free(qor_module_root->main_pool, doomed->buffer, 0, 0);
  host_pool_free(qor_module_root->main_pool, doomed, 0, 0);
  *array = nullptr;
  return rc;
}

}  // namespace zep

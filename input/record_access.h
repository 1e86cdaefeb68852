// Typed access to the network's records: activity records and precedence links by index, and the
// activity number kept at the head of a name record.
//
// Invariants:
//  (1) an address returned here is an element of a windowed array and is valid only until the
//      next access to the same array; code that holds two elements of one array fetches the
//      first again before it writes to it;
//  (2) a null result means the index was out of range or the spill file failed: the caller
//      turns it into 9999 (it is never a normal outcome).
//
// Called only on the module thread.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/windowed_array.h"
#include "input/activity_record.h"

namespace zep {

// Access modes: reading only, and reading with changes (the window becomes dirty).
inline constexpr int32_t RECORD_READ = WA_READ;
inline constexpr int32_t RECORD_MODIFY = WA_READ | WA_MODIFY;

// Offset of the key inside an activity-name or node-name record; the number the name stands
// for is the int32 at offset 0. The key follows it at the next 8-byte boundary, so that a
// name takes 16 bytes for a numeric id or a text of up to 8 characters (keys are whole 8-byte
// units, input/read_layout.cpp).
inline constexpr int32_t NAME_KEY_OFFSET = 8;

inline ActivityRecord* activity_at(WindowedArray* activities, int32_t index, int32_t mode) {
  return static_cast<ActivityRecord*>(windowed_array_get(activities, index, mode));
}

// The bytes of ActivityRecord that records of `record_size` bytes hold (activity_record.h,
// invariant (2)): the record size less the carried values that follow the fixed part in
// interactive mode (`carried_size`, ActivityLayout.carried_size; 0 in a batch run). The size
// alone cannot tell them apart: an interactive record of 400 bytes with 104 bytes of carried
// values is as long as one that holds every block.
inline int32_t record_held_bytes(int32_t record_size, int32_t carried_size) {
  int32_t fixed = record_size - carried_size;
  return fixed < ACTIVITY_RECORD_SIZE ? fixed : ACTIVITY_RECORD_SIZE;
}

// The same for the records of `activities`.
inline int32_t activity_held_bytes(const WindowedArray* activities, int32_t carried_size) {
  return record_held_bytes(activities->element_size, carried_size);
}

// Whether the records of `activities` hold the optional block at `block_offset` (ACT_*_BLOCK).
inline bool activities_hold(const WindowedArray* activities, int32_t carried_size, int32_t block_offset) {
  return block_offset < activity_held_bytes(activities, carried_size);
}

inline PrecedenceLink* link_at(WindowedArray* links, int32_t index, int32_t mode) {
  return static_cast<PrecedenceLink*>(windowed_array_get(links, index, mode));
}

// The number written into a name record when its name was inserted.
inline int32_t name_record_number(const uint8_t* record) {
  int32_t number = 0;
  std::memcpy(&number, record, sizeof number);
  return number;
}

inline void name_record_set_number(uint8_t* record, int32_t number) { std::memcpy(record, &number, sizeof number); }

}  // namespace zep

// Making the pages of a buffer that fills from its start present ahead of the writes.
//
// A large buffer comes from the pool as fresh pages, each of which costs a page fault at its
// first touch. Asking the host to make them present a step at a time (host_memory_prepare)
// takes one system call per step instead of a fault per page.
//
// Invariants:
//  (1) the pages of the buffer's bytes below the caller's prepared_to were asked for; a write
//      below that asks for nothing;
//  (2) the hint changes no byte of the buffer, so a wrong or useless one costs time, never a
//      result.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/host_access.h"

namespace zep {

// How far ahead of a write the pages are asked for, and the least buffer worth a call: smaller
// ones have few pages and are left to their faults.
inline constexpr int64_t kPrepareStep = int64_t{1} << 20;
inline constexpr int64_t kPrepareLeast = int64_t{64} << 10;

// Before writing bytes offset..end - 1 of a buffer of `size` bytes whose pages were asked for up
// to byte `prepared_to`: when the write reaches past it, asks for the pages from there (or from
// offset, when that lies beyond) to one step past end. Returns how far the pages are asked for.
inline int64_t prepare_ahead(uint8_t* buffer, int64_t size, int64_t offset, int64_t end, int64_t prepared_to) {
  if (end <= prepared_to) return prepared_to;
  if (size < kPrepareLeast) return size;
  int64_t from = offset > prepared_to ? offset : prepared_to;
  int64_t to = end + kPrepareStep < size ? end + kPrepareStep : size;
  host_memory_prepare(buffer + from, to - from);
  return to;
}

}  // namespace zep

// Making the pages of a buffer that fills from its start present ahead of the writes, for the
// host's own buffers (the modules' counterpart is base/memory_prepare.h).
//
// A page faulted in at its first write costs about twice what it costs when the pages are made
// present in one call (host_memory_prepare) just before.
//
// Invariants:
//  (1) the pages of the buffer's bytes below the caller's prepared_to were asked for; a write
//      below that asks for nothing;
//  (2) the hint changes no byte of the buffer: a wrong one costs time, never a result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "host/runtime/services.h"

namespace qor::runtime {

// Before writing bytes offset..end - 1 of a buffer of `size` bytes whose pages were asked for up
// to byte `prepared_to`: when the write reaches past it, asks for the pages from there (or from
// offset, when that lies beyond) to `step` bytes past end. Returns how far the pages are asked for.
inline size_t prepare_ahead(char* buffer, size_t size, size_t offset, size_t end, size_t prepared_to, size_t step) {
  if (end <= prepared_to) return prepared_to;
  const size_t from = std::max(prepared_to, offset);
  const size_t to = std::min(size, end + step);
  if (to > from) svc::host_memory_prepare(buffer + from, static_cast<int64_t>(to - from));
  return to;
}

}  // namespace qor::runtime

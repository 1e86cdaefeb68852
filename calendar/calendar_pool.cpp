// Implements the calendar pool helpers (see calendar_pool.h).
// Uses only services reached through the service root.
#include "calendar/calendar_pool.h"

#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr uint32_t kZeroFilledMayFail = QOR_ALLOC_ZERO | QOR_ALLOC_MAY_FAIL;

}  // namespace

void* calendar_allocate(CalendarContext* calendar, int64_t bytes) {
  void* block = host_pool_allocate(calendar->pool, bytes, kZeroFilledMayFail);
  if (block == nullptr) host_memory_report_failure(bytes);
  return block;
}

void calendar_release(CalendarContext* calendar, void* block) {
  if (block != nullptr) host_pool_free(calendar->pool, block, 0, 0);
}

}  // namespace zep

// Memory of the calendars: every calendar record comes from the calendar pool and lives until
// the end of the run (calendar_context.h invariant 2).
//
// Uses only services reached through the service root.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// `bytes` of zero-filled memory from the calendar pool, or null after reporting the failure to
// the host (the caller then ends with 1016).
void* calendar_allocate(CalendarContext* calendar, int64_t bytes);

// An array of `count` T from the calendar pool, zero-filled; null as for calendar_allocate.
template <typename T>
T* calendar_allocate_array(CalendarContext* calendar, int64_t count) {
  return static_cast<T*>(calendar_allocate(calendar, count * static_cast<int64_t>(sizeof(T))));
}

// Gives a block back to the calendar pool (null does nothing).
void calendar_release(CalendarContext* calendar, void* block);

}  // namespace zep

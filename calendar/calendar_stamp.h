// What a structure built from a calendar definition keeps of it to tell whether the definition
// still stands as it was built from: the definition itself, its weekdays' patterns and its
// holiday array with its count. The day index and the calendar tables of a run are rebuilt when
// it no longer holds.
//
// Invariant: a stamp taken from a definition holds for it until one of those members changes.
// Holidays edited in place under the same array and count are not seen; no code does that.
#pragma once

#include <cstdint>
#include <cstring>

#include "calendar/calendar_context.h"

namespace zep {

struct CalendarStamp {
  const CalendarDefinition* definition;
  const DayPattern* days[WEEKDAY_COUNT];
  const HolidayEntry* holidays;
  int32_t holiday_count;
};

inline CalendarStamp calendar_stamp(const CalendarDefinition* definition) {
  CalendarStamp stamp{};
  stamp.definition = definition;
  std::memcpy(stamp.days, definition->days, sizeof stamp.days);
  stamp.holidays = definition->holidays;
  stamp.holiday_count = definition->holiday_count;
  return stamp;
}

// Whether `stamp` was taken from `definition` as it stands.
inline bool calendar_stamp_holds(const CalendarStamp& stamp, const CalendarDefinition* definition) {
  return stamp.definition == definition && stamp.holidays == definition->holidays &&
         stamp.holiday_count == definition->holiday_count &&
         std::memcmp(stamp.days, definition->days, sizeof stamp.days) == 0;
}

}  // namespace zep

// Holiday day hints of a calendar in seconds: for each day of its holidays' span, the first
// holiday that ends after the day's start, so that finding the holidays around a time takes a
// lookup and a step or two instead of a binary search over every holiday.
//
// Invariants:
//  (1) the searches give the binary searches' answers whatever the hints hold: a hint is only
//      where they start, and they step from it to the exact answer, so hints made from other
//      holidays than those searched cost time, never a result;
//  (2) hints cover the days from the first holiday's start to the last one's end; times outside
//      start from the list's ends.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct HolidayDayHints;

// The hints of a finalised holiday list in seconds in one block of `pool`; null for an empty
// list, a span longer than the hints cover (about 5 700 years) or when no memory is left.
const HolidayDayHints* holiday_day_hints_build(MemoryPool* pool, HolidayList holidays);

// Index of the first holiday of `list` whose end is after t (the count when none); `hints`
// may be null (a binary search).
int32_t holiday_first_ending_after(const HolidayDayHints* hints, HolidayList list, double t);

// Index of the last holiday of `list` whose start is before t (or at t when `inclusive`); -1
// when none; `hints` may be null (a binary search).
int32_t holiday_last_starting_before(const HolidayDayHints* hints, HolidayList list, double t, bool inclusive);

}  // namespace zep

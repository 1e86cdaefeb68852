// Holiday work index of a calendar in seconds: its holidays in whole seconds folded into the
// work function of its week, so that a step across holidays is a lookup and an inverse of the
// week's work function (work_week_table.h) instead of a walk from holiday to holiday.
//
// With W the week's work function, Wh(t), the work with the holidays taken out, is W(t) less
// the week's work inside the holidays before t; it stays flat through each holiday, at
// Wh_i = W(start of holiday i) less the work inside holidays 0 .. i-1.
//
// Invariants:
//  (1) the index holds a finalised list (sorted, not overlapping) whose bounds are whole seconds
//      below 2^40 in size and whose accumulated work is, holiday by holiday, the week's work
//      between the holidays (so Wh_i - Wh_0 is holiday i's accumulated work); any other list
//      gets no index;
//  (2) adding s to a gives, with start semantics, the latest t with Wh(t) <= Wh(a) + s and,
//      with finish semantics, the earliest t with Wh(t) >= Wh(a) + s: that t lies in the gap
//      before the first holiday i with Wh_i above (start) or at or above (finish) the target,
//      where Wh is W less the work inside holidays 0 .. i-1.
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct HolidayWorkIndex;
struct WorkWeekTable;

// The index of `holidays` on the week of `week` in one block of `pool`; null for an empty list,
// a list it does not hold (invariant 1) or when no memory is left.
const HolidayWorkIndex* holiday_work_index_build(MemoryPool* pool, const WorkWeekTable& week, HolidayList holidays);

// The number of holidays indexed.
int32_t holiday_work_count(const HolidayWorkIndex& index);

// Wh_i: the work with the holidays taken out at holiday i (0 <= i < count).
int64_t holiday_work_at(const HolidayWorkIndex& index, int32_t i);

// Wh(t) for a whole second t, given `after`, the first holiday whose end is after t.
int64_t holiday_work_up_to(const HolidayWorkIndex& index, const WorkWeekTable& week, int32_t after, int64_t t);

// The last holiday whose start is before the whole second t, -1 when none; the search steps
// from holiday `from`.
int32_t holiday_work_last_starting_before(const HolidayWorkIndex& index, int32_t from, int64_t t);

// The first holiday i with Wh_i above `target` (or at or above it when `at_or_above`), the count
// when none; the search steps from holiday `from`.
int32_t holiday_work_first_reaching(const HolidayWorkIndex& index, int32_t from, int64_t target, bool at_or_above);

// The time in the gap before holiday i (0 <= i <= count) at which Wh reaches `target`: with
// finish semantics the earliest such time, otherwise the latest (invariant 2).
int64_t holiday_work_time_of(const HolidayWorkIndex& index, const WorkWeekTable& week, int32_t i, int64_t target,
                             bool finish);

}  // namespace zep

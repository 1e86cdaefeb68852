// Work week table of a calendar in seconds: its work periods as whole seconds with the work
// before each weekday and each period, so that the work between two whole-second times and a
// whole-second time plus whole seconds of work are a few lookups in integers instead of a walk
// over the days of a week.
//
// The table answers only where the walks of calendar_arithmetic.cpp add and subtract whole
// numbers that doubles hold exactly, so that its integer results are theirs to the bit: every
// period of the calendar's week lies on whole seconds, each day's work is the sum of its
// periods and the week total the sum of the days; the times and amounts are whole and below
// 2^40 seconds in size (about 35 000 years). Anything else makes the functions return false and
// the caller takes the walk.
//
// Invariants:
//  (1) W(t), the work from the Sunday before day 0 up to the whole second t, is
//      q * week_work + work_before_weekday[r] + the work of weekday r's periods before t's time
//      of day, where day d = floor(t / 86400) has weekday r = (d + 5) mod 7 and lies in week
//      q = floor((d + 5) / 7);
//  (2) adding s to a gives, with start semantics, the latest t with W(t) <= W(a) + s and, with
//      finish semantics, the earliest t with W(t) >= W(a) + s (the rules of
//      calendar_arithmetic.h, which the walk follows);
//  (3) a table holds the day patterns and the week total of its definition as they were when it
//      was built (day patterns never change once made; calendar_tables.h builds a new table when
//      the definition points at others).
//
// Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct WorkWeekTable;

// The table of `definition` in one block of `pool`; null when its week does not fit the table
// (periods off whole seconds, a week without work) or no memory is left.
const WorkWeekTable* work_week_table_build(MemoryPool* pool, const CalendarDefinition* definition);

// W(t) of invariant (1) for a whole second t below 2^41 in size.
int64_t work_week_up_to(const WorkWeekTable& table, int64_t t);

// The time at which W reaches `target` (invariant 2): with finish semantics the earliest such
// time, otherwise the latest.
int64_t work_week_time_of(const WorkWeekTable& table, int64_t target, bool finish);

// Sets *seconds to the work from a to b (negative when b < a) and returns true when a and b are
// whole seconds the table answers for; false otherwise.
bool work_week_seconds(const WorkWeekTable& table, double a, double b, double* seconds);

// Sets *result to a plus `seconds` of work with finish semantics when `finish`, start semantics
// otherwise, and returns true when a and `seconds` are whole seconds the table answers for;
// false otherwise.
bool work_week_add(const WorkWeekTable& table, double a, double seconds, bool finish, double* result);

}  // namespace zep

// Day index of a calendar in day units: for a range of days, the number of work days before
// each day and the day of each work day, holidays taken out. With it, adding whole work days
// to a whole date and counting the work days between two whole dates are table lookups instead
// of walks over the week and the holidays.
//
// The index answers only what it can answer exactly as calendar_add_with_holidays and
// calendar_duration_with_holidays do: interval DAY or WEEKDAY, a calendar whose every weekday
// is either a whole work day (one period, work 1) or a day off, holidays on whole days, whole
// times and whole amounts. Anything else, and any failure to build or grow an index, makes the
// functions return false and the caller takes the general arithmetic.
//
// Invariants:
//  (1) W(d), the work days in [first_day, d), is work_before[d - first_day]; a day is a work
//      day when its weekday works and no holiday [start, end) holds it;
//  (2) adding s to a with start semantics gives the work day with W = W(a) + s; with finish
//      semantics the day after the work day with W = W(a) + s - 1 (the end of that day);
//  (3) an index belongs to one definition with its day patterns and holiday list as they were
//      when it was built; a change of any of those pointers, of the holiday count or of the
//      calendar pool builds a new one;
//  (4) the memory comes from the calendar pool and lives until the end of the run; a range
//      grows on demand up to a bound far beyond any schedule (about 5 700 years).
//
// Called only on the module thread.
#pragma once

#include <cmath>
#include <cstdint>

#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_context.h"
#include "calendar/calendar_stamp.h"
#include "calendar/interval_code.h"

namespace zep {

// Laid out here so that the steps' common case (day_index_add_at_hand) reads it inline.
struct CalendarDayIndex {
  MemoryPool* pool;           // the calendar pool the arrays come from
  CalendarStamp source;       // what the index was built from (invariant 3)
  bool usable;                // the calendar fits the index at all
  bool works[WEEKDAY_COUNT];  // weekday is a whole work day
  int64_t first_day;          // day of work_before[0]
  int32_t day_count;          // days covered
  int32_t* work_before;       // day_count + 1 entries (invariant 1)
  int32_t* work_days;         // work_count entries: offset of each work day
  int32_t work_count;
  CalendarDayIndex* next;
};

// Each function reads the run's interval and calendar pool from `run_calendar` and keeps the
// indexes it builds in its list (CalendarContext.day_indexes).

// Whole and small enough for the index; false for missing values and the unbounded ones.
inline bool day_index_whole(double v) {
  return std::fabs(v) < 0x1p40 && static_cast<double>(static_cast<int64_t>(v)) == v;
}

// Whether the run's interval is one the index serves.
inline bool day_index_interval(const CalendarContext& run_calendar) {
  return run_calendar.interval_code == INTERVAL_DAY || run_calendar.interval_code == INTERVAL_WEEKDAY;
}

// Whether `index` was built from `definition` as it stands (invariant 3).
inline bool day_index_built_from(const CalendarDayIndex* index, const CalendarDefinition* definition) {
  return calendar_stamp_holds(index->source, definition);
}

// The index of `definition` that the list holds, or null.
inline CalendarDayIndex* day_index_listed(const CalendarContext& run_calendar, const CalendarDefinition* definition) {
  CalendarDayIndex* list = run_calendar.day_indexes;
  if (list == nullptr || list->pool != run_calendar.pool) return nullptr;
  for (CalendarDayIndex* index = list; index != nullptr; index = index->next)
    if (day_index_built_from(index, definition)) return index;
  return nullptr;
}

// Whether the range holds the days [lo, hi].
inline bool day_index_covers(const CalendarDayIndex* index, int64_t lo, int64_t hi) {
  return index->work_before != nullptr && lo >= index->first_day && hi < index->first_day + index->day_count;
}

// The work day W(day) + amount, less one for a finish (invariant 2), as a day; false when the
// range does not hold both days.
inline bool day_index_look_up(const CalendarDayIndex* index, int64_t day, int64_t amount, bool finish, double* result) {
  if (!day_index_covers(index, day, day)) return false;
  int64_t target = index->work_before[day - index->first_day] + amount - (finish ? 1 : 0);
  if (target < 0 || target >= index->work_count) return false;
  *result = static_cast<double>(index->first_day + index->work_days[target] + (finish ? 1 : 0));
  return true;
}

// day_index_add where the index is built and its range holds the answer already, as nearly every
// step of a run finds it; false otherwise, where day_index_add may still answer.
inline bool day_index_add_at_hand(const CalendarContext& run_calendar, double a, double work,
                                  const CalendarDefinition* calendar, int32_t flags, double* result) {
  if (calendar == nullptr || !day_index_interval(run_calendar) || !day_index_whole(a) || !day_index_whole(work))
    return false;
  const CalendarDayIndex* index = day_index_listed(run_calendar, calendar);
  return index != nullptr && index->usable &&
         day_index_look_up(index, static_cast<int64_t>(a), static_cast<int64_t>(work), (flags & CALENDAR_FINISH) != 0,
                           result);
}

// Sets *result to a plus `work` days on `calendar` with `flags` (CALENDAR_START or
// CALENDAR_FINISH) and returns true when the index can answer; false otherwise.
bool day_index_add(CalendarContext& run_calendar, double a, double work, const CalendarDefinition* calendar,
                   int32_t flags, double* result);

// Sets *result to the work days from a to b on `calendar` (negative when b < a) and returns
// true when the index can answer; false otherwise.
bool day_index_duration(CalendarContext& run_calendar, double a, double b, const CalendarDefinition* calendar,
                        double* result);

// Whether the index answers every step of whole amounts from whole times on `calendar` in the
// run's interval: then those steps count work days (invariant 2), and moving the start of a
// chain of them by some work days moves its end by as many.
bool day_index_serves(CalendarContext& run_calendar, const CalendarDefinition* calendar);

}  // namespace zep

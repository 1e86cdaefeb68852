// Day and week arithmetic on time values: day numbers of dates and datetimes, weekdays, times
// of day, and the day pattern that a calendar gives a day.
//
// Invariants:
//  (1) day 0 is a Friday: the weekday of day d is (d + 5) mod 7 with 0 = Sunday, taken with a
//      non-negative modulo, so days before the epoch get the right weekday;
//  (2) day numbers come from floor, never from truncation: a time before the epoch belongs to
//      the earlier day (backward moves rely on it);
//  (3) a day value gets DAY_FLOOR_EPSILON added before its floor, so that a day computed as
//      2.9999999999999996 still counts as day 3.
#pragma once

#include <cmath>
#include <cstdint>

#include "qor/time_values.h"

#include "calendar/calendar_context.h"

namespace zep {

inline constexpr double DAYS_PER_WEEK = 7.0;
inline constexpr double SECONDS_PER_WEEK = DAYS_PER_WEEK * QOR_SECONDS_PER_DAY;
inline constexpr double DAY_FLOOR_EPSILON = 1e-12;  // added before every floor of a day value

// The day that holds the date t (t in days).
inline double day_of_date(double t) { return std::floor(t + DAY_FLOOR_EPSILON); }

// The day that holds the datetime t (t in seconds).
inline double day_of_datetime(double t) { return std::floor(t / QOR_SECONDS_PER_DAY); }

// Weekday of day number `day` (a whole number): 0 Sunday .. 6 Saturday. Day numbers that an
// int64 holds exactly take the integer remainder; the others (far beyond any calendar) keep
// the floating one.
inline int32_t weekday_of_day(double day) {
  if (std::fabs(day) < 0x1p52) {
    int64_t w = (static_cast<int64_t>(day) + 5) % 7;
    return static_cast<int32_t>(w < 0 ? w + 7 : w);
  }
  double w = std::fmod(day + 5.0, DAYS_PER_WEEK);
  if (w < 0) w += DAYS_PER_WEEK;
  return static_cast<int32_t>(w) % WEEKDAY_COUNT;
}

// The weekday after `weekday` (Saturday is followed by Sunday).
inline int32_t next_weekday(int32_t weekday) { return weekday == WEEKDAY_COUNT - 1 ? 0 : weekday + 1; }

// The pattern of a weekday without work.
inline constexpr DayPattern NO_WORK_PATTERN = {0.0, 0, nullptr};

// The pattern of `weekday` in the definition; a weekday without a pattern has no work.
inline const DayPattern* day_pattern(const CalendarDefinition* definition, int32_t weekday) {
  const DayPattern* pattern = definition->days[weekday];
  return pattern != nullptr ? pattern : &NO_WORK_PATTERN;
}

// Work of a pattern before the time of day `s` (seconds after midnight): the whole of every
// period that ends by s, and the part of the first period that ends after s.
double pattern_work_before(const DayPattern* pattern, double s);

// True when the definition has work in its week. Periods shorter than the shortest period that
// calendar data may hold never occur, so a positive total below it means no work at all.
bool definition_has_work(const CalendarDefinition* definition);

}  // namespace zep

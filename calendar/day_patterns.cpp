// Implements the standard day patterns and the template week (see day_patterns.h).
// Uses only services reached through the service root.
#include "calendar/day_patterns.h"

#include "base/exit_codes.h"
#include "calendar/calendar_pool.h"
#include "calendar/calendar_time.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"

namespace zep {
namespace {

constexpr int32_t kSunday = 0, kMonday = 1, kSaturday = 6;

// A pattern with `work` and the `count` (start, end) pairs of `pairs`; null when the pool has
// no room (reported).
DayPattern* make_pattern(CalendarContext* calendar, double work, int32_t count, const double* pairs) {
  auto* pattern = calendar_allocate_array<DayPattern>(calendar, 1);
  double* periods = count > 0 ? calendar_allocate_array<double>(calendar, 2 * count) : nullptr;
  if (pattern == nullptr || (count > 0 && periods == nullptr)) return nullptr;
  for (int32_t i = 0; i < 2 * count; ++i) periods[i] = pairs[i];
  *pattern = DayPattern{work, count, periods};
  return pattern;
}

bool day_wraps(const CalendarContext* calendar) { return calendar->day_end <= calendar->day_start; }

bool is_five_day_interval(int32_t code) {
  return code == INTERVAL_WEEKDAY || code == INTERVAL_WORKDAY || code == INTERVAL_DTWRKDAY;
}

// The pattern of weekday `w` in the template week.
DayPattern* template_day(const CalendarContext* calendar, int32_t w) {
  bool five = calendar->five_day_week != 0;
  if (five && (w == kSunday || w == kSaturday)) {
    bool half = calendar->calendar_unit_kind == TIME_UNIT_SECONDS && day_wraps(calendar) && w == kSaturday;
    return half ? calendar->morning_pattern : calendar->off_pattern;
  }
  if (calendar->calendar_unit_kind != TIME_UNIT_SECONDS) return calendar->fullday_pattern;
  if (five && day_wraps(calendar) && w == kMonday) return calendar->evening_pattern;
  return calendar->workday_pattern;
}

}  // namespace

double week_work_of(const CalendarDefinition* definition) {
  double work = 0.0;
  for (const DayPattern* pattern : definition->days)
    if (pattern != nullptr) work += pattern->work;
  return work;
}

int32_t day_patterns_create(CalendarContext* calendar) {
  double start = calendar->day_start;
  double end = calendar->day_end;
  double length = calendar->day_length;
  const double whole_day[] = {0.0, QOR_SECONDS_PER_DAY};
  calendar->off_pattern = make_pattern(calendar, 0.0, 0, nullptr);
  calendar->fullday_pattern = make_pattern(calendar, 1.0, 1, whole_day);
  if (day_wraps(calendar)) {
    const double both[] = {0.0, end, start, QOR_SECONDS_PER_DAY};
    const double morning[] = {0.0, end};
    const double evening[] = {start, QOR_SECONDS_PER_DAY};
    calendar->workday_pattern = make_pattern(calendar, length, 2, both);
    calendar->morning_pattern = make_pattern(calendar, end, 1, morning);
    calendar->evening_pattern = make_pattern(calendar, QOR_SECONDS_PER_DAY - start, 1, evening);
    if (calendar->morning_pattern == nullptr || calendar->evening_pattern == nullptr) return EXIT_NO_MEMORY;
  } else {
    const double day[] = {start, end};
    calendar->workday_pattern = make_pattern(calendar, length, 1, day);
  }
  bool made =
      calendar->off_pattern != nullptr && calendar->fullday_pattern != nullptr && calendar->workday_pattern != nullptr;
  return made ? EXIT_OK : EXIT_NO_MEMORY;
}

int32_t template_week_create(CalendarContext* calendar) {
  auto* definition = calendar_allocate_array<CalendarDefinition>(calendar, 1);
  if (definition == nullptr) return EXIT_NO_MEMORY;
  calendar->five_day_week = is_five_day_interval(calendar->interval_code) ? 1 : 0;
  for (int32_t w = kSunday; w <= kSaturday; ++w) definition->days[w] = template_day(calendar, w);
  definition->day_length = calendar->day_length;
  definition->week_work = week_work_of(definition);
  definition->holiday_name_length = calendar->holiday_name_length;
  calendar->template_definition = definition;
  return EXIT_OK;
}

}  // namespace zep

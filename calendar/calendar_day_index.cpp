// Implements the day index of calendars in day units (see calendar_day_index.h).
//
// The indexes of a run form a list in its calendar context, one per calendar that the passes
// step on. A range starts around the first day asked for and grows by at least its own length
// in the direction a lookup needs, so a run rebuilds an index only a few times.
#include "calendar/calendar_day_index.h"

#include <algorithm>

#include "base/host_access.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_time.h"
#include "calendar/interval_code.h"

namespace zep {
namespace {

constexpr int64_t kFirstSpan = 4096;  // days of a first range (about eleven years)
constexpr int64_t kLongestSpan = int64_t{1} << 21;

void* pool_block(MemoryPool* pool, int64_t bytes) { return host_pool_allocate(pool, bytes, QOR_ALLOC_MAY_FAIL); }

// A weekday is a whole work day, a day off, or something the index does not model.
bool read_week(CalendarDayIndex* index) {
  int32_t work_days = 0;
  for (int32_t w = 0; w < WEEKDAY_COUNT; ++w) {
    const DayPattern* p = day_pattern(index->source.definition, w);
    bool whole = p->period_count == 1 && p->work == 1.0;
    bool off = p->period_count == 0 && p->work == 0.0;
    if (!whole && !off) return false;
    index->works[w] = whole;
    work_days += whole ? 1 : 0;
  }
  return work_days > 0 && index->source.definition->week_work == work_days;
}

bool holidays_on_whole_days(const CalendarDefinition* definition) {
  for (int32_t i = 0; i < definition->holiday_count; ++i) {
    const HolidayEntry& h = definition->holidays[i];
    if (!day_index_whole(h.start) || !day_index_whole(h.end) || h.end < h.start) return false;
  }
  return true;
}

CalendarDayIndex* new_index(CalendarContext& run_calendar, const CalendarDefinition* definition) {
  auto* index = static_cast<CalendarDayIndex*>(pool_block(run_calendar.pool, sizeof(CalendarDayIndex)));
  if (index == nullptr) return nullptr;
  *index = CalendarDayIndex{};
  index->pool = run_calendar.pool;
  index->source = calendar_stamp(definition);
  index->usable = read_week(index) && holidays_on_whole_days(definition);
  index->next = run_calendar.day_indexes;
  run_calendar.day_indexes = index;
  return index;
}

// The index of `definition`, made when there is none yet; null without a pool block.
CalendarDayIndex* index_of(CalendarContext& run_calendar, const CalendarDefinition* definition) {
  if (CalendarDayIndex* index = day_index_listed(run_calendar, definition)) return index;
  MemoryPool*& pool = run_calendar.pool;
  if (pool == nullptr) pool = host_pool_create(0, 1024, 2);
  if (pool == nullptr) return nullptr;
  CalendarDayIndex*& list = run_calendar.day_indexes;
  if (list != nullptr && list->pool != pool) list = nullptr;  // its memory went with that pool
  for (CalendarDayIndex* index = list; index != nullptr; index = index->next)
    if (day_index_built_from(index, definition)) return index;
  return new_index(run_calendar, definition);
}

// Fills the arrays for the days [first_day, first_day + day_count), replacing the old ones.
bool fill(CalendarDayIndex* index, int64_t first_day, int64_t day_count) {
  auto* before = static_cast<int32_t*>(pool_block(index->pool, (day_count + 1) * 4));
  auto* days = static_cast<int32_t*>(pool_block(index->pool, day_count * 4));
  if (before == nullptr || days == nullptr) {
    if (before != nullptr) host_pool_free(index->pool, before, 0, 0);
    if (days != nullptr) host_pool_free(index->pool, days, 0, 0);
    return false;
  }
  const HolidayEntry* h = index->source.holidays;
  const HolidayEntry* h_end = h + index->source.holiday_count;
  int32_t weekday = weekday_of_day(static_cast<double>(first_day));
  int32_t count = 0;
  for (int64_t i = 0; i < day_count; ++i) {
    double day = static_cast<double>(first_day + i);
    while (h != h_end && h->end <= day) ++h;  // holidays sorted, not overlapping
    before[i] = count;
    if (index->works[weekday] && !(h != h_end && h->start <= day)) days[count++] = static_cast<int32_t>(i);
    weekday = next_weekday(weekday);
  }
  before[day_count] = count;
  if (index->work_before != nullptr) host_pool_free(index->pool, index->work_before, 0, 0);
  if (index->work_days != nullptr) host_pool_free(index->pool, index->work_days, 0, 0);
  index->work_before = before;
  index->work_days = days;
  index->first_day = first_day;
  index->day_count = static_cast<int32_t>(day_count);
  index->work_count = count;
  return true;
}

// Makes the range hold the days [lo, hi]; false when it cannot.
bool cover(CalendarDayIndex* index, int64_t lo, int64_t hi) {
  if (day_index_covers(index, lo, hi)) return true;
  int64_t first = lo - kFirstSpan / 8;
  int64_t last = hi + kFirstSpan;
  if (index->work_before != nullptr) {
    int64_t old_last = index->first_day + index->day_count;
    int64_t grow = index->day_count;
    first = std::min(index->first_day, lo < index->first_day ? lo - grow : lo);
    last = std::max(old_last, hi >= old_last ? hi + grow : hi + 1);
  }
  if (last - first > kLongestSpan) return false;
  return fill(index, first, last - first);
}

// The usable index of `calendar` for a step of the run's interval, or null.
CalendarDayIndex* usable_index(CalendarContext& run_calendar, const CalendarDefinition* calendar) {
  if (calendar == nullptr || !day_index_interval(run_calendar)) return nullptr;
  CalendarDayIndex* index = index_of(run_calendar, calendar);
  return index != nullptr && index->usable ? index : nullptr;
}

}  // namespace

bool day_index_add(CalendarContext& run_calendar, double a, double work, const CalendarDefinition* calendar,
                   int32_t flags, double* result) {
  if (!day_index_interval(run_calendar) || !day_index_whole(a) || !day_index_whole(work)) return false;
  CalendarDayIndex* index = usable_index(run_calendar, calendar);
  if (index == nullptr) return false;
  auto day = static_cast<int64_t>(a);
  auto amount = static_cast<int64_t>(work);
  bool finish = (flags & CALENDAR_FINISH) != 0;
  if (day_index_look_up(index, day, amount, finish, result)) return true;
  if (!cover(index, day, day)) return false;
  // grows the range toward the work day sought until it lies inside, or cannot grow further
  for (;;) {
    int64_t target = index->work_before[day - index->first_day] + amount - (finish ? 1 : 0);
    if (target >= 0 && target < index->work_count) {
      *result = static_cast<double>(index->first_day + index->work_days[target] + (finish ? 1 : 0));
      return true;
    }
    int64_t end = index->first_day + index->day_count;
    bool grown = target < 0 ? cover(index, index->first_day - 1, end - 1) : cover(index, index->first_day, end);
    if (!grown) return false;
  }
}

bool day_index_serves(CalendarContext& run_calendar, const CalendarDefinition* calendar) {
  return usable_index(run_calendar, calendar) != nullptr;
}

bool day_index_duration(CalendarContext& run_calendar, double a, double b, const CalendarDefinition* calendar,
                        double* result) {
  if (!day_index_interval(run_calendar) || !day_index_whole(a) || !day_index_whole(b)) return false;
  CalendarDayIndex* index = usable_index(run_calendar, calendar);
  if (index == nullptr) return false;
  auto lo = static_cast<int64_t>(std::min(a, b));
  auto hi = static_cast<int64_t>(std::max(a, b));
  if (!cover(index, lo, hi)) return false;
  double work =
      static_cast<double>(index->work_before[hi - index->first_day] - index->work_before[lo - index->first_day]);
  *result = a > b ? -work : work;
  return true;
}

}  // namespace zep

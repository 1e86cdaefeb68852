// Implements the work week table of calendars in seconds (see work_week_table.h).
//
// Why the integers give the walks' doubles: the walks of calendar_arithmetic.cpp take whole
// weeks off with one division and a floor or ceiling, then add and subtract period bounds,
// times of day and day works. With whole-second periods and times below 2^40 every one of those
// values is a whole number below 2^53, which doubles hold exactly, and the quotients' floors and
// ceilings are the exact ones (a quotient below 2^53 / week_work lies at least 1 / week_work away
// from the next whole number, more than its rounding). So each walk computes W(b) - W(a), or
// the inverse of W at W(a) + s, exactly, and so does the table.
#include "calendar/work_week_table.h"

#include <cmath>

#include "base/host_access.h"
#include "calendar/calendar_time.h"

namespace zep {

// One work period of a weekday in whole seconds.
struct WorkPeriod {
  int32_t start;        // seconds after midnight
  int32_t end;          // exclusive, after start
  int32_t work_before;  // work of the day's earlier periods
};

struct WorkWeekTable {
  int64_t work_of_week;                            // week_work in whole seconds
  double week_work_inverse;                        // 1 / work_of_week, rounded
  int64_t work_before_weekday[WEEKDAY_COUNT + 1];  // Sunday first; the last is the week's work
  int32_t first_period[WEEKDAY_COUNT + 1];         // weekday w's periods: [first_period[w], first_period[w + 1])
  WorkPeriod* periods;                             // in the same block, after the table
};

namespace {

constexpr int64_t kDay = 86400;
constexpr double kLargestWhole = 0x1p40;  // whole values beyond this are left to the walks

bool is_whole(double v) { return std::fabs(v) < kLargestWhole && static_cast<double>(static_cast<int64_t>(v)) == v; }

int64_t floor_div(int64_t x, int64_t y) {
  int64_t q = x / y;
  return (x % y != 0 && x < 0) ? q - 1 : q;
}

// floor(x / week_work) without a division (the slowest step of an inverse): the truncated
// product with the reciprocal is within two of it for |x| below 2^52 (one for the rounding, one
// for truncating a negative quotient), and is corrected.
int64_t floor_div_by_week(const WorkWeekTable& table, int64_t x) {
  auto q = static_cast<int64_t>(static_cast<double>(x) * table.week_work_inverse);
  while (q * table.work_of_week > x) --q;
  while ((q + 1) * table.work_of_week <= x) ++q;
  return q;
}

// ---- building ----

int32_t period_count_of(const CalendarDefinition* definition) {
  int32_t count = 0;
  for (int32_t w = 0; w < WEEKDAY_COUNT; ++w) count += day_pattern(definition, w)->period_count;
  return count;
}

// Copies one weekday's periods; false when they are not whole seconds within the day, in
// order, or do not add up to the day's work.
bool read_day(const DayPattern* pattern, WorkPeriod* out) {
  int32_t work = 0;
  double previous_end = 0.0;
  for (int32_t i = 0; i < pattern->period_count; ++i) {
    double start = pattern->periods[2 * i];
    double end = pattern->periods[2 * i + 1];
    if (!(start >= previous_end && end > start && end <= QOR_SECONDS_PER_DAY)) return false;
    if (start != std::floor(start) || end != std::floor(end)) return false;
    out[i] = WorkPeriod{static_cast<int32_t>(start), static_cast<int32_t>(end), work};
    work += out[i].end - out[i].start;
    previous_end = end;
  }
  return pattern->work == static_cast<double>(work);
}

bool read_week(const CalendarDefinition* definition, WorkWeekTable* table) {
  int32_t next = 0;
  int64_t work = 0;
  for (int32_t w = 0; w < WEEKDAY_COUNT; ++w) {
    const DayPattern* pattern = day_pattern(definition, w);
    if (pattern->period_count > 0 && (pattern->periods == nullptr || !read_day(pattern, table->periods + next)))
      return false;
    if (pattern->period_count == 0 && pattern->work != 0.0) return false;
    table->first_period[w] = next;
    table->work_before_weekday[w] = work;
    next += pattern->period_count;
    work += static_cast<int64_t>(pattern->work);
  }
  table->first_period[WEEKDAY_COUNT] = next;
  table->work_before_weekday[WEEKDAY_COUNT] = work;
  table->work_of_week = work;
  table->week_work_inverse = 1.0 / static_cast<double>(work);
  return work > 0 && definition->week_work == static_cast<double>(work);
}

// ---- the work function W (invariant 1) and its inverse ----

// Work of weekday w's periods before the time of day `time` (seconds after midnight).
int64_t work_in_day_before(const WorkWeekTable& table, int32_t w, int64_t time) {
  const WorkPeriod* p = table.periods + table.first_period[w];
  const WorkPeriod* end = table.periods + table.first_period[w + 1];
  for (; p != end; ++p) {
    if (time < p->end) return p->work_before + (time > p->start ? time - p->start : 0);
  }
  return table.work_before_weekday[w + 1] - table.work_before_weekday[w];
}

}  // namespace

int64_t work_week_up_to(const WorkWeekTable& table, int64_t t) {
  int64_t day = floor_div(t, kDay);
  int64_t from_sunday = day + 5;  // day 0 is a Friday
  int64_t week = floor_div(from_sunday, WEEKDAY_COUNT);
  auto w = static_cast<int32_t>(from_sunday - week * WEEKDAY_COUNT);
  return week * table.work_of_week + table.work_before_weekday[w] + work_in_day_before(table, w, t - day * kDay);
}

int64_t work_week_time_of(const WorkWeekTable& table, int64_t target, bool finish) {
  // `into` is the work into the week: in [0, week) for start, in (0, week] for finish
  int64_t week = floor_div_by_week(table, finish ? target - 1 : target);
  int64_t into = target - week * table.work_of_week;
  // the weekday whose work holds `into`: the days that end by it (before it for finish)
  int32_t w = 0;
  for (int32_t k = 1; k <= WEEKDAY_COUNT; ++k)
    w += finish ? (table.work_before_weekday[k] < into) : (table.work_before_weekday[k] <= into);
  int64_t into_day = into - table.work_before_weekday[w];
  const WorkPeriod* p = table.periods + table.first_period[w];
  if (finish) {
    while (p->work_before + (p->end - p->start) < into_day) ++p;
  } else {
    while (p->work_before + (p->end - p->start) <= into_day) ++p;
  }
  int64_t day = week * WEEKDAY_COUNT + w - 5;
  return day * kDay + p->start + (into_day - p->work_before);
}

const WorkWeekTable* work_week_table_build(MemoryPool* pool, const CalendarDefinition* definition) {
  int32_t count = period_count_of(definition);
  auto* table = static_cast<WorkWeekTable*>(
      host_pool_allocate(pool, sizeof(WorkWeekTable) + sizeof(WorkPeriod) * count, QOR_ALLOC_MAY_FAIL));
  if (table == nullptr) return nullptr;
  *table = WorkWeekTable{};
  table->periods = reinterpret_cast<WorkPeriod*>(table + 1);
  if (read_week(definition, table)) return table;
  host_pool_free(pool, table, 0, 0);
  return nullptr;
}

bool work_week_seconds(const WorkWeekTable& table, double a, double b, double* seconds) {
  if (!is_whole(a) || !is_whole(b)) return false;
  *seconds = static_cast<double>(work_week_up_to(table, static_cast<int64_t>(b)) -
                                 work_week_up_to(table, static_cast<int64_t>(a)));
  return true;
}

bool work_week_add(const WorkWeekTable& table, double a, double seconds, bool finish, double* result) {
  if (!is_whole(a) || !is_whole(seconds)) return false;
  int64_t target = work_week_up_to(table, static_cast<int64_t>(a)) + static_cast<int64_t>(seconds);
  *result = static_cast<double>(work_week_time_of(table, target, finish));
  return true;
}

}  // namespace zep

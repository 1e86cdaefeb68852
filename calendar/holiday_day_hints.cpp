// Implements the holiday day hints (see holiday_day_hints.h).
//
// Both searches look for a partition point of the holiday list, which is sorted by start and
// by end (finalised holidays do not overlap): from the hint of t's day they step back while the
// holiday before does not satisfy the predicate and on while the one at the point does.
#include "calendar/holiday_day_hints.h"

#include <algorithm>
#include <cmath>

#include "qor/time_values.h"

#include "base/host_access.h"

namespace zep {

struct HolidayDayHints {
  int64_t first_day;            // day of first_ending_after[0]
  int64_t day_count;            // days covered
  double first_time;            // the start of the first day covered
  double end_time;              // the end of the last day covered
  int32_t* first_ending_after;  // per day, in the same block after the record
};

namespace {

constexpr int64_t kLongestSpan = int64_t{1} << 21;  // days

// The hint for t: the first holiday ending after the start of t's day, or an end of the list.
// The day comes from a truncated product, which may be a day off near midnight or before the
// epoch: a hint, not an answer (invariant 1).
int32_t hint_of(const HolidayDayHints* hints, HolidayList list, double t) {
  if (hints == nullptr) return -1;
  if (!(t >= hints->first_time)) return 0;
  if (t >= hints->end_time) return list.count;
  auto day = static_cast<int64_t>(t * (1.0 / QOR_SECONDS_PER_DAY)) - hints->first_day;
  return std::min(hints->first_ending_after[std::clamp<int64_t>(day, 0, hints->day_count - 1)], list.count);
}

// The partition point of `list` for `before` (true for a prefix of the list), from `hint`.
template <class Before>
int32_t partition_from(HolidayList list, int32_t hint, Before before) {
  if (hint < 0) {
    const HolidayEntry* end = list.entries + list.count;
    return static_cast<int32_t>(std::partition_point(list.entries, end, before) - list.entries);
  }
  int32_t i = hint;
  while (i > 0 && !before(list.entries[i - 1])) --i;
  while (i < list.count && before(list.entries[i])) ++i;
  return i;
}

}  // namespace

const HolidayDayHints* holiday_day_hints_build(MemoryPool* pool, HolidayList holidays) {
  if (holidays.entries == nullptr || holidays.count <= 0) return nullptr;
  double first = std::floor(holidays.entries[0].start / QOR_SECONDS_PER_DAY);
  double last = std::floor(holidays.entries[holidays.count - 1].end / QOR_SECONDS_PER_DAY);
  if (!(last - first >= 0.0 && last - first < static_cast<double>(kLongestSpan))) return nullptr;
  auto day_count = static_cast<int64_t>(last - first) + 1;
  auto* hints = static_cast<HolidayDayHints*>(
      host_pool_allocate(pool, sizeof(HolidayDayHints) + sizeof(int32_t) * day_count, QOR_ALLOC_MAY_FAIL));
  if (hints == nullptr) return nullptr;
  hints->first_day = static_cast<int64_t>(first);
  hints->day_count = day_count;
  hints->first_time = first * QOR_SECONDS_PER_DAY;
  hints->end_time = (first + static_cast<double>(day_count)) * QOR_SECONDS_PER_DAY;
  hints->first_ending_after = reinterpret_cast<int32_t*>(hints + 1);
  int32_t i = 0;
  for (int64_t k = 0; k < day_count; ++k) {
    double day_start = static_cast<double>(hints->first_day + k) * QOR_SECONDS_PER_DAY;
    while (i < holidays.count && holidays.entries[i].end <= day_start) ++i;
    hints->first_ending_after[k] = i;
  }
  return hints;
}

int32_t holiday_first_ending_after(const HolidayDayHints* hints, HolidayList list, double t) {
  return partition_from(list, hint_of(hints, list, t), [t](const HolidayEntry& h) { return h.end <= t; });
}

int32_t holiday_last_starting_before(const HolidayDayHints* hints, HolidayList list, double t, bool inclusive) {
  int32_t hint = hint_of(hints, list, t);
  if (inclusive) return partition_from(list, hint, [t](const HolidayEntry& h) { return h.start <= t; }) - 1;
  return partition_from(list, hint, [t](const HolidayEntry& h) { return h.start < t; }) - 1;
}

}  // namespace zep

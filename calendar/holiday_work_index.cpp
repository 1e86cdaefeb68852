// Implements the holiday work index (see holiday_work_index.h).
#include "calendar/holiday_work_index.h"

#include <algorithm>
#include <cmath>

#include "base/host_access.h"
#include "calendar/work_week_table.h"

namespace zep {

// One holiday in whole seconds.
struct HolidaySpan {
  int64_t start;
  int64_t end;
  int64_t work_at;      // Wh_i
  int64_t work_inside;  // the week's work inside the holidays before this one
};

struct HolidayWorkIndex {
  int32_t count;
  int64_t work_inside;  // the week's work inside all the holidays
  HolidaySpan* spans;   // in the same block, after the record
};

namespace {

constexpr double kLargestWhole = 0x1p40;

bool is_whole(double v) { return std::fabs(v) < kLargestWhole && static_cast<double>(static_cast<int64_t>(v)) == v; }

// Fills the spans from the list; false when it breaks invariant (1).
bool read_holidays(HolidayWorkIndex* index, const WorkWeekTable& week, HolidayList holidays) {
  int64_t inside = 0;
  int64_t previous_end = 0;
  for (int32_t i = 0; i < holidays.count; ++i) {
    const HolidayEntry& h = holidays.entries[i];
    if (!is_whole(h.start) || !is_whole(h.end) || h.end < h.start) return false;
    auto start = static_cast<int64_t>(h.start);
    auto end = static_cast<int64_t>(h.end);
    if (i > 0 && start < previous_end) return false;
    int64_t work_at_start = work_week_up_to(week, start);
    HolidaySpan& span = index->spans[i];
    span = HolidaySpan{start, end, work_at_start - inside, inside};
    if (h.accumulated_work != static_cast<double>(span.work_at - index->spans[0].work_at)) return false;
    inside += work_week_up_to(week, end) - work_at_start;
    previous_end = end;
  }
  index->work_inside = inside;
  return true;
}

// Both searches look for a partition point of the holidays from a hint: the predicate holds for
// a prefix of them (starts and Wh_i never decrease), so the point lies back while the holiday
// before fails it and on while this one holds it. A few steps find the points near the hint;
// a binary search the far ones (long steps across many holidays).
template <class Before>
int32_t partition_from(const HolidayWorkIndex& index, int32_t from, Before before) {
  constexpr int kSteps = 4;
  const HolidaySpan* spans = index.spans;
  int32_t i = from < 0 ? 0 : (from > index.count ? index.count : from);
  for (int k = 0; k < kSteps; ++k) {
    if (i > 0 && !before(spans[i - 1])) {
      --i;
    } else if (i < index.count && before(spans[i])) {
      ++i;
    } else {
      return i;
    }
  }
  if (i > 0 && !before(spans[i - 1]))
    return static_cast<int32_t>(std::partition_point(spans, spans + i - 1, before) - spans);
  return static_cast<int32_t>(std::partition_point(spans + i, spans + index.count, before) - spans);
}

}  // namespace

const HolidayWorkIndex* holiday_work_index_build(MemoryPool* pool, const WorkWeekTable& week, HolidayList holidays) {
  if (holidays.entries == nullptr || holidays.count <= 0) return nullptr;
  auto* index = static_cast<HolidayWorkIndex*>(
      host_pool_allocate(pool, sizeof(HolidayWorkIndex) + sizeof(HolidaySpan) * holidays.count, QOR_ALLOC_MAY_FAIL));
  if (index == nullptr) return nullptr;
  index->count = holidays.count;
  index->spans = reinterpret_cast<HolidaySpan*>(index + 1);
  if (read_holidays(index, week, holidays)) return index;
  host_pool_free(pool, index, 0, 0);
  return nullptr;
}

int32_t holiday_work_count(const HolidayWorkIndex& index) { return index.count; }

int64_t holiday_work_at(const HolidayWorkIndex& index, int32_t i) { return index.spans[i].work_at; }

int64_t holiday_work_up_to(const HolidayWorkIndex& index, const WorkWeekTable& week, int32_t after, int64_t t) {
  if (after >= index.count) return work_week_up_to(week, t) - index.work_inside;
  const HolidaySpan& next = index.spans[after];
  if (t >= next.start) return next.work_at;  // inside the holiday
  return work_week_up_to(week, t) - next.work_inside;
}

int32_t holiday_work_last_starting_before(const HolidayWorkIndex& index, int32_t from, int64_t t) {
  return partition_from(index, from, [t](const HolidaySpan& h) { return h.start < t; }) - 1;
}

int32_t holiday_work_first_reaching(const HolidayWorkIndex& index, int32_t from, int64_t target, bool at_or_above) {
  if (at_or_above) return partition_from(index, from, [target](const HolidaySpan& h) { return h.work_at < target; });
  return partition_from(index, from, [target](const HolidaySpan& h) { return h.work_at <= target; });
}

int64_t holiday_work_time_of(const HolidayWorkIndex& index, const WorkWeekTable& week, int32_t i, int64_t target,
                             bool finish) {
  int64_t inside = i < index.count ? index.spans[i].work_inside : index.work_inside;
  return work_week_time_of(week, target + inside, finish);
}

}  // namespace zep

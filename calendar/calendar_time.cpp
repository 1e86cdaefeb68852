// Implements the day and week helpers of calendar_time.h.
#include "calendar/calendar_time.h"

namespace zep {
namespace {

// Periods at most this long are dropped when shift data are read (see work_shifts.h).
constexpr double kShortestPeriod = 1.053671212772351e-08;

}  // namespace

double pattern_work_before(const DayPattern* pattern, double s) {
  if (pattern->periods == nullptr) return 0.0;
  double work = 0.0;
  for (int32_t i = 0; i < pattern->period_count; ++i) {
    double start = pattern->periods[2 * i];
    double end = pattern->periods[2 * i + 1];
    if (end <= s) {
      work += end - start;
    } else {
      if (s > start) work += s - start;
      break;
    }
  }
  return work;
}

bool definition_has_work(const CalendarDefinition* definition) { return definition->week_work > kShortestPeriod; }

}  // namespace zep

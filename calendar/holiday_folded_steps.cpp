// Implements the steps across holidays on the holiday work index (see holiday_folded_steps.h).
//
// The walk's path, which the bound on its rounding needs: forward (a positive amount, or none
// with start semantics) it starts at the first holiday ending after a and stops at the first
// holiday whose Wh reaches the target, or at the last holiday; backward it starts at the last
// holiday starting before a and stops at the last one whose Wh is at or below the target, or at
// the first. m is the number of gaps between, the work walked the distance in Wh from a to the
// holiday where it stops. Forward from past the last holiday, or backward from before the first,
// it takes one step on the week alone, which rounds nothing.
#include "calendar/holiday_folded_steps.h"

#include <algorithm>
#include <cmath>

#include "qor/time_values.h"

#include "calendar/calendar_arithmetic.h"
#include "calendar/holiday_day_hints.h"
#include "calendar/holiday_work_index.h"

namespace zep {
namespace {

constexpr double kLargestWhole = 0x1p40;
constexpr int64_t kRoundingBound = int64_t{1} << 30;  // seconds (see holiday_folded_steps.h)

bool is_whole(double v) { return std::fabs(v) < kLargestWhole && static_cast<double>(static_cast<int64_t>(v)) == v; }

// Whether the walk's doubles stay within the bound on the way from Wh(a) = `from` to `target`;
// `after` is the first holiday ending after a.
bool walk_rounds_within_bound(const HolidayWorkIndex& index, int32_t after, int64_t a, int64_t from, int64_t target,
                              bool forward) {
  int32_t count = holiday_work_count(index);
  int32_t first = forward ? after : holiday_work_last_starting_before(index, after, a);
  if (first >= count || first < 0) return true;  // one step on the week alone
  int32_t stop = forward ? std::min(holiday_work_first_reaching(index, first, target, true), count - 1)
                         : std::clamp(holiday_work_first_reaching(index, first, target, false) - 1, 0, first);
  int64_t walked = std::abs(holiday_work_at(index, stop) - from);
  int64_t size = walked + std::abs(target - from);
  int64_t gaps = std::abs(stop - first);
  return size <= kRoundingBound && (gaps + 3) * size <= kRoundingBound;
}

}  // namespace

bool folded_add(const FoldedSteps& steps, double a, double duration, int32_t flags, double* result) {
  if (flags != CALENDAR_START && flags != CALENDAR_FINISH) return false;
  double unit = steps.unit;
  if (!(unit >= 1.0 && unit <= QOR_SECONDS_PER_DAY && unit == std::floor(unit))) return false;
  double seconds = duration * unit;
  if (!is_whole(a) || !is_whole(seconds) || std::fma(duration, unit, -seconds) != 0.0) return false;
  auto amount = static_cast<int64_t>(seconds);
  bool finish = flags == CALENDAR_FINISH;
  const HolidayWorkIndex& index = *steps.index;
  int32_t after = holiday_first_ending_after(steps.hints, steps.holidays, a);
  int64_t from = holiday_work_up_to(index, *steps.week, after, static_cast<int64_t>(a));
  int64_t target = from + amount;
  bool forward = amount > 0 || (amount == 0 && !finish);
  if (!walk_rounds_within_bound(index, after, static_cast<int64_t>(a), from, target, forward)) return false;
  int32_t gap = holiday_work_first_reaching(index, after, target, finish);
  *result = static_cast<double>(holiday_work_time_of(index, *steps.week, gap, target, finish));
  return true;
}

bool folded_duration(const FoldedSteps& steps, double a, double b, double* result) {
  if (!is_whole(a) || !is_whole(b) || !(steps.unit > 0.0)) return false;
  double lo = std::min(a, b);
  double hi = std::max(a, b);
  const HolidayWorkIndex& index = *steps.index;
  int64_t work_lo = holiday_work_up_to(index, *steps.week, holiday_first_ending_after(steps.hints, steps.holidays, lo),
                                       static_cast<int64_t>(lo));
  int64_t work_hi = holiday_work_up_to(index, *steps.week, holiday_first_ending_after(steps.hints, steps.holidays, hi),
                                       static_cast<int64_t>(hi));
  double units = static_cast<double>(work_hi - work_lo) / steps.unit;
  *result = a > b ? -units : units;
  return true;
}

}  // namespace zep

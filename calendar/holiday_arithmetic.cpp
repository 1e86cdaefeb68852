// Implements the arithmetic over holidays (see holiday_arithmetic.h).
//
// Forward addition: measure the work from a to the first holiday not yet over; while that is
// less than the duration, add the gap to the next holiday; then finish from the holiday reached
// with what is left (going back into the gap before it when the last gap overshot). Backward
// addition mirrors it from the last holiday that starts before a. The lookup tables change
// where the numbers come from, never which operations combine them; with the holiday work index
// the steps it answers to the bit skip the walk (holiday_folded_steps.h).
#include "calendar/holiday_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "qor/time_values.h"

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_tables.h"
#include "calendar/holiday_day_hints.h"
#include "calendar/holiday_folded_steps.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"

namespace zep {
namespace {

// Work amounts in interval units closer than this count as equal when gaps are matched.
constexpr double kGapTolerance = 1.1574074074074074e-07;

// How close the work up to a holiday must come to the amount to end there. Dates with a time of
// day carry the rounding of the parts of a day that led to them (a tenth of a day is no binary
// fraction), so in day units an amount within the time tolerance of the work up to a holiday
// ends at the holiday: the rest left over would be a hair off a whole number of days, and a day
// step from the holiday by it would end on the holiday itself rather than pass it.
double match_tolerance(int32_t code) {
  return code == INTERVAL_DAY || code == INTERVAL_WEEKDAY ? TIME_TOLERANCE : kGapTolerance;
}

// The calendar steps between holidays: the interval, the calendar and its lookup tables.
struct PlainSteps {
  int32_t code;
  const CalendarDefinition* definition;  // null: plain arithmetic
  const WorkWeekTable* week;             // the definition's table, or null
  const HolidayDayHints* hints;          // the definition's, or null
  const HolidayWorkIndex* folded;        // the definition's, or null

  double duration(double x, double y) const { return calendar_duration(code, x, y, definition, week); }
  double add(double x, double d, int32_t flags) const { return calendar_add(code, x, d, definition, flags, week); }
  double work_seconds(double x, double y) const { return calendar_work_seconds(x, y, definition, week); }
};

PlainSteps plain_steps(int32_t code, const CalendarDefinition* definition, const CalendarTables* tables) {
  if (tables == nullptr) return {code, definition, nullptr, nullptr, nullptr};
  return {code, definition, tables->week, tables->holidays, tables->folded};
}

// The unit that turns accumulated work into interval units.
double work_unit(const PlainSteps& steps) {
  switch (steps.code) {
    case INTERVAL_WORKDAY:
    case INTERVAL_DTDAY:
    case INTERVAL_DTWRKDAY: return steps.definition != nullptr ? steps.definition->day_length : QOR_SECONDS_PER_DAY;
    case INTERVAL_DTMINUTE: return 60.0;
    case INTERVAL_DTHOUR: return 3600.0;
    default: return 1.0;
  }
}

FoldedSteps folded_steps(const PlainSteps& steps, HolidayList holidays) {
  return {steps.week, steps.hints, steps.folded, holidays, work_unit(steps)};
}

// The duration from x to y when x comes first, 0 otherwise.
double span_or_zero(const PlainSteps& steps, double x, double y) { return x < y ? steps.duration(x, y) : 0.0; }

// The seconds of work from lo to hi around holidays i .. k (i <= k) of a run in seconds: the
// accumulated work between the holidays and the work of the two ends added as whole numbers of
// seconds, so that one division by the unit gives the duration without the noise that adding
// three quotients leaves (2.72 work days, not 2.7199999999999998).
double work_seconds_across(const PlainSteps& steps, double lo, double hi, HolidayList list, int32_t i, int32_t k) {
  const HolidayEntry* h = list.entries;
  double seconds = h[k].accumulated_work - h[i].accumulated_work;
  if (lo < h[i].start) seconds += steps.work_seconds(lo, h[i].start);
  if (hi > h[k].end) seconds += steps.work_seconds(h[k].end, hi);
  return seconds;
}

// Work between the end of holiday i and the start of holiday i + 1, in interval units.
double gap_after(HolidayList list, int32_t i, double unit) {
  return (list.entries[i + 1].accumulated_work - list.entries[i].accumulated_work) / unit;
}

struct Resume {
  double point;      // where the plain arithmetic goes on
  double remaining;  // what it still has to add there
};

Resume walk_forward(const PlainSteps& steps, double a, double d, HolidayList list, int32_t flags) {
  double unit = work_unit(steps);
  double tolerance = match_tolerance(steps.code);
  int32_t i = holiday_first_ending_after(steps.hints, list, a);
  const HolidayEntry* h = list.entries;
  double w = a < h[i].start ? steps.duration(a, h[i].start) : 0.0;
  while (std::fabs(w - d) > tolerance && w < d && i + 1 < list.count) {
    w += gap_after(list, i, unit);
    ++i;
  }
  if (std::fabs(w - d) <= tolerance) {
    if (flags & CALENDAR_FINISH) return {h[i].start, 0.0};
    while (i + 1 < list.count && gap_after(list, i, unit) <= kGapTolerance) ++i;
    return {h[i].end, 0.0};
  }
  if (w > d) return {h[i].start, d - w};
  return {h[i].end, d - w};
}

Resume walk_backward(const PlainSteps& steps, double a, double d, HolidayList list, int32_t flags) {
  double unit = work_unit(steps);
  double tolerance = match_tolerance(steps.code);
  double need = -d;
  int32_t k = holiday_last_starting_before(steps.hints, list, a, false);
  const HolidayEntry* h = list.entries;
  double w = a > h[k].end ? steps.duration(h[k].end, a) : 0.0;
  while (std::fabs(w - need) > tolerance && w < need && k > 0) {
    w += gap_after(list, k - 1, unit);
    --k;
  }
  if (std::fabs(w - need) <= tolerance) {
    if (!(flags & CALENDAR_FINISH)) return {h[k].end, 0.0};
    while (k > 0 && gap_after(list, k - 1, unit) <= kGapTolerance) --k;
    return {h[k].start, 0.0};
  }
  if (w > need) return {h[k].end, w - need};
  return {h[k].start, w - need};
}

}  // namespace

double calendar_duration_with_holidays(int32_t code, double a, double b, const CalendarDefinition* definition,
                                       HolidayList holidays, const CalendarTables* tables) {
  PlainSteps steps = plain_steps(code, definition, tables);
  if (holidays.entries == nullptr || holidays.count <= 0) return steps.duration(a, b);
  if (is_missing(a) || is_missing(b)) return MISSING_VALUE;
  if (std::fabs(a - b) <= TIME_TOLERANCE) return 0.0;
  double folded;
  if (steps.folded != nullptr && folded_duration(folded_steps(steps, holidays), a, b, &folded)) return folded;
  double lo = std::min(a, b);
  double hi = std::max(a, b);
  const HolidayEntry* h = holidays.entries;
  int32_t i = holiday_first_ending_after(steps.hints, holidays, lo);
  int32_t k = holiday_last_starting_before(steps.hints, holidays, hi, true);
  // no holiday between the two times (also before the first and after the last one)
  if (i > k) return steps.duration(a, b);
  double unit = work_unit(steps);
  // the holiday list of a run in seconds of work accumulates seconds of work
  double result = interval_counts_work_seconds(code) && unit > 0.0
                      ? work_seconds_across(steps, lo, hi, holidays, i, k) / unit
                      : (h[k].accumulated_work - h[i].accumulated_work) / unit + span_or_zero(steps, lo, h[i].start) +
                            span_or_zero(steps, h[k].end, hi);
  return a > b ? -result : result;
}

double calendar_add_with_holidays(int32_t code, double a, double duration, const CalendarDefinition* definition,
                                  HolidayList holidays, int32_t flags, const CalendarTables* tables) {
  PlainSteps steps = plain_steps(code, definition, tables);
  if (holidays.entries == nullptr || holidays.count <= 0) return steps.add(a, duration, flags);
  if (is_missing(a) || is_missing(duration)) return MISSING_VALUE;
  double folded;
  if (steps.folded != nullptr && folded_add(folded_steps(steps, holidays), a, duration, flags, &folded)) return folded;
  bool forward = duration > 0 || (std::fabs(duration) <= kGapTolerance && (flags & CALENDAR_START));
  if (forward && a >= holidays.entries[holidays.count - 1].end) return steps.add(a, duration, flags);
  if (!forward && a <= holidays.entries[0].start) return steps.add(a, duration, flags);
  Resume resume =
      forward ? walk_forward(steps, a, duration, holidays, flags) : walk_backward(steps, a, duration, holidays, flags);
  return steps.add(resume.point, resume.remaining, flags);
}

}  // namespace zep

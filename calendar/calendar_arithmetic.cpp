// Implements the calendar arithmetic without holidays (see calendar_arithmetic.h).
//
// Work seconds: whole weeks are counted from the week total, the rest (less than a week) is
// walked day by day over the day patterns. Adding work: whole weeks are jumped first so that the
// amount left is a fraction of a week, then the days are walked forward. For finish semantics
// the amount left is kept above zero (up to one whole week), so the walk can stop at the end of
// the work that completes it even when that lies before a.
#include "calendar/calendar_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "base/missing_value.h"
#include "calendar/calendar_time.h"
#include "calendar/interval_code.h"
#include "calendar/month_arithmetic.h"
#include "calendar/time_kinds.h"
#include "calendar/work_week_table.h"

namespace zep {
namespace {

constexpr double kPlainDayLength = QOR_SECONDS_PER_DAY;  // day length without a definition
constexpr double kFullWeekDays = 7.0;                    // week total of a calendar without days off

// ---- work seconds ----

// Work from x to b on a calendar, for x <= b less than a week apart.
double work_within_week(double x, double b, const CalendarDefinition* definition) {
  double day_x = day_of_datetime(x);
  double day_b = day_of_datetime(b);
  int32_t weekday_x = weekday_of_day(day_x);
  const DayPattern* first = day_pattern(definition, weekday_x);
  double before_x = pattern_work_before(first, x - day_x * QOR_SECONDS_PER_DAY);
  if (day_b <= day_x) return pattern_work_before(first, b - day_x * QOR_SECONDS_PER_DAY) - before_x;
  double work = first->work - before_x;
  // less than a week apart: at most 7 days lie between (the bound also guards huge values)
  int32_t days_between = static_cast<int32_t>(std::min(day_b - day_x, 8.0));
  for (int32_t k = 1; k < days_between; ++k) work += day_pattern(definition, (weekday_x + k) % WEEKDAY_COUNT)->work;
  const DayPattern* last = day_pattern(definition, weekday_of_day(day_b));
  return work + pattern_work_before(last, b - day_b * QOR_SECONDS_PER_DAY);
}

// ---- adding work seconds ----

// After whole weeks are taken off, the amount left is within a week of work; with values so
// large that doubles no longer hold the difference it is not, and nothing sensible can follow.
bool within_a_week(double rest, double week_work) {
  return rest >= -TIME_TOLERANCE && rest <= week_work + 2 * TIME_TOLERANCE;
}

// A work amount within twice the tolerance of a whole number becomes that number.
double snap_to_whole(double s) {
  double n = std::floor(s + TIME_TOLERANCE);
  return (s + TIME_TOLERANCE - n <= 2 * TIME_TOLERANCE) ? n : s;
}

// The time of day on a day with `pattern` at which the work since midnight is `amount`.
// Start semantics pass over a period that the amount exactly uses up; finish semantics stop at
// its end. Missing when the day's periods hold less than the amount.
double time_of_day_for_work(const DayPattern* pattern, double amount, bool finish) {
  if (pattern->periods == nullptr) return MISSING_VALUE;
  for (int32_t i = 0; i < pattern->period_count; ++i) {
    double start = pattern->periods[2 * i];
    double length = pattern->periods[2 * i + 1] - start;
    bool used_up = finish ? (length - amount < -TIME_TOLERANCE) : (length - amount <= TIME_TOLERANCE);
    if (!used_up) return start + std::clamp(amount, 0.0, length);
    amount -= length;
  }
  if (pattern->period_count > 0 && std::fabs(amount) <= TIME_TOLERANCE)
    return pattern->periods[2 * pattern->period_count - 1];
  return MISSING_VALUE;
}

// Walks forward from x until `s` seconds of work (0 <= s for start semantics, 0 < s for finish
// semantics) have been done, and returns the time reached.
double walk_work_forward(double x, double s, const CalendarDefinition* definition, bool finish) {
  double day = day_of_datetime(x);
  int32_t weekday = weekday_of_day(day);
  const DayPattern* pattern = day_pattern(definition, weekday);
  double before = pattern_work_before(pattern, x - day * QOR_SECONDS_PER_DAY);
  double available = pattern->work - before;
  if (available < TIME_TOLERANCE) available = 0.0;
  double days_on = 0.0;
  // Terminates: the week holds work, so s falls by the week total every seven days.
  while (finish ? (s - available > TIME_TOLERANCE) : (available - s <= TIME_TOLERANCE)) {
    s -= available;
    days_on += 1.0;
    weekday = next_weekday(weekday);
    pattern = day_pattern(definition, weekday);
    available = pattern->work;
    before = 0.0;
  }
  double time_of_day = time_of_day_for_work(pattern, s + before, finish);
  if (is_missing(time_of_day)) return MISSING_VALUE;
  return (day + days_on) * QOR_SECONDS_PER_DAY + time_of_day;
}

// ---- day stepping (DAY, WEEKDAY) ----

bool has_periods(const CalendarDefinition* definition, int32_t weekday) {
  return day_pattern(definition, weekday)->period_count > 0;
}

bool week_has_work_days(const CalendarDefinition* definition) {
  for (int32_t weekday = 0; weekday < WEEKDAY_COUNT; ++weekday)
    if (has_periods(definition, weekday)) return true;
  return false;
}

// The part of a day value after its whole days (0 for values within 1e-12 below a whole).
double day_fraction(double v) { return v - std::floor(v + DAY_FLOOR_EPSILON); }

// Moves the date t forward, a whole day at a time, until it stands on a day with work.
double forward_to_work_day(double t, const CalendarDefinition* definition) {
  int32_t weekday = weekday_of_day(day_of_date(t));
  while (!has_periods(definition, weekday)) {
    t += 1.0;
    weekday = next_weekday(weekday);
  }
  return t;
}

// The work of a date's day up to the date: its time of day on a work day, none on a day off.
double work_on_day_before(double t, double day, const CalendarDefinition* definition) {
  return has_periods(definition, weekday_of_day(day)) ? t - day : 0.0;
}

// A date with a time of day is the start of its day plus the work of the day before it: the
// time of day joins the amount on a work day, and is dropped on a day off, whose times all
// stand where the next work starts. The day walk then starts from a whole date, so the time of
// day and the part of a day in the amount cannot add up past the end of a work day unseen.
void move_time_of_day_into_amount(double& a, double& d, const CalendarDefinition* definition) {
  if (day_fraction(a) <= DAY_FLOOR_EPSILON) return;
  double day = day_of_date(a);
  d += work_on_day_before(a, day, definition);
  a = day;
}

double add_work_days(double a, double d, const CalendarDefinition* definition, int32_t flags) {
  if (is_plain_day_calendar(definition)) return a + d;
  if (!definition_has_work(definition) || !week_has_work_days(definition)) return MISSING_VALUE;
  bool finish = (flags & CALENDAR_FINISH) != 0;
  move_time_of_day_into_amount(a, d, definition);
  if (finish) d -= 1.0;
  double weeks = std::floor(d / definition->week_work);
  double r = d - weeks * definition->week_work;
  if (!within_a_week(r, definition->week_work)) return MISSING_VALUE;
  double t = a + DAYS_PER_WEEK * weeks;
  int32_t weekday = weekday_of_day(day_of_date(t));
  double count = has_periods(definition, weekday) ? 1.0 : 0.0;
  while (count - r <= TIME_TOLERANCE) {
    do {
      t += 1.0;
      weekday = next_weekday(weekday);
    } while (!has_periods(definition, weekday));
    count += 1.0;
  }
  if (finish) t += 1.0;
  // The walk stopped on the work day that r reaches after count - 1 whole work days, taking an
  // r within the tolerance below a whole number as that number; what r holds beyond those days
  // is the part of that day, none when within the tolerance of none (the fraction of such an r
  // would add nearly a whole day more).
  double part = r - (count - 1.0);
  if (part > TIME_TOLERANCE) t = forward_to_work_day(t, definition) + part;
  return t;
}

// The days of a week that hold work.
double work_days_of_week(const CalendarDefinition* definition) {
  double days = 0.0;
  for (int32_t weekday = 0; weekday < WEEKDAY_COUNT; ++weekday) days += has_periods(definition, weekday) ? 1.0 : 0.0;
  return days;
}

// Whole and partial work days from a to b (a < b): the days between count one each when they
// hold work, however many periods it comes in (a day with a lunch break is one day); the times
// of day of a and b count on work days only, so a span within days off holds no work and no span
// holds less than none.
double work_days_between(double a, double b, const CalendarDefinition* definition) {
  if (is_plain_day_calendar(definition)) return b - a;
  if (!definition_has_work(definition)) return 0.0;
  double first = day_of_date(a);
  double last = day_of_date(b);
  double weeks = std::floor((last - first) / DAYS_PER_WEEK);
  double counted = work_days_of_week(definition) * weeks;
  int32_t weekday = weekday_of_day(first);  // a whole number of weeks keeps the weekday
  double rest = std::clamp(last - (first + DAYS_PER_WEEK * weeks), 0.0, DAYS_PER_WEEK);
  for (int32_t k = 0; k < static_cast<int32_t>(rest); ++k) {
    counted += has_periods(definition, weekday) ? 1.0 : 0.0;
    weekday = next_weekday(weekday);
  }
  double span = (b - a) - (last - first) + counted;
  span += (a - first) - work_on_day_before(a, first, definition);
  span -= (b - last) - work_on_day_before(b, last, definition);
  return std::max(span, 0.0);
}

// ---- dispatch ----

double day_length_of(const CalendarDefinition* definition) {
  return definition != nullptr ? definition->day_length : kPlainDayLength;
}

// Duration for a < b.
double ordered_duration(int32_t code, double a, double b, const CalendarDefinition* definition,
                        const WorkWeekTable* week) {
  switch (code) {
    case INTERVAL_BLANK:
    case INTERVAL_SECOND: return b - a;
    case INTERVAL_MINUTE: return (b - a) / 60.0;
    case INTERVAL_HOUR: return (b - a) / 3600.0;
    case INTERVAL_WEEK: return (b - a) / DAYS_PER_WEEK;
    case INTERVAL_DTWEEK: return (b - a) / SECONDS_PER_WEEK;
    case INTERVAL_DAY:
    case INTERVAL_WEEKDAY: return work_days_between(a, b, definition);
    case INTERVAL_WORKDAY:
    case INTERVAL_DTDAY:
    case INTERVAL_DTWRKDAY: {
      double u = day_length_of(definition);
      if (u <= 0.0) return MISSING_VALUE;
      return calendar_work_seconds(a, b, definition, week) / u;
    }
    case INTERVAL_DTSECOND: return calendar_work_seconds(a, b, definition, week);
    case INTERVAL_DTMINUTE: return calendar_work_seconds(a, b, definition, week) / 60.0;
    case INTERVAL_DTHOUR: return calendar_work_seconds(a, b, definition, week) / 3600.0;
    default: return month_duration(code, a, b);
  }
}

}  // namespace

bool is_plain_day_calendar(const CalendarDefinition* definition) {
  return definition == nullptr || std::fabs(definition->week_work - kFullWeekDays) <= TIME_TOLERANCE;
}

double calendar_work_seconds(double a, double b, const CalendarDefinition* definition, const WorkWeekTable* week) {
  if (is_missing(a) || is_missing(b) || is_missing(b - a)) return MISSING_VALUE;
  if (definition == nullptr) return b - a;
  if (!definition_has_work(definition)) return 0.0;
  double looked_up;
  if (week != nullptr && work_week_seconds(*week, a, b, &looked_up)) return looked_up;
  double weeks = std::floor((b - a) / SECONDS_PER_WEEK);
  double x = a + weeks * SECONDS_PER_WEEK;
  return weeks * definition->week_work + work_within_week(x, b, definition);
}

double calendar_add_work_seconds(double a, double seconds, const CalendarDefinition* definition, int32_t flags,
                                 const WorkWeekTable* week) {
  if (is_missing(a) || is_missing(seconds)) return MISSING_VALUE;
  if (definition == nullptr) return a + seconds;
  if (!definition_has_work(definition)) return MISSING_VALUE;
  bool finish = (flags & CALENDAR_FINISH) != 0;
  double s = snap_to_whole(seconds);
  double looked_up;
  if (week != nullptr && work_week_add(*week, a, s, finish, &looked_up)) return looked_up;
  double week_work = definition->week_work;
  // finish semantics keep 0 < s <= a week of work, start semantics 0 <= s < a week of work
  double weeks = finish ? std::ceil((s - TIME_TOLERANCE) / week_work) - 1.0 : std::floor(s / week_work);
  double x = a + weeks * SECONDS_PER_WEEK;
  double rest = s - weeks * week_work;
  if (is_missing(x) || !within_a_week(rest, week_work)) return MISSING_VALUE;
  return walk_work_forward(x, rest, definition, finish);
}

double whole_seconds_quotient(double amount, double unit_seconds, double per) {
  if (is_missing(amount)) return amount;
  if (unit_seconds <= 0.0) return amount / per;
  double seconds = amount * unit_seconds;
  double whole = std::round(seconds);
  // one division of two whole numbers: the double nearest to the quotient
  return std::fabs(seconds - whole) <= TIME_TOLERANCE ? whole / (unit_seconds * per) : amount / per;
}

double calendar_work_unit_seconds(int32_t code, const CalendarDefinition* definition) {
  switch (code) {
    case INTERVAL_WORKDAY:
    case INTERVAL_DTDAY:
    case INTERVAL_DTWRKDAY: return day_length_of(definition);
    case INTERVAL_DTSECOND: return 1.0;
    case INTERVAL_DTMINUTE: return 60.0;
    case INTERVAL_DTHOUR: return 3600.0;
    default: return 0.0;
  }
}

double calendar_whole_work(int32_t code, double amount, const CalendarDefinition* definition) {
  return whole_seconds_quotient(amount, calendar_work_unit_seconds(code, definition), 1.0);
}

double calendar_duration(int32_t code, double a, double b, const CalendarDefinition* definition,
                         const WorkWeekTable* week) {
  if (is_missing(a) || is_missing(b)) return MISSING_VALUE;
  if (code < 0 || code >= INTERVAL_CODE_COUNT) return MISSING_VALUE;
  if (a == b) return 0.0;
  if (a > b) return -ordered_duration(code, b, a, definition, week);
  return ordered_duration(code, a, b, definition, week);
}

double calendar_add(int32_t code, double a, double duration, const CalendarDefinition* definition, int32_t flags,
                    const WorkWeekTable* week) {
  if (is_missing(a) || is_missing(duration)) return MISSING_VALUE;
  switch (code) {
    case INTERVAL_BLANK:
    case INTERVAL_SECOND: return a + duration;
    case INTERVAL_MINUTE: return a + 60.0 * duration;
    case INTERVAL_HOUR: return a + 3600.0 * duration;
    case INTERVAL_WEEK: return a + DAYS_PER_WEEK * duration;
    case INTERVAL_DTWEEK: return a + SECONDS_PER_WEEK * duration;
    case INTERVAL_DAY:
    case INTERVAL_WEEKDAY: return add_work_days(a, duration, definition, flags);
    case INTERVAL_WORKDAY:
    case INTERVAL_DTDAY:
    case INTERVAL_DTWRKDAY:
      return calendar_add_work_seconds(a, duration * day_length_of(definition), definition, flags, week);
    case INTERVAL_DTSECOND: return calendar_add_work_seconds(a, duration, definition, flags, week);
    case INTERVAL_DTMINUTE: return calendar_add_work_seconds(a, 60.0 * duration, definition, flags, week);
    case INTERVAL_DTHOUR: return calendar_add_work_seconds(a, 3600.0 * duration, definition, flags, week);
    default:
      if (is_month_code(code)) return month_add(code, a, duration);
      return MISSING_VALUE;
  }
}

}  // namespace zep

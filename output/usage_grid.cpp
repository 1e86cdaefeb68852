// Implements the period grid of RESOURCEOUT= (see usage_grid.h).
#include "output/usage_grid.h"

#include "qor/time_values.h"

#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_time.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/interval_code.h"
#include "calendar/month_arithmetic.h"

namespace zep {
namespace {

// The seconds one unit of the interval `code` stands for: of work where the code counts work
// (a work day is the calendar's day length), of plain time otherwise; 0 for no interval and the
// month codes, whose units have no fixed length.
double unit_seconds(int32_t code, const CalendarDefinition* calendar) {
  switch (code) {
    case INTERVAL_SECOND: return 1.0;
    case INTERVAL_MINUTE: return 60.0;
    case INTERVAL_HOUR: return 3600.0;
    case INTERVAL_DAY:
    case INTERVAL_WEEKDAY: return QOR_SECONDS_PER_DAY;
    case INTERVAL_WEEK:
    case INTERVAL_DTWEEK: return SECONDS_PER_WEEK;
    default: return calendar_work_unit_seconds(code, calendar);
  }
}

}  // namespace

double usage_grid_offset(int32_t code, double step, int64_t k, const CalendarDefinition* calendar) {
  return whole_seconds_quotient(static_cast<double>(k) * step, unit_seconds(code, calendar), 1.0);
}

UsageGrid::UsageGrid(int32_t code, double step, double first, const CalendarDefinition* calendar, HolidayList holidays)
    : code_(code), step_(step), first_(first), calendar_(calendar), holidays_(holidays) {}

double UsageGrid::one_step_on(double t) const {
  return calendar_add_with_holidays(code_, t, step_, calendar_, holidays_, CALENDAR_START);
}

double UsageGrid::point(int64_t k) const {
  if (!is_month_code(code_)) {
    if (k == 0) return first_;
    double offset = usage_grid_offset(code_, step_, k, calendar_);
    return calendar_add_with_holidays(code_, first_, offset, calendar_, holidays_, CALENDAR_START);
  }
  double t = first_;
  for (int64_t i = 0; i < k; ++i) t = one_step_on(t);
  return t;
}

double UsageGrid::next() {
  double point_now = index_ > 0 && is_month_code(code_) ? one_step_on(previous_) : point(index_);
  ++index_;
  previous_ = point_now;
  return point_now;
}

}  // namespace zep

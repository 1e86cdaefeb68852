// Implements the written amounts of work (see work_in_units.h).
#include "engine/work_in_units.h"

#include <cmath>

#include "qor/time_values.h"

#include "base/missing_value.h"
#include "base/short_decimal.h"
#include "base/simple_fraction.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"
#include "input/activity_record.h"
#include "input/project_context.h"

namespace zep {

namespace {

// Whether `amount` units of `unit_seconds` seconds lie within the tolerance of a whole number of
// seconds; sets `seconds` to that number.
bool whole_seconds_of(double amount, double unit_seconds, double* seconds) {
  if (unit_seconds <= 0.0 || is_missing(amount)) return false;
  double exact = amount * unit_seconds;
  *seconds = std::round(exact);
  return std::fabs(exact - *seconds) <= TIME_TOLERANCE;
}

// The seconds of one unit of an amount the run writes: those of run_unit_seconds, and where the
// run counts whole days (DAY, WEEKDAY) those of a day, since part-day lags give such runs parts
// of days too (a float of 2.3 days between dates 0.3 and 0.6 into their days). A whole number
// of days is whole seconds and stays as it is.
double amount_unit_seconds(const ProjectContext* context, const CalendarDefinition* calendar) {
  int32_t code = context->calendar.interval_code;
  if (code == INTERVAL_DAY || code == INTERVAL_WEEKDAY) return QOR_SECONDS_PER_DAY;
  return run_unit_seconds(context, calendar);
}

// An amount between whole seconds as what it stands for within `window`: the fraction with a
// small denominator (655/528 of a day after a third of the work done) where there is one, else
// the fewest decimals (a part of a minute, 2.32).
double amount_within(double amount, double window) {
  double fraction = 0.0;
  if (simple_fraction_within(amount, window, &fraction)) return fraction;
  return short_decimal_within(amount, window);
}

// `amount` units of `unit_seconds` seconds divided by `per`: whole seconds within the tolerance
// in one division; an amount between whole seconds (a finish the rule puts between them, a part
// of a minute of a run counting seconds) as amount_within gives it for the tolerance of its
// seconds, so that the rounding of the instants it was measured between does not show; where
// the run counts no seconds, the plain quotient.
double written_quotient(double amount, double unit_seconds, double per) {
  double seconds = 0.0;
  if (unit_seconds <= 0.0 || is_missing(amount) || whole_seconds_of(amount, unit_seconds, &seconds))
    return whole_seconds_quotient(amount, unit_seconds, per);
  return amount_within(amount / per, TIME_TOLERANCE / (unit_seconds * per));
}

}  // namespace

double run_unit_seconds(const ProjectContext* context, const CalendarDefinition* calendar) {
  int32_t code = context->calendar.interval_code;
  switch (code) {
    // times of day are plain seconds
    case INTERVAL_SECOND: return 1.0;
    case INTERVAL_MINUTE: return 60.0;
    case INTERVAL_HOUR: return 3600.0;
    // fractional WEEK .. YEAR durations count plain days of the DAY interval
    case INTERVAL_DAY: return context->fractional_durations ? QOR_SECONDS_PER_DAY : 0.0;
    default: return calendar_work_unit_seconds(code, calendar);
  }
}

double work_in_units(const ProjectContext* context, double work, const CalendarDefinition* calendar) {
  double per = context->fractional_durations ? context->unit_length : 1.0;
  return written_quotient(work, amount_unit_seconds(context, calendar), per);
}

double units_in_whole_seconds(const ProjectContext* context, double units, const CalendarDefinition* calendar) {
  double per = context->fractional_durations ? context->unit_length : 1.0;
  return written_quotient(units, amount_unit_seconds(context, calendar) * per, 1.0);
}

namespace {

// The seconds of one unit of the two amounts of a percentage: those of run_unit_seconds; where
// the run counts whole days but one of the amounts is not (progress made a duration fractional:
// a third of the work done in two days leaves a whole of 6 2/33 days), those of a day, so that
// the quotient loses the rounding of its instants as the run's other amounts do. Whole days keep
// the plain quotient they always had.
double percent_unit_seconds(const ProjectContext* context, double done, double whole,
                            const CalendarDefinition* calendar) {
  double unit_seconds = run_unit_seconds(context, calendar);
  if (unit_seconds > 0.0) return unit_seconds;
  auto whole_days = [context](double v) { return std::fabs(v - std::round(v)) <= context->tolerance; };
  return whole_days(done) && whole_days(whole) ? 0.0 : amount_unit_seconds(context, calendar);
}

}  // namespace

double work_percent(const ProjectContext* context, double done, double whole, const CalendarDefinition* calendar) {
  double unit_seconds = percent_unit_seconds(context, done, whole, calendar);
  double done_seconds = 0.0, whole_seconds = 0.0;
  if (whole_seconds_of(done, unit_seconds, &done_seconds) && whole_seconds_of(whole, unit_seconds, &whole_seconds) &&
      whole_seconds > 0.0)
    return done_seconds * 100.0 / whole_seconds;  // a whole number x 100 is exact: one rounding
  double percent = done / whole * 100.0;
  done_seconds = std::fabs(done * unit_seconds);
  whole_seconds = std::fabs(whole * unit_seconds);
  if (unit_seconds <= 0.0 || is_missing(percent) || done_seconds == 0.0 || whole_seconds == 0.0) return percent;
  // each amount stands for any within the tolerance of its seconds, and so moves the quotient
  double spread = std::fabs(percent) * TIME_TOLERANCE * (1.0 / done_seconds + 1.0 / whole_seconds);
  return amount_within(percent, spread);
}

double actual_duration_written(const ProjectContext* context, const ActivityRecord& activity, bool finished) {
  double units = units_in_whole_seconds(context, activity.progress_block.actual_duration, activity.calendar);
  if (is_missing(units) && finished) units = work_in_units(context, activity.duration, activity.calendar);
  return units;
}

}  // namespace zep

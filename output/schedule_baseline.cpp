// Implements the baseline and variance values of a schedule row (see schedule_baseline.h).
#include "output/schedule_baseline.h"

#include <cmath>

#include "base/missing_value.h"
#include "base/value_kind.h"
#include "calendar/holiday_arithmetic.h"
#include "engine/work_in_units.h"
#include "input/inclusive_finish.h"
#include "input/project_context.h"
#include "output/written_values.h"

namespace zep {
namespace {

// The schedule dates of the row that a SET=, UPDATE= or COMPARE= code names.
struct SourceDates {
  double start;
  double finish;
  uint32_t milestone_flag;  // FINMILE_* of that schedule
};

SourceDates source_dates(const ProjectContext* c, uint8_t code) {
  const OutValues& v = c->out_values;
  switch (code) {
    case BASELINE_EARLY: return {v.out_e_start, v.out_e_finish, FINMILE_EARLY};
    case BASELINE_LATE: return {v.out_l_start, v.out_l_finish, FINMILE_LATE};
    case BASELINE_RESOURCE: return {c->out_s_start, c->out_s_finish, FINMILE_RCS};
    case BASELINE_ACTUAL: return {v.out_a_start, v.out_a_finish, FINMILE_ACTUAL};
    default: return {MISSING_VALUE, MISSING_VALUE, 0};
  }
}

// The run counts seconds while the baseline variable counts days.
bool seconds_over_dates(const ProjectContext* c, int32_t kind) {
  return c->time_unit_kind == TIME_UNIT_SECONDS && kind == VALUE_KIND_DATE;
}

// The run counts days while the baseline variable counts seconds.
bool days_over_datetimes(const ProjectContext* c, int32_t kind) {
  return c->time_unit_kind == TIME_UNIT_DAYS && kind == VALUE_KIND_DATETIME;
}

// A finish with work before it ends at the last second of its work: its exclusive finish
// (written_values.h) x 86400 - fo.
bool finish_has_work(const ProjectContext* c, const ActivityRecord* a) {
  return a->effective_duration > c->tolerance || (a->milestone_flags & FINMILE_BASELINE) != 0;
}

void mark_milestone(const ProjectContext* c, ActivityRecord* a, const SourceDates& source) {
  if (c->options->setfinishmilestone && !c->options->embedded_mode && (a->milestone_flags & source.milestone_flag) != 0)
    a->milestone_flags |= FINMILE_BASELINE;
}

// Fills a missing B_START from the source schedule and gives the start base in the run's unit.
double start_base(ProjectContext* c, const SourceDates& source) {
  double& b_start = c->out_values.out_b_start;
  int32_t kind = c->bstart_kind;
  if (!is_missing(b_start)) {
    if (seconds_over_dates(c, kind)) return b_start * QOR_SECONDS_PER_DAY;
    if (!days_over_datetimes(c, kind)) return b_start;
    double days = b_start / QOR_SECONDS_PER_DAY;
    return c->output_datetime ? days : std::floor(days);
  }
  b_start = source.start;
  if (is_missing(b_start)) return b_start;
  double value = b_start;
  if (seconds_over_dates(c, kind)) {
    b_start = value / QOR_SECONDS_PER_DAY;
    return std::floor(value / QOR_SECONDS_PER_DAY) * QOR_SECONDS_PER_DAY;
  }
  if (days_over_datetimes(c, kind)) b_start = value * QOR_SECONDS_PER_DAY;
  return value;
}

// Fills a missing B_FINISH from the source schedule and gives the finish base in the run's unit.
double finish_base(ProjectContext* c, const ActivityRecord* a, const SourceDates& source) {
  double& b_finish = c->out_values.out_b_finish;
  int32_t kind = c->bfinish_kind;
  double fo = c->finish_offset;
  if (!is_missing(b_finish)) {
    if (seconds_over_dates(c, kind)) return b_finish * QOR_SECONDS_PER_DAY;
    if (!days_over_datetimes(c, kind)) return b_finish;
    if (!c->output_datetime) return std::floor(b_finish / QOR_SECONDS_PER_DAY);
    return finish_has_work(c, a) ? finish_inclusive(c, (b_finish + fo) / QOR_SECONDS_PER_DAY)
                                 : b_finish / QOR_SECONDS_PER_DAY;
  }
  b_finish = source.finish;
  if (is_missing(b_finish)) return b_finish;
  double value = b_finish;
  if (seconds_over_dates(c, kind)) {
    b_finish = value / QOR_SECONDS_PER_DAY;
    return std::floor(value / QOR_SECONDS_PER_DAY) * QOR_SECONDS_PER_DAY;
  }
  if (days_over_datetimes(c, kind))
    b_finish =
        finish_has_work(c, a) ? finish_exclusive(c, value) * QOR_SECONDS_PER_DAY - fo : value * QOR_SECONDS_PER_DAY;
  return value;
}

// A compared date in the baseline's terms: whole days where the baseline counts days in a run
// in seconds, unless dates are written as datetimes.
double compared(const ProjectContext* c, double date, int32_t kind) {
  if (c->output_datetime || is_missing(date) || !seconds_over_dates(c, kind)) return date;
  return std::floor(date / QOR_SECONDS_PER_DAY) * QOR_SECONDS_PER_DAY;
}

double variance(const ProjectContext* c, double base, double date, const CalendarDefinition* calendar,
                HolidayList holidays) {
  double work = calendar_duration_with_holidays(c->calendar.interval_code, base, date, calendar, holidays);
  return work_in_units(c, work, calendar);
}

// Two finishes of a task with work, one written as the instant its work ends part way through
// a day and the other as a whole inclusive day (input/inclusive_finish.h), are measured as the
// exclusive finishes they stand for: with a day taken off one side only, the variance would miss
// the float between them by a day.
double finish_variance(const ProjectContext* c, const ActivityRecord* a, double base, double date,
                       const CalendarDefinition* calendar, HolidayList holidays) {
  bool mixed = c->calendar.interval_code != 0 && finish_has_work(c, a) && !is_missing(base) && !is_missing(date) &&
               finish_within_day(c, base) != finish_within_day(c, date);
  if (mixed) {
    base = finish_exclusive(c, base);
    date = finish_exclusive(c, date);
  }
  return variance(c, base, date, calendar, holidays);
}

}  // namespace

// Only a variable the baseline is read from counts: when SET= makes a new baseline the binding
// drops the variables, and a B_START of DATA= that is not read says nothing about the kind or
// format of the dates computed in its place.
int32_t schedule_baseline_variable(const ProjectContext* context, bool finish) {
  if (finish) return context->bfinish_var_count > 0 ? context->bfinish_vars[0] : 0;
  return context->bstart_var_count > 0 ? context->bstart_vars[0] : 0;
}

void schedule_baseline_to_datetimes(ProjectContext* context, const ActivityRecord* activity) {
  OutValues& v = context->out_values;
  double fo = context->finish_offset;
  if (schedule_baseline_variable(context, false) == 0)
    v.out_b_start = day_time_in_seconds(v.out_b_start, context->tolerance);
  if (schedule_baseline_variable(context, true) != 0 || is_missing(v.out_b_finish)) return;
  v.out_b_finish = finish_has_work(context, activity)
                       ? day_time_in_seconds(finish_exclusive(context, v.out_b_finish), context->tolerance) - fo
                       : day_time_in_seconds(v.out_b_finish, context->tolerance);
}

void schedule_write_baseline(ProjectContext* context, ActivityRecord* activity, const CalendarDefinition* calendar,
                             HolidayList holidays) {
  uint8_t code = context->baseline_set != 0 ? context->baseline_set : context->baseline_update;
  SourceDates source = source_dates(context, code);
  bool start_computed = is_missing(context->out_values.out_b_start);
  bool finish_computed = is_missing(context->out_values.out_b_finish);
  if ((start_computed || finish_computed) && code != 0) mark_milestone(context, activity, source);
  double start = start_base(context, source);
  double finish = finish_base(context, activity, source);
  if (!context->baseline_compare) return;
  SourceDates compare = source_dates(context, context->baseline_compare_with);
  double c1 = compared(context, compare.start, context->bstart_kind);
  double c2 = compared(context, compare.finish, context->bfinish_kind);
  context->out_values.out_s_var = variance(context, start, c1, calendar, holidays);
  context->out_values.out_f_var = finish_variance(context, activity, finish, c2, calendar, holidays);
}

}  // namespace zep

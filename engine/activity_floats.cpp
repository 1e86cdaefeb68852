// Implements the float computation of the schedule data set (see activity_floats.h).
#include "engine/activity_floats.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "calendar/calendar_day_index.h"
#include "calendar/holiday_arithmetic.h"
#include "engine/lag_rules.h"
#include "engine/work_in_units.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

const ActivityRecord* activity_read(ProjectContext* c, int32_t index) {
  const ActivityRecord* record = activity_at(c->activities, index, RECORD_READ);
  if (record == nullptr) zep_exit(c, EXIT_INTERNAL);
  return record;
}

PrecedenceLink link_copy(ProjectContext* c, int32_t index) {
  const PrecedenceLink* link = link_at(c->links, index, RECORD_READ);
  if (link == nullptr) zep_exit(c, EXIT_INTERNAL);
  return *link;
}

// What the floats need of the activity's record, copied out of the array before any other
// record is fetched.
struct FloatInputs {
  uint32_t flags;
  int32_t requested;  // the requested list (with ACT_REQ_SCHEDULES)
  int32_t first_successor_link;
  double early_finish;
  double late_finish;
};

FloatInputs float_inputs(ProjectContext* c, int32_t index) {
  const ActivityRecord* r = activity_read(c, index);
  // only records with requirement schedules are sure to hold the resource-schedule block
  int32_t requested = (r->flags & ACT_REQ_SCHEDULES) != 0 ? r->ressched_block.requested : -1;
  return FloatInputs{r->flags, requested, r->first_successor_link, r->early_finish, r->late_finish};
}

// The early start of activity `a`: from the table while OUT= rows are written, which holds
// them 8 bytes apart instead of one to a record of 160 to 504 bytes.
double early_start_of(ProjectContext* c, int32_t a) {
  if (c->early_start_table != nullptr) return c->early_start_table[a];
  return activity_read(c, a)->early_start;
}

// The latest finish of `activity` that keeps every successor's early schedule.
double free_float_bound(ProjectContext* c, int32_t a, const FloatInputs& activity) {
  bool own_schedules = (activity.flags & ACT_REQ_SCHEDULES) != 0;
  int32_t requirements = own_schedules ? activity.requested : -1;
  double bound = activity.late_finish;
  for (int32_t index = activity.first_successor_link; index != 0;) {
    PrecedenceLink link = link_copy(c, index);
    double limit = (link.lag_flags & LAG_PRESENT) != 0 ? lag_free_float_bound(c, a, link.successor, link, requirements)
                                                       : early_start_of(c, link.successor);
    bound = std::min(bound, limit);
    index = link.next_successor_link;
  }
  return bound;
}

bool same_value(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// The bound from the table when an earlier row of the activity worked it out.
double known_free_float_bound(ProjectContext* c, int32_t a, const FloatInputs& activity) {
  double* table = c->free_float_bound_table;
  if (table == nullptr) return free_float_bound(c, a, activity);
  if (same_value(table[a], kFreeFloatBoundUnknown)) table[a] = free_float_bound(c, a, activity);
  return table[a];
}

// The work from a to b; the calendar's day index answers when the holidays are its own.
double work_between(ProjectContext* c, double a, double b, const CalendarDefinition* calendar, HolidayList holidays) {
  bool own_holidays =
      calendar != nullptr && holidays.entries == calendar->holidays && holidays.count == calendar->holiday_count;
  double indexed;
  if (own_holidays && day_index_duration(c->calendar, a, b, calendar, &indexed)) return indexed;
  return calendar_duration_with_holidays(c->calendar.interval_code, a, b, calendar, holidays);
}

}  // namespace

double activity_compute_floats(ProjectContext* context, int32_t activity, const CalendarDefinition* calendar,
                               HolidayList holidays) {
  FloatInputs record = float_inputs(context, activity);
  double bound = known_free_float_bound(context, activity, record);
  double finish = record.early_finish;
  double total = work_between(context, finish, record.late_finish, calendar, holidays);
  double free = same_value(bound, record.late_finish)  // as often: the work between is the same
                    ? total
                    : work_between(context, finish, bound, calendar, holidays);
  total = work_in_units(context, total, calendar);
  free = work_in_units(context, free, calendar);
  context->out_values.out_t_float = total;
  context->out_values.out_f_float = free;
  return free;
}

void early_start_table_set(ProjectContext* context, int32_t count) {
  context->early_start_table = nullptr;
  WindowedArray* activities = context->activities;
  if (context->work_pool == nullptr || activities == nullptr || activities->first > 1 || activities->last < count)
    return;
  const int64_t bytes = (int64_t{count} + 1) * int64_t{sizeof(double)};
  auto* table = static_cast<double*>(host_pool_allocate(context->work_pool, bytes, QOR_ALLOC_MAY_FAIL));
  if (table == nullptr) return;
  host_memory_prepare(table, bytes);  // written whole: one call instead of a fault per page
  table[0] = MISSING_VALUE;
  for (int32_t a = 1; a <= count; ++a) {
    const ActivityRecord* record = activity_at(activities, a, RECORD_READ);
    if (record == nullptr) zep_exit(context, EXIT_INTERNAL);
    table[a] = record->early_start;
  }
  context->early_start_table = table;
}

void early_start_table_release(ProjectContext* context) {
  if (context->early_start_table != nullptr) host_pool_free(context->work_pool, context->early_start_table, 0, 0);
  context->early_start_table = nullptr;
}

}  // namespace zep

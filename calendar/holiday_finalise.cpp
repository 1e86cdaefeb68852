// Implements the holiday finalisation (see holiday_finalise.h).
// Uses only services reached through the service root.
#include "calendar/holiday_finalise.h"

#include <algorithm>

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_time.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// Compared with `calendar->mode`; the other two are the values of `holiday_unit_kind`.
constexpr int32_t kCaltestMode = 2;
constexpr int32_t kUnitDates = 1;
constexpr int32_t kUnitDatetimes = 2;

// The two ints are passed as the last argument of calendar_add; `caltest` also makes merging
// strict and keeps ends from falling before starts.
struct SnapFlags {
  int32_t start;  // semantics for snapping a start
  int32_t end;    // semantics for snapping an end
  bool caltest;   // exchanged snaps, strict merging
};

SnapFlags snap_flags(const CalendarContext* calendar) {
  if (calendar->mode == kCaltestMode) return {CALENDAR_START, CALENDAR_FINISH, true};
  return {CALENDAR_FINISH, CALENDAR_START, false};
}

// ---- calendars built in days, run in seconds ----

void convert_definition_to_seconds(const CalendarContext* calendar, CalendarDefinition* definition) {
  // The week total is summed after each whole-day pattern is swapped for the work-day one, so it
  // counts the new pattern's work; a null day adds nothing.
  double week_work = 0.0;
  for (DayPattern*& pattern : definition->days) {
    if (pattern == calendar->fullday_pattern) pattern = calendar->workday_pattern;
    if (pattern != nullptr) week_work += pattern->work;
  }
  definition->week_work = week_work;
}

void convert_calendars_to_seconds(CalendarContext* calendar) {
  for (CalendarEntry* entry = calendar->calendar_list; entry != nullptr; entry = entry->next)
    convert_definition_to_seconds(calendar, entry->definition);
  if (calendar->template_definition != nullptr) convert_definition_to_seconds(calendar, calendar->template_definition);
  // Marking the calendars as seconds makes the check in holiday_finalise fail afterwards, so they
  // are never converted twice.
  calendar->calendar_unit_kind = TIME_UNIT_SECONDS;
}

// ---- the four steps ----

// Snaps start and end of every holiday; an end not known yet comes from the duration.
void snap_holidays(const CalendarContext* calendar, CalendarDefinition* definition, const double* durations,
                   SnapFlags flags) {
  int32_t code = calendar->interval_code;
  for (int32_t j = 0; j < definition->holiday_count; ++j) {
    HolidayEntry& h = definition->holidays[j];
    // A zero-length add only moves the time onto a work boundary by the given semantics.
    h.start = calendar_add(code, h.start, 0.0, definition, flags.start);
    if (is_missing(h.end)) {
      // Durations are indexed like the holidays as read, so snapping must come before sorting
      // reorders them. With no list the duration is the missing value, and merge_holidays drops
      // any end that stays missing.
      double duration = durations != nullptr ? durations[j] : MISSING_VALUE;
      h.end = calendar_add(code, h.start, duration * calendar->unit_length, definition, flags.end);
    } else {
      h.end = calendar_add(code, h.end, 0.0, definition, flags.end);
      // The exchanged snaps can place an end before its start; the holiday then becomes empty
      // instead of negative.
      if (flags.caltest && h.end < h.start) h.end = h.start;
    }
  }
}

void sort_holidays(CalendarDefinition* definition) {
  // Stable order among equal starts makes the first holiday read the one merge_holidays keeps.
  std::stable_sort(definition->holidays, definition->holidays + definition->holiday_count,
                   [](const HolidayEntry& x, const HolidayEntry& y) { return x.start < y.start; });
}

// Keeps the first of each run of overlapping holidays, extended to the latest end of the run;
// drops holidays whose bounds are unknown.
void merge_holidays(CalendarDefinition* definition, bool strict) {
  HolidayEntry* h = definition->holidays;
  int32_t kept = 0;
  // Compacts in place: `kept` never exceeds j, so a write never overtakes an unread entry.
  for (int32_t j = 0; j < definition->holiday_count; ++j) {
    if (is_missing(h[j].start) || is_missing(h[j].end)) continue;
    if (kept > 0) {
      HolidayEntry& last = h[kept - 1];
      // Example: [1,3), [3,5), [6,7) become [1,5), [6,7) normally; strict mode keeps [1,3) and
      // [3,5) apart.
      bool joins = strict ? h[j].start < last.end : h[j].start <= last.end;
      if (joins) {
        last.end = std::max(last.end, h[j].end);
        continue;
      }
    }
    h[kept++] = h[j];
  }
  definition->holiday_count = kept;
}

void accumulate_work(const CalendarContext* calendar, CalendarDefinition* definition) {
  // Gap work is measured in the run's own unit: seconds or days.
  int32_t code = calendar->unit_kind == TIME_UNIT_SECONDS ? INTERVAL_DTSECOND : INTERVAL_DAY;
  HolidayEntry* h = definition->holidays;
  for (int32_t j = 0; j < definition->holiday_count; ++j) {
    // A running sum of the work in the gaps before each holiday; with gap work 8 and 16 the values
    // are 0, 8, 24. It needs the sorted, disjoint list that merging leaves.
    h[j].accumulated_work =
        j == 0 ? 0.0 : h[j - 1].accumulated_work + calendar_duration(code, h[j - 1].end, h[j].start, definition);
  }
}

void finalise_definition(const CalendarContext* calendar, CalendarDefinition* definition, const double* durations,
                         SnapFlags flags) {
  // A definition without holidays is left untouched.
  if (definition->holidays == nullptr || definition->holiday_count <= 0) return;
  snap_holidays(calendar, definition, durations, flags);
  sort_holidays(definition);
  merge_holidays(definition, flags.caltest);
  accumulate_work(calendar, definition);
}

// Holidays read as dates in a run in seconds become datetimes.
void holidays_to_seconds(CalendarContext* calendar) {
  for (CalendarEntry* entry = calendar->calendar_list; entry != nullptr; entry = entry->next) {
    CalendarDefinition* definition = entry->definition;
    for (int32_t j = 0; j < definition->holiday_count; ++j) {
      // Done before snapping, so the calendar arithmetic sees seconds.
      definition->holidays[j].start *= QOR_SECONDS_PER_DAY;
      definition->holidays[j].end *= QOR_SECONDS_PER_DAY;
    }
  }
  calendar->holiday_unit_kind = kUnitDatetimes;
}

const double* durations_of(const CalendarContext* calendar, int32_t index) {
  // With no lists or an index out of range, the snap gets null and treats every unknown end as
  // missing.
  if (calendar->holiday_durations == nullptr || index < 0 || index >= calendar->holiday_durations_size) return nullptr;
  return calendar->holiday_durations[index].values;
}

// The durations are read only by snap_holidays; clearing the pointer and size afterwards leaves no
// stale lists behind.
void release_durations(CalendarContext* calendar) {
  if (calendar->holiday_durations == nullptr) return;
  for (int32_t i = 0; i < calendar->holiday_durations_size; ++i) {
    if (calendar->holiday_durations[i].values != nullptr)
      host_pool_free(calendar->pool, calendar->holiday_durations[i].values, 0, 0);
  }
  host_pool_free(calendar->pool, calendar->holiday_durations, 0, 0);
  calendar->holiday_durations = nullptr;
  calendar->holiday_durations_size = 0;
}

}  // namespace

int32_t holiday_finalise(CalendarContext* calendar) {
  if (!calendar->calendars_on) return 0;
  // Calendars are converted even when there are no holiday variables, before the early return
  // below.
  if (calendar->unit_kind == TIME_UNIT_SECONDS && calendar->calendar_unit_kind == TIME_UNIT_DAYS)
    convert_calendars_to_seconds(calendar);
  if (calendar->holiday_var_count <= 0) return 0;
  if (calendar->holiday_unit_kind == kUnitDates && calendar->unit_kind == TIME_UNIT_SECONDS)
    holidays_to_seconds(calendar);
  SnapFlags flags = snap_flags(calendar);
  // Each calendar's durations are found by its index, not by its place in the list.
  for (CalendarEntry* entry = calendar->calendar_list; entry != nullptr; entry = entry->next)
    finalise_definition(calendar, entry->definition, durations_of(calendar, entry->index), flags);
  release_durations(calendar);
  return 0;
}

void holiday_normalise(CalendarContext* calendar, CalendarDefinition* definition) {
  // Null durations: every end must already be known, and normal-mode snaps and merging apply.
  finalise_definition(calendar, definition, nullptr, SnapFlags{CALENDAR_FINISH, CALENDAR_START, false});
}

}  // namespace zep

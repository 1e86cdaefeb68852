// Implements the reading of HOLIDATA= (see holiday_reader.h).
// Uses only services reached through the service root.
#include "calendar/holiday_reader.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "calendar/calendar_lookup.h"
#include "calendar/calendar_pool.h"
#include "calendar/calendar_time.h"
#include "calendar/interval_code.h"
#include "qor/data_set.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 187;
constexpr int32_t MSG_START_AFTER_FINISH = 39;
constexpr int32_t MSG_DURATION_NOT_POSITIVE = 40;
constexpr int32_t MSG_DEFAULT_DURATION_USED = 41;
constexpr int32_t kCaltestMode = 2;
constexpr int32_t kUnitDates = 1;
constexpr int32_t kUnitDatetimes = 2;
constexpr int64_t kObservationsWhenUnknown = 100;
constexpr int32_t kNamesPerExtraBuffer = 100;

// The state of one reading of HOLIDATA=.
struct Reading {
  int64_t growth;              // room added to a calendar's arrays when they are full
  int64_t first_names;         // names in the first name buffer
  char* names;                 // the current name buffer, or null
  int64_t names_left;          // free name slots in it
  bool default_duration_used;  // a holiday had neither a finish nor a duration
  bool fractional;             // a duration was not a whole number
};

// One holiday as read from one start variable.
struct HolidayRead {
  double start;
  double end;       // exclusive; missing when the duration gives it
  double duration;  // interval units
  char* name;
};

// ---- per-calendar lists ----

// Makes the durations lists cover every calendar of the list.
int32_t lists_cover_calendars(CalendarContext* calendar) {
  if (calendar->holiday_durations_size >= calendar->calendar_count) return EXIT_OK;
  auto* lists = calendar_allocate_array<HolidayDurations>(calendar, calendar->calendar_count);
  if (lists == nullptr) return EXIT_NO_MEMORY;
  for (int32_t i = 0; i < calendar->holiday_durations_size; ++i) lists[i] = calendar->holiday_durations[i];
  calendar_release(calendar, calendar->holiday_durations);
  calendar->holiday_durations = lists;
  calendar->holiday_durations_size = calendar->calendar_count;
  return EXIT_OK;
}

// Grows one calendar's holiday array and durations list by `growth`; the old ones go back to
// the pool.
int32_t lists_grow(CalendarContext* calendar, CalendarDefinition* definition, HolidayDurations* list, int64_t growth) {
  int64_t capacity = list->capacity + growth;
  auto* holidays = calendar_allocate_array<HolidayEntry>(calendar, capacity);
  auto* values = calendar_allocate_array<double>(calendar, capacity);
  if (holidays == nullptr || values == nullptr) return EXIT_NO_MEMORY;
  for (int32_t j = 0; j < definition->holiday_count; ++j) {
    holidays[j] = definition->holidays[j];
    values[j] = list->values[j];
  }
  calendar_release(calendar, definition->holidays);
  calendar_release(calendar, list->values);
  definition->holidays = holidays;
  list->values = values;
  list->capacity = static_cast<int32_t>(capacity);
  return EXIT_OK;
}

int32_t holiday_append(CalendarContext* calendar, const Reading& reading, const CalendarEntry* entry,
                       const HolidayRead& h) {
  CalendarDefinition* definition = entry->definition;
  HolidayDurations* list = &calendar->holiday_durations[entry->index];
  if (definition->holiday_count >= list->capacity) {
    int32_t rc = lists_grow(calendar, definition, list, reading.growth);
    if (rc != EXIT_OK) return rc;
  }
  definition->holidays[definition->holiday_count] = HolidayEntry{h.start, h.end, 0.0, h.name};
  list->values[definition->holiday_count] = h.duration;
  ++definition->holiday_count;
  return EXIT_OK;
}

// ---- the calendars an observation is for ----

// A calendar that HOLIDATA= names first starts from the template week.
int32_t new_calendar_init(CalendarContext* calendar, CalendarEntry* entry) {
  *entry->definition = *calendar->template_definition;
  entry->definition->holidays = nullptr;
  entry->definition->holiday_count = 0;
  entry->definition->holiday_name_length = calendar->holiday_name_length;
  return lists_cover_calendars(calendar);
}

// The calendar the observation names, or null for all calendars.
int32_t target_of(CalendarContext* calendar, CalendarEntry** target) {
  *target = nullptr;
  if (!calendar->holidata_has_id) return EXIT_OK;
  CalendarEntry* entry = nullptr;
  int32_t found = CALENDAR_NO_ID;
  int32_t rc = calendar_find_or_create(calendar, calendar->holidata_ds, calendar->holidata_id_var, &entry, &found);
  if (rc != EXIT_OK || found == CALENDAR_NO_ID) return rc;
  if (found == CALENDAR_CREATED) rc = new_calendar_init(calendar, entry);
  *target = entry;
  return rc;
}

int32_t holiday_give(CalendarContext* calendar, const Reading& reading, CalendarEntry* target, const HolidayRead& h) {
  if (target != nullptr) return holiday_append(calendar, reading, target, h);
  for (CalendarEntry* e = calendar->calendar_list; e != nullptr; e = e->next) {
    int32_t rc = holiday_append(calendar, reading, e, h);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// ---- values ----

bool holidays_are_dates(const CalendarContext* calendar) { return calendar->holiday_unit_kind == kUnitDates; }

double start_in_unit(const CalendarContext* calendar, double v, int32_t kind) {
  if (is_missing(v)) return v;
  if (kind == VALUE_KIND_DATE && !holidays_are_dates(calendar)) return v * QOR_SECONDS_PER_DAY;
  if (kind == VALUE_KIND_DATETIME && holidays_are_dates(calendar)) return std::floor(v / QOR_SECONDS_PER_DAY);
  return v;
}

// An inclusive finish as an exclusive end: one unit of its own kind later.
double end_in_unit(const CalendarContext* calendar, double v, int32_t kind) {
  if (is_missing(v)) return v;
  if (kind == VALUE_KIND_DATE && !holidays_are_dates(calendar)) return (v + 1.0) * QOR_SECONDS_PER_DAY;
  if (kind == VALUE_KIND_DATETIME && holidays_are_dates(calendar)) return std::floor((v + 1.0) / QOR_SECONDS_PER_DAY);
  return v + 1.0;
}

double value_of(QorDataSet* ds, const int32_t* variables, int32_t count, int32_t i, bool* failed) {
  double v = MISSING_VALUE;
  if (i < count && host_ds_get_num(ds, variables[i], &v) < 0) *failed = true;
  return v;
}

// A name slot of the buffer, blank-filled; null when the pool has no room.
char* name_slot(CalendarContext* calendar, Reading* reading) {
  int32_t length = calendar->holiday_name_length;
  if (reading->names == nullptr || reading->names_left == 0) {
    int64_t slots = reading->names == nullptr ? reading->first_names : kNamesPerExtraBuffer;
    reading->names = calendar_allocate_array<char>(calendar, slots * length);
    if (reading->names == nullptr) return nullptr;
    std::memset(reading->names, BLANK, static_cast<size_t>(slots * length));
    reading->names_left = slots;
  }
  char* slot = reading->names;
  reading->names += length;
  --reading->names_left;
  return slot;
}

int32_t name_read(CalendarContext* calendar, Reading* reading, int32_t i, char** name) {
  *name = nullptr;
  if (i >= calendar->holiname_var_count || calendar->holiday_name_length <= 0) return EXIT_OK;
  *name = name_slot(calendar, reading);
  if (*name == nullptr) return EXIT_NO_MEMORY;
  if (host_ds_get_char(calendar->holidata_ds, calendar->holiname_vars[i], calendar->holiday_name_length, *name) < 0)
    return EXIT_IO;
  return EXIT_OK;
}

// A duration that is not whole: fractional holidays, or under CALTEST with dates rounded up.
double duration_settle(const CalendarContext* calendar, Reading* reading, double duration) {
  if (is_missing(duration) || duration == std::floor(duration)) return duration;
  if (calendar->mode == kCaltestMode && holidays_are_dates(calendar)) return std::ceil(duration);
  reading->fractional = true;
  return duration;
}

// Reads the holiday of start variable i; false in *keep when its start is missing.
int32_t holiday_read(CalendarContext* calendar, Reading* reading, int32_t observation, int32_t i, HolidayRead* h,
                     bool* keep) {
  QorDataSet* ds = calendar->holidata_ds;
  bool failed = false;
  double start = value_of(ds, calendar->holiday_vars, calendar->holiday_var_count, i, &failed);
  double duration = value_of(ds, calendar->holidur_vars, calendar->holidur_var_count, i, &failed);
  double finish = value_of(ds, calendar->holifin_vars, calendar->holifin_var_count, i, &failed);
  if (failed) return EXIT_IO;
  h->duration = duration_settle(calendar, reading, duration);
  h->start = start_in_unit(calendar, start, calendar->holiday_var_kinds[i]);
  int32_t finish_kind =
      i < calendar->holifin_var_count ? calendar->holiday_var_kinds[calendar->holiday_var_count + i] : VALUE_KIND_NONE;
  h->end = end_in_unit(calendar, finish, finish_kind);
  if (is_missing(h->end) && is_missing(h->duration)) {
    h->duration = 1.0;
    reading->default_duration_used = true;
  }
  *keep = !is_missing(h->start);
  if (!*keep) return EXIT_OK;
  if (!is_missing(h->end) && h->start > h->end) {
    message_issue(kCatalogue, MSG_START_AFTER_FINISH, {msg_int(observation)});
    h->end = MISSING_VALUE;
    if (!is_missing(h->duration) && h->duration <= 0)
      message_issue(kCatalogue, MSG_DURATION_NOT_POSITIVE, {msg_int(observation)});
    h->duration = 1.0;
  } else if (is_missing(h->end) && h->duration <= 0) {
    message_issue(kCatalogue, MSG_DURATION_NOT_POSITIVE, {msg_int(observation)});
    h->duration = 1.0;
  }
  return name_read(calendar, reading, i, &h->name);
}

int32_t observation_read(CalendarContext* calendar, Reading* reading, int32_t observation) {
  CalendarEntry* target = nullptr;
  int32_t rc = target_of(calendar, &target);
  for (int32_t i = 0; i < calendar->holiday_var_count && rc == EXIT_OK; ++i) {
    HolidayRead h{};
    bool keep = false;
    rc = holiday_read(calendar, reading, observation, i, &h, &keep);
    if (rc == EXIT_OK && keep) rc = holiday_give(calendar, *reading, target, h);
  }
  return rc;
}

// Fractional durations need the time of day: date holidays become datetimes.
void holidays_to_datetimes(CalendarContext* calendar) {
  for (CalendarEntry* e = calendar->calendar_list; e != nullptr; e = e->next) {
    for (int32_t j = 0; j < e->definition->holiday_count; ++j) {
      e->definition->holidays[j].start *= QOR_SECONDS_PER_DAY;
      e->definition->holidays[j].end *= QOR_SECONDS_PER_DAY;
    }
  }
  calendar->holiday_unit_kind = kUnitDatetimes;
}

Reading reading_start(const CalendarContext* calendar) {
  int64_t observations = -1;
  if (host_ds_attribute(calendar->holidata_ds, QOR_DS_ATTR_OBSERVATIONS, &observations) < 0 || observations < 0)
    observations = kObservationsWhenUnknown;
  Reading r{};
  if (calendar->holiday_count_hint > 0)
    r.growth = calendar->holiday_count_hint;
  else if (calendar->calendar_count == 1)
    r.growth = observations;
  else
    r.growth = (observations + 1) / 2;
  if (r.growth < 1) r.growth = 1;
  r.first_names = observations > 0 ? observations : 1;
  return r;
}

}  // namespace

int32_t holiday_read_data(CalendarContext* calendar) {
  if (!calendar->calendars_on || calendar->holiday_var_count <= 0 || calendar->holidata_ds == nullptr) return EXIT_OK;
  Reading reading = reading_start(calendar);
  int32_t rc = lists_cover_calendars(calendar);
  if (rc != EXIT_OK) return rc;
  if (host_ds_rewind(calendar->holidata_ds) < 0) {
    // A fixed text, not a catalogue message: this wording is required exactly as it stands. The
    // failure is one of the file, as a failed read is: 1020.
    host_log_printf("Error: Problem with rewinding holiday data set");
    return EXIT_IO;
  }
  for (int32_t observation = 1; rc == EXIT_OK; ++observation) {
    int32_t status = host_ds_read(calendar->holidata_ds);
    if (status == QOR_DS_END_OF_DATA) break;
    if (status != QOR_DS_READ_OK) return EXIT_IO;
    rc = observation_read(calendar, &reading, observation);
  }
  if (rc != EXIT_OK) return rc;
  if (reading.default_duration_used && calendar->holidur_var_count + calendar->holifin_var_count > 0)
    message_issue(kCatalogue, MSG_DEFAULT_DURATION_USED, {msg_text_n(calendar->interval_name, INTERVAL_NAME_LENGTH)});
  if (reading.fractional && holidays_are_dates(calendar)) holidays_to_datetimes(calendar);
  return EXIT_OK;
}

}  // namespace zep

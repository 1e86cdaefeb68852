// Implements the calendar data phase (see calendar_data.h).
// Uses only services reached through the service root.
#include "calendar/calendar_data.h"

#include <cstring>
#include <initializer_list>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "calendar/calendar_lookup.h"
#include "calendar/calendar_pool.h"
#include "calendar/calendar_time.h"
#include "calendar/day_patterns.h"
#include "calendar/time_kinds.h"
#include "calendar/work_shifts.h"
#include "qor/data_set.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// Every message of this file comes from this catalogue, with the MSG_ constants below as its
// entries.
constexpr int32_t kCatalogue = 187;
constexpr int32_t MSG_CALENDAR_VARIABLE_TYPE = 14;
constexpr int32_t MSG_NO_CALENDAR_ID = 15;
constexpr int32_t MSG_DEFAULT_AGAIN = 16;
constexpr int32_t MSG_CALENDAR_AGAIN = 17;
constexpr int32_t MSG_UNKNOWN_WEEKDAY_VALUE = 18;
constexpr int32_t MSG_BAD_DAY_LENGTH = 19;
constexpr int32_t MSG_NO_WEEKDAY_VARIABLES = 24;
constexpr int32_t MSG_NO_WEEKDAY_VARIABLES_END = 25;
constexpr int32_t MSG_BLANK_ID_IS_DEFAULT = 27;
constexpr int32_t MSG_BLANK_ID_AGAIN = 35;
constexpr int32_t MSG_DEFAULT_WITHOUT_WORK = 36;
constexpr int32_t MSG_NUMERIC_CALENDAR_WITHOUT_WORK = 37;
constexpr int32_t MSG_CHARACTER_CALENDAR_WITHOUT_WORK = 38;
// Matches CalendarContext.id_type for character ids; week_totals_check treats any other id_type as
// numeric.
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kWeekdayTextBytes = 32;
// Name w selects slot w of a definition's days, Sunday first; each name is 5 bytes, the length
// passed to host_ds_find_variable.
constexpr const char* kWeekdayNames[WEEKDAY_COUNT] = {"_SUN_", "_MON_", "_TUE_", "_WED_", "_THU_", "_FRI_", "_SAT_"};

// ---- weekday values ----

bool text_is(const char* text, int32_t length, const char* word) {
  return text_compare_padded(text, length, word, static_cast<int32_t>(std::strlen(word)), 0) == 0;
}

// The pattern a weekday value names, or null when it names none.
DayPattern* pattern_named(const CalendarContext* calendar, const char* text, int32_t length) {
  // Shift names are tried before HOLIDAY and WORKDAY, so a shift that carries one of those names
  // takes precedence over the standard pattern.
  for (int32_t s = 0; s < calendar->shift_count; ++s) {
    const CountedName& name = calendar->shift_names[s];
    if (text_compare_padded(text, length, name.text, name.length, 0) == 0) return &calendar->shift_patterns[s];
  }
  if (text_is(text, length, "HOLIDAY")) return calendar->off_pattern;
  // WORKDAY means the standard work day when calendars count seconds, and the whole-day pattern
  // (work 1.0) when they count days.
  if (text_is(text, length, "WORKDAY"))
    return calendar->calendar_unit_kind == TIME_UNIT_SECONDS ? calendar->workday_pattern : calendar->fullday_pattern;
  return nullptr;
}

// Returns EXIT_IO only when D_LENGTH cannot be read; a missing or refused value leaves the
// definition's day_length as it was. Example: 28800 is stored, while 0 or 90000 draws message 19
// and changes nothing.
int32_t day_length_apply(CalendarContext* calendar, int32_t observation, CalendarDefinition* definition) {
  if (calendar->d_length_var <= 0) return EXIT_OK;
  double length = MISSING_VALUE;
  if (host_ds_get_num(calendar->calendar_ds, calendar->d_length_var, &length) < 0) return EXIT_IO;
  if (is_missing(length)) return EXIT_OK;
  if (length <= 0.0 || length > QOR_SECONDS_PER_DAY) {
    // a day length out of range would corrupt every duration on the calendar: refuse it
    message_issue(kCatalogue, MSG_BAD_DAY_LENGTH, {msg_int(observation)});
    // A refused value still returns EXIT_OK, so reading continues with the calendar's earlier day
    // length.
    return EXIT_OK;
  }
  definition->day_length = length;
  return EXIT_OK;
}

// ---- CALENDAR= ----

// The weekday variables of CALENDAR= (0 when absent or numeric); false when it has none.
int32_t weekday_variables_find(CalendarContext* calendar, int32_t* variables, bool* any) {
  *any = false;
  for (int32_t w = 0; w < WEEKDAY_COUNT; ++w) {
    int32_t number = host_ds_find_variable(calendar->calendar_ds, kWeekdayNames[w], 5);
    // A lookup result of 0 or below is stored as 0, the value calendar_set_weekdays skips.
    variables[w] = number > 0 ? number : 0;
    if (variables[w] == 0) continue;
    QorVariableAttributes a{};
    if (host_var_attributes(calendar->calendar_ds, variables[w], &a) < 0) return EXIT_IO;
    // A weekday column left empty in a sheet has no type of its own yet: it holds texts here.
    if (a.type != QOR_VAR_CHARACTER &&
        host_var_settle_type(calendar->calendar_ds, variables[w], QOR_VAR_CHARACTER) == 0 &&
        host_var_attributes(calendar->calendar_ds, variables[w], &a) < 0)
      return EXIT_IO;
    // A weekday variable that is still numeric is reported and dropped, but the others are still
    // used.
    if (a.type != QOR_VAR_CHARACTER) {
      message_issue(kCatalogue, MSG_CALENDAR_VARIABLE_TYPE, {msg_text_n(a.name, a.name_length), msg_text("numeric")});
      variables[w] = 0;
      continue;
    }
    *any = true;
  }
  return EXIT_OK;
}

// Which calendar the current observation describes; null when it is skipped.
struct ObservationTarget {
  bool default_seen = false;  // DEFAULT has had its observation
};

// Without an id variable, every observation maps to DEFAULT, the head of the list; with one, the
// id finds or creates the calendar.
int32_t target_of(CalendarContext* calendar, int32_t observation, ObservationTarget* state, CalendarEntry** entry) {
  if (!calendar->calendar_has_id) {
    *entry = calendar->calendar_list;
    return EXIT_OK;
  }
  int32_t found = CALENDAR_NO_ID;
  int32_t rc = calendar_find_or_create(calendar, calendar->calendar_ds, calendar->calendar_id_var, entry, &found);
  if (rc != EXIT_OK) return rc;
  // A blank id counts as DEFAULT, so a blank id and an explicit DEFAULT share the single DEFAULT
  // observation.
  bool is_default = found == CALENDAR_NO_ID || found == CALENDAR_DEFAULT;
  // A second DEFAULT or blank observation is skipped: only the first one describes DEFAULT.
  if (is_default && state->default_seen) {
    message_issue(kCatalogue, found == CALENDAR_NO_ID ? MSG_BLANK_ID_AGAIN : MSG_DEFAULT_AGAIN, {msg_int(observation)});
    *entry = nullptr;
  } else if (found == CALENDAR_NO_ID) {
    message_issue(kCatalogue, MSG_BLANK_ID_IS_DEFAULT, {msg_int(observation)});
  } else if (found == CALENDAR_EXISTS) {
    message_issue(kCatalogue, MSG_CALENDAR_AGAIN, {msg_int(observation)});
    *entry = nullptr;
  }
  // Set only when the DEFAULT observation was actually used, not when it was skipped.
  if (is_default && *entry != nullptr) state->default_seen = true;
  return EXIT_OK;
}

int32_t display_name_read(CalendarContext* calendar, CalendarEntry* entry) {
  // Nothing is read when CALENDAR= has no CALNAME variable or the entry has no name buffer.
  if (calendar->calname_var <= 0 || entry->display_name == nullptr) return EXIT_OK;
  if (host_ds_get_char(calendar->calendar_ds, calendar->calname_var, calendar->calname_length, entry->display_name) < 0)
    return EXIT_IO;
  return EXIT_OK;
}

int32_t calendar_observations_read(CalendarContext* calendar, const int32_t* weekday_variables) {
  ObservationTarget state;
  // Observations are numbered from 1 for messages; skipped ones still advance the count.
  for (int32_t observation = 1;; ++observation) {
    int32_t status = host_ds_read(calendar->calendar_ds);
    if (status == QOR_DS_END_OF_DATA) return EXIT_OK;
    if (status != QOR_DS_READ_OK) return EXIT_IO;
    CalendarEntry* entry = nullptr;
    int32_t rc = target_of(calendar, observation, &state, &entry);
    if (rc == EXIT_OK && entry != nullptr)
      rc = calendar_set_weekdays(calendar, observation, entry->definition, weekday_variables);
    if (rc == EXIT_OK && entry != nullptr) rc = display_name_read(calendar, entry);
    if (rc != EXIT_OK) return rc;
    if (!calendar->calendar_has_id) return EXIT_OK;  // only the first observation, for DEFAULT
  }
}

int32_t calendar_data_set_read(CalendarContext* calendar) {
  if (calendar->calendar_ds == nullptr) return EXIT_OK;
  int32_t variables[WEEKDAY_COUNT];
  bool any = false;
  int32_t rc = weekday_variables_find(calendar, variables, &any);
  if (rc != EXIT_OK) return rc;
  // With no usable weekday variable and no D_LENGTH, CALENDAR= can set nothing, so the run stops
  // with bad data.
  if (!any && calendar->d_length_var <= 0) {
    // The two lines go out as one message group; the mode is set back to 0 afterwards.
    host_message_group_mode(nullptr, -1);
    message_group_line(kCatalogue, MSG_NO_WEEKDAY_VARIABLES);
    message_group_line(kCatalogue, MSG_NO_WEEKDAY_VARIABLES_END);
    host_message_group_flush(nullptr);
    host_message_group_mode(nullptr, 0);
    return EXIT_BAD_DATA;
  }
  if (!calendar->calendar_has_id) message_issue(kCatalogue, MSG_NO_CALENDAR_ID);
  rc = calendar_observations_read(calendar, variables);
  // Closed and cleared even when reading failed, so later steps see no CALENDAR= data set.
  host_ds_close(calendar->calendar_ds, 0);
  calendar->calendar_ds = nullptr;
  return rc;
}

// ---- completing the weeks ----

void fill_missing_days(CalendarDefinition* definition, const CalendarDefinition* from) {
  for (int32_t w = 0; w < WEEKDAY_COUNT; ++w)
    if (definition->days[w] == nullptr) definition->days[w] = from->days[w];
  // Recomputed after the gaps are filled, so week_work stays the sum of all seven patterns.
  definition->week_work = week_work_of(definition);
}

// DEFAULT is completed from the template first, and every other calendar then from the completed
// DEFAULT. Example: if DEFAULT sets only _SAT_ to HOLIDAY, calendar 2's unset Saturday is a day
// off too.
void weeks_complete(CalendarContext* calendar) {
  CalendarEntry* default_entry = calendar->calendar_list;
  fill_missing_days(default_entry->definition, calendar->template_definition);
  for (CalendarEntry* e = default_entry->next; e != nullptr; e = e->next)
    fill_missing_days(e->definition, default_entry->definition);
  *calendar->template_definition = *default_entry->definition;
  // The template copies DEFAULT's week but not its holidays, so it never shares DEFAULT's holiday
  // array.
  calendar->template_definition->holidays = nullptr;
  calendar->template_definition->holiday_count = 0;
}

// Every calendar must have work in its week; all are looked at before the run ends.
int32_t week_totals_check(const CalendarContext* calendar) {
  // Every calendar is checked even after a failure, so each calendar without work gets its own
  // message.
  int32_t rc = EXIT_OK;
  for (const CalendarEntry* e = calendar->calendar_list; e != nullptr; e = e->next) {
    if (definition_has_work(e->definition)) continue;
    if (calendar->id_type == kCharacterIds) {
      message_issue(kCatalogue, MSG_CHARACTER_CALENDAR_WITHOUT_WORK, {msg_text_n(e->id.text, 8)});
    } else if (e->id.number == 0.0) {
      message_issue(kCatalogue, MSG_DEFAULT_WITHOUT_WORK);
    } else {
      message_issue(kCatalogue, MSG_NUMERIC_CALENDAR_WITHOUT_WORK, {msg_double(e->id.number)});
    }
    rc = EXIT_BAD_DATA;
  }
  return rc;
}

}  // namespace

// Blank weekday values leave that day unchanged; unknown values are reported and likewise leave it
// unchanged.
int32_t calendar_set_weekdays(CalendarContext* calendar, int32_t observation, CalendarDefinition* definition,
                              const int32_t* weekday_variables) {
  for (int32_t w = 0; w < WEEKDAY_COUNT; ++w) {
    if (weekday_variables[w] <= 0) continue;
    char text[kWeekdayTextBytes];
    if (host_ds_get_char(calendar->calendar_ds, weekday_variables[w], kWeekdayTextBytes, text) < 0) return EXIT_IO;
    // A left-justified length of 0 means the value is blank.
    int32_t length = text_justify_length(text, kWeekdayTextBytes, 'L');
    if (length == 0) continue;
    DayPattern* pattern = pattern_named(calendar, text, length);
    if (pattern == nullptr) {
      message_issue(kCatalogue, MSG_UNKNOWN_WEEKDAY_VALUE, {msg_text_n(text, length), msg_int(observation)});
      continue;
    }
    definition->days[w] = pattern;
  }
  // D_LENGTH is applied after the weekdays, even when no weekday value changed.
  return day_length_apply(calendar, observation, definition);
}

// The order matters: shifts are read before the patterns and CALENDAR=, which pattern_named needs;
// DEFAULT must exist before CALENDAR= is read; and the template week must exist before weeks are
// completed. The first failure stops the chain.
int32_t calendar_read_data(CalendarContext* calendar) {
  // With calendars off, nothing is read and the list stays empty.
  if (!calendar->calendars_on) return EXIT_OK;
  int32_t rc = work_shifts_read(calendar);
  if (rc == EXIT_OK) rc = day_patterns_create(calendar);
  CalendarEntry* default_entry = nullptr;
  if (rc == EXIT_OK) rc = calendar_append(calendar, default_calendar_id(calendar), &default_entry);
  if (rc == EXIT_OK) rc = calendar_data_set_read(calendar);
  if (rc == EXIT_OK) rc = template_week_create(calendar);
  if (rc != EXIT_OK) return rc;
  weeks_complete(calendar);
  return week_totals_check(calendar);
}

}  // namespace zep

// Implements the calendar set-up (see calendar_setup.h).
// Uses only services reached through the service root.
#include "calendar/calendar_setup.h"

#include <cstring>
#include <initializer_list>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "calendar/calendar_pool.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"
#include "qor/data_set.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// Message numbers below are entries of this catalogue, which every message_issue and
// message_group_line call in this file names.
constexpr int32_t kCatalogue = 187;
constexpr int32_t MSG_NO_DURATION_VARIABLES = 2;
constexpr int32_t MSG_TOO_MANY_HOLIDUR = 3;
constexpr int32_t MSG_TOO_MANY_HOLIFIN = 4;
constexpr int32_t MSG_HOLIDAY_FORMAT = 5;
constexpr int32_t MSG_CALENDARS_NEED_DAYS = 6;
constexpr int32_t MSG_ID_TYPES_DIFFER = 7;
constexpr int32_t MSG_ID_TOO_LONG = 8;
constexpr int32_t MSG_CALENDAR_VARIABLE_TYPE = 14;
constexpr int32_t MSG_SOME_WITHOUT_DURATION = 21;
constexpr int32_t MSG_ONE_DEFAULT_DURATION = 22;
constexpr int32_t MSG_DEFAULT_DURATIONS = 23;
constexpr int32_t MSG_HOLIDAY_LISTS_DROPPED = 26;
constexpr int32_t MSG_WORKDATA_NEEDS_SECONDS = 28;
constexpr int32_t MSG_HOLIDAYS_AS_DATETIMES = 30;
constexpr int32_t MSG_HOLIDUR_AND_HOLIFIN = 32;
// In this mode the calendar unit follows the run's unit kind instead of being chosen by
// calendar_unit_settle's general rule.
constexpr int32_t kCaltestMode = 2;
// Values stored in id_type; calendar_lookup.cpp tests the same value 2 for character ids, so both
// files must agree.
constexpr int16_t kNumericIds = 1;
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kIdBytes = 8;
// Values of holiday_unit_kind; defaults() leaves it 0 until holiday_kinds_settle sets one of
// these.
constexpr int32_t kUnitDates = 1;
constexpr int32_t kUnitDatetimes = 2;
// A value of unknown kind is a date when it lies strictly between these (else a datetime).
constexpr double kFirstDate = -138061.0;
constexpr double kLastDate = 6589335.0;

// The interval name as a fixed-length text argument of INTERVAL_NAME_LENGTH bytes.
QorMessageArg interval_arg(const CalendarContext* calendar) {
  return msg_text_n(calendar->interval_name, INTERVAL_NAME_LENGTH);
}

// Folds any non-positive host result into 0, so callers need only test for 0 or greater than 0.
int32_t find_variable(QorDataSet* data_set, const char* name, int32_t length) {
  int32_t number = host_ds_find_variable(data_set, name, length);
  return number > 0 ? number : 0;
}

// ---- intervals without calendars ----

bool is_time_of_day(int32_t code) { return code >= INTERVAL_BLANK && code <= INTERVAL_HOUR; }

// ---- the calendar-id variables ----

// The id variable of one data set: the CALID name when given and present, else _CAL_.
int32_t id_variable_of(const CalendarContext* calendar, QorDataSet* data_set) {
  // No data set (the statement was not given) means no id variable.
  if (data_set == nullptr) return 0;
  int32_t number = 0;
  // If CALID names a variable that this data set lacks, the search falls back to _CAL_ in the same
  // data set.
  if (calendar->calid_given) number = find_variable(data_set, calendar->calid_name, calendar->calid_name_length);
  return number > 0 ? number : find_variable(data_set, "_CAL_", 5);
}

// Shared by all three data sets in id_variables_find, so the first type settled becomes the rule
// for the rest.
struct IdSearch {
  int32_t type = 0;  // QOR_VAR_* of the first id variable found, 0 before
  bool too_long_noted = false;
};

// Checks one id variable against those found before. An id column left empty in a sheet (all
// holidays for every calendar, say) has no type of its own yet and takes theirs. 0 or 1008.
int32_t id_variable_check(QorDataSet* data_set, int32_t number, IdSearch* search) {
  QorVariableAttributes a{};
  if (host_var_attributes(data_set, number, &a) < 0) return EXIT_BAD_DATA;
  // When the types differ and the host settles this variable to the expected type (result 0), the
  // attributes are read again so the check below sees the new type; if settling fails, the old
  // type stays and the check below reports it.
  if (search->type != 0 && a.type != search->type && host_var_settle_type(data_set, number, search->type) == 0 &&
      host_var_attributes(data_set, number, &a) < 0)
    return EXIT_BAD_DATA;
  // Still different after any settling: the variable is named and set-up fails with 1008.
  if (search->type != 0 && a.type != search->type) {
    message_issue(kCatalogue, MSG_ID_TYPES_DIFFER, {msg_text_n(a.name, a.name_length)});
    return EXIT_BAD_DATA;
  }
  search->type = a.type;
  // The note is given only once per set-up, however many id variables are too long.
  if (a.type == QOR_VAR_CHARACTER && a.length > kIdBytes && !search->too_long_noted) {
    message_issue(kCatalogue, MSG_ID_TOO_LONG, {msg_text_n(a.name, a.name_length), msg_int(a.length)});
    search->too_long_noted = true;
  }
  return EXIT_OK;
}

// Two passes: the first records each data set's id variable and counts them, and lets any
// character id preset the type; the second checks every one against it. Example: a numeric _CAL_
// in DATA= and a character one in CALENDAR= make ids character, so DATA='s variable must settle to
// character or set-up fails.
int32_t id_variables_find(CalendarContext* calendar, QorDataSet* data) {
  IdSearch search;
  struct Source {
    QorDataSet* data_set;
    int32_t* has_id;
    int32_t* variable;
  };
  // The order DATA=, CALENDAR=, HOLIDATA= decides which variable a type message names.
  const Source sources[] = {{data, &calendar->data_has_id, &calendar->data_id_var},
                            {calendar->calendar_ds, &calendar->calendar_has_id, &calendar->calendar_id_var},
                            {calendar->holidata_ds, &calendar->holidata_has_id, &calendar->holidata_id_var}};
  calendar->id_sources = 0;
  for (const Source& s : sources) {
    *s.variable = id_variable_of(calendar, s.data_set);
    *s.has_id = *s.variable > 0 ? 1 : 0;
    if (*s.variable == 0) continue;
    ++calendar->id_sources;
    // Character ids anywhere make them character: an empty column reads as numeric until then.
    QorVariableAttributes a{};
    // Failing to read attributes is reported as bad data (1008), not as a read failure.
    if (host_var_attributes(s.data_set, *s.variable, &a) < 0) return EXIT_BAD_DATA;
    if (a.type == QOR_VAR_CHARACTER) search.type = QOR_VAR_CHARACTER;
  }
  for (const Source& s : sources) {
    if (*s.variable == 0) continue;
    int32_t rc = id_variable_check(s.data_set, *s.variable, &search);
    if (rc != EXIT_OK) return rc;
  }
  // With no id variable in any data set, search.type stays 0 and ids are numeric.
  calendar->id_type = search.type == QOR_VAR_CHARACTER ? kCharacterIds : kNumericIds;
  return EXIT_OK;
}

// ---- display names of numeric calendars ----

int32_t calendar_names_find(CalendarContext* calendar) {
  // CALNAME is looked for only with numeric ids; a CALNAME that is not character is ignored
  // without a message.
  if (calendar->calendar_ds == nullptr || calendar->id_type != kNumericIds) return EXIT_OK;
  int32_t number = find_variable(calendar->calendar_ds, "CALNAME", 7);
  if (number == 0) return EXIT_OK;
  QorVariableAttributes a{};
  if (host_var_attributes(calendar->calendar_ds, number, &a) < 0) return EXIT_IO;
  if (a.type != QOR_VAR_CHARACTER) return EXIT_OK;
  // calname_length is set only after the buffer exists; calendar_append gives each new calendar a
  // blank display name of this length.
  calendar->calname_buffer = calendar_allocate_array<char>(calendar, a.length);
  if (calendar->calname_buffer == nullptr) return EXIT_NO_MEMORY;
  calendar->calname_var = number;
  calendar->calname_length = a.length;
  return EXIT_OK;
}

// ---- the calendar unit ----

void calendar_unit_settle(CalendarContext* calendar) {
  bool seconds = calendar->unit_kind == TIME_UNIT_SECONDS;
  // In this mode a run in days cannot use WORKDATA=: it is warned about, closed and dropped, so
  // later stages see no WORKDATA=.
  if (calendar->mode == kCaltestMode) {
    calendar->calendar_unit_kind = calendar->unit_kind;
    if (calendar->unit_kind == TIME_UNIT_DAYS && calendar->workdata_ds != nullptr) {
      message_issue(kCatalogue, MSG_WORKDATA_NEEDS_SECONDS);
      host_ds_close(calendar->workdata_ds, 0);
      calendar->workdata_ds = nullptr;
    }
  } else {
    // Otherwise seconds when the run is in seconds or WORKDATA= is given; for example a run in
    // days with WORKDATA= gets a calendar unit of seconds.
    calendar->calendar_unit_kind = (seconds || calendar->workdata_ds != nullptr) ? TIME_UNIT_SECONDS : TIME_UNIT_DAYS;
  }
}

// Runs after calendar_unit_settle, so a numeric D_LENGTH switches the calendar unit to seconds in
// every mode; a character one is warned about and ignored, and set-up goes on.
int32_t day_length_variable_find(CalendarContext* calendar) {
  if (calendar->calendar_ds == nullptr) return EXIT_OK;
  int32_t number = find_variable(calendar->calendar_ds, "D_LENGTH", 8);
  if (number == 0) return EXIT_OK;
  QorVariableAttributes a{};
  if (host_var_attributes(calendar->calendar_ds, number, &a) < 0) return EXIT_IO;
  if (a.type != QOR_VAR_NUMERIC) {
    message_issue(kCatalogue, MSG_CALENDAR_VARIABLE_TYPE, {msg_text_n(a.name, a.name_length), msg_text("character")});
    return EXIT_OK;
  }
  calendar->d_length_var = number;
  calendar->calendar_unit_kind = TIME_UNIT_SECONDS;
  return EXIT_OK;
}

// ---- the HOLIDAY statement against HOLIDATA= ----

void holiday_lists_clear(CalendarContext* calendar) {
  // Counts go to zero and arrays to null together, so later stages see no HOLIDAY lists at all.
  calendar->holiday_var_count = calendar->holidur_var_count = 0;
  calendar->holifin_var_count = calendar->holiname_var_count = 0;
  calendar->holiday_vars = calendar->holidur_vars = calendar->holifin_vars = calendar->holiname_vars = nullptr;
}

// Gives warnings only, never an error. partners is the larger of the HOLIDUR and HOLIFIN counts;
// for example 3 starts with 1 HOLIDUR variable leave 2 starts without a duration, reported as one
// group with the count 2 and the interval name.
void partner_counts_check(const CalendarContext* calendar) {
  int32_t starts = calendar->holiday_var_count;
  if (calendar->holidur_var_count > 0 && calendar->holifin_var_count > 0)
    message_issue(kCatalogue, MSG_HOLIDUR_AND_HOLIFIN);
  if (calendar->holidur_var_count > starts) message_issue(kCatalogue, MSG_TOO_MANY_HOLIDUR);
  if (calendar->holifin_var_count > starts) message_issue(kCatalogue, MSG_TOO_MANY_HOLIFIN);
  int32_t partners = calendar->holidur_var_count > calendar->holifin_var_count ? calendar->holidur_var_count
                                                                               : calendar->holifin_var_count;
  if (partners == 0) {
    message_issue(kCatalogue, MSG_NO_DURATION_VARIABLES, {interval_arg(calendar)});
  } else if (partners < starts) {
    // Lines issued between these mode calls are gathered and sent together by the flush; mode 0
    // then restores normal messages.
    host_message_group_mode(nullptr, -1);
    message_group_line(kCatalogue, MSG_SOME_WITHOUT_DURATION);
    if (starts - partners == 1) {
      message_group_line(kCatalogue, MSG_ONE_DEFAULT_DURATION, {interval_arg(calendar)});
    } else {
      message_group_line(kCatalogue, MSG_DEFAULT_DURATIONS, {msg_int(starts - partners), interval_arg(calendar)});
    }
    host_message_group_flush(nullptr);
    host_message_group_mode(nullptr, 0);
  }
}

bool is_date_format(const char* name, int32_t length) {
  for (const char* date : {"DATE", "MINGUO", "NENGO", "MMDDYY", "DDMMYY", "YYMMDD", "JULDATE", "JULIAN", "WEEKDATE",
                           "WORDDATE", "WEEKDATX", "WORDDATX"}) {
    // The whole name must match: equal length and equal bytes, so a name is a date format only if
    // it is one of these exactly.
    if (static_cast<int32_t>(std::strlen(date)) == length && std::memcmp(name, date, length) == 0) return true;
  }
  return false;
}

// The kind of a holiday variable from its format: 0 while open (no format). 1008 through *rc
// for a format that shows no dates, or a character variable.
int32_t holiday_variable_kind(QorDataSet* data_set, int32_t number, int32_t* rc) {
  QorVariableAttributes a{};
  if (host_var_attributes(data_set, number, &a) < 0) {
    *rc = EXIT_IO;
    return VALUE_KIND_NONE;
  }
  const char* format = a.format.name;
  int32_t length = a.format.name_length;
  // A numeric variable without a format stays open (VALUE_KIND_NONE) for open_kinds_from_values to
  // settle; any other format, or a character variable (shown as "$"), is reported and makes *rc
  // 1008.
  if (a.type == QOR_VAR_NUMERIC && length == 0) return VALUE_KIND_NONE;
  if (a.type == QOR_VAR_NUMERIC && is_date_format(format, length)) return VALUE_KIND_DATE;
  if (a.type == QOR_VAR_NUMERIC && length == 8 && std::memcmp(format, "DATETIME", 8) == 0) return VALUE_KIND_DATETIME;
  message_issue(
      kCatalogue, MSG_HOLIDAY_FORMAT,
      {msg_text_n(a.name, a.name_length), a.type == QOR_VAR_NUMERIC ? msg_text_n(format, length) : msg_text("$")});
  *rc = EXIT_BAD_DATA;
  return VALUE_KIND_NONE;
}

// The i-th variable whose kind the holiday_var_kinds byte i describes: the start variables,
// then the HOLIFIN= variables.
int32_t kind_variable(const CalendarContext* calendar, int32_t i) {
  // Indexes past the start variables continue into the HOLIFIN list; HOLIDUR variables are never
  // looked at here.
  if (i < calendar->holiday_var_count) return calendar->holiday_vars[i];
  return calendar->holifin_vars[i - calendar->holiday_var_count];
}

// Variables without a format take the kind of their first value that is not missing.
int32_t open_kinds_from_values(CalendarContext* calendar, int32_t count) {
  // Reads HOLIDATA= until every open variable has a non-missing value or the data ends; a variable
  // whose values are all missing stays VALUE_KIND_NONE.
  QorDataSet* ds = calendar->holidata_ds;
  int32_t open = 0;
  for (int32_t i = 0; i < count; ++i) open += calendar->holiday_var_kinds[i] == VALUE_KIND_NONE ? 1 : 0;
  if (open == 0) return EXIT_OK;
  while (open > 0) {
    int32_t status = host_ds_read(ds);
    if (status == QOR_DS_END_OF_DATA) break;
    if (status != QOR_DS_READ_OK) return EXIT_IO;
    for (int32_t i = 0; i < count; ++i) {
      if (calendar->holiday_var_kinds[i] != VALUE_KIND_NONE) continue;
      double v = MISSING_VALUE;
      if (host_ds_get_num(ds, kind_variable(calendar, i), &v) < 0) return EXIT_IO;
      if (is_missing(v)) continue;
      // Strictly between the two bounds gives a date, anything else (including a value equal to a
      // bound) a datetime.
      calendar->holiday_var_kinds[i] = (v > kFirstDate && v < kLastDate) ? VALUE_KIND_DATE : VALUE_KIND_DATETIME;
      --open;
    }
  }
  // Rewinds after reading so later readers of HOLIDATA= start at its first observation; when no
  // kind was open, nothing was read and there is no rewind.
  if (host_ds_rewind(ds) < 0) return EXIT_IO;
  return EXIT_OK;
}

int32_t holiday_kinds_settle(CalendarContext* calendar) {
  int32_t count = calendar->holiday_var_count + calendar->holifin_var_count;
  calendar->holiday_var_kinds = calendar_allocate_array<uint8_t>(calendar, count);
  if (calendar->holiday_var_kinds == nullptr) return EXIT_NO_MEMORY;
  int32_t rc = EXIT_OK;
  calendar->holiday_unit_kind = kUnitDates;
  // The loop stops at the first variable whose format is rejected, leaving later kinds zero, and
  // rc is returned.
  for (int32_t i = 0; i < count && rc == EXIT_OK; ++i) {
    int32_t kind = holiday_variable_kind(calendar->holidata_ds, kind_variable(calendar, i), &rc);
    calendar->holiday_var_kinds[i] = static_cast<uint8_t>(kind);
    // Only a DATETIME format makes the unit datetimes here; kinds settled from values later do not
    // change holiday_unit_kind.
    if (kind == VALUE_KIND_DATETIME) calendar->holiday_unit_kind = kUnitDatetimes;  // a DATETIME format
  }
  if (rc == EXIT_OK) rc = open_kinds_from_values(calendar, count);
  if (rc != EXIT_OK) return rc;
  // Holidays given as dates in a run or calendars in seconds are switched to datetimes with a
  // message.
  bool seconds = calendar->unit_kind == TIME_UNIT_SECONDS || calendar->calendar_unit_kind == TIME_UNIT_SECONDS;
  if (seconds && calendar->holiday_unit_kind == kUnitDates) {
    message_issue(kCatalogue, MSG_HOLIDAYS_AS_DATETIMES);
    calendar->holiday_unit_kind = kUnitDatetimes;
  }
  return EXIT_OK;
}

int32_t holiday_name_length_find(CalendarContext* calendar) {
  if (calendar->holiname_var_count <= 0) return EXIT_OK;
  QorVariableAttributes a{};
  // Only the first HOLINAME variable's length is used; calendar_append gives this holiday name
  // length to every new calendar definition.
  if (host_var_attributes(calendar->holidata_ds, calendar->holiname_vars[0], &a) < 0) return EXIT_IO;
  calendar->holiday_name_length = a.length;
  return EXIT_OK;
}

int32_t holiday_settings_check(CalendarContext* calendar) {
  if (calendar->holidata_ds == nullptr) return EXIT_OK;
  int64_t usable = 0;
  // A negative attribute value is treated as a read failure (1020); zero usable observations drop
  // the HOLIDAY lists without a message.
  if (host_ds_attribute(calendar->holidata_ds, QOR_DS_ATTR_USABLE, &usable) < 0 || usable < 0) return EXIT_IO;
  if (usable == 0) {
    holiday_lists_clear(calendar);
    return EXIT_OK;
  }
  // Without start variables the other lists mean nothing: any given are warned about and dropped.
  if (calendar->holiday_var_count <= 0) {
    if (calendar->holidur_var_count + calendar->holifin_var_count + calendar->holiname_var_count > 0) {
      message_issue(kCatalogue, MSG_HOLIDAY_LISTS_DROPPED);
      holiday_lists_clear(calendar);
    }
    return EXIT_OK;
  }
  partner_counts_check(calendar);
  int32_t rc = holiday_kinds_settle(calendar);
  if (rc == EXIT_OK) rc = holiday_name_length_find(calendar);
  return rc;
}

bool any_calendar_data(const CalendarContext* calendar) {
  return calendar->calendar_ds != nullptr || calendar->workdata_ds != nullptr || calendar->holidata_ds != nullptr;
}

void defaults(CalendarContext* calendar) {
  // Lookup fields start missing and blank, so a calendar_lookup before any id is set yields the
  // list head, DEFAULT.
  calendar->calendars_on = 1;
  calendar->holiday_unit_kind = 0;
  calendar->calendar_unit_kind = 0;
  calendar->unit_length = 1.0;
  calendar->lookup_number = MISSING_VALUE;
  std::memset(calendar->lookup_text, BLANK, sizeof calendar->lookup_text);
}

}  // namespace

int32_t calendar_setup(CalendarContext* calendar, QorDataSet* data) {
  defaults(calendar);
  int32_t code = calendar->interval_code;
  // An interval that does not count days accepts no calendar data set; a time-of-day interval also
  // turns calendars off with no pool, while any other such interval goes on to full set-up.
  if (!interval_counts_days(code)) {
    if (any_calendar_data(calendar)) {
      message_issue(kCatalogue, MSG_CALENDARS_NEED_DAYS, {interval_arg(calendar)});
      return EXIT_BAD_DATA;
    }
    if (is_time_of_day(code)) {
      calendar->calendars_on = 0;
      return EXIT_OK;
    }
  }
  // Every calendar record of the run is allocated from this pool, so it must exist before any step
  // below.
  calendar->pool = host_pool_create(0, 1024, 2);
  if (calendar->pool == nullptr) return EXIT_NO_MEMORY;
  // Each step runs only if the ones before succeeded. id_type must be settled before
  // calendar_names_find, and the calendar unit before D_LENGTH and before holiday_kinds_settle,
  // which both read or override it.
  int32_t rc = id_variables_find(calendar, data);
  if (rc == EXIT_OK) rc = calendar_names_find(calendar);
  if (rc == EXIT_OK) {
    calendar_unit_settle(calendar);
    rc = day_length_variable_find(calendar);
  }
  if (rc == EXIT_OK) rc = holiday_settings_check(calendar);
  return rc;
}

}  // namespace zep

// The calendar records: the calendar and holiday state of a run (`CalendarContext`, embedded in
// the ProjectContext), the calendar list (`CalendarEntry`), a weekly work calendar
// (`CalendarDefinition`), the work of one weekday (`DayPattern`) and one holiday
// (`HolidayEntry`).
//
// Invariants:
//  (1) the calendar list starts with DEFAULT (index 0, id 0 or "DEFAULT "); later calendars get
//      the indices 1, 2, ... in order of creation and keep them for the whole run;
//  (2) every record here, and everything they point to, comes from the calendar pool
//      (`CalendarContext.pool`) or the work pool and lives until the end of the run;
//  (3) times of day are seconds after midnight; a DayPattern's periods are (start, end) pairs,
//      increasing and not overlapping, and its work is the sum of their lengths, except for the
//      whole day of day units, whose work is 1.0 and whose one period is (0, 86400);
//  (4) a definition's week_work is the sum of its seven patterns' work (work days per week in
//      day units, work seconds per week in seconds);
//  (5) once finalised, a calendar's holidays are sorted by start, do not overlap, and each
//      holds the work of the gaps between the holidays before it (HolidayEntry).
//
// Only the module reads these records, so their fields are grouped by what they hold, with
// no byte layout to keep. Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/fixed_text.h"
#include "qor/abi.h"

namespace zep {

struct CalendarDayIndex;    // work days of a calendar in day units, by day (calendar_day_index.h)
struct CalendarTableEntry;  // lookup tables of a calendar in seconds (calendar_tables.h)

inline constexpr int32_t WEEKDAY_COUNT = 7;  // Sunday first

// The work of one weekday.
struct DayPattern {
  double work;           // seconds of work, or 1.0 for a whole day in day units
  int32_t period_count;  // number of work periods
  double* periods;       // period_count (start, end) pairs, seconds after midnight
};

// One holiday of a calendar's holiday array.
struct HolidayEntry {
  double start;             // first instant of the holiday
  double end;               // exclusive end; missing while only a duration is known
  double accumulated_work;  // work of the gaps between the holidays before this one (0 first)
  char* name;               // blank-padded to the holiday name length, or null
};

// A weekly work calendar.
struct CalendarDefinition {
  double week_work;                 // sum of the seven patterns' work
  double day_length;                // seconds
  DayPattern* days[WEEKDAY_COUNT];  // Sunday first
  HolidayEntry* holidays;           // holiday array
  int32_t holiday_count;            // entries in `holidays`
  int32_t holiday_name_length;      // bytes of each holiday name
};

// A calendar's holidays as the arithmetic reads them; an empty list when `entries` is null.
struct HolidayList {
  const HolidayEntry* entries;  // finalised holidays (invariant 5), or null
  int32_t count;                // entries in `entries`
};

// The holidays of a definition (an empty list for a null definition).
inline HolidayList holidays_of(const CalendarDefinition* definition) {
  if (definition == nullptr) return HolidayList{nullptr, 0};
  return HolidayList{definition->holidays, definition->holiday_count};
}

// The durations of one calendar's holidays while HOLIDATA= is read (released when the holidays
// are finalised).
struct HolidayDurations {
  double* values;    // one per holiday, in interval units; missing when an end is known
  int32_t capacity;  // room in `values` and in the calendar's holiday array
};

// One calendar of the calendar list.
struct CalendarEntry {
  IdValue id;                      // number, or 8 upper-cased characters; DEFAULT is 0 / "DEFAULT "
  char* display_name;              // CALNAME text, blank-filled, or null
  int32_t index;                   // DEFAULT 0, then 1, 2, ... in order of creation
  CalendarDefinition* definition;  // the calendar's week and holidays
  CalendarEntry* next;             // next calendar of the list
};

// The calendar and holiday state of a run.
struct CalendarContext {
  // ---- working day and interval ----
  double day_length;          // work-day length, seconds
  double day_start;           // work-day start, seconds after midnight
  double day_end;             // day start plus length, less 86400 past midnight
  uint8_t calid_given;        // CALID statement given
  int16_t calid_name_length;  // bytes of calid_name in use
  char calid_name[32];        // name of the calendar-id variable, blank-padded
  char interval_name[8];      // working interval, blank-padded
  int32_t interval_code;      // its interval code
  int32_t mode;               // 0, or 2 with CALTEST
  // ---- HOLIDAY statement and data sets ----
  int32_t holiday_var_count;   // HOLIDAY start variables
  int32_t holidur_var_count;   // HOLIDUR= variables
  int32_t holifin_var_count;   // HOLIFIN= variables
  int32_t holiname_var_count;  // HOLINAME= variables
  int32_t unit_kind;           // time-unit kind copied in by the driver
  QorDataSet* holidata_ds;     // HOLIDATA=, or null
  QorDataSet* calendar_ds;     // CALENDAR=, or null
  QorDataSet* workdata_ds;     // WORKDATA=, or null
  int32_t* holiday_vars;       // variable numbers in HOLIDATA=
  int32_t* holidur_vars;
  int32_t* holifin_vars;
  int32_t* holiname_vars;
  int32_t holiday_count_hint;  // HOLIDAYN=
  double unit_length;          // 1.0, then the run's unit length
  // ---- calendars and their ids ----
  uint8_t calendars_on;                     // calendars are used
  int32_t calendar_count;                   // calendars, DEFAULT included
  int32_t data_has_id;                      // the calendar-id variable exists in DATA=
  int32_t holidata_has_id;                  // ... in HOLIDATA=
  int32_t calendar_has_id;                  // ... in CALENDAR=
  int32_t id_sources;                       // how many of the three have it
  int32_t holiday_unit_kind;                // 1 dates, 2 datetimes (holiday values)
  int32_t calendar_unit_kind;               // 1 days, 2 seconds (calendar and shift values)
  uint8_t* holiday_var_kinds;               // one kind byte per holiday start and finish variable
  int16_t id_type;                          // 1 numeric ids, 2 character ids
  int32_t data_id_var;                      // number of the id variable in DATA=
  int32_t calendar_id_var;                  // ... in CALENDAR=
  int32_t holidata_id_var;                  // ... in HOLIDATA=
  int32_t holiday_name_length;              // length of the HOLINAME variable (0 without one)
  char lookup_text[8];                      // character id to look up
  double lookup_number;                     // numeric id to look up
  char* calname_buffer;                     // CALNAME value of the current observation
  int32_t calname_var;                      // number of CALNAME in CALENDAR= (0 when absent)
  int32_t calname_length;                   // its length
  CalendarDefinition* template_definition;  // standard week; later a copy of DEFAULT's
  CalendarEntry* calendar_list;             // DEFAULT first
  MemoryPool* pool;                         // the calendar pool
  // ---- day patterns and shifts ----
  double* shift_periods;        // period storage of the shifts
  DayPattern* workday_pattern;  // standard work day
  DayPattern* fullday_pattern;  // whole day in day units
  DayPattern* off_pattern;      // no work
  DayPattern* morning_pattern;  // a day that wraps past midnight: its part before the day end
  DayPattern* evening_pattern;  // ... and its part from the day start to midnight
  DayPattern* shift_patterns;   // one per shift
  uint8_t five_day_week;        // the interval is WEEKDAY, WORKDAY or DTWRKDAY
  int32_t shift_count;          // number of shifts
  CountedName* shift_names;     // one per shift
  int32_t d_length_var;         // number of D_LENGTH in CALENDAR=
  // ---- holidays being read ----
  HolidayDurations* holiday_durations;  // by calendar index, while HOLIDATA= is read
  int32_t holiday_durations_size;       // calendars covered by holiday_durations
  // ---- calendar steps ----
  CalendarDayIndex* day_indexes;        // day indexes built so far, in the calendar pool
  CalendarTableEntry* calendar_tables;  // lookup tables built so far, in the calendar pool
};

}  // namespace zep

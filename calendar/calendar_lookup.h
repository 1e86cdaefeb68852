// Finding a run's calendars by id: the look-up that every reader of activities, lags and
// resources uses, and the find-or-create of the calendar and holiday data readers.
//
// Invariants:
//  (1) numeric ids compare as numbers, character ids as 8 upper-cased, left-justified bytes
//      that end on a whole UTF-8 character (the bytes of one the eighth byte splits are blanks);
//  (2) a missing or blank id means DEFAULT, the head of the list; an id that is not found gives
//      a warning naming the id and where it came from, and DEFAULT too, so a look-up never
//      fails;
//  (3) a created calendar is appended with the next index and keeps it for the whole run; its
//      records come from the calendar pool.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// What calendar_find_or_create found.
enum CalendarFound : int32_t {
  CALENDAR_NO_ID = 0,    // the observation's id is missing or blank
  CALENDAR_CREATED = 1,  // a new calendar was appended
  CALENDAR_EXISTS = 2,   // an existing calendar other than DEFAULT
  CALENDAR_DEFAULT = 3,  // the id names DEFAULT (numeric 0 or "DEFAULT")
};

// Where a looked-up calendar id came from, named in the warning when the id is unknown:
// an observation of DATA= or of RESOURCEIN=, an option, or nothing the user can point at (a
// value chosen in the window).
struct CalendarIdSource {
  enum Kind : int32_t { DATA_OBSERVATION, RESOURCEIN_OBSERVATION, OPTION, UNNAMED };
  Kind kind;
  int32_t observation;  // for the observation kinds
  const char* option;   // for OPTION: its name with "=", for example "ALAGCAL="
};

inline CalendarIdSource data_observation(int32_t observation) {
  return {CalendarIdSource::DATA_OBSERVATION, observation, nullptr};
}

// The definition of the calendar whose id the caller put in `lookup_number` (numeric ids) or
// `lookup_text` (character ids; upper-cased and left-justified here), with its index in
// *index. An unknown id is reported with `source`. Null and -1 when the run has no calendar
// list.
CalendarDefinition* calendar_lookup(CalendarContext* calendar, const CalendarIdSource& source, int32_t* index);

// Reads the id of the current observation of `data_set` (variable `id_variable`) and finds
// its calendar, creating it when it is new (see CalendarFound; a new calendar has a blank
// display name and an empty definition with the context's day length and holiday name
// length). With calendars off it only gives the list head. Returns 0, 1016 (no memory, the
// failure reported to the host) or 1020 (the id could not be read); *entry is null and *found
// CALENDAR_NO_ID after a failure.
int32_t calendar_find_or_create(CalendarContext* calendar, QorDataSet* data_set, int32_t id_variable,
                                CalendarEntry** entry, int32_t* found);

// The id value of DEFAULT for the context's id type.
IdValue default_calendar_id(const CalendarContext* calendar);

// Appends a new calendar with `id` (index = the calendar count, which grows by one).
// Returns 0 or 1016 (reported to the host); *entry is null after a failure.
int32_t calendar_append(CalendarContext* calendar, IdValue id, CalendarEntry** entry);

}  // namespace zep

// Implements the calendar look-up and find-or-create (see calendar_lookup.h).
// Uses only services reached through the service root.
#include "calendar/calendar_lookup.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "calendar/calendar_pool.h"
#include "qor/data_set.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 187;
constexpr int32_t MSG_UNKNOWN_CALENDAR = 20;
constexpr int32_t MSG_UNKNOWN_RESOURCEIN_CALENDAR = 42;
constexpr int32_t MSG_UNKNOWN_OPTION_CALENDAR = 43;
constexpr int32_t MSG_UNKNOWN_CALENDAR_UNNAMED = 44;
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kIdBytes = 8;
constexpr int32_t kIdReadBytes = 256;  // room to left-justify an id read with leading blanks

bool character_ids(const CalendarContext* calendar) { return calendar->id_type == kCharacterIds; }

// Upper-cases and left-justifies an id text in place; true when it is not blank.
bool normalise_id_text(char* text, int32_t length) {
  const uint8_t* upcase = qor_module_root->upcase_table;
  for (int32_t i = 0; i < length; ++i) text[i] = static_cast<char>(upcase[static_cast<uint8_t>(text[i])]);
  return text_justify_length(text, length, 'L') > 0;
}

// An id cut to its 8 bytes from a longer text keeps whole characters: the bytes of a letter
// outside ASCII that the cut splits are blanked, so that the id shows and is written as valid
// UTF-8, and every reader of ids cuts alike.
void keep_whole_characters(char* id) {
  const int32_t whole = text_whole_characters_length(id, kIdBytes);
  std::memset(id + whole, BLANK, static_cast<size_t>(kIdBytes - whole));
}

bool same_id(const CalendarContext* calendar, const IdValue& a, const IdValue& b) {
  if (character_ids(calendar)) return std::memcmp(a.text, b.text, kIdBytes) == 0;
  return a.number == b.number;
}

CalendarEntry* find_entry(const CalendarContext* calendar, const IdValue& id) {
  for (CalendarEntry* e = calendar->calendar_list; e != nullptr; e = e->next)
    if (same_id(calendar, e->id, id)) return e;
  return nullptr;
}

bool is_default_id(const CalendarContext* calendar, const IdValue& id) {
  IdValue d = default_calendar_id(calendar);
  return same_id(calendar, id, d);
}

// The id of the current observation; false (with *present unchanged) when it cannot be read.
bool read_id(const CalendarContext* calendar, QorDataSet* data_set, int32_t variable, IdValue* id, bool* present) {
  if (character_ids(calendar)) {
    char text[kIdReadBytes];
    if (host_ds_get_char(data_set, variable, kIdReadBytes, text) < 0) return false;
    *present = normalise_id_text(text, kIdReadBytes);
    std::memcpy(id->text, text, kIdBytes);
    keep_whole_characters(id->text);
    return true;
  }
  if (host_ds_get_num(data_set, variable, &id->number) < 0) return false;
  *present = !is_missing(id->number);
  return true;
}

// Warns that the id looked up names no calendar, naming the id and where it came from.
void report_unknown(const CalendarContext* calendar, const IdValue& id, const CalendarIdSource& source) {
  QorMessageArg id_text = character_ids(calendar) ? msg_text_n(id.text, kIdBytes) : msg_double(id.number);
  switch (source.kind) {
    case CalendarIdSource::DATA_OBSERVATION:
      message_issue(kCatalogue, MSG_UNKNOWN_CALENDAR, {msg_int(source.observation), id_text});
      break;
    case CalendarIdSource::RESOURCEIN_OBSERVATION:
      message_issue(kCatalogue, MSG_UNKNOWN_RESOURCEIN_CALENDAR, {msg_int(source.observation), id_text});
      break;
    case CalendarIdSource::OPTION:
      message_issue(kCatalogue, MSG_UNKNOWN_OPTION_CALENDAR, {msg_text(source.option), id_text});
      break;
    case CalendarIdSource::UNNAMED: message_issue(kCatalogue, MSG_UNKNOWN_CALENDAR_UNNAMED, {id_text}); break;
  }
}

}  // namespace

IdValue default_calendar_id(const CalendarContext* calendar) {
  IdValue id{};
  if (character_ids(calendar))
    std::memcpy(id.text, "DEFAULT ", kIdBytes);
  else
    id.number = 0.0;
  return id;
}

CalendarDefinition* calendar_lookup(CalendarContext* calendar, const CalendarIdSource& source, int32_t* index) {
  CalendarEntry* head = calendar->calendar_list;
  if (head == nullptr) {
    *index = -1;
    return nullptr;
  }
  IdValue id{};
  bool present;
  if (character_ids(calendar)) {
    present = normalise_id_text(calendar->lookup_text, kIdBytes);
    std::memcpy(id.text, calendar->lookup_text, kIdBytes);
    keep_whole_characters(id.text);
  } else {
    id.number = calendar->lookup_number;
    present = !is_missing(id.number);
  }
  CalendarEntry* entry = present ? find_entry(calendar, id) : head;
  if (entry == nullptr) {
    report_unknown(calendar, id, source);
    entry = head;
  }
  *index = entry->index;
  return entry->definition;
}

int32_t calendar_append(CalendarContext* calendar, IdValue id, CalendarEntry** entry) {
  *entry = nullptr;
  auto* e = calendar_allocate_array<CalendarEntry>(calendar, 1);
  auto* definition = calendar_allocate_array<CalendarDefinition>(calendar, 1);
  int32_t name_length = calendar->calname_length;
  char* name = name_length > 0 ? calendar_allocate_array<char>(calendar, name_length) : nullptr;
  if (e == nullptr || definition == nullptr || (calendar->calname_length > 0 && name == nullptr)) return EXIT_NO_MEMORY;
  if (name != nullptr) std::memset(name, BLANK, static_cast<size_t>(calendar->calname_length));
  definition->day_length = calendar->day_length;
  definition->holiday_name_length = calendar->holiday_name_length;
  e->id = id;
  e->display_name = name;
  e->index = calendar->calendar_count++;
  e->definition = definition;
  CalendarEntry** tail = &calendar->calendar_list;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = e;
  *entry = e;
  return EXIT_OK;
}

int32_t calendar_find_or_create(CalendarContext* calendar, QorDataSet* data_set, int32_t id_variable,
                                CalendarEntry** entry, int32_t* found) {
  *entry = calendar->calendar_list;
  *found = CALENDAR_NO_ID;
  if (!calendar->calendars_on) return EXIT_OK;
  IdValue id{};
  bool present = false;
  if (!read_id(calendar, data_set, id_variable, &id, &present)) {
    *entry = nullptr;
    return EXIT_IO;
  }
  if (!present) return EXIT_OK;
  if (is_default_id(calendar, id)) {
    *found = CALENDAR_DEFAULT;
    return EXIT_OK;
  }
  *entry = find_entry(calendar, id);
  if (*entry != nullptr) {
    *found = CALENDAR_EXISTS;
    return EXIT_OK;
  }
  int32_t rc = calendar_append(calendar, id, entry);
  if (rc == EXIT_OK) *found = CALENDAR_CREATED;
  return rc;
}

}  // namespace zep

// Implements the observation callbacks of the network reader (see observation_reader.h).
//
// Uses only services reached through the service root.
#include "input/observation_reader.h"

#include <cstring>
#include <initializer_list>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/paged_record_store.h"
#include "base/zep_exit.h"
#include "calendar/calendar_context.h"
#include "calendar/calendar_lookup.h"
#include "input/activity_record.h"
#include "input/carried_vars.h"
#include "input/duration_limit.h"
#include "input/fractional_duration.h"
#include "input/network_reader.h"
#include "input/observation_copies.h"
#include "input/project_context.h"
#include "input/read_layout.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/schedule_dates.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kTailMissing = 36;
constexpr int32_t kDurationMissing = 37;
constexpr int32_t kDurationNegative = 38;
constexpr int32_t kHeadMissing = 39;
constexpr int32_t kActivityMissing = 43;
constexpr int32_t kDurationTooLarge = 49;
constexpr int32_t kNumericKey = -7;
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kIdBytes = 8;

double number_at(const uint8_t* bytes) {
  double value = 0.0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Whether a text key is all blanks, compared a word at a time: text key lengths are multiples
// of 8 (read_layout.h, invariant (2)), and every observation takes several keys.
bool blank_key(const uint8_t* key, int32_t key_length) {
  constexpr uint64_t kBlankWord = 0x0101010101010101ULL * static_cast<uint8_t>(BLANK);
  for (int32_t at = 0; at < key_length; at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, key + at, sizeof word);
    if (word != kBlankWord) return false;
  }
  return true;
}

// Copies the `length` bytes of an id (a slot's value, or the same variable's field in an
// observation of DATA=) into the key area of a name record (invariant (2)); 1 when present.
int32_t key_from_value(const uint8_t* value, int32_t length, uint8_t* buffer, int32_t key_length, bool numeric) {
  uint8_t* key = buffer + NAME_KEY_OFFSET;
  if (numeric) {
    std::memcpy(key, value, sizeof(double));
    return is_missing(number_at(value)) ? 0 : 1;
  }
  if (length == kIdBytes && key_length == kIdBytes) {  // ids of up to 8 characters: one word
    std::memcpy(key, value, kIdBytes);
    return blank_key(key, kIdBytes) ? 0 : 1;
  }
  std::memset(key, BLANK, static_cast<size_t>(key_length));
  std::memcpy(key, value, static_cast<size_t>(length < key_length ? length : key_length));
  return blank_key(key, key_length) ? 0 : 1;
}

int32_t key_from_slot(const ReadSlot& slot, uint8_t* buffer, int32_t key_length, bool numeric) {
  return key_from_value(slot.value, slot.length, buffer, key_length, numeric);
}

int32_t activity_key_from(NetworkReader* reader, ReadSlotRole role, int32_t i) {
  return key_from_slot(read_slot(reader->context, role, i), reader->activity_key_buffer, reader->activity_key_length,
                       reader->activity_key_compare == kNumericKey);
}

// The id of `role` in an observation of DATA= that the host holds ahead, as a key.
int32_t activity_key_ahead(NetworkReader* reader, const uint8_t* observation, ReadSlotRole role, int32_t i) {
  const ReadSlot& slot = read_slot(reader->context, role, i);
  return key_from_value(observation + slot.data_offset, slot.length, reader->activity_key_buffer,
                        reader->activity_key_length, reader->activity_key_compare == kNumericKey);
}

int32_t node_key_from(NetworkReader* reader, ReadSlotRole role) {
  return key_from_slot(read_slot(reader->context, role, 1), reader->node_key_buffer, reader->node_key_length,
                       reader->node_key_compare == kNumericKey);
}

// A missing key is reported for its observation; the builder goes on and returns 1008 at the
// end, so that every bad observation is reported.
void key_missing(NetworkReader* reader, int32_t message) {
  message_issue(kCatalogue, message, {msg_int(reader->observation_number)});
  reader->status = EXIT_BAD_DATA;
}

// True when the `length` bytes of `text` equal the slot's text, both extended with blanks.
bool text_equals_slot(const char* text, int32_t length, const ReadSlot& slot) {
  const char* value = reinterpret_cast<const char*>(slot.value);
  int32_t longest = length > slot.length ? length : slot.length;
  for (int32_t k = 0; k < longest; ++k) {
    char a = k < length ? text[k] : BLANK;
    char b = k < slot.length ? value[k] : BLANK;
    if (a != b) return false;
  }
  return true;
}

bool anchor_node_equals(const NetworkReader* reader, ReadSlotRole role, bool number_given, double number,
                        bool text_given, const CountedName& text) {
  const ReadSlot& slot = read_slot(reader->context, role, 1);
  if (reader->node_key_compare == kNumericKey) return number_given && number_at(slot.value) == number;
  return text_given && text_equals_slot(text.text, text.length, slot);
}

// ---- the duration of an observation ----

// A duration that cannot be scheduled is treated as missing, with its warning.
void duration_refuse(ProjectContext* c, int32_t message, std::initializer_list<QorMessageArg> args) {
  c->read_layout.obs_warning_seen = 1;
  if (!c->options->suppressobswarn) message_issue(kCatalogue, message, args);
  c->cur_duration = MISSING_VALUE;
}

// Negative durations and durations too large for exact date arithmetic are refused; the rest
// are scaled by INTPER= and noted when fractional.
void duration_settle(ProjectContext* c, int32_t observation) {
  double& duration = c->cur_duration;
  if (is_missing(duration)) {
    bool work_missing = c->options->embedded_mode == 0 || is_missing(c->obs_work);
    if (!c->options->suppressobswarn && work_missing)
      message_issue(kCatalogue, kDurationMissing, {msg_int(observation)});
    return;
  }
  if (duration < 0) return duration_refuse(c, kDurationNegative, {msg_int(observation)});
  double given = duration;
  duration *= c->options->intper;
  if (duration_beyond_limit(duration))
    return duration_refuse(c, kDurationTooLarge, {msg_int(observation), msg_double(given)});
  if (duration_is_fractional(duration, c->tolerance)) c->fractional_durations = 1;
}

// ---- applying an observation ----

// The baseline dates are read when baselines are kept and a baseline variable exists.
bool baseline_read(const ProjectContext* c) {
  bool kept = c->baseline_active || c->options->embedded_mode != 0;
  return kept && (c->bstart_var_count > 0 || c->bfinish_var_count > 0);
}

bool calendar_id_present(const CalendarContext& calendars) {
  if (calendars.id_type == kCharacterIds) return !text_all_bytes_equal(BLANK, calendars.lookup_text, kIdBytes);
  return !is_missing(calendars.lookup_number);
}

// True when the looked-up id (upper-cased and left-justified by the look-up) is DEFAULT's own,
// not an unknown id that the look-up sent to DEFAULT.
bool names_default(const CalendarContext& calendars) {
  const CalendarEntry* head = calendars.calendar_list;
  if (head == nullptr) return false;
  if (calendars.id_type == kCharacterIds) return std::memcmp(calendars.lookup_text, head->id.text, kIdBytes) == 0;
  return calendars.lookup_number == head->id.number;
}

// The interactive procedure keeps DEFAULT's id where the data named DEFAULT, so that a project it
// saves and reads again saves as before; the ids of the other calendars it takes after the input.
void calendar_take(NetworkReader* reader, ActivityRecord* activity) {
  CalendarContext& calendars = reader->context->calendar;
  if (calendars.data_id_var <= 0 || !calendar_id_present(calendars)) return;
  int32_t index = -1;
  activity->calendar = calendar_lookup(&calendars, data_observation(reader->observation_number), &index);
  activity->calendar_index = index;
  if (index == 0 && reader->context->options->embedded_mode != 0 && names_default(calendars))
    activity->calendar_id = calendars.calendar_list->id;
}

void anchor_found(ProjectContext* context, int32_t activity) {
  context->anchor_state = 1;
  context->anchor_index = activity;
}

// The anchor of the activity-on-node form is named by its id; the key slot still holds it (the
// key buffer may hold the parent's id by now).
void anchor_check_node(NetworkReader* reader) {
  ProjectContext* c = reader->context;
  const ReadSlot& slot = read_slot(c, SLOT_ACTIVITY, 1);
  bool numeric = reader->activity_key_compare == kNumericKey;
  bool found = numeric ? c->options->nactivity_given && number_at(slot.value) == c->options->nactivity_value
                       : c->options->aactivity_given &&
                             text_equals_slot(c->options->aactivity_text.text, c->options->aactivity_text.length, slot);
  if (found) anchor_found(c, reader->current_activity);
}

// The anchor of the activity-on-arc form is named by its tail node (matched by the tail key
// slot) and its head node. The tail and head options are only ever given in pairs, so the tail's
// given flags stand for both.
void anchor_check_arc(NetworkReader* reader) {
  ProjectContext* c = reader->context;
  if (!c->anchor_tail_matched || c->headnode_var_count == 0) return;
  if (anchor_node_equals(reader, SLOT_HEADNODE, c->options->ntailnode_given, c->options->nheadnode_value,
                         c->options->atailnode_given, c->options->aheadnode_text)) {
    anchor_found(c, reader->current_activity);
  }
}

// The activity-on-node builder looks up the observation's activity and successors one after
// another, each lookup waiting for its key-table slot. The loads of those slots are started
// ahead: for the observation kLookupsAhead reads further on when the host holds it decoded
// already (host_ds_peek), so that they have come in when it is read; else for the observation
// just read, so that at least its lookups overlap. The keys are taken here only for the hints;
// the builder takes every key again for its lookup.
constexpr int32_t kLookupsAhead = 2;

void name_lookups_prefetch(NetworkReader* reader) {
  if (!reader->node_form || reader->activity_var_count == 0) return;
  PagedRecordStore* names = reader->activity_names;
  uint8_t* key = reader->activity_key_buffer;
  const auto* ahead = static_cast<const uint8_t*>(host_ds_peek(reader->data_ds, kLookupsAhead));
  if (ahead != nullptr) {
    if (activity_key_ahead(reader, ahead, SLOT_ACTIVITY, 1)) paged_store_prefetch(names, key);
    for (int32_t i = 1; i <= reader->successor_var_count; ++i) {
      if (activity_key_ahead(reader, ahead, SLOT_SUCCESSOR, i)) paged_store_prefetch(names, key);
    }
    return;
  }
  if (activity_key_from(reader, SLOT_ACTIVITY, 1)) paged_store_prefetch(names, key);
  for (int32_t i = 1; i <= reader->successor_var_count; ++i) {
    if (activity_key_from(reader, SLOT_SUCCESSOR, i)) paged_store_prefetch(names, key);
  }
}

}  // namespace

int32_t reader_read_observation(NetworkReader* reader) {
  ProjectContext* c = reader->context;
  if (reader->data_ds == nullptr) return 0;
  int32_t status = host_ds_read(reader->data_ds);
  if (status != QOR_DS_READ_OK) status = host_ds_read_status(reader->data_ds, status, 0);
  if (status < 0) zep_exit(c, EXIT_IO);  // invariant (1): never the end of the data
  if (status != QOR_DS_READ_OK) return 0;
  reader->observation_number += 1;
  c->obs_work = MISSING_VALUE;
  void* copy = observation_copies_slot(c);
  if (host_ds_transfer_in(static_cast<QorTransfer*>(c->obs_reader), copy) < 0) zep_exit(c, EXIT_IO);
  if (copy != nullptr) observation_copies_commit(c);
  if (c->duration_var_count > 0) duration_settle(c, reader->observation_number);
  name_lookups_prefetch(reader);
  return 1;
}

int32_t reader_activity_key(NetworkReader* reader) {
  int32_t present = activity_key_from(reader, SLOT_ACTIVITY, 1);
  if (!present) key_missing(reader, kActivityMissing);
  return present;
}

int32_t reader_parent_key(NetworkReader* reader) { return activity_key_from(reader, SLOT_PROJECT, 1); }

int32_t reader_successor_id(NetworkReader* reader, int32_t i) { return activity_key_from(reader, SLOT_SUCCESSOR, i); }

void reader_successor_lag(NetworkReader* reader, int32_t i) {
  reader->lag_given = 0;
  if (i > reader->lag_var_count) return;
  const ReadSlot& lag = read_slot(reader->context, SLOT_LAG, i);
  PendingLag* pending = reader->pending_lag;
  text_copy_padded(reinterpret_cast<const char*>(lag.value), lag.length, pending->text, pending->text_length);
}

int32_t reader_successor_key(NetworkReader* reader, int32_t i) {
  reader->lag_given = 0;
  int32_t present = reader_successor_id(reader, i);
  if (present) reader_successor_lag(reader, i);
  return present;
}

int32_t reader_tail_node_key(NetworkReader* reader) {
  ProjectContext* c = reader->context;
  int32_t present = node_key_from(reader, SLOT_TAILNODE);
  if (!present && reader->activity_var_count == 0) key_missing(reader, kTailMissing);
  if (c->anchor_state < 0) {
    c->anchor_tail_matched =
        present && anchor_node_equals(reader, SLOT_TAILNODE, c->options->ntailnode_given, c->options->ntailnode_value,
                                      c->options->atailnode_given, c->options->atailnode_text);
  }
  return present;
}

int32_t reader_head_node_key(NetworkReader* reader) {
  int32_t present = node_key_from(reader, SLOT_HEADNODE);
  if (!present && reader->activity_var_count == 0) key_missing(reader, kHeadMissing);
  return present;
}

void reader_finish_observation(NetworkReader* reader, ActivityRecord* activity) {
  ProjectContext* c = reader->context;
  activity->flags |= ACT_SEEN_IN_INPUT;
  if (c->carried_var_count > 0) carried_vars_capture(c, activity);
  if (is_missing(activity->duration) && !is_missing(c->cur_duration)) {
    activity->duration_given = c->cur_duration;
    activity->duration = c->cur_duration;
  }
  calendar_take(reader, activity);
  if (c->aligndate_var_count > 0 || c->start_finish_vars != 0) {
    activity_read_alignment(c, activity, reader->observation_number);
  }
  if (c->progress_mode || c->options->embedded_mode != 0)
    activity_read_progress(c, activity, reader->observation_number);
  if (c->resource_count > 0) activity_read_requirements(c, activity, reader->observation_number);
  if (baseline_read(c)) activity_read_baseline(c, activity, reader->observation_number);
  if (c->anchor_state >= 0) return;
  if (reader->arc_form) {
    anchor_check_arc(reader);
  } else if (reader->activity_var_count > 0) {
    anchor_check_node(reader);
  }
}

}  // namespace zep

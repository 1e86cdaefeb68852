// Implements the reading of lag texts (see lag_text.h for their form).
//
// Uses only services reached through the service root.
#include "input/lag_text.h"

#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "calendar/calendar_context.h"
#include "calendar/calendar_lookup.h"
#include "input/activity_record.h"
#include "input/duration_limit.h"
#include "input/network_reader.h"
#include "input/project_context.h"

namespace zep {
namespace {

constexpr char kSeparator = '_';
constexpr char kKindTable[] = "FSSSSFFF";  // FS, SS, SF, FF in the order of kKindFlags
constexpr int32_t kKindFlags[] = {LAG_FS, LAG_SS, LAG_SF, LAG_FF};
constexpr int16_t kCharacterIds = 2;
constexpr int32_t kIdBytes = 8;

// The kind named by the first two characters, or 0.
int32_t kind_of(const char* text, int32_t length) {
  if (length < 2) return 0;
  for (int32_t k = 0; k < 4; ++k) {
    if (text[0] == kKindTable[2 * k] && text[1] == kKindTable[2 * k + 1]) return kKindFlags[k];
  }
  return 0;
}

LagText unreadable() { return LagText{LAG_TEXT_BAD, 0, 0.0, 0, 0}; }

// Reads `length` bytes (trailing blanks ignored) as a plain number. False when they are not
// one; a missing value counts as read.
bool read_number(const char* text, int32_t length, double* value) {
  return host_text_to_number(text, text_trimmed_length(text, length), 0, 0, value) == 0;
}

// Looks up the calendar named by the `length` bytes at `id` and puts it into the pending lag.
// False when a numeric id is unreadable. The context's lookup ids are reset afterwards, since
// the observation's own calendar id was read through them.
bool find_lag_calendar(NetworkReader* reader, const char* id, int32_t length) {
  CalendarContext* calendars = reader->calendar_context;
  LagSpec& lag = reader->pending_lag->lag;
  if (calendars->calendar_list == nullptr) {
    lag.calendar = nullptr;
    lag.calendar_index = -1;
    return true;
  }
  if (calendars->id_type == kCharacterIds) {
    text_copy_padded(id, length, calendars->lookup_text, kIdBytes);
  } else if (!read_number(id, length, &calendars->lookup_number)) {
    calendars->lookup_number = MISSING_VALUE;
    return false;
  }
  int32_t index = -1;
  lag.calendar = calendar_lookup(calendars, data_observation(reader->observation_number), &index);
  lag.calendar_index = index;
  calendars->lookup_number = MISSING_VALUE;
  text_copy_padded(nullptr, 0, calendars->lookup_text, kIdBytes);
  return true;
}

void report_bad_lag(NetworkReader* reader) {
  reader->bad_lag_seen = 1;
  if (reader->warnings_on) {
    const PendingLag* pending = reader->pending_lag;
    int32_t length = text_trimmed_length(pending->text, pending->text_length);
    message_issue(reader->lag_message_catalogue, reader->lag_message,
                  {msg_int(reader->observation_number), msg_text_n(pending->text, length)});
  }
}

// The common form, such as "SS_2": a kind in capitals, "_" and a whole number of at most
// kPlainDigits digits, then blanks only. Read here, without the upper-casing, the justifying and
// the host's number reader, which would change nothing in it: the digits are the number
// exactly. False for any other text, which the general reading takes.
constexpr int32_t kPlainDigits = 9;

bool read_plain_form(const char* text, int32_t length, LagText* result) {
  if (length < 4 || text[2] != kSeparator) return false;
  int32_t kind = kind_of(text, 2);
  if (kind == 0) return false;
  int64_t value = 0;
  int32_t at = 3;
  for (; at < length && at < 3 + kPlainDigits && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
  }
  if (at == 3) return false;
  for (int32_t k = at; k < length; ++k) {
    if (text[k] != BLANK) return false;
  }
  *result = LagText{LAG_TEXT_READ, kind, static_cast<double>(value), 0, 0};
  return true;
}

}  // namespace

LagText lag_text_read(char* text, int32_t length) {
  if (text_all_bytes_equal(BLANK, text, length)) return LagText{LAG_TEXT_BLANK, 0, 0.0, 0, 0};
  if (LagText plain{}; read_plain_form(text, length, &plain)) return plain;
  host_text_upcase(text, length);
  int32_t used = text_justify_length(text, length, 'L');  // the text now lies in 0..used-1
  LagText result{LAG_TEXT_READ, LAG_FS, 0.0, 0, 0};
  int32_t separator = 0;  // a leading "_" is FS and the separator itself
  if (text[0] != kSeparator) {
    result.kind = kind_of(text, used);
    if (result.kind == 0) return unreadable();
    separator = text_find_byte(text, used, kSeparator);
    if (separator < 0) return result;  // the kind alone
  }
  int32_t start = separator + 1;
  if (start >= used) return result;  // nothing after the "_"
  int32_t next = text_find_byte(text + start, used - start, kSeparator);
  int32_t duration_length = next < 0 ? used - start : next;
  if (!read_number(text + start, duration_length, &result.lag) || is_missing(result.lag)) return unreadable();
  if (next >= 0) {
    result.calendar_offset = start + next + 1;
    result.calendar_length = text_trimmed_length(text + result.calendar_offset, used - result.calendar_offset);
  }
  return result;
}

void reader_parse_lag(NetworkReader* reader) {
  PendingLag* pending = reader->pending_lag;
  pending->lag_flags = 0;
  pending->lag = LagSpec{0.0, reader->default_lag_calendar, reader->default_lag_calendar_index};
  LagText text = lag_text_read(pending->text, pending->text_length);
  if (text.status == LAG_TEXT_READ && text.calendar_length > 0 &&
      !find_lag_calendar(reader, pending->text + text.calendar_offset, text.calendar_length)) {
    text.status = LAG_TEXT_BAD;
  }
  if (text.status == LAG_TEXT_READ && duration_beyond_limit(text.lag * reader->context->options->intper)) {
    text.status = LAG_TEXT_BAD;  // too large for exact date arithmetic
  }
  if (text.status == LAG_TEXT_BAD) report_bad_lag(reader);
  if (text.status != LAG_TEXT_READ) return;
  if (text.kind == LAG_FS && text.lag == 0.0) return;  // a plain finish-to-start link
  pending->lag_flags = LAG_PRESENT | text.kind;
  pending->lag.lag = text.lag;
  reader->lag_given = 1;
}

}  // namespace zep

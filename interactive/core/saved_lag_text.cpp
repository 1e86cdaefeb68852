// Implements the lag texts of a saved project (see saved_lag_text.h).
#include "interactive/core/saved_lag_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/activity_record.h"
#include "input/link_lags.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/project_document.h"
#include "interactive/core/zq_exit.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

constexpr int32_t kValueWidth = 16;

// Whole numbers smaller than this in magnitude have, sign included, at most 16 characters, so
// host_format_value writes them in 16 columns without decimals as their plain digits.
constexpr double kPlainWholeLimit = 1e15;

std::string trimmed(const char* text, size_t length) {
  std::string s(text, length);
  size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string formatted(double value, int32_t decimals) {
  char buffer[kValueWidth];
  host_format_value(value, kValueWidth, 0, decimals, buffer, kValueWidth);
  return trimmed(buffer, kValueWidth);
}

// The value `text` reads back to as the network input reads a lag, or missing when it does not
// read as a number.
double read_back(const std::string& text) {
  double read = zep::MISSING_VALUE;
  if (host_text_to_number(text.data(), static_cast<int64_t>(text.size()), 0, 0, &read) != 0) return zep::MISSING_VALUE;
  return read;
}

// How far a text read back may lie from a number and still count as the number itself: a few
// units in the last place of the double, which the division by INTPER= and the unit length that
// gave a lag may have moved. The tolerance of time comparisons is far too coarse here: a third of a
// day written as 0.33333 reads back a third of a second short, and every date after it shows it.
bool same_number(double read, double value) {
  return std::fabs(read - value) <= 1e-13 * std::max(1.0, std::fabs(value));
}

// Invariant (2): whole numbers without decimals, others with two or as many more as they need to
// read back as the number; when no text of 16 columns does, the one that reads back closest.
// Lags and numeric calendar ids are written so.
std::string number_text(double value) {
  // a whole number a division left a unit in the last place off (3 lags of a tenth of a day
  // over INTPER=0.1) is written whole too: 3, not 3.00
  if (same_number(std::round(value), value)) return formatted(std::round(value), 0);
  std::string closest = formatted(value, 2);
  double closest_distance = HUGE_VAL;
  for (int32_t decimals = 2; decimals <= kSavedLagMostDecimals; ++decimals) {
    std::string text = formatted(value, decimals);
    double read = read_back(text);
    if (zep::is_missing(read)) continue;
    if (same_number(read, value)) return text;
    if (std::fabs(read - value) < closest_distance) {
      closest_distance = std::fabs(read - value);
      closest = text;
    }
  }
  return closest;
}

// The id of calendar `index` as a lag text names it: a numeric id as its digits (1.5 stays 1.5,
// not the 2 of another calendar), a character id as its characters without trailing blanks.
std::string calendar_id_text(const zep::ProjectContext* c, int32_t index) {
  const zep::IdValue* id = c->calendar_table[index].id;
  if (id == nullptr) return {};
  if (c->calendar.id_type == QOR_VAR_NUMERIC) return number_text(id->number);
  return trimmed(id->text, sizeof id->text);
}

bool has_calendar(const zep::ProjectContext* c, int32_t index) {
  return c->calendar.calendars_on && c->calendar_table != nullptr && index >= 0 && index < c->calendar.calendar_count;
}

const char* type_word(int32_t lag_flags) {
  return (lag_flags & zep::LAG_FS) ? "FS" : (lag_flags & zep::LAG_SS) ? "SS" : (lag_flags & zep::LAG_SF) ? "SF" : "FF";
}

// Invariant (3) bounds every text; the bound only keeps the buffer safe.
void append(SavedLagText* held, const char* chars, size_t count) {
  size_t room = static_cast<size_t>(kSavedLagTextMost - held->length);
  count = std::min(count, room);
  std::memcpy(held->text + held->length, chars, count);
  held->length += static_cast<int32_t>(count);
}

void append(SavedLagText* held, const std::string& text) { append(held, text.data(), text.size()); }

void append(SavedLagText* held, char c) { append(held, &c, 1); }

// A plain whole lag's digits, as number_text formats them; false for any other lag.
bool append_plain_whole(SavedLagText* held, double lag) {
  if (lag != std::floor(lag) || std::fabs(lag) >= kPlainWholeLimit) return false;
  char digits[24];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(lag));
  append(held, digits, static_cast<size_t>(end.ptr - digits));
  return true;
}

}  // namespace

std::string saved_lag_text(const zep::ProjectContext* c, const zep::PrecedenceLink& link, const zep::LagSpec& spec) {
  if ((link.lag_flags & zep::LAG_PRESENT) == 0) return {};
  std::string text = type_word(link.lag_flags);
  // The link keeps its lag in working intervals, the data's value times INTPER= and the unit
  // length; the text gives the data's value.
  double lag = zep::is_missing(spec.lag) ? 0.0 : spec.lag / c->unit_length;
  // Parts are appended: GCC 12 at -O3 warns falsely about "_" + a temporary string.
  // The reader takes the field after the first "_" as the lag, so a zero lag is written as 0
  // when a calendar follows it: FF_0_NIGHT, never FF_NIGHT.
  const bool calendar = has_calendar(c, spec.calendar_index);
  const bool zero = std::fabs(lag) <= c->tolerance;
  if (!zero || calendar) {
    text += '_';
    text += zero ? "0" : number_text(lag / c->options->intper);
  }
  if (calendar) {
    text += '_';
    text += calendar_id_text(c, spec.calendar_index);
  }
  return text;
}

SavedLagCalendars saved_lag_calendars(const zep::ProjectContext* c) {
  SavedLagCalendars calendars;
  for (int32_t index = 0; has_calendar(c, index); ++index) calendars.ids.push_back(calendar_id_text(c, index));
  return calendars;
}

// The same decisions as saved_lag_text, in the same order.
SavedLagText saved_lag_text_held(const SavedLagCalendars& calendars, const zep::ProjectContext* c,
                                 const zep::PrecedenceLink& link, const zep::LagSpec& spec) {
  SavedLagText held{};
  if ((link.lag_flags & zep::LAG_PRESENT) == 0) return held;
  append(&held, type_word(link.lag_flags), 2);
  double lag = zep::is_missing(spec.lag) ? 0.0 : spec.lag / c->unit_length;
  const int32_t index = spec.calendar_index;
  const bool calendar = has_calendar(c, index);
  const bool zero = std::fabs(lag) <= c->tolerance;
  if (!zero || calendar) {
    append(&held, '_');
    if (zero)
      append(&held, '0');
    else if (!append_plain_whole(&held, lag / c->options->intper))
      append(&held, number_text(lag / c->options->intper));
  }
  if (calendar) {
    append(&held, '_');
    append(&held, calendars.ids[static_cast<size_t>(index)]);
  }
  return held;
}

int32_t saved_lag_text_length(const ProjectDocument* document) {
  zep::ProjectContext* c = document->context;
  const SavedLagCalendars calendars = saved_lag_calendars(c);
  int32_t longest = kSavedLagTextLeast;
  for (int32_t l = 1; c->links != nullptr && l <= document->link_count; ++l) {
    const zep::PrecedenceLink* link = zep::link_at(c->links, l, zep::RECORD_READ);
    if (link == nullptr) zq_exit(c, zep::EXIT_INTERNAL);
    longest = std::max(longest, saved_lag_text_held(calendars, c, *link, zep::link_lag(c, *link)).length);
  }
  return longest;
}

}  // namespace zq

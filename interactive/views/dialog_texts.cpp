// Texts of the chart's dialogs (see dialog_texts.h for the invariants).
#include "interactive/views/dialog_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "calendar/calendar_context.h"

namespace zq {

namespace {

std::string trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// A value equal to its floor is printed with no decimals and any other is rounded to two places,
// so 3.0 gives "3", 2.5 gives "2.50" and 2.456 gives "2.46".
std::string whole_or_two_decimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, value == std::floor(value) ? "%.0f" : "%.2f", value);
  return buffer;
}

std::optional<double> read_entry_number(std::string_view text, bool empty_is_zero) {
  std::string number = trimmed(text);
  // An entry that is empty after trimming, or only ".", is not refused: it becomes 0 or the
  // missing value, depending on `empty_is_zero`.
  if (number.empty() || number == ".") return empty_is_zero ? 0.0 : zep::MISSING_VALUE;
  char* end = nullptr;
  double value = std::strtod(number.c_str(), &end);
  // Trailing characters that strtod leaves unread refuse the text, so "2x" gives nothing; "inf"
  // and "nan" parse but are refused by the finiteness check.
  if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string calendar_listed_name(const zep::CalendarContext& calendars, const zep::IdValue* id,
                                 const char* display_name, int32_t index) {
  std::string name;
  // Display names take precedence when the calendars carry names; the name field is read for
  // exactly `calname_length` bytes and then trimmed.
  if (display_name != nullptr && calendars.calname_length > 0) {
    name = trimmed(std::string_view(display_name, static_cast<size_t>(calendars.calname_length)));
  } else if (id != nullptr && calendars.id_type == 1) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", id->number);
    name = buffer;
  } else if (id != nullptr) {
    name = trimmed(std::string_view(id->text, sizeof id->text));
  }
  // A name that trims to nothing falls back on the index, so a listed name is never empty.
  if (!name.empty()) return name;
  return index == 0 ? "Default" : "No Name";
}

bool project_has_calendars(const zep::CalendarContext& calendars) {
  // A calendar list on its own is not enough: a data set must carry calendar ids, or a second
  // calendar must exist.
  return calendars.calendar_list != nullptr && (calendars.id_sources > 0 || calendars.calendar_count > 1);
}

}  // namespace zq

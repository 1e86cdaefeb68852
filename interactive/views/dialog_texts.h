// Texts that the chart's dialogs show and read: numbers with no decimals when whole and two
// otherwise, numbers typed into an entry, and the names under which calendars are listed.
//
// Invariants: a calendar's listed name is never empty ("Default" for calendar index 0, "No
// Name" for any other calendar without a name); a number read from an entry is finite.
// Pure functions over the run's records. Called only on the module thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zep {
struct CalendarContext;
union IdValue;
}  // namespace zep

namespace zq {

// "3" for 3.0, "2.50" for 2.5, "-1.25" for -1.25.
std::string whole_or_two_decimals(double value);

// The number typed into an entry, blanks around it ignored; an empty entry or "." is the
// missing value when `empty_is_zero` is false and 0 otherwise. Nothing when the text is not a
// finite number.
std::optional<double> read_entry_number(std::string_view text, bool empty_is_zero);

// The name a calendar is listed under: its display name when the calendars carry names, else
// its id (the digits of a numeric id, 1.5 as 1.5; the 8 characters otherwise), trimmed.
std::string calendar_listed_name(const zep::CalendarContext& calendars, const zep::IdValue* id,
                                 const char* display_name, int32_t index);

// True when the project has calendars to tell apart: its calendar context lists them and a data
// set carries the calendar id or a calendar besides DEFAULT was made. DEFAULT alone, which every
// project on a day-based interval lists, is not one: each task has it, and its id (0) named on
// a row "Calendar" reads as a calendar the project does not have.
bool project_has_calendars(const zep::CalendarContext& calendars);

}  // namespace zq

// Implements the English names of months and weekdays that the date formats write and the
// date informats read. Months are indexed 1..12, weekdays 0 (Sunday) .. 6 (Saturday), as
// weekday_of_days in civil_date.h gives them.
#pragma once

#include <string_view>

namespace qor::formats {

inline constexpr std::string_view kMonthNames[13] = {"",        "January",  "February", "March",  "April",
                                                     "May",     "June",     "July",     "August", "September",
                                                     "October", "November", "December"};

inline constexpr std::string_view kMonthAbbreviations[13] = {"",    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

inline constexpr std::string_view kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

}  // namespace qor::formats

// Catalogue 187: calendar and holiday messages. Sorted by number; %1.. are the arguments in order.
#include "host/catalogues/catalogue.h"

namespace qor::catalogues {
namespace {

using log::Severity;

// Numbers must stay ascending for the binary search in catalogue_find; 1, 11, 29 and 31 have no
// entry, so looking them up returns null. No text starts with a severity word, since the entry
// carries its severity in its own field. Some messages read as one sentence over several entries:
// 24 ends without a full stop and 25 continues it, and 21 is followed in wording by 22 or 23. A
// text with %1 or %2 needs that many arguments, taken by position; 43 places %1 and %2 side by
// side, so those two arguments are joined with no space between them.
constexpr CatalogueEntry kEntries[] = {
    {2, Severity::Note,
     "The HOLIDAY statement gives neither HOLIDUR= nor HOLIFIN= variables: each holiday lasts one %1."},
    {3, Severity::Warning,
     "There are more HOLIDUR= variables than holiday start variables; the extra ones are ignored."},
    {4, Severity::Warning,
     "There are more HOLIFIN= variables than holiday start variables; the extra ones are ignored."},
    {5, Severity::Error, "The holiday variable %1 has the format %2, which shows no dates or datetimes."},
    {6, Severity::Error,
     "Calendar, work-shift and holiday data need an interval that counts days or work time (DAY, WEEKDAY, WORKDAY, "
     "DTSECOND, DTMINUTE, DTHOUR, DTDAY or DTWRKDAY); INTERVAL=%1 is not one."},
    {7, Severity::Error,
     "The calendar-id variable %1 does not have the same type in every data set that holds it (DATA=, CALENDAR=, "
     "HOLIDATA=): it holds numbers in one and text in another. A CSV column without any value takes the type of the "
     "others; one whose values are all numbers reads as numeric: name the calendars the same way everywhere, or give "
     "that column a sidecar that makes it character."},
    {8, Severity::Warning,
     "The calendar-id variable %1 is %2 bytes long; only the first 8 bytes of an id tell calendars apart (a "
     "letter outside ASCII takes 2 to 4 of them, and one that the eighth byte would cut is left out)."},
    {9, Severity::Warning, "The work-shift data set has no variables or no observations and is not used."},
    {10, Severity::Warning, "The work-shift data set has no numeric variable and is not used."},
    {12, Severity::Error, "Shift %1, observation %2: a time of day must lie from 0 to 86400 seconds (24:00)."},
    {13, Severity::Error,
     "Shift %1, observation %2: each period of a shift must start after the one before ends, and end after it starts."},
    {14, Severity::Warning, "The variable %1 of the calendar data set is %2 and is ignored."},
    {15, Severity::Warning,
     "The calendar data set has no calendar-id variable: its first observation describes the DEFAULT calendar and the "
     "others are ignored."},
    {16, Severity::Warning,
     "Observation %1 of the calendar data set describes the DEFAULT calendar again and is ignored."},
    {17, Severity::Warning,
     "Observation %1 of the calendar data set describes a calendar already described and is ignored."},
    {18, Severity::Warning,
     "%1 in observation %2 of the calendar data set names no shift and is neither WORKDAY nor HOLIDAY; it is ignored."},
    {19, Severity::Warning,
     "The day length of observation %1 of the calendar data set is not above 0 and at most 86400 seconds; it is "
     "ignored."},
    {20, Severity::Warning,
     "Observation %1 names the calendar %2, which does not exist; the DEFAULT calendar is used."},
    {21, Severity::Note, "Some holiday start variables have no HOLIDUR= or HOLIFIN= variable:"},
    {22, Severity::Note, "the holidays they give last one %1."},
    {23, Severity::Note, "%1 of them; the holidays they give last one %2."},
    {24, Severity::Error, "The calendar data set has none of the weekday variables _SUN_ to _SAT_"},
    {25, Severity::Error, "and no D_LENGTH variable, so it describes no calendar."},
    {26, Severity::Warning,
     "HOLIDUR=, HOLIFIN= or HOLINAME= variables were given without holiday start variables and are ignored."},
    {27, Severity::Note,
     "Observation %1 of the calendar data set has a blank calendar id and describes the DEFAULT calendar."},
    {28, Severity::Warning, "WORKDATA= is ignored: with CALTEST a run in days cannot use work shifts."},
    {30, Severity::Note,
     "The holidays are dates, but the run or its calendars count seconds: they are taken as datetimes."},
    {32, Severity::Warning,
     "Both HOLIDUR= and HOLIFIN= were given: a holiday with a finish ends there, one without ends after its duration."},
    {33, Severity::Note, "Shift %1, observation %2: a missing time is taken as the start or the end of the day."},
    {34, Severity::Note, "Shift %1, observation %2: a period without length is dropped."},
    {35, Severity::Warning,
     "Observation %1 of the calendar data set has a blank calendar id, but the DEFAULT calendar is described already; "
     "it is ignored."},
    {36, Severity::Error, "The DEFAULT calendar has no work in its week."},
    {37, Severity::Error, "Calendar %1 has no work in its week."},
    {38, Severity::Error, "Calendar %1 has no work in its week."},
    {39, Severity::Warning,
     "Observation %1 of the holiday data set: the holiday starts after it finishes, so it lasts one interval."},
    {40, Severity::Warning,
     "Observation %1 of the holiday data set: the holiday's duration is not above 0, so it lasts one interval."},
    {41, Severity::Note, "Holidays given without a finish or a duration last one %1."},
    {42, Severity::Warning,
     "Observation %1 of RESOURCEIN= names the calendar %2, which does not exist; the DEFAULT calendar is used."},
    {43, Severity::Warning, "%1%2 names a calendar that does not exist; the DEFAULT calendar is used."},
    {44, Severity::Warning, "The calendar %1 does not exist; the DEFAULT calendar is used."},
};

}  // namespace

// Returns a span over the whole static array, so the span stays valid for the life of the program
// and its size follows the entries listed. Adding a message needs only a new entry in its sorted
// place, since catalogue_find takes its bounds from this span and searches nothing else.
std::span<const CatalogueEntry> catalogue_187() { return kEntries; }

}  // namespace qor::catalogues

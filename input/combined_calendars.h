// Combined calendars (RESCALINTERSECT): an activity whose resources follow calendars other than
// its own is scheduled on the intersection of them all: work only when every calendar of the
// set works, a holiday whenever any of them has one.
//
// Invariants:
//  (1) one CombinedCalendar per distinct set of two or more calendars; activities with the
//      same set share its definition;
//  (2) the list runs by ascending signature (the sum of 2^index over the members), equal
//      signatures by their member lists; sets are told apart by their members, never by the
//      signature alone, since a double cannot hold every sum of powers of two exactly;
//  (3) a combined definition's day patterns are shared with a member, the context's day-off
//      pattern, or new intersections; its holidays are the union of the members', normalised
//      (snapped to the combined week, sorted, merged, accumulated);
//  (4) everything here comes from the work pool and lives until the end of the run.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct ProjectContext;

inline constexpr int32_t COMBINED_CALENDAR_LIMIT = 1024;

struct CombinedCalendar {
  CalendarDefinition* definition;
  double signature;  // sum of 2^index over the members: the sort key of the list
  CombinedCalendar* next;
  int32_t member_count;
  int32_t* members;  // calendar indexes, ascending
};

// Points ActivityRecord.calendar of every activity whose calendar set (its own calendar and
// those of the resources it requests) holds two or more calendars at the combined calendar of
// that set. Does nothing unless the run has several calendars and resources with calendars of
// their own. More than 1024 calendars: message (224, 232) and 1008. A combined week without
// work: message (224, 233) and 1008, or in interactive mode run state 2 and a return with that
// activity's calendar unchanged. Message (224, 260) once when alternates or auxiliaries are in
// play (they are not part of the sets). Ends the run with 1016 without memory, 9999 when a
// record cannot be reached.
void calendar_combine_for_activities(ProjectContext* context);

// The intersection of the `count` member definitions, taken in the order given: the smallest
// day length, each weekday's patterns intersected, the members' holidays united and
// normalised. Null when the combined week has no work. Ends the run with 1016 without memory.
// REQUIRES: count >= 1; the context's calendar off pattern exists.
CalendarDefinition* calendar_definitions_combine(ProjectContext* context, const CalendarDefinition* const* members,
                                                 int32_t count);

}  // namespace zep

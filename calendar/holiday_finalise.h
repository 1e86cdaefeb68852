// Holiday finalisation: turns the holidays read from HOLIDATA= into the form the arithmetic of
// holiday_arithmetic.h reads, and converts calendars built in days when the run is in seconds.
//
// For each calendar: (1) every start is snapped with finish semantics (a start in non-work time
// moves back to the end of the work before it) and every end with start semantics (forward to
// the next work), an end that is still unknown being computed from the start and the duration;
// (2) the holidays are sorted by start (stable: among equal starts the first read stays
// first); (3) overlapping and touching holidays merge, keeping the name of the first; (4) each
// holiday gets the work of the gaps before it. Under CALTEST (`CalendarContext.mode` 2) the two
// snaps are exchanged and only holidays that truly overlap merge.
//
// Invariants after finalisation: the holidays of every calendar are sorted, disjoint and
// accumulated (calendar_context.h invariant 5); holidays whose bounds cannot be computed are
// dropped; the reading lists (`CalendarContext.holiday_durations`) are released.
//
// State: READ -> FINAL [holiday_finalise]; a definition built later (a combined calendar) with
// holidays that have ends: RAW -> FINAL [holiday_normalise].
// Called only on the module thread, once per run (the driver's final calendars stage).
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// Finalises the holidays of every calendar (see above). Also, when the run is in seconds
// (`unit_kind` 2) but the calendars were built in days, turns every whole-day pattern into the
// work-day pattern and the week totals into seconds first.
// REQUIRES: unit_kind, unit_length and interval_code of the context are those of the run.
// Returns 0.
int32_t holiday_finalise(CalendarContext* calendar);

// Snaps, sorts, merges and accumulates the holidays of one definition whose holidays all have
// ends, in normal mode.
void holiday_normalise(CalendarContext* calendar, CalendarDefinition* definition);

}  // namespace zep

// The baseline and variance values of a schedule row: B_START and B_FINISH, taken from the
// activity's baseline dates or, when it has none, from the schedule that SET= (or UPDATE=)
// names; and S_VAR and F_VAR, the work time from the baseline to the schedule that COMPARE=
// names.
//
// Units. B_START and B_FINISH are written in the kind of the baseline variables of DATA= (dates
// or datetimes), which may differ from the run's unit; the variances compare in the run's unit,
// from a base that is the baseline brought to that unit (whole days where the baseline counts
// days).
//
// Invariants:
//  (1) a baseline date given in DATA= is written as given; only a computed one is converted;
//  (2) with SETFINISHMILESTONE (batch), an activity whose baseline comes from a schedule in
//      which it is a finish milestone gets FINMILE_BASELINE;
//  (3) a missing date gives a missing variance.
//
// Called only on the module thread; nothing here fails.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// The baseline variable of DATA= that fixes the kind and format of B_START (finish = false) or
// B_FINISH (true): the variable the baseline is read from (named by the BASELINE statement, else
// the variable of that name); 0 when none is read, and the baseline then follows the run's date
// format.
int32_t schedule_baseline_variable(const ProjectContext* context, bool finish);

// Completes B_START and B_FINISH (already holding the activity's baseline dates, missing when it
// has none) and computes S_VAR and F_VAR with COMPARE=. Reads the other date slots of the row
// (after snapping and inclusive finishes, before any datetime conversion); may set
// FINMILE_BASELINE on `activity`.
void schedule_write_baseline(ProjectContext* context, ActivityRecord* activity, const CalendarDefinition* calendar,
                             HolidayList holidays);

// With dates written as datetimes in a run in days: B_START and B_FINISH that follow the run's
// date format (no baseline variable in DATA=) become datetimes, a finish with work before it
// ending at the last second of its day like the other inclusive finishes.
void schedule_baseline_to_datetimes(ProjectContext* context, const ActivityRecord* activity);

}  // namespace zep

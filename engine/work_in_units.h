// Amounts of work as the schedule data sets write them: floats, resource delays, actual,
// remaining, segment and summary durations, schedule variances and percentages complete, measured
// in interval units on an activity's calendar and written in the run's duration units.
//
// Invariants:
//  (1) where the run's times count seconds (work seconds of a calendar, plain seconds of times
//      of day, or the days of 86,400 seconds fractional WEEK .. YEAR durations count), an
//      amount within the tolerance of a whole number of seconds is written as those seconds
//      in one division, the double nearest to the decimal the planner wrote; only the noise of
//      the binary fractions moves, never more than the tolerance;
//  (2) so is an amount of a run that counts whole days of DAY or WEEKDAY (part-day lags give it
//      parts of days): in seconds of the day; a whole number of days never changes;
//  (3) an amount of such a run that lies between whole seconds (the rule put an instant it was
//      measured from there: a finish after a share of work done, a part of a minute) is written
//      as the fraction of a small denominator within the tolerance of its seconds where there
//      is one (base/simple_fraction.h: 655/528 of a day), else as the fewest decimals within it
//      (base/short_decimal.h: 2.32 minutes), so that the rounding of the instants does not
//      show; a whole number of seconds never takes this way, so (1) and (2) still hold;
//  (4) any other amount is only divided by the unit length (fractional durations) or kept;
//      percentages of whole days in runs that count them are the plain quotient, and those of
//      part days there (progress made a duration fractional) follow (1) to (3) in seconds of the
//      day; missing stays missing.
//
// Called only on the module thread; nothing here fails.
#pragma once

#include "calendar/calendar_context.h"

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// The seconds of time in one interval unit of the run where its times count seconds (the
// interval code after any switch to a finer one); 0 for the runs that count whole days.
double run_unit_seconds(const ProjectContext* context, const CalendarDefinition* calendar);

// `work` (interval units on `calendar`) in duration units, as invariants (1) to (3) say.
double work_in_units(const ProjectContext* context, double work, const CalendarDefinition* calendar);

// `units`, an amount already divided into duration units (an actual duration worked out from
// actual dates), as work_in_units would have written it: whole seconds within the tolerance in
// one division, an amount between them as its fewest decimals (invariant (3)); where the run
// counts no seconds, unchanged.
double units_in_whole_seconds(const ProjectContext* context, double units, const CalendarDefinition* calendar);

// `done` as a percentage of `whole` (both interval units on `calendar`, whole > 0): where both
// are whole seconds within the tolerance, their seconds x 100 divided once (10% of a day shows
// 10, not 10.000000000000002); where the run counts seconds but they are not, done / whole x 100
// as invariant (3) writes it within what the tolerance of the two amounts moves it by (33, not
// 33.000000000021856), and so in seconds of the day where a run in whole days has a part day in
// either amount; otherwise done / whole x 100.
double work_percent(const ProjectContext* context, double done, double whole, const CalendarDefinition* calendar);

// The actual duration (A_DUR) written for `activity`: the one its progress holds, in whole seconds
// as units_in_whole_seconds gives it; where it holds none and the activity is `finished` as the
// writer counts it, its duration in units.
double actual_duration_written(const ProjectContext* context, const ActivityRecord& activity, bool finished);

}  // namespace zep

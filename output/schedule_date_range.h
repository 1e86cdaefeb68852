// The range check of the computed dates before the schedule is written: a date that the date
// formats cannot write (base/date_range.h) never reaches OUT= as a raw number.
//
// Invariant: after schedule_dates_check returns, every early and late date of every activity
// (and, once resource scheduling ran, every scheduled date that the writers write) is missing
// or writable. Otherwise the run has ended with an error (1008) naming the first activity found,
// the date and its value, and no output data set replaces its previous version.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;

// Ends the run through zep_exit with 1008 when a computed date lies outside the writable range:
// the early and late dates after the critical-path pass, or with `scheduled` the
// resource-constrained dates after resource scheduling. Runs without dates (no interval) and
// runs in times of day pass unchecked.
void schedule_dates_check(ProjectContext* context, bool scheduled);

}  // namespace zep

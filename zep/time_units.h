// The time units of a run: which unit all times are in (days, seconds, or seconds of a day),
// which interval measures durations, the work-day length and start, and how output dates are
// displayed. They are settled in three steps of the batch driver:
//
//   BOUND -> SET UP      [time_unit_setup]      after the statement binding: the interval from
//                         INTERVAL= and the kinds of the DATE=/FBDATE= literals and of the
//                         variables' display formats; the work day; the log notes
//   SET UP -> RECONCILED [time_unit_reconcile]  after the calendar set-up: the time-unit kind,
//                         DATE= and FBDATE= in that unit
//   RECONCILED -> FINAL  [time_unit_finalise]   after the network input: switches to seconds
//                         where durations or values need them, output formats and unit
//                         lengths, the step interval of the usage output, availability dates
//                         in the run's unit, durations, requirement durations and lags
//                         rescaled by the unit length
//
// Invariants:
//  (1) value kinds are VALUE_KIND_* (base/value_kind.h); a time kind (3) never meets a date
//      or datetime kind (1, 2) in one run: such a clash ends the run with 1008;
//  (2) the calendar context's day length lies in (0, 86400] and its day start in [0, 86400]
//      once set up; the day block runs exactly once per run;
//  (3) time_unit_finalise runs once per run: it multiplies the durations and lags already
//      read by the unit length, and a second run would do it twice; time_unit_refit moves
//      a final run between the units of whole and of fractional durations, rescaling by the
//      ratio of the two unit lengths, so durations, requirement durations and lags always hold
//      their duration-unit values times the current unit length.
//
// Fatal problems end the run through zep_exit: 1008 for a bad combination, 1020 when a
// variable's attributes cannot be read. Called only on the module thread.
#pragma once

namespace zep {

struct ProjectContext;

// Settles the interval, the value kinds and the work day after the statement binding, and
// notes them in the log.
void time_unit_setup(ProjectContext* context);

// Settles the time-unit kind once the calendar and holiday units are known, and brings DATE=
// and FBDATE= into that unit.
// REQUIRES: time_unit_setup and the calendar set-up ran.
void time_unit_reconcile(ProjectContext* context);

// Settles the final interval, formats and unit lengths after the network input, and rescales
// what has been read (see invariant 3).
// REQUIRES: time_unit_reconcile and the network input ran; called once per run.
void time_unit_finalise(ProjectContext* context);

// True when the interval given is WEEK, MONTH, QTR, YEAR or a DT form of one and some link's
// lag, held in `lag_unit` times its units, has a part of a unit. Calendar steps of such intervals
// would drop that part, so time_unit_finalise counts such a run as one of fractional durations.
bool time_unit_lags_fractional(ProjectContext* context, double lag_unit);

// The interactive procedure, after an edit made the durations fractional or whole again: the
// interval, formats and unit lengths that time_unit_finalise would have settled for such
// durations, with the durations, requirement durations and lags rescaled to them (see
// invariant 3). Only the intervals that count fractional durations in a finer interval of the
// same time unit move (MINUTE, HOUR, WEEK, MONTH, QTR, YEAR and their DT forms); true when
// the units changed. Bounds and dates worked out with the old interval are the caller's.
// REQUIRES: time_unit_finalise ran.
bool time_unit_refit(ProjectContext* context, bool fractional);

}  // namespace zep

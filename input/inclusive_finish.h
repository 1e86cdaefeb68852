// The inclusive finish: how a finish is written and read in a run with an interval.
//
// The engine keeps finishes exclusive: the first instant after the work. Written, and read back
// from data, a finish is inclusive.
//
// Invariants:
//  (1) an inclusive finish is the exclusive one less the finish offset: the last day of work in
//      a run counted in days, the last second of work in a run counted in seconds;
//  (2) in a run counted in days, a finish part way through a day is the instant its work ends
//      in both forms: less a whole day it would name the day before at the same time of day;
//  (3) finish_inclusive and finish_exclusive undo each other; a missing value stays missing;
//  (4) written beside its start, a finish is never before it: in a run counted in seconds or
//      times of day, work shorter than the finish offset (a hundredth of an hour is 36 seconds,
//      a ten-thousandth 0.36) is written finishing at its start, the second it lies in. Whole
//      seconds of work are at least the offset and are written as in (1).
//
// Called only on the module thread; nothing here fails.
#pragma once

#include <cmath>

#include "base/missing_value.h"
#include "input/project_context.h"

namespace zep {

// A time of a run counted in days that lies part way through a day (invariant 2).
inline bool finish_within_day(const ProjectContext* c, double v) {
  return c->time_unit_kind == TIME_UNIT_DAYS && std::fabs(v - std::round(v)) > c->tolerance;
}

// The inclusive finish of an exclusive finish.
inline double finish_inclusive(const ProjectContext* c, double exclusive) {
  return is_missing(exclusive) || finish_within_day(c, exclusive) ? exclusive : exclusive - c->finish_offset;
}

// The exclusive finish of an inclusive finish.
inline double finish_exclusive(const ProjectContext* c, double inclusive) {
  return is_missing(inclusive) || finish_within_day(c, inclusive) ? inclusive : inclusive + c->finish_offset;
}

// The inclusive finish of work from `start` to `exclusive`, never before its start (invariant 4).
inline double finish_inclusive_after(const ProjectContext* c, double start, double exclusive) {
  double inclusive = finish_inclusive(c, exclusive);
  if (c->time_unit_kind == TIME_UNIT_DAYS || is_missing(start) || is_missing(inclusive)) return inclusive;
  return exclusive > start && inclusive < start ? start : inclusive;
}

}  // namespace zep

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
//  (3) finish_inclusive and finish_exclusive undo each other; a missing value stays missing.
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

}  // namespace zep

// Steps across holidays on the holiday work index (holiday_work_index.h): a time plus work and
// the work between two times of a calendar in seconds, looked up in integers where they give the
// holiday walk's results (holiday_arithmetic.cpp) to the bit, and declined elsewhere.
//
// Why they can give the walk's results: the walk follows the rules of the index's work function
// Wh exactly in the arithmetic of real numbers (it measures the work up to the next holiday,
// adds the gaps between holidays and finishes from the holiday reached on the week alone), so
// where its doubles hold their values exactly, or round by less than it can notice, its result
// is the index's. It counts in interval units, each quotient of whole seconds by the unit
// rounded, so:
//  - a duration adds whole seconds exactly and divides once: always the index's;
//  - an addition rounds each quotient and each sum of its gaps. With times, amount and unit
//    whole seconds (the amount times the unit exactly), the work it compares with the amount
//    differs from it by a whole number of seconds over the unit, or not at all, and the rest it
//    adds from the holiday reached is a whole number of seconds, which the week's step snaps to
//    when off by less than the time tolerance. After m gaps the sum is off by at most
//    (m + 3) x (work walked + amount) x 2^-53 seconds; while that product stays within 2^30
//    seconds, the error stays below 2^-22 seconds: far inside the snap, and below the walk's
//    match tolerance in units for every whole unit of at least a second. Beyond that bound (long
//    steps over many holidays) the step is declined and the walk takes it.
//
// Called only on the module thread; nothing here allocates or fails.
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct HolidayDayHints;
struct HolidayWorkIndex;
struct WorkWeekTable;

// What the folded steps read: the calendar's week, its holidays and their index.
struct FoldedSteps {
  const WorkWeekTable* week;      // the calendar's table
  const HolidayDayHints* hints;   // the holidays' day hints, or null
  const HolidayWorkIndex* index;  // the holidays' work index
  HolidayList holidays;           // the list the index was built from
  double unit;                    // seconds of work in one interval unit
};

// Sets *result to a plus `duration` units with `flags` (CALENDAR_START or CALENDAR_FINISH) and
// returns true where the result is the walk's (see above); false otherwise.
bool folded_add(const FoldedSteps& steps, double a, double duration, int32_t flags, double* result);

// Sets *result to the work from a to b in units (negative when b < a) and returns true when a
// and b are whole seconds; false otherwise.
bool folded_duration(const FoldedSteps& steps, double a, double b, double* result);

}  // namespace zep

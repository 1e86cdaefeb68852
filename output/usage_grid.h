// The period grid of RESOURCEOUT=: the time points its rows stand for, from the first date on in
// steps of STEPSIZE= units of the step interval (STEPINT=) on the grid calendar.
//
// A step that is not exact in binary (a tenth or a third of a day) would leave the rounding of
// every addition in the points after it if each point were the one before plus a step: after a
// few hundred tenths of a day the points stand a hair before the whole seconds they mean, are
// written so, and a point due on the last date falls past it. So each point is worked out from
// the first and its index.
//
// Invariants:
//  (1) point 0 is the first date; point k is the first date plus k x STEPSIZE units on the grid
//      calendar, that amount taken at once (usage_grid_offset), so no point carries the
//      rounding of the points before it;
//  (2) where k x STEPSIZE units lie within the tolerance of a whole number of seconds (of work,
//      where the unit counts work), the amount is those seconds in the unit: the double nearest
//      to the decimal the planner means, as calendar_whole_work gives for work amounts;
//  (3) month, quarter and year steps (whole: STEPSIZE= is checked) go on from the point before,
//      as they always have: a day clipped to a shorter month carries on (31 January, 1 March,
//      1 April), and whole months of whole days or seconds carry no rounding;
//  (4) next() hands the points out in order, from point 0 on; point(k) gives the same points
//      out of order.
//
// Called only on the module thread; nothing here allocates or fails (a missing time from the
// calendar arithmetic is handed on as it is).
#pragma once

#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

// k x `step` units of the interval `code` as one amount in those units, whole seconds where it
// lies within the tolerance of them (invariant 2); `calendar` gives the seconds of a unit that
// counts work (null: a day of 86,400 seconds). Codes without seconds (no interval) give k x step.
double usage_grid_offset(int32_t code, double step, int64_t k, const CalendarDefinition* calendar);

// The points of one pass of the period writer.
class UsageGrid {
 public:
  UsageGrid(int32_t code,                        // step interval (STEPINT=)
            double step,                         // STEPSIZE=, in units of the step interval
            double first,                        // point 0
            const CalendarDefinition* calendar,  // spaces the grid; null: plain arithmetic
            HolidayList holidays);               // the calendar's holidays (may be empty)

  // The next point: point 0 on the first call, then points 1, 2, ...
  double next();

  // Point k (k >= 0), as next() gives it. Month steps walk k steps from the first (invariant
  // 3); every other step costs one addition on the calendar.
  double point(int64_t k) const;

 private:
  int32_t code_;
  double step_;
  double first_;
  const CalendarDefinition* calendar_;
  HolidayList holidays_;
  int64_t index_ = 0;    // index of the point the next call gives
  double previous_ = 0;  // the point given last (read by month steps only)

  double one_step_on(double t) const;  // t plus one step (month steps)
};

}  // namespace zep

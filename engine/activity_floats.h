// The floats of an activity as the schedule data set shows them: total float, the work time from
// its early finish to its late finish, and free float, the work time from its early finish to
// the latest finish that keeps every successor's early schedule (the free-float bound).
//
// The bound starts at the late finish and is lowered by each successor link: a plain link by
// the successor's early start, a link with a lag by the engine's lag rule
// (lag_free_float_bound), which also sees the activity's requirement schedules when it has them.
//
// An activity described by many observations has one OUT= row per observation; the bound walks
// all of its successor links, so while ProjectContext.free_float_bound_table is set the bound is
// worked out once per activity and read from the table for its other rows.
//
// Times are the record's, exclusive finishes included; work time is measured in interval units
// on the calendar passed in. The values needed of a record are copied as it is read, so no element
// address is held while another record is fetched. Uses only services reached through the service root. Called
// only on the module thread.
#pragma once

#include <bit>
#include <cstdint>

#include "calendar/calendar_context.h"

namespace zep {

struct ProjectContext;

// The entry of an activity whose bound is not worked out yet: a NaN that no computation gives
// (the bound of an activity may itself be missing).
inline constexpr uint64_t kFreeFloatBoundUnknownBits = 0x7FF8F1EEF1EEF1EEull;
inline const double kFreeFloatBoundUnknown = std::bit_cast<double>(kFreeFloatBoundUnknownBits);

// Stores total float and free float of activity `activity` in ProjectContext.out_values (T_FLOAT,
// F_FLOAT) in duration units as work_in_units (engine/work_in_units.h) gives them, unsnapped;
// returns the free float. Ends the run through zep_exit with 9999 when a record or link cannot be
// fetched.
// REQUIRES: 1 <= activity <= the activity record count; the schedule is computed.
double activity_compute_floats(ProjectContext* context, int32_t activity, const CalendarDefinition* calendar,
                               HolidayList holidays);

// Sets ProjectContext.early_start_table to the early starts of activities 1..count in one
// array, which the floats read for every successor link instead of the successors' records
// (which lie anywhere in the record array, a cache miss each). Leaves it null when the records
// are not all in memory or the work pool cannot spare the array: the floats then read the
// records. The table is a copy: records must keep their early starts until it is released.
// REQUIRES: every successor of an activity whose floats are computed meanwhile lies in 1..count.
void early_start_table_set(ProjectContext* context, int32_t count);

// Frees the table of early_start_table_set, if any, and clears ProjectContext.early_start_table.
void early_start_table_release(ProjectContext* context);

}  // namespace zep

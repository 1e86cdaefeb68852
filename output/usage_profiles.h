// The resource usage profiles of RESOURCEOUT=: one list of activity intervals per schedule
// (early, late, resource-constrained), the pass mode of the output, and the copy of the
// availability profile taken before resource-constrained scheduling changes it. The lists are
// gathered here while the schedules exist; usage_data_set.h sorts them and settles the period
// grid, usage_period_writer.h writes the rows.
//
// Invariants:
//  (1) element i of a freshly built list holds the interval of activity record i; element 0
//      becomes a sentinel (-DBL_MAX, -DBL_MAX) once the list is prepared, and after the sort
//      elements 1..count run by ascending start;
//  (2) at most one of the three pass-mode switches is on;
//  (3) the kind bits USAGE_* mark both a list and, in ResourceSchedBlock.usage_flags, which of
//      an activity's intervals are active while rows are written; a used-up list has kind 0;
//  (4) the state lives in the caller's frame from stage 1 to the end of the run; the list
//      headers come from the work pool, the interval arrays are windowed arrays that spill,
//      their windows half of what is left of the memory figure but never fewer than 256
//      elements (or the array's size), so that a figure used up by the work areas slows the
//      output down without ending it.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/windowed_array.h"
#include "calendar/calendar_context.h"

namespace zep {

struct ProjectContext;

// Kinds of interval lists and of active intervals.
inline constexpr int32_t USAGE_EARLY = 1;
inline constexpr int32_t USAGE_LATE = 2;
inline constexpr int32_t USAGE_RCS = 4;

// The stages of usage_collect_intervals.
inline constexpr int32_t USAGE_STAGE_BEFORE_RCS = 1;
inline constexpr int32_t USAGE_STAGE_AFTER_RCS = 2;
inline constexpr int32_t USAGE_STAGE_SECOND_PASS = 3;

struct UsageInterval {
  double start;      // start of the activity in the profile's schedule
  double finish;     // its finish in that schedule
  int32_t activity;  // activity record number, set when the list is prepared
};

inline constexpr int32_t USAGE_INTERVAL_SIZE = 24;
static_assert(sizeof(UsageInterval) == USAGE_INTERVAL_SIZE);

struct UsageIntervalList {
  double next_start;         // earliest start not yet taken (DBL_MAX when none is left)
  double last_finish;        // latest finish of the list
  double* values;            // the profile's value slots, one per resource
  int32_t cursor;            // index of the next interval to take
  int32_t count;             // index of the last element
  WindowedArray* intervals;  // UsageInterval elements 0..count
  int32_t kind;              // USAGE_*; 0 once the list is used up
};

// One activity with an active interval while rows are written.
struct UsageActiveEntry {
  int32_t activity;
  double early_start;
  double early_finish;
  double late_start;
  double late_finish;
  double rcs_start;
  double rcs_finish;
  int32_t next;  // next entry of the active or the free list; -1 ends it
};

struct UsageOutputState {
  int32_t active_head;       // first active entry (-1 none)
  double period_end;         // current grid point
  double next_end;           // the grid point after it
  double period_start;       // the grid point before it
  double first_date;         // first grid point
  double last_date;          // last grid point
  UsageIntervalList* early;  // ESS list, or null
  UsageIntervalList* late;   // LSS list, or null
  UsageIntervalList* rcs;    // resource-constrained list (RCS and AVL), or null
  double next_pending;       // smallest next_start of the lists
  double tolerance;          // TIME_TOLERANCE x finish offset
  double* avl_values;        // value slots of the AVL variables
  double* consumed_values;   // consumption so far of each consumable (constrained schedule)
  double* ess_values;
  double* lss_values;
  double* rcs_values;
  const CalendarDefinition* calendar;      // spaces the period grid (null: plain arithmetic)
  HolidayList holidays;                    // its holidays
  const CalendarDefinition* out_calendar;  // output calendar as selected
  uint8_t out_calendar_settled;            // out_calendar was chosen (once per run)
  int32_t free_head;                       // first free active entry (-1 none)
  WindowedArray* active;                   // UsageActiveEntry elements
  WindowedArray* snapshot;                 // the availability copy (AvailabilityPoint elements)
  uint8_t rate_mode;                       // rates at each grid point
  uint8_t cumulative_mode;                 // consumable usage accumulates from period to period
  uint8_t amount_mode;                     // amounts used within each period
};

// Stage 1 (after the critical-path passes, only with RESOURCEOUT=): clears the state, makes
// the list headers of the profiles asked for, takes the availability copy when AVL (or RCS with
// APPENDUSAGE) needs it, and builds the early and late lists. Stage 2 (after resource-
// constrained scheduling, always): builds the resource-constrained list and sets the pass mode.
// Stage 3 (APPENDUSAGE, before the second pass): amount mode, "RES_USED", and every list built
// afresh. Ends the run through zep_exit: 1016 without memory, else the code of a failing
// windowed-array operation.
void usage_collect_intervals(ProjectContext* context, UsageOutputState* state, int32_t stage);

// Fills ProjectContext.avail_snapshot with a copy of ProjectContext.avail_points; nothing for
// an empty availability array. Ends the run like usage_collect_intervals.
void availability_snapshot(ProjectContext* context);

// Creates a windowed array for `elements` elements of `element_size` bytes, its window capped
// at half of the memory the host grants (as many whole elements as fit) but no smaller than
// invariant (4) keeps it; with NOUTIL it grows in memory by min(elements in the window, 100).
// Ends the run with the code of a failing creation.
WindowedArray* usage_array_create(ProjectContext* context, int64_t elements, int32_t element_size);

}  // namespace zep

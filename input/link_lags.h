// The lags of precedence links. A link's lag (value, calendar and calendar index) lies in the
// lag array (ProjectContext.link_lags) at the link's lag_slot rather than in the link itself:
// most links have no lag, and a link without it is 24 bytes instead of 48.
//
// Invariants:
//  (1) a link whose lag_slot is 0 has a zero lag on no calendar (LagSpec{}), as a zero-filled
//      link had; lag_flags alone say whether a lag counts, as before;
//  (2) a slot belongs to one link: link_set_lag gives a link without a slot a new one, so
//      changing one link's lag changes no other's; a link made as a copy of another (same
//      lag_slot) must take its lag through link_set_lag after its lag_slot is cleared;
//  (3) slots are appended and never freed, like the links; index 0 of the lag array is reserved;
//  (4) the lag array is a windowed array of its own: reaching a lag moves no window of the
//      activity or link arrays, so a link address stays valid across these calls.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/cache_prefetch.h"
#include "base/windowed_array.h"
#include "input/activity_record.h"
#include "input/project_context.h"

namespace zep {

// The lag in slot `slot` when the lag array's window does not hold it (or the array is missing):
// moves the window. Ends the run with 9999 when the slot cannot be reached.
LagSpec link_lag_outside_window(const ProjectContext* context, int32_t slot);

// The lag of `link` (invariant (1)). Ends the run with 9999 when its slot cannot be reached.
// Reading a lag changes no value of the context; only the lag array's window may move. Inline:
// the passes read the lag of every lagged link in each sweep.
inline LagSpec link_lag(const ProjectContext* context, const PrecedenceLink& link) {
  if (link.lag_slot == 0) return LagSpec{};
  if (const void* lag = windowed_array_in_window(context->link_lags, link.lag_slot)) {
    return *static_cast<const LagSpec*>(lag);
  }
  return link_lag_outside_window(context, link.lag_slot);
}

// Starts loading the lag of `link` (the lag array is `lags`) when it has one in the window: the
// sweeps and the floats reach lags in network order, anywhere in the array. A hint never moves
// the window.
inline void prefetch_link_lag(const WindowedArray* lags, const PrecedenceLink& link) {
  if (link.lag_slot == 0 || lags == nullptr) return;
  if (const void* lag = windowed_array_in_window(lags, link.lag_slot)) prefetch_line(lag);
}

// Sets the lag of `link` (an element of the link array, or a copy that is written back),
// giving it a slot when it has none. Returns 0, or 9999 when the lag array is missing or its
// slot cannot be reached or appended.
int32_t link_set_lag(ProjectContext* context, PrecedenceLink* link, const LagSpec& lag);

// Creates the lag array with a window of `elements` lags, growing by `growth_step` with NOUTIL
// (input/run_arrays.h), its reserved slot 0 appended. Returns 0, or run_array_create's error.
int32_t link_lags_create(ProjectContext* context, int64_t elements, int64_t growth_step);

}  // namespace zep

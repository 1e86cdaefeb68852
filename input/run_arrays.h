// The windowed arrays of a run: how large a window each takes of the memory the procedure pool
// has, and how it grows when NOUTIL keeps it in memory instead of spilling it.
//
// Invariants:
//  (1) a window holds at least one element and never more than an int32 counts of its bytes;
//  (2) with NOUTIL an array grows in memory by the growth step its caller names (at least one
//      element, at most what an int32 counts) instead of spilling;
//  (3) an array that cannot be had ends the run with 1016, its size told to the host.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/windowed_array.h"

namespace zep {

struct ProjectContext;

// Elements of a window: `wanted`, or as many as `memory_share` (0 to 1) of the procedure pool's
// available memory holds when that is fewer; 0 when not one element fits.
int64_t run_array_window(int64_t wanted, int32_t element_size, double memory_share);

// Creates *array with a window of `elements` elements of `element_size` bytes; with NOUTIL it
// grows in memory by `growth_step` elements at a time. Returns EXIT_OK, or
// EXIT_NO_MEMORY when no window can be had (the size told to the host), or the status of a
// failed creation.
int32_t run_array_create(ProjectContext* context, WindowedArray** array, int64_t elements, int32_t element_size,
                         int64_t growth_step);

// run_array_create, ending the run through zep_exit when it fails.
void run_array_make(ProjectContext* context, WindowedArray** array, int64_t elements, int32_t element_size,
                    int64_t growth_step);

}  // namespace zep

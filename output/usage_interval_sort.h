// Sorting an interval list of the usage output by start.
//
// A list held in memory is sorted in place by the host. A list that spilled is sorted by the
// host's external sort straight from its spill file, within the memory of the array's window:
// the sorted records come back in a new utility file, which becomes the array's spill file, so
// no list needs to fit in memory.
//
// Invariants: the sort is stable, missing starts go last, and element 0 (the sentinel, start
// -DBL_MAX) stays first.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "base/windowed_array.h"

namespace zep {

// Sorts elements 0..count of `intervals` (UsageInterval elements) by ascending start. Returns 0;
// 1016 when the host has no memory for the sort; 1020 when a spill file fails; 9999 when the
// host refuses the sort. A failure of the external sort is also explained in the log by the host.
int32_t usage_intervals_sort(WindowedArray* intervals);

}  // namespace zep

// The external sort of family 9 (host_sort_run): how a memory figure is shared out.
//
// Records that fit the figure are sorted in memory in one piece (a record there costs twice
// its bytes and two 8-byte record numbers; at least three records are always allowed). Otherwise the records are cut
// into runs of as many records as the figure holds, each run sorted in memory and written to a
// scratch utility file; then groups of at most `fan_in` runs are merged, each input and the
// output read and written through a buffer of `buffer_records` records, pass after pass until
// one group is left, which is merged straight into the target.
//
// Invariants: records >= 3, 2 <= fan_in < records, buffer_records >= 1, and
// (fan_in + 1) * buffer_records <= records: a merge holds no more records than a run.
#pragma once

#include <cstdint>

namespace qor::util {

struct SortPlan {
  int64_t records;         // records sorted in memory at once (the length of a run)
  int32_t fan_in;          // runs merged together
  int64_t buffer_records;  // records buffered per merge input and for the output
};

// The plan for records of `record_length` bytes (at least 1) within `memory` bytes.
SortPlan plan_sort(int32_t record_length, int64_t memory);

}  // namespace qor::util

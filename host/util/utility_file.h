// Implements utility files: scratch files private to one procedure step, read and written at
// 64-bit byte offsets, deleted when closed (they have no name from the moment they exist).
//
// Invariants:
//  (1) a file is open from host_util_open to host_util_close; a write that failed makes the
//      file refuse every later read and write (the first error is the one reported);
//  (2) files a step leaves open are closed when the step ends (`release_step_utility_files`).
#pragma once

#include <cstdint>

struct QorUtilFile {
  int descriptor = -1;     // the open file
  int64_t owner_step = 0;  // step that opened it
  int32_t error = 0;       // first failure, sticky
  bool quiet = false;      // a cache: its writer goes on without it, so a failed write is not logged
};

namespace qor::util {

// Closes every utility file that `step` left open; returns how many there were.
int release_step_utility_files(int64_t step);

// Number of utility files open now.
int open_utility_files();

// Bytes written to utility files since the process started (benchmarks report it).
int64_t utility_bytes_written();

}  // namespace qor::util

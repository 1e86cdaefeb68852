// Implements the sort of a usage interval list (see usage_interval_sort.h).
#include "output/usage_interval_sort.h"

#include <algorithm>

#include "base/exit_codes.h"
#include "output/usage_profiles.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kStartKey = -2;  // the host's key: a double at the start of each record

int32_t sort_status(int32_t host_status) {
  switch (host_status) {
    case QOR_SORT_OK: return EXIT_OK;
    case QOR_SORT_NO_MEMORY: return EXIT_NO_MEMORY;
    case QOR_SORT_UTILITY_FILE: return EXIT_IO;
    default: return EXIT_INTERNAL;
  }
}

int32_t sort_resident(WindowedArray* a) {
  return sort_status(host_sort_array(a->buffer, USAGE_INTERVAL_SIZE, a->count + 1, kStartKey, 0, nullptr));
}

// The request for the whole spill file of `a`, ordered by start (missing starts last), within
// the memory of the window.
QorSortRequest start_request(const WindowedArray* a) {
  QorSortRequest request{};
  request.source = a->spill_file;
  request.record_count = static_cast<int64_t>(a->count) + 1;
  request.record_length = USAGE_INTERVAL_SIZE;
  request.flags = QOR_SORT_NEW_FILE;
  request.key_offset = 0;
  request.key_length = sizeof(double);
  request.key_type = QOR_SORT_KEY_NUMERIC;
  request.memory = static_cast<int64_t>(a->capacity) * USAGE_INTERVAL_SIZE;
  return request;
}

// Writes the window back, sorts the spill file into a new one, makes that the array's spill
// file and loads the first window after the sentinel.
int32_t sort_spilled(WindowedArray* a) {
  int32_t rc = windowed_array_flush(a);
  if (rc != EXIT_OK) return rc;
  QorSortRequest request = start_request(a);
  int32_t status = host_sort_run(&request);
  if (status != QOR_SORT_OK) {
    host_status_report(nullptr, status);
    return sort_status(status);
  }
  host_util_close(a->spill_file, 0);  // the unsorted records are not needed whatever the close says
  a->spill_file = request.result;
  return windowed_array_load(a, 1, std::min(a->capacity, a->count));
}

}  // namespace

int32_t usage_intervals_sort(WindowedArray* intervals) {
  if (intervals->count < 1) return EXIT_OK;
  if ((intervals->flags & WA_RESIDENT) != 0) return sort_resident(intervals);
  return sort_spilled(intervals);
}

}  // namespace zep

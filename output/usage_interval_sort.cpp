// Implements the sort of a usage interval list (see usage_interval_sort.h).
#include "output/usage_interval_sort.h"

#include <algorithm>

#include "frame/exit_codes.h"
#include "frame/missing_value.h"
#include "output/usage_profiles.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kStartKey = -2;  // the host's key: a double at the start of each record

int32_t sort_status(int32_t host_status) {
  if (host_status == 0) return EXIT_OK;
  return host_status == -1 ? EXIT_NO_MEMORY : EXIT_INTERNAL;
}

int32_t sort_resident(WindowedArray* a) {
  return sort_status(host_sort_array(a->buffer, USAGE_INTERVAL_SIZE, a->count + 1, kStartKey, 0, nullptr));
}

// Sorts each window-sized run of the array in place.
int32_t sort_runs(WindowedArray* a, int32_t run) {
  for (int32_t first = 0; first <= a->count; first += run) {
    int32_t last = std::min(a->count, first + run - 1);
    int32_t rc = windowed_array_load(a, first, last);
    if (rc != EXIT_OK) return rc;
    rc = sort_status(host_sort_array(a->buffer, USAGE_INTERVAL_SIZE, last - first + 1, kStartKey, 0, nullptr));
    if (rc != EXIT_OK) return rc;
    a->flags |= WA_DIRTY;
  }
  return windowed_array_flush(a);
}

// Whether `a` sorts after `b`: by start, missing starts last (as the host's key orders them).
bool sorts_after(const UsageInterval& a, const UsageInterval& b) {
  bool a_missing = is_missing(a.start);
  bool b_missing = is_missing(b.start);
  if (a_missing || b_missing) return a_missing && !b_missing;
  return a.start > b.start;
}

bool read_interval(WindowedArray* a, int32_t index, UsageInterval* out) {
  auto* element = static_cast<UsageInterval*>(windowed_array_get(a, index, WA_READ));
  if (element == nullptr) return false;
  *out = *element;
  return true;
}

// Merges the sorted runs [lo, mid) and [mid, hi) of `from` into the same places of `to`; on
// equal starts the left run goes first, which keeps the sort stable.
int32_t merge_runs(WindowedArray* from, WindowedArray* to, int32_t lo, int32_t mid, int32_t hi) {
  int32_t i = lo;
  int32_t j = mid;
  UsageInterval left{};
  UsageInterval right{};
  for (int32_t k = lo; k < hi; ++k) {
    if (i < mid && !read_interval(from, i, &left)) return EXIT_INTERNAL;
    if (j < hi && !read_interval(from, j, &right)) return EXIT_INTERNAL;
    bool take_left = j >= hi || (i < mid && !sorts_after(left, right));
    auto* target = static_cast<UsageInterval*>(windowed_array_get(to, k, WA_READ | WA_MODIFY | WA_SEQUENTIAL));
    if (target == nullptr) return EXIT_INTERNAL;
    *target = take_left ? left : right;
    if (take_left) ++i;
    else ++j;
  }
  return EXIT_OK;
}

int32_t merge_pass(WindowedArray* from, WindowedArray* to, int32_t width) {
  int32_t n = from->count + 1;
  for (int32_t lo = 0; lo < n; lo += 2 * width) {
    int32_t mid = std::min(n, lo + width);
    int32_t hi = std::min(n, lo + 2 * width);
    int32_t rc = merge_runs(from, to, lo, mid, hi);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// Bottom-up merge of the window-sized runs; the result is copied back when it ends up in the
// scratch array.
int32_t merge_all(WindowedArray* a, WindowedArray* scratch, int32_t run) {
  WindowedArray* from = a;
  WindowedArray* to = scratch;
  for (int64_t width = run; width < static_cast<int64_t>(a->count) + 1; width *= 2) {
    int32_t rc = merge_pass(from, to, static_cast<int32_t>(width));
    if (rc != EXIT_OK) return rc;
    std::swap(from, to);
  }
  if (from == a) return EXIT_OK;
  return windowed_array_copy_field(scratch, a, USAGE_INTERVAL_SIZE, 0, 0, a->count);
}

int32_t sort_spilled(WindowedArray* a) {
  int32_t run = a->capacity;
  int32_t rc = sort_runs(a, run);
  if (rc != EXIT_OK || a->count < run) return rc;
  int64_t budget = static_cast<int64_t>(a->capacity) * USAGE_INTERVAL_SIZE;
  WindowedArray* scratch = nullptr;
  rc = windowed_array_create(&scratch, &budget, USAGE_INTERVAL_SIZE);
  if (rc != EXIT_OK) return rc;
  rc = windowed_array_fill_field(scratch, a->count, nullptr, 0, 0);
  if (rc == EXIT_OK) rc = merge_all(a, scratch, run);
  int32_t destroyed = windowed_array_destroy(&scratch);
  return rc != EXIT_OK ? rc : destroyed;
}

}  // namespace

int32_t usage_intervals_sort(WindowedArray* intervals) {
  if (intervals->count < 1) return EXIT_OK;
  if ((intervals->flags & WA_RESIDENT) != 0) return sort_resident(intervals);
  return sort_spilled(intervals);
}

}  // namespace zep

// The sort of a usage interval list: held in memory and spilled over windows of several sizes,
// against a stable sort of the same intervals (missing starts last); a spill-file failure
// reported as such; a failure of the host's external sort explained and mapped to an exit code.
#include "output/usage_interval_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "output/usage_profiles.h"
#include "tests/base/step_pools.h"

namespace zep {
namespace {

class UsageIntervalSort : public test::StepPools {
 protected:
  void TearDown() override {
    if (array != nullptr) windowed_array_destroy(&array);
    StepPools::TearDown();
  }

  // The sentinel, then n intervals whose starts repeat (so stability shows) in a scrambled order;
  // every sixth start is missing.
  static std::vector<UsageInterval> intervals(int32_t n) {
    std::vector<UsageInterval> list{{-DBL_MAX, -DBL_MAX, 0}};
    for (int32_t i = 1; i <= n; ++i) {
      double start = i % 6 == 0 ? MISSING_VALUE : static_cast<double>((i * 7) % 5);
      list.push_back({start, static_cast<double>(i), i});
    }
    return list;
  }

  // An array of window `capacity` holding `list`; it spills when the list exceeds the window.
  void fill(const std::vector<UsageInterval>& list, int32_t capacity) {
    int64_t budget = static_cast<int64_t>(capacity) * USAGE_INTERVAL_SIZE;
    ASSERT_EQ(windowed_array_create(&array, &budget, USAGE_INTERVAL_SIZE), EXIT_OK);
    for (const UsageInterval& interval : list) {
      auto* element = static_cast<UsageInterval*>(windowed_array_append(array, WA_READ | WA_MODIFY | WA_SEQUENTIAL));
      ASSERT_NE(element, nullptr);
      *element = interval;
    }
  }

  std::vector<int32_t> activities() {
    std::vector<int32_t> order;
    for (int32_t i = 0; i <= array->count; ++i)
      order.push_back(static_cast<UsageInterval*>(windowed_array_get(array, i, WA_READ))->activity);
    return order;
  }

  WindowedArray* array = nullptr;
};

TEST_F(UsageIntervalSort, SortsByStartMissingLastKeepingTheOrderOfEqualStarts) {
  struct Case {
    const char* name;
    int32_t n;
    int32_t capacity;
  };
  const Case cases[] = {
      {"the sentinel alone", 0, 4},
      {"one interval: the sentinel, then it", 1, 4},
      {"held in memory", 12, 16},
      {"spilled over windows of four", 17, 4},
      {"spilled over an odd number of runs", 33, 5},
      {"spilled, the last window holding one", 12, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UsageInterval> list = intervals(c.n);
    fill(list, c.capacity);
    ASSERT_EQ(usage_intervals_sort(array), EXIT_OK);
    std::stable_sort(list.begin(), list.end(), [](const UsageInterval& a, const UsageInterval& b) {
      if (is_missing(a.start) || is_missing(b.start)) return !is_missing(a.start) && is_missing(b.start);
      return a.start < b.start;
    });
    std::vector<int32_t> expected;
    for (const UsageInterval& interval : list) expected.push_back(interval.activity);
    EXPECT_EQ(activities(), expected);
    windowed_array_destroy(&array);
  }
}

TEST_F(UsageIntervalSort, ASpillFileFailureIsReported) {
  fill(intervals(17), 4);
  host.util_writes_before_failure = 0;
  EXPECT_EQ(usage_intervals_sort(array), EXIT_IO);
}

TEST_F(UsageIntervalSort, AFailedExternalSortIsExplainedAndLeavesTheListAsItWas) {
  struct Case {
    int32_t host_status;
    int32_t exit_code;
  };
  const Case cases[] = {
      {QOR_SORT_NO_MEMORY, EXIT_NO_MEMORY},
      {QOR_SORT_UTILITY_FILE, EXIT_IO},
      {QOR_SORT_BAD_REQUEST, EXIT_INTERNAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_status);
    std::vector<UsageInterval> list = intervals(17);
    fill(list, 4);
    host.hooks.host_sort_run = [&](QorSortRequest*) { return c.host_status; };
    host.calls.clear();
    EXPECT_EQ(usage_intervals_sort(array), c.exit_code);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_status_report"), 1);
    std::vector<int32_t> unsorted;
    for (const UsageInterval& interval : list) unsorted.push_back(interval.activity);
    EXPECT_EQ(activities(), unsorted);
    windowed_array_destroy(&array);
  }
}

}  // namespace
}  // namespace zep

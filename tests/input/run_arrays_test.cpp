// Tests of the windowed arrays of a run against the fake host: the window each share of the
// available memory gives, the failure that reports the size it could not have, and the growth
// step with NOUTIL.
#include "input/run_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/exit_codes.h"
#include "input/project_context.h"
#include "input/run_options_edit.h"
#include "qor/host_calls.h"
#include "tests/support/fake_host.h"

namespace zep {
namespace {

class RunArrays : public ::testing::Test {
 protected:
  void SetUp() override {
    host.root().main_pool = host_pool_create(0, 1024, 2);
    host.root().procedure_pool = host_pool_create(0, 1024, 2);
    // The hook reads the member memory each time it is called, so a test sets the figure by
    // assigning memory before the call. It starts at 1 GiB.
    host.hooks.host_memory_available = [this](MemoryPool*) { return memory; };
    context = std::make_unique<ProjectContext>();
    project_context_set_defaults(context.get());
  }
  void TearDown() override {
    if (array != nullptr) windowed_array_destroy(&array);
    host_pool_destroy(host.root().main_pool);
    host_pool_destroy(host.root().procedure_pool);
  }

  qor::test::FakeHost host;
  int64_t memory = int64_t{1} << 30;
  std::unique_ptr<ProjectContext> context;
  WindowedArray* array = nullptr;
};

TEST_F(RunArrays, WindowIsWhatIsWantedWithinTheShareOfMemory) {
  struct Case {
    const char* what;
    int64_t memory;
    int64_t wanted;
    int32_t element_size;
    double share;
    int64_t window;
  };
  // The window is the share of memory divided by the element size, rounded down and capped at
  // wanted. For example, 0.9 × 1000 = 900 bytes, and 900 / 16 = 56.25, which gives 56. A memory
  // figure of -1, or a share smaller than one element, gives 0. The last case caps the window at
  // INT32_MAX / 8, because an int32 counts the window's bytes.
  const Case cases[] = {
      {"all fit", int64_t{1} << 30, 10, 8, 0.5, 10},
      {"half of 800 bytes holds 50", 800, 1000, 8, 0.5, 50},
      {"a quarter holds 25", 800, 1000, 8, 0.25, 25},
      {"90 % of 1000 bytes holds 56 of 16", 1000, 1000, 16, 0.9, 56},
      {"not one element fits", 8, 5, 16, 0.5, 0},
      {"no memory figure", -1, 5, 8, 0.5, 0},
      {"an int32 counts the window's bytes", int64_t{1} << 40, int64_t{1} << 40, 8, 1.0, INT32_MAX / 8},
  };
  for (const Case& c : cases) {
    memory = c.memory;
    EXPECT_EQ(run_array_window(c.wanted, c.element_size, c.share), c.window) << c.what;
  }
}

TEST_F(RunArrays, NoWindowReportsTheElementSize) {
  // Asking for 0 elements of 24 bytes gives no window. The call fails with EXIT_NO_MEMORY, leaves
  // array null and reports the element size, not a byte count, to the host.
  EXPECT_EQ(run_array_create(context.get(), &array, 0, 24, 1), EXIT_NO_MEMORY);
  EXPECT_EQ(array, nullptr);
  ASSERT_EQ(host.memory_failure_reports.size(), 1u);
  EXPECT_EQ(host.memory_failure_reports[0], 24);
}

TEST_F(RunArrays, GrowsInMemoryByTheCallersStepOnlyWithNoutil) {
  struct Case {
    const char* what;
    uint8_t noutil;
    int64_t growth_step;
    int32_t grow_in_memory;
    int32_t grow_increment;
  };
  // Without NOUTIL the array does not grow in memory and the increment stays 0. With NOUTIL the
  // step is clamped between 1 and INT32_MAX.
  const Case cases[] = {
      {"spills without NOUTIL", 0, 100, 0, 0},
      {"the step with NOUTIL", 1, 100, 1, 100},
      {"at least one element", 1, 0, 1, 1},
      {"at most what an int32 counts", 1, int64_t{1} << 40, 1, INT32_MAX},
  };
  for (const Case& c : cases) {
    // NOUTIL is set on the context before each create, because run_array_create reads it from
    // there.
    zep::run_options_edit(*context).noutil = c.noutil;
    ASSERT_EQ(run_array_create(context.get(), &array, 10, 8, c.growth_step), EXIT_OK) << c.what;
    EXPECT_EQ(array->capacity, 10) << c.what;
    EXPECT_EQ(array->grow_in_memory, c.grow_in_memory) << c.what;
    EXPECT_EQ(array->grow_increment, c.grow_increment) << c.what;
    // Each case's array is destroyed before the next create reuses the pointer.
    windowed_array_destroy(&array);
  }
}

}  // namespace
}  // namespace zep

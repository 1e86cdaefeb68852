// The batch procedure's driver and exit path against the recording fake host: the status it
// publishes, the code it ends with, and the failures before and after the context exists.
#include <gtest/gtest.h>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "host/runtime/services.h"
#include "input/project_context.h"
#include "tests/support/fake_host.h"
#include "zep/zep_driver.h"

namespace zep {
namespace {

using qor::test::FakeHost;

// The macro starts out as an earlier step's success, so the test shows that a run failing on its
// very first allocation still overwrites it with the memory error. It also shows the failure is
// reported once.
TEST(ZepExit, NoMemoryForTheContextStillPublishesTheFailure) {
  FakeHost host;
  host.macros["_QXZEP_"] = "STATUS=SUCCESSFUL ";  // left by an earlier step
  host.allocations_before_failure = 0;
  EXPECT_EQ(host.run(&zep_entry), EXIT_NO_MEMORY);
  ASSERT_EQ(host.memory_failure_reports.size(), 1u);  // reported before the run ends
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ");
}

// Runs zep_exit on a fresh context with the given code and run state.
ProjectContext* g_context_for_exit = nullptr;
// exit_with_code takes no arguments, so each case stores its code and run state here before
// host.run calls it.
int32_t g_exit_code = 0;
int32_t g_run_state = RUN_STARTED;

// The context comes from the main pool and is kept in g_context_for_exit, so a test can match it
// against the blocks that are freed.
void exit_with_code() {
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  project_context_set_defaults(context);
  context->run_state = g_run_state;
  g_context_for_exit = context;
  zep_exit(context, g_exit_code);
}

// An unknown code such as 1234 ends as EXIT_UNKNOWN with an UNKNOWN_ERROR status. For
// EXIT_BAD_DATA, the run state picks the reason, e.g. RUN_CYCLE gives REASON=CYCLE.
TEST(ZepExit, CodesAndRunStatesReachTheHost) {
  struct Case {
    int32_t code;
    int32_t run_state;
    int32_t ended_with;
    const char* status;
  } cases[] = {
      {EXIT_OK, RUN_DONE, EXIT_OK, "STATUS=SUCCESSFUL "},
      {EXIT_UNKNOWN, RUN_DONE, EXIT_UNKNOWN, "STATUS=ERROR_EXIT REASON=UNKNOWN_ERROR "},
      {1234, RUN_STARTED, EXIT_UNKNOWN, "STATUS=ERROR_EXIT REASON=UNKNOWN_ERROR "},
      {EXIT_BAD_DATA, RUN_RES_INFEASIBLE, EXIT_BAD_DATA, "STATUS=ERROR_EXIT REASON=RES_INFEASIBLE "},
      {EXIT_BAD_DATA, RUN_CYCLE, EXIT_BAD_DATA, "STATUS=ERROR_EXIT REASON=CYCLE "},
  };
  for (const Case& c : cases) {
    // A fresh host per case keeps one case's macros and reports out of the next.
    FakeHost host;
    g_exit_code = c.code;
    g_run_state = c.run_state;
    EXPECT_EQ(host.run(&exit_with_code), c.ended_with) << c.code;
    EXPECT_EQ(host.macro("_QXZEP_"), c.status) << c.code;
  }
}

TEST(ZepExit, ReturnsTheContextToTheMainPool) {
  FakeHost host;
  std::vector<void*> freed;
  // The hook records each block, then passes it on to the fake's own free, so the pool's
  // accounting still holds.
  host.hooks.host_pool_free = [&](MemoryPool* pool, void* block, int64_t size, int32_t mode) {
    freed.push_back(block);
    return qor::svc::host_pool_free(pool, block, size, mode);
  };
  g_exit_code = EXIT_OK;
  g_run_state = RUN_DONE;
  host.run(&exit_with_code);
  ASSERT_FALSE(freed.empty());
  // The context must be the last block freed: zep_exit returns it after any other block it frees.
  EXPECT_EQ(freed.back(), g_context_for_exit);
}

}  // namespace
}  // namespace zep

namespace zep {
namespace {

// These handles are only numbers for the recording hooks to log and compare; nothing reads through
// them.
QorDataSet* fake_handle(uintptr_t n) { return reinterpret_cast<QorDataSet*>(n); }

void exit_with_open_data_sets() {
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  project_context_set_defaults(context);
  // Handles 1 to 6 follow the order in which the data sets are expected to close.
  context->data_ds = fake_handle(1);
  context->calendar.holidata_ds = fake_handle(2);
  context->out_ds = fake_handle(3);
  context->resout_ds = fake_handle(4);
  context->resin_ds = fake_handle(5);
  context->rsched_ds = fake_handle(6);
  context->run_state = RUN_DONE;
  zep_exit(context, EXIT_OK);
}

struct CloseRecorder {
  std::vector<std::pair<char, uintptr_t>> calls;  // 'F' finish or 'C' close, with the handle
  uintptr_t failing_close = 0;

  void install(qor::test::FakeHost& host) {
    host.hooks.host_ds_finish_output = [this](QorDataSet* ds) {
      calls.push_back({'F', reinterpret_cast<uintptr_t>(ds)});
      return 0;
    };
    host.hooks.host_ds_close = [this](QorDataSet* ds, int32_t) {
      calls.push_back({'C', reinterpret_cast<uintptr_t>(ds)});
      // Only the handle equal to failing_close fails. Its default of 0 matches none, since the
      // handles start at 1.
      return reinterpret_cast<uintptr_t>(ds) == failing_close ? -1 : 0;
    };
  }
};

TEST(ZepExit, ClosesDataSetsInOrderFinishingOutputsFirst) {
  qor::test::FakeHost host;
  CloseRecorder recorder;
  recorder.install(host);
  EXPECT_EQ(host.run(&exit_with_open_data_sets), EXIT_OK);
  // The output sets 3, 4 and 6 are finished just before each is closed; the input sets 1, 2 and 5
  // are only closed.
  std::vector<std::pair<char, uintptr_t>> expected = {{'C', 1}, {'C', 2}, {'F', 3}, {'C', 3}, {'F', 4},
                                                      {'C', 4}, {'C', 5}, {'F', 6}, {'C', 6}};
  EXPECT_EQ(recorder.calls, expected);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=SUCCESSFUL ");
}

TEST(ZepExit, AFailedCloseTurnsSuccessIntoAnIoErrorAndTheRestStillClose) {
  qor::test::FakeHost host;
  CloseRecorder recorder;
  recorder.failing_close = 3;  // OUT=
  recorder.install(host);
  EXPECT_EQ(host.run(&exit_with_open_data_sets), EXIT_IO);
  // Nine calls means the failure at handle 3 stopped none of the later finishes or closes.
  EXPECT_EQ(recorder.calls.size(), 9u);  // every data set was still closed
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=IO_ERROR ");
}

}  // namespace
}  // namespace zep

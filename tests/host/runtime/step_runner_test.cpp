// The step runner: every way out of a procedure becomes a completion code, and what a step
// leaves behind (pools, utility files, callback handles) is reclaimed when it ends.
#include "host/runtime/step_runner.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "host/runtime/memory_pool.h"
#include "host/runtime/procedure_services.h"
#include "host/runtime/service_root.h"
#include "host/runtime/services.h"
#include "host/runtime/task.h"
#include "host/util/utility_file.h"

namespace qor::runtime {
namespace {

// A new step source is built for every run, so no test shares one; each procedure below runs as
// this step.
StepSource zep_step() { return StepSource{"ZEP", {{"PROC ZEP", 1, 1}}}; }

// Ends through the host service with code 1008, which run_procedure must hand back unchanged; the
// next three leave by returning, by an ordinary exception and by bad_alloc.
void ends_with_1008() { svc::host_procedure_end(1008, 0); }
void returns() {}
void throws() { throw std::runtime_error("boom"); }
void runs_out_of_memory() { throw std::bad_alloc(); }

// Read inside the step, because once run_procedure returns the pool is reclaimed and the figure
// has fallen back.
int64_t g_in_use_during_step = 0;
// Makes a pool holding a 1000-byte allocation, opens a utility file and registers a callback,
// releasing none of them, then ends normally with code 0.
void leaves_things_behind() {
  MemoryPool* pool = svc::host_pool_create(0, 0, 2);
  svc::host_pool_allocate(pool, 1000, 0x2000);
  QorUtilFile* file = nullptr;
  svc::host_util_open(&file, nullptr);
  QorCallbackHandle* handle = nullptr;
  svc::host_callback_register(reinterpret_cast<void*>(&returns), &handle, nullptr, nullptr);
  g_in_use_during_step = pools_bytes_in_use();
  svc::host_procedure_end(0, 0);
}

// Returning without ending and throwing both give kCodeInternal; only bad_alloc is told apart, as
// kCodeNoMemory.
TEST(StepRunner, EveryWayOutBecomesACode) {
  ServiceRoot& root = service_root();
  EXPECT_EQ(run_procedure(root, zep_step(), &ends_with_1008), 1008);
  EXPECT_EQ(run_procedure(root, zep_step(), &returns), kCodeInternal);
  EXPECT_EQ(run_procedure(root, zep_step(), &throws), kCodeInternal);
  EXPECT_EQ(run_procedure(root, zep_step(), &runs_out_of_memory), kCodeNoMemory);
  EXPECT_EQ(root.current_task, nullptr);  // no task outside a step
}

TEST(StepRunner, ReclaimsWhatTheStepLeft) {
  int64_t before = pools_bytes_in_use();
  int files_before = util::open_utility_files();
  EXPECT_EQ(run_procedure(service_root(), zep_step(), &leaves_things_behind), 0);
  // GE rather than EQ: the 1000 bytes are the least the pool holds while the step runs.
  EXPECT_GE(g_in_use_during_step, before + 1000);
  EXPECT_EQ(pools_bytes_in_use(), before);
  EXPECT_EQ(util::open_utility_files(), files_before);
}

// The task exists only during the step, so what the procedure sees is kept here for the test to
// check afterwards.
QorTask* g_owner_seen = nullptr;
QorTask* g_current_seen = nullptr;
QorStepRecord* g_step_record_seen = nullptr;
void looks_at_its_task() {
  g_owner_seen = owning_task(service_root());
  g_current_seen = service_root().current_task;
  g_step_record_seen = g_current_seen->step_record;
  svc::host_procedure_end(0, 0);
}

TEST(StepRunner, AStepTaskOwnsItselfAndCarriesItsStepRecord) {
  run_procedure(service_root(), zep_step(), &looks_at_its_task);
  EXPECT_EQ(g_owner_seen, g_current_seen);
  ASSERT_NE(g_step_record_seen, nullptr);
  EXPECT_NE(g_step_record_seen->parse_record, nullptr);
}

// owning_task looks first at root.owning_task; without it, at the current task's designates field,
// where the self marker means the current task itself. Trace: child designating parent gives
// parent, the marker gives child, and setting the override then wins over both.
TEST(OwningTask, FollowsTheOverrideThenTheDesignatedTask) {
  QorTask parent{};
  QorTask child{};
  child.designates = &parent;
  ServiceRoot root{};
  root.current_task = &child;
  EXPECT_EQ(owning_task(root), &parent);
  child.designates = task_self_marker();
  EXPECT_EQ(owning_task(root), &child);
  QorTask override_task{};
  root.owning_task = &override_task;
  EXPECT_EQ(owning_task(root), &override_task);
}

}  // namespace
}  // namespace qor::runtime

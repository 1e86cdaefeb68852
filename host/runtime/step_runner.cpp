// Implements the step runner (see step_runner.h).
#include "host/runtime/step_runner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "host/log/log.h"
#include "host/runtime/completion_status_variable.h"
#include "host/runtime/macro_table.h"
#include "host/runtime/memory_pool.h"
#include "host/runtime/module_loader.h"
#include "host/runtime/procedure_end.h"
#include "host/runtime/procedure_services.h"
#include "host/runtime/service_root.h"
#include "host/runtime/session.h"
#include "host/runtime/task.h"
#include "host/util/ascii_case.h"
#include "host/util/utility_file.h"

namespace qor::runtime {
namespace {

using util::upper_ascii;

// Hooks run in registration order and stay registered for the whole process.
std::vector<StepEndHook>& step_end_hooks() {
  static std::vector<StepEndHook> hooks;
  return hooks;
}

// Returned by reference, so run_procedure can set and clear it.
const StepSource*& running_step() {
  static const StepSource* step = nullptr;
  return step;
}

// Calls the entry and turns every way out of it into a completion code.
int32_t call_entry(void (*entry)(void), const std::string& procedure) {
  // A procedure is expected to leave by throwing ProcedureEnd; a plain return reaches the next
  // lines and counts as an internal error (9999).
  try {
    entry();
    log::error("Procedure " + procedure + " returned without ending; it is treated as failed.");
    return kCodeInternal;
  } catch (const ProcedureEnd& end) {
    return end.code;
  } catch (const std::bad_alloc&) {
    log::error("Out of memory: the system refused memory that procedure " + procedure + " asked for.");
    return kCodeNoMemory;
  } catch (const std::exception& e) {
    log::error("Procedure " + procedure + " failed: " + e.what());
    return kCodeInternal;
  } catch (...) {
    log::error("Procedure " + procedure + " failed with an unknown exception.");
    return kCodeInternal;
  }
}

// Releases what the step left behind. Runs after every step, whatever its code; gives the
// code the step ends with.
int32_t release_step(int64_t step, int32_t code) {
  // Each hook sees the code the previous one returned; for example, a procedure code of 0 that one
  // hook turns into 1020 reaches the later hooks as 1020.
  for (const StepEndHook& hook : step_end_hooks()) code = hook(step, code);
  util::release_step_utility_files(step);
  release_step_callbacks(step);
  release_step_pools(step);
  return code;
}

}  // namespace

void add_step_end_hook(StepEndHook hook) { step_end_hooks().push_back(std::move(hook)); }

const StepSource* current_step_source() { return running_step(); }

int32_t run_procedure(ServiceRoot& root, const StepSource& step, void (*entry)(void)) {
  Session& s = session();
  // Step numbers start at 1 and only grow, since Session::step_id uses 0 for "between steps".
  int64_t step_id = ++s.steps_run;
  s.step_id = step_id;

  // These records live on this frame; the root points at the task only while the entry runs and is
  // cleared before this function returns.
  QorParseRecord parse_record{};
  QorStepRecord step_record{&parse_record, &step};
  QorTask task{};
  // The step's handle uses the global macro table, so host_macro_scope gives the global scope for
  // step tasks.
  QorTaskHandle handle{&task, &global_macros()};
  task.designates = task_self_marker();
  task.handle = &handle;
  task.step_record = &step_record;
  std::string name = upper_ascii(step.procedure);
  // The name is blank-padded to the fixed field and cut when longer; for example, "print" becomes
  // "PRINT" followed by spaces.
  std::memset(task.name, ' ', sizeof task.name);
  std::memcpy(task.name, name.data(), std::min(name.size(), sizeof task.name));

  root.current_task = &task;
  root.owning_task = nullptr;
  // Both pools carry step_id so that release_step_pools reclaims them after the step.
  root.main_pool = pool_create(step_id);
  root.procedure_pool = pool_create(step_id);
  running_step() = &step;

  const int32_t procedure_code = call_entry(entry, name);

  // Cleared before release_step, so current_step_source gives null while the step-end hooks run.
  running_step() = nullptr;
  root.current_task = nullptr;
  root.main_pool = nullptr;
  root.procedure_pool = nullptr;
  const int32_t code = release_step(step_id, procedure_code);
  // Gets both the procedure's own code and the code after release, which can differ when a hook
  // changed it.
  settle_completion_status(name, procedure_code, code, *handle.macros);
  s.step_id = 0;
  return code;
}

StepResult run_step(const StepSource& step) {
  std::string error;
  ServiceRoot& root = service_root();
  const LoadedModule* module = module_for_procedure(step.procedure, root, &error);
  // A load failure gives ran false and code 0; run_procedure is not reached, so steps_run is
  // unchanged.
  if (module == nullptr) {
    log::error(error);
    return StepResult{false, 0};
  }
  int32_t code = run_procedure(root, step, module->descriptor->entry);
  log::note("PROCEDURE " + upper_ascii(step.procedure) + " ended with completion code " + std::to_string(code) + ".");
  return StepResult{true, code};
}

}  // namespace qor::runtime

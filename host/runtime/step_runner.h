// Implements the step runner: runs one procedure step from start to end.
//
// States of a step: LOADING -> RUNNING [run_step calls the procedure entry] -> ENDED [the
// procedure calls host_procedure_end, which throws ProcedureEnd, caught only here] ->
// RELEASED [step-end hooks commit or discard outputs and close data sets; utility files and
// pools the step left are reclaimed; a completion status that the procedure published is
// made to tell a failure of that release (completion_status_variable.h)]. A procedure that lets out an allocation
// failure ends with the out-of-memory code 1016 and an ERROR line; one that returns instead of ending, or throws
// anything else, ends with the internal-error code; nothing it did is silently accepted.
#pragma once

#include <cstdint>
#include <functional>

#include "host/runtime/step_source.h"
#include "qor/abi.h"

namespace qor::runtime {

constexpr int32_t kCodeNoMemory = 1016;
constexpr int32_t kCodeInternal = 9999;

struct StepResult {
  bool ran = false;  // false when the procedure could not be found or loaded
  int32_t code = 0;  // completion code of the procedure when it ran
};

// Called after every step with the step's number and completion code, in registration order.
// Gives the code the step ends with: the code it was given, or a failure code when the step's
// work cannot be kept (a data set that cannot be replaced by its new version makes it 1020),
// which the later hooks then see.
using StepEndHook = std::function<int32_t(int64_t step, int32_t code)>;
void add_step_end_hook(StepEndHook hook);

// Runs `step` with the host's service root.
StepResult run_step(const StepSource& step);

// Runs `entry` as the procedure of a step on `root` (the fake host of the tests uses this
// with its own root). Returns the completion code, as the step-end hooks left it.
int32_t run_procedure(ServiceRoot& root, const StepSource& step, void (*entry)(void));

// The statements of the running step (null between steps).
const StepSource* current_step_source();

}  // namespace qor::runtime

// Implements task records: the session's task and one task per procedure step.
//
// A task record (QorTask, qor/abi.h) designates its owning task; the value 1 means the task
// owns itself. Each task has a handle through which services find its macro scope.
// Invariant: while a step runs, the service root's current task is the step's task, its
// `step_record` is the step's record, and that record's parse record exists.
#pragma once

#include "qor/abi.h"

struct QorTaskHandle {
  QorTask* task;
  QorMacroTable* macros;  // the scope that host_macro_scope gives for this task
};

namespace qor::runtime {

// Marker for "this task owns itself" in QorTask::designates.
inline QorTask* task_self_marker() { return reinterpret_cast<QorTask*>(uintptr_t{1}); }

// The owning task as a module finds it: the root's owning-task pointer when set, else the task
// that the current task designates (the current task itself for the marker 1).
QorTask* owning_task(const ServiceRoot& root);

}  // namespace qor::runtime

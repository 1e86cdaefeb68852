// Implements the owning-task rule (see task.h).
#include "host/runtime/task.h"

namespace qor::runtime {

QorTask* owning_task(const ServiceRoot& root) {
  if (root.owning_task != nullptr) return root.owning_task;
  if (root.current_task == nullptr) return nullptr;
  QorTask* designated = root.current_task->designates;
  return designated == task_self_marker() ? root.current_task : designated;
}

}  // namespace qor::runtime

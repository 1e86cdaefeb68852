// Module-side conveniences over the host wrappers (see host_access.h).
#include "base/host_access.h"

#include <vector>

namespace zep {

// With no owning task set and no current task this gives null, which owning_task_handle passes on
// as a null handle.
QorTask* owning_task() {
  if (qor_module_root->owning_task != nullptr) return qor_module_root->owning_task;
  QorTask* current = qor_module_root->current_task;
  if (current == nullptr) return nullptr;
  QorTask* designated = current->designates;
  return reinterpret_cast<uintptr_t>(designated) == 1 ? current : designated;
}

QorTaskHandle* owning_task_handle() {
  QorTask* task = owning_task();
  return task != nullptr ? task->handle : nullptr;
}

// Copies the arguments into a contiguous vector because the host call takes a count and a pointer;
// an empty list passes count 0.
void message_issue(int32_t catalogue, int32_t number, std::initializer_list<QorMessageArg> args) {
  std::vector<QorMessageArg> list(args);
  host_message_issue(catalogue, number, static_cast<int32_t>(list.size()), list.data());
}

// Passes its arguments the same way as message_issue.
void message_group_line(int32_t catalogue, int32_t number, std::initializer_list<QorMessageArg> args) {
  std::vector<QorMessageArg> list(args);
  host_message_group_line(catalogue, number, static_cast<int32_t>(list.size()), list.data());
}

}  // namespace zep

// Implements the warning about shared task names (see shared_task_names.h).
//
// Invariant: the names compared are those the save writes: the carried key of each task, and
// for the project summary the whole name the document gave it (ProjectContext.summary_name).
#include "interactive/core/shared_task_names.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "base/fixed_text.h"
#include "base/host_access.h"
#include "input/carried_vars.h"
#include "input/project_context.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "qor/host_calls.h"

namespace zq {
namespace {

constexpr int32_t kCatalogue = 443;
constexpr int32_t kSharedName = 111;

std::string task_name(const TaskList* self, int32_t row) {
  zep::ProjectContext* c = self->document->context;
  std::string name(static_cast<size_t>(zep::schedule_key_name_length(c)), ' ');
  zep::schedule_copy_key_name(c, row, name.data());
  name.resize(static_cast<size_t>(zep::text_trimmed_length(name.data(), static_cast<int32_t>(name.size()))));
  return name;
}

}  // namespace

void shared_task_names_report(const TaskList* self) {
  const zep::ProjectContext* c = self->document->context;
  if (c->carried_counts.carried_activity_slot <= 0) return;
  std::unordered_map<std::string, int32_t> counts;
  std::vector<std::string> order;
  for (int32_t row = self->first_row, n = 0; row != 0 && n < self->row_count; row = self->rows[row].next, ++n) {
    std::string name = task_name(self, row);
    if (name.empty()) continue;
    if (++counts[name] == 2) order.push_back(name);
  }
  for (const std::string& name : order) {
    QorMessageArg args[] = {zep::msg_int(counts[name]),
                            zep::msg_text_n(name.data(), static_cast<int32_t>(name.size()))};
    host_message_issue(kCatalogue, kSharedName, 2, args);
  }
}

}  // namespace zq

// Implements the record access of the scheduling passes (see pass_records.h).
//
// Uses only services reached through the service root.
#include "input/pass_records.h"

#include <algorithm>
#include <cstring>

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {

namespace {

int32_t held_bytes(const ProjectContext* context) {
  return activity_held_bytes(context->activities, context->activity_layout.carried_size);
}

}  // namespace

void record_unreachable(ProjectContext* context) { zep_exit(context, EXIT_INTERNAL); }

// The blocks a record does not hold read as zero in its copy, as in a record that holds them
// for a feature not in use.
ActivityRecord activity_load(ProjectContext* context, int32_t index) {
  const ActivityRecord* record = activity_get(context, index, RECORD_READ);
  ActivityRecord copy{};
  std::memcpy(static_cast<void*>(&copy), record, static_cast<size_t>(held_bytes(context)));
  return copy;
}

void activity_store(ProjectContext* context, int32_t index, const ActivityRecord& record) {
  std::memcpy(static_cast<void*>(activity_get(context, index, RECORD_MODIFY)), &record,
              static_cast<size_t>(held_bytes(context)));
}

int32_t activity_load_pass_part(ProjectContext* context, int32_t index, ActivityRecord* copy) {
  const ActivityRecord* record = activity_get(context, index, RECORD_READ);
  bool whole = (record->flags & (ACT_REQ_SCHEDULES | ACT_HAS_SPANNING)) != 0;
  int32_t bytes = std::min(whole ? ACTIVITY_RECORD_SIZE : ACT_BASELINE_BLOCK, held_bytes(context));
  std::memcpy(static_cast<void*>(copy), record, static_cast<size_t>(bytes));
  return bytes;
}

void activity_store_pass_part(ProjectContext* context, int32_t index, const ActivityRecord& copy, int32_t bytes) {
  std::memcpy(static_cast<void*>(activity_get(context, index, RECORD_MODIFY)), &copy, static_cast<size_t>(bytes));
}

}  // namespace zep

// Implements the record access of the scheduling passes (see pass_records.h).
//
// Uses only services reached through the service root.
#include "engine/pass_records.h"

#include "frame/exit_codes.h"
#include "frame/project_context.h"
#include "frame/zep_exit.h"
#include "input/record_access.h"

namespace zep {

ActivityRecord* activity_get(ProjectContext* context, int32_t index, int32_t mode) {
  ActivityRecord* record = activity_at(context->activities, index, mode);
  if (record == nullptr) zep_exit(context, EXIT_INTERNAL);
  return record;
}

ActivityRecord activity_load(ProjectContext* context, int32_t index) {
  return *activity_get(context, index, RECORD_READ);
}

void activity_store(ProjectContext* context, int32_t index, const ActivityRecord& record) {
  *activity_get(context, index, RECORD_MODIFY) = record;
}

PrecedenceLink link_load(ProjectContext* context, int32_t index) {
  const PrecedenceLink* link = link_at(context->links, index, RECORD_READ);
  if (link == nullptr) zep_exit(context, EXIT_INTERNAL);
  return *link;
}

}  // namespace zep

// Implements the ready list of the forward sweep (see ready_list.h).
//
// Uses only services reached through the service root.
#include "engine/ready_list.h"

#include "engine/pass_records.h"
#include "frame/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// The link after ready_prev: the head when ready_prev is 0.
int32_t* link_after_prev(ProjectContext* context) {
  if (context->ready_prev == 0) return &context->ready_head;
  return &activity_get(context, context->ready_prev, RECORD_MODIFY)->pending_predecessors;
}

}  // namespace

void ready_list_push(ProjectContext* context, int32_t index, ActivityRecord* record) {
  record->pending_predecessors = context->ready_head;
  context->ready_head = index;
  context->ready_changed = 1;
}

void ready_list_insert(ProjectContext* context, int32_t index) {
  int32_t next = *link_after_prev(context);
  activity_get(context, index, RECORD_MODIFY)->pending_predecessors = next;
  *link_after_prev(context) = index;  // fetched again: the insertion moved the window
  context->ready_prev = index;
  context->ready_changed = 1;
}

void ready_list_unlink(ProjectContext* context) {
  *link_after_prev(context) = context->ready_next;
  context->ready_changed = 1;
}

}  // namespace zep

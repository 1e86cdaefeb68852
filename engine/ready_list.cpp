// Implements the ready list of the forward sweep (see ready_list.h).
//
// Uses only services reached through the service root.
#include "engine/ready_list.h"

#include "engine/pass_nodes.h"
#include "input/pass_records.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// The link after ready_prev: the head when ready_prev is 0.
template <class Nodes>
int32_t* link_after_prev(const Nodes& nodes) {
  ProjectContext* context = nodes.context;
  if (context->ready_prev == 0) return &context->ready_head;
  return &nodes.at(context->ready_prev, RECORD_MODIFY)->pending_predecessors;
}

}  // namespace

template <class Node>
void ready_list_push(ProjectContext* context, int32_t index, Node* node) {
  node->pending_predecessors = context->ready_head;
  context->ready_head = index;
  context->ready_changed = 1;
}

template <class Nodes>
void ready_list_insert(const Nodes& nodes, int32_t index) {
  ProjectContext* context = nodes.context;
  int32_t next = *link_after_prev(nodes);
  nodes.at(index, RECORD_MODIFY)->pending_predecessors = next;
  *link_after_prev(nodes) = index;  // fetched again: the insertion moved the window
  context->ready_prev = index;
  context->ready_changed = 1;
}

void ready_list_insert(ProjectContext* context, int32_t index) { ready_list_insert(RecordNodes{context}, index); }

template <class Nodes>
void ready_list_unlink(const Nodes& nodes) {
  *link_after_prev(nodes) = nodes.context->ready_next;
  nodes.context->ready_changed = 1;
}

template void ready_list_push(ProjectContext*, int32_t, ActivityRecord*);
template void ready_list_push(ProjectContext*, int32_t, PassNode*);
template void ready_list_insert(const RecordNodes&, int32_t);
template void ready_list_insert(const CompactNodes&, int32_t);
template void ready_list_unlink(const RecordNodes&);
template void ready_list_unlink(const CompactNodes&);

}  // namespace zep

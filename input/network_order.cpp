// Implements the ordering check of a network (see network_order.h).
//
// Uses only services reached through the service root.
#include "input/network_order.h"

#include "frame/exit_codes.h"
#include "frame/project_context.h"
#include "frame/zep_exit.h"
#include "input/cycle_search.h"
#include "input/network_reader.h"
#include "input/precedence_links.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Pushes activity a on the stack of ready activities.
void ready_push(ActivityRecord* record, int32_t a, int32_t* top) {
  record->processed_link = *top;
  *top = a;
}

// Takes `a` off the count of its successors; those with no predecessor left become ready.
int32_t successors_release(NetworkReader* reader, int32_t first_link, int32_t* top) {
  for (int32_t l = first_link; l != 0;) {
    const PrecedenceLink* link = link_at(reader->links, l, RECORD_READ);
    if (link == nullptr) return EXIT_INTERNAL;
    int32_t successor = link->successor;
    l = link->next_successor_link;
    ActivityRecord* record = activity_at(reader->activities, successor, RECORD_MODIFY);
    if (record == nullptr) return EXIT_INTERNAL;
    record->pending_predecessors -= 1;
    if (record->pending_predecessors == 0) ready_push(record, successor, top);
  }
  return EXIT_OK;
}

// Orders the activities; *left is the number that could not be ordered.
int32_t order(NetworkReader* reader, int32_t count, int32_t* left) {
  int32_t top = 0;
  for (int32_t a = 1; a <= count; ++a) {
    ActivityRecord* record = activity_at(reader->activities, a, RECORD_MODIFY);
    if (record == nullptr) return EXIT_INTERNAL;
    if (record->pending_predecessors == 0) ready_push(record, a, &top);
  }
  *left = count;
  while (top != 0) {
    int32_t a = top;
    ActivityRecord* record = activity_at(reader->activities, a, RECORD_MODIFY);
    if (record == nullptr) return EXIT_INTERNAL;
    top = record->processed_link;
    record->processed_link = 0;
    *left -= 1;
    int32_t rc = successors_release(reader, record->first_successor_link, &top);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

[[noreturn]] void cycle_end(ProjectContext* context) {
  NetworkReader* reader = &context->reader;
  int32_t rc = context->project_var_count > 0 ? network_expand_summaries(reader) : EXIT_OK;
  if (rc == EXIT_OK) rc = network_find_cycle(reader);
  if (rc != EXIT_OK) zep_exit(context, rc);
  context->run_state = RUN_CYCLE;
  zep_exit(context, EXIT_BAD_DATA);
}

}  // namespace

void network_check_order(ProjectContext* context) {
  NetworkReader* reader = &context->reader;
  int32_t left = 0;
  int32_t rc = order(reader, context->activity_count, &left);
  if (rc != EXIT_OK) zep_exit(context, rc);
  if (left > 0) cycle_end(context);
  rc = network_count_predecessors(reader);  // every count is 0 now: count them again
  if (rc != EXIT_OK) zep_exit(context, rc);
}

}  // namespace zep

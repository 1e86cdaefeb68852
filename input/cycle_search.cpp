// Implements the cycle search and the summary expansion (see cycle_search.h).
//
// Uses only services reached through the service root.
#include "input/cycle_search.h"

#include <cstddef>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "input/activity_report.h"
#include "input/network_reader.h"
#include "input/precedence_links.h"
#include "input/record_access.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 573;
constexpr int32_t kCycleFound = 10;
constexpr int32_t kFinished = -1;

// ---- the summary expansion ----

int32_t link_from(NetworkReader* reader, int32_t from, int32_t to, bool last) {
  reader->current_activity = from;
  reader->current_successor = to;
  return last ? network_append_link(reader) : network_add_link(reader);
}

// Gives summary s its companion, which precedes every successor of s.
int32_t companion_add(NetworkReader* reader, int32_t s) {
  auto* companion = static_cast<ActivityRecord*>(windowed_array_append(reader->activities, RECORD_MODIFY));
  if (companion == nullptr) return EXIT_INTERNAL;
  int32_t c = windowed_array_count(reader->activities);
  companion->tree_block.parent = s;
  ActivityRecord* summary = activity_at(reader->activities, s, RECORD_MODIFY);
  if (summary == nullptr) return EXIT_INTERNAL;
  summary->tree_block.child_count = c;
  for (int32_t l = summary->first_successor_link; l != 0;) {
    const PrecedenceLink* link = link_at(reader->links, l, RECORD_READ);
    if (link == nullptr) return EXIT_INTERNAL;
    int32_t successor = link->successor;
    l = link->next_successor_link;
    int32_t rc = link_from(reader, c, successor, false);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// Every child precedes the finish of its parent; a summary child does so from its own finish.
int32_t child_to_parent_finish(NetworkReader* reader, int32_t a) {
  const ActivityRecord* record = activity_at(reader->activities, a, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  int32_t parent = record->tree_block.parent;
  if (parent == 0) return EXIT_OK;
  int32_t from = record->tree_block.first_child != 0 ? record->tree_block.child_count : a;
  record = activity_at(reader->activities, parent, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  return link_from(reader, from, record->tree_block.child_count, true);
}

// A summary precedes each of its children.
int32_t summary_to_children(NetworkReader* reader, int32_t s) {
  const ActivityRecord* record = activity_at(reader->activities, s, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  for (int32_t child = record->tree_block.first_child; child != 0;) {
    int32_t rc = link_from(reader, s, child, true);
    if (rc != EXIT_OK) return rc;
    record = activity_at(reader->activities, child, RECORD_READ);
    if (record == nullptr) return EXIT_INTERNAL;
    child = record->tree_block.next_sibling;
  }
  return EXIT_OK;
}

bool is_summary(NetworkReader* reader, int32_t a, int32_t* rc) {
  const ActivityRecord* record = activity_at(reader->activities, a, RECORD_READ);
  if (record == nullptr) *rc = EXIT_INTERNAL;
  return record != nullptr && record->tree_block.first_child != 0;
}

// ---- the depth-first walk ----

int32_t mark_of(NetworkReader* reader, int32_t a, int32_t* mark) {
  const ActivityRecord* record = activity_at(reader->activities, a, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  *mark = record->pending_predecessors;
  return EXIT_OK;
}

// Goes from `current` (whose list is exhausted) back to the activity before it on the path.
int32_t step_back(NetworkReader* reader, ActivityRecord* record, int32_t* current) {
  record->pending_predecessors = kFinished;
  int32_t back = record->processed_link;
  record->processed_link = 0;
  *current = back;
  if (back == 0) return EXIT_OK;
  record = activity_at(reader->activities, back, RECORD_MODIFY);
  if (record == nullptr) return EXIT_INTERNAL;
  record->pending_predecessors = 0;  // the top of the path again
  return EXIT_OK;
}

// Walks from `start` until every activity reachable from it is finished (*closed stays 0) or a
// cycle closes at *closed.
int32_t walk_from(NetworkReader* reader, int32_t start, int32_t* closed) {
  int32_t current = start;
  while (current != 0) {
    ActivityRecord* record = activity_at(reader->activities, current, RECORD_MODIFY);
    if (record == nullptr) return EXIT_INTERNAL;
    if (record->pending_predecessors > 0) {
      *closed = current;
      return EXIT_OK;
    }
    int32_t l = record->first_successor_link;
    if (l == 0) {
      int32_t rc = step_back(reader, record, &current);
      if (rc != EXIT_OK) return rc;
      continue;
    }
    const PrecedenceLink* link = link_at(reader->links, l, RECORD_READ);
    if (link == nullptr) return EXIT_INTERNAL;
    record->first_successor_link = link->next_successor_link;  // a different array: still valid
    int32_t successor = link->successor;
    ActivityRecord* next = activity_at(reader->activities, successor, RECORD_MODIFY);
    if (next == nullptr) return EXIT_INTERNAL;
    if (next->pending_predecessors == kFinished) continue;
    next->processed_link = current;
    record = activity_at(reader->activities, current, RECORD_MODIFY);
    if (record == nullptr) return EXIT_INTERNAL;
    record->pending_predecessors = successor;
    current = successor;
  }
  return EXIT_OK;
}

// ---- the report ----

// Reports one member; with a project tree a companion stands for the finish of its summary and
// an activity right after its parent is listed as its child.
int32_t member_report(NetworkReader* reader, int32_t member, int32_t kind) {
  int32_t named = member;
  if (reader->project_var_count > 0) {
    const ActivityRecord* record = activity_at(reader->activities, member, RECORD_READ);
    if (record == nullptr) return EXIT_INTERNAL;
    if (member > reader->names_added) {
      named = record->tree_block.parent;
      kind = REPORT_SUMMARY_FINISH;
    } else if (reader->last_reported > 0 && record->tree_block.parent == reader->last_reported) {
      kind = REPORT_CHILD;
    }
  }
  reader->last_reported = member;
  return network_report_activity(reader, named, 0, kind);
}

int32_t cycle_report(NetworkReader* reader, int32_t closed) {
  message_issue(kCatalogue, kCycleFound);
  reader->last_reported = -1;
  int32_t rc = member_report(reader, closed, REPORT_CYCLE_FIRST);
  int32_t member = 0;
  if (rc == EXIT_OK) rc = mark_of(reader, closed, &member);
  int32_t limit = windowed_array_count(reader->activities);
  for (int32_t steps = 0; rc == EXIT_OK && member != closed; ++steps) {
    if (steps > limit) return EXIT_INTERNAL;  // the marks must lead back to where the cycle closed
    rc = member_report(reader, member, REPORT_CYCLE_NEXT);
    if (rc == EXIT_OK) rc = mark_of(reader, member, &member);
  }
  if (rc == EXIT_OK) rc = member_report(reader, closed, REPORT_CYCLE_LAST);
  if (rc == EXIT_OK) reader->cycle_found = 1;
  return rc;
}

}  // namespace

int32_t network_expand_summaries(NetworkReader* reader) {
  int32_t n = windowed_array_count(reader->activities);
  int32_t rc = EXIT_OK;
  for (int32_t s = 1; rc == EXIT_OK && s <= n; ++s) {
    if (is_summary(reader, s, &rc)) rc = companion_add(reader, s);
  }
  for (int32_t a = 1; rc == EXIT_OK && a <= n; ++a) rc = child_to_parent_finish(reader, a);
  for (int32_t s = 1; rc == EXIT_OK && s <= n; ++s) {
    if (is_summary(reader, s, &rc)) rc = summary_to_children(reader, s);
  }
  return rc;
}

int32_t network_find_cycle(NetworkReader* reader) {
  reader->cycle_found = 0;
  int32_t count = windowed_array_count(reader->activities);
  const int32_t zero = 0;
  int32_t rc = windowed_array_fill_field(reader->activities, count, &zero, sizeof zero,
                                         offsetof(ActivityRecord, pending_predecessors));
  if (rc == EXIT_OK) {
    rc = windowed_array_fill_field(reader->activities, count, &zero, sizeof zero,
                                   offsetof(ActivityRecord, processed_link));
  }
  for (int32_t start = 1; rc == EXIT_OK && start <= count; ++start) {
    int32_t mark = 0;
    rc = mark_of(reader, start, &mark);
    if (rc != EXIT_OK || mark == kFinished) continue;
    int32_t closed = 0;
    rc = walk_from(reader, start, &closed);
    if (rc == EXIT_OK && closed != 0) return cycle_report(reader, closed);
  }
  return rc;
}

}  // namespace zep

// Implements the precedence-link lists (see precedence_links.h).
//
// Uses only services reached through the service root.
#include "input/precedence_links.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "input/network_reader.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Appends a zeroed link to `successor` and gives its index.
PrecedenceLink* link_append(NetworkReader* reader, int32_t successor, int32_t* index) {
  // The new element is both fetched for change and counted by the append, so its 1-based index is
  // the array's count right after it; index 0 stays free to mark the end of every link list.
  auto* link = static_cast<PrecedenceLink*>(windowed_array_append(reader->links, RECORD_MODIFY));
  if (link == nullptr) return nullptr;
  *index = windowed_array_count(reader->links);
  link->successor = successor;
  return link;
}

// Removes `link` from the predecessor list of `successor`.
int32_t predecessor_list_remove(NetworkReader* reader, int32_t successor, int32_t link) {
  // The list is first walked with the record only read; it is fetched again in RECORD_MODIFY mode
  // at the end, and only when the removed link was the head.
  ActivityRecord* record = activity_at(reader->activities, successor, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  int32_t previous = 0;
  int32_t current = record->first_predecessor_link;
  while (current != 0 && current != link) {
    PrecedenceLink* l = link_at(reader->links, current, RECORD_READ);
    if (l == nullptr) return EXIT_INTERNAL;
    previous = current;
    current = l->next_predecessor_link;
  }
  // A link that is not on the list, as when predecessor lists are not kept, leaves everything
  // unchanged and is not an error.
  if (current == 0) return EXIT_OK;  // not on the list
  PrecedenceLink* removed = link_at(reader->links, link, RECORD_MODIFY);
  if (removed == nullptr) return EXIT_INTERNAL;
  int32_t next = removed->next_predecessor_link;
  removed->next_predecessor_link = 0;
  if (previous != 0) {
    PrecedenceLink* before = link_at(reader->links, previous, RECORD_MODIFY);
    if (before == nullptr) return EXIT_INTERNAL;
    before->next_predecessor_link = next;
    return EXIT_OK;
  }
  record = activity_at(reader->activities, successor, RECORD_MODIFY);
  if (record == nullptr) return EXIT_INTERNAL;
  record->first_predecessor_link = next;
  return EXIT_OK;
}

// Counts link `index` into its successor's pending_predecessors and, with predecessor lists
// on, puts it first on the successor's predecessor list.
int32_t successor_side_add(NetworkReader* reader, int32_t index, PrecedenceLink* link) {
  // Each new link goes first, so a successor's predecessor list runs from its newest link to its
  // oldest.
  ActivityRecord* successor = activity_at(reader->activities, link->successor, RECORD_MODIFY);
  if (successor == nullptr) return EXIT_INTERNAL;
  successor->pending_predecessors += 1;
  if (reader->keep_predecessor_lists) {
    link->next_predecessor_link = successor->first_predecessor_link;
    successor->first_predecessor_link = index;
  }
  return EXIT_OK;
}

// The successor side of the deferred links, one link at a time in link order.
int32_t settle_by_links(NetworkReader* reader, int32_t from, int32_t last) {
  // These links were added while deferral was on, so none of them has been counted on its
  // successor yet; each is counted here exactly once.
  for (int32_t l = from; l <= last; ++l) {
    // the link stays valid while the activity array moves its window
    PrecedenceLink* link = link_at(reader->links, l, RECORD_MODIFY | WA_SEQUENTIAL);
    if (link == nullptr) return EXIT_INTERNAL;
    int32_t rc = successor_side_add(reader, l, link);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// What the deferred links add to one activity: their count, and the head of the predecessor
// list they form (the last of them, as each goes first on the list).
struct SuccessorSide {
  int32_t first_predecessor_link;
  int32_t pending_predecessors;
};

// The successor side of the deferred links gathered in `sides` (one per activity) while the
// links are walked in order, then written into the records in activity order: the records are
// reached once each, sequentially, instead of once per link anywhere in the array.
int32_t settle_by_table(NetworkReader* reader, int32_t last, SuccessorSide* sides, SettledActivityFn then,
                        void* state) {
  // The table starts zeroed, so every count starts at 0 and every list head at 0, the end of a
  // list; slot 0 is never used, as activities are numbered from 1.
  for (int32_t l = 1; l <= last; ++l) {
    PrecedenceLink* link = link_at(reader->links, l, RECORD_MODIFY | WA_SEQUENTIAL);
    if (link == nullptr) return EXIT_INTERNAL;
    // For links 1, 2, 3 all to activity 5, the loop leaves sides[5] with count 3 and head 3, and
    // link 3 points to 2, and 2 to 1, as settle_by_links would chain them.
    SuccessorSide& side = sides[link->successor];
    side.pending_predecessors += 1;
    if (reader->keep_predecessor_lists) {
      link->next_predecessor_link = side.first_predecessor_link;
      side.first_predecessor_link = l;
    }
  }
  int32_t count = windowed_array_count(reader->activities);
  for (int32_t a = 1; a <= count; ++a) {
    const SuccessorSide& side = sides[a];
    // With no callback, an activity that no deferred link reaches is not fetched at all.
    if (side.pending_predecessors == 0 && then == nullptr) continue;
    ActivityRecord* record = activity_at(reader->activities, a, RECORD_MODIFY | WA_SEQUENTIAL);
    if (record == nullptr) return EXIT_INTERNAL;
    // The count is added to what the record already holds; the head is set outright, since
    // deferral started at link 1 and no earlier link can be on the list.
    record->pending_predecessors += side.pending_predecessors;
    if (reader->keep_predecessor_lists && side.pending_predecessors != 0) {
      record->first_predecessor_link = side.first_predecessor_link;
    }
    if (then == nullptr) continue;
    int32_t rc = then(reader, a, record, state);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

// Gives every activity to `then` in activity order.
int32_t each_activity(NetworkReader* reader, SettledActivityFn then, void* state) {
  int32_t count = windowed_array_count(reader->activities);
  for (int32_t a = 1; a <= count; ++a) {
    ActivityRecord* record = activity_at(reader->activities, a, RECORD_MODIFY | WA_SEQUENTIAL);
    if (record == nullptr) return EXIT_INTERNAL;
    int32_t rc = then(reader, a, record, state);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

}  // namespace

int32_t network_settle_successor_side(NetworkReader* reader, SettledActivityFn then, void* state) {
  // Deferral is switched off before settling, so links added later have their successor side done
  // at once by network_add_link.
  int32_t from = reader->deferred_links_from;
  reader->deferred_links_from = 0;
  int32_t last = windowed_array_count(reader->links);
  // No deferral, or no link added since it began: nothing is left to settle, and only the callback
  // walk remains.
  if (from == 0 || last < from) return then == nullptr ? EXIT_OK : each_activity(reader, then, state);
  // Only a deferral that began with the first link can be settled by the table, which assumes
  // every link is deferred.
  if (from != 1) return EXIT_INTERNAL;
  MemoryPool* pool = reader->context->work_pool;
  // One entry per activity plus the unused slot 0: with 3 activities, 4 entries.
  int64_t bytes = (int64_t{windowed_array_count(reader->activities)} + 1) * int64_t{sizeof(SuccessorSide)};
  auto* sides = pool == nullptr
                    ? nullptr
                    : static_cast<SuccessorSide*>(host_pool_allocate(pool, bytes, QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO));
  // Without a pool, or when the optional allocation fails, the links are settled one by one; the
  // results are the same, only the order in which records are reached differs.
  if (sides == nullptr) {
    int32_t rc = settle_by_links(reader, from, last);
    return rc != EXIT_OK || then == nullptr ? rc : each_activity(reader, then, state);
  }
  int32_t rc = settle_by_table(reader, last, sides, then, state);
  host_pool_free(pool, sides, 0, 0);
  return rc;
}

int32_t network_add_link(NetworkReader* reader, int32_t* link_index) {
  int32_t index = 0;
  PrecedenceLink* link = link_append(reader, reader->current_successor, &index);
  if (link == nullptr) return EXIT_INTERNAL;
  // The predecessor is recorded on the link only when predecessor lists are kept.
  if (reader->keep_predecessor_lists) link->predecessor = reader->current_activity;
  // While deferral is on, the successor side waits for network_settle_successor_side.
  if (reader->deferred_links_from == 0) {
    int32_t rc = successor_side_add(reader, index, link);
    if (rc != EXIT_OK) return rc;
  }
  // The predecessor is fetched after the successor's update, as an element of the activity array
  // stays valid only until the next access to that array.
  ActivityRecord* predecessor = activity_at(reader->activities, reader->current_activity, RECORD_MODIFY);
  if (predecessor == nullptr) return EXIT_INTERNAL;
  // The link goes first on the predecessor's successor list, so that list holds the newest link
  // first.
  link->next_successor_link = predecessor->first_successor_link;
  predecessor->first_successor_link = index;
  if (reader->keep_predecessor_lists) predecessor->successor_count += 1;
  if (link_index != nullptr) *link_index = index;
  return EXIT_OK;
}

// Unlike network_add_link, this keeps the successor list in the order the links were added, by
// walking to its tail, and it counts the successor at once but sets no predecessor field,
// predecessor list or successor_count.
int32_t network_append_link(NetworkReader* reader) {
  int32_t index = 0;
  if (link_append(reader, reader->current_successor, &index) == nullptr) return EXIT_INTERNAL;
  ActivityRecord* successor = activity_at(reader->activities, reader->current_successor, RECORD_MODIFY);
  if (successor == nullptr) return EXIT_INTERNAL;
  successor->pending_predecessors += 1;
  // The successor pointer is not used after this point, as this second access to the activity
  // array may move its window.
  ActivityRecord* predecessor = activity_at(reader->activities, reader->current_activity, RECORD_MODIFY);
  if (predecessor == nullptr) return EXIT_INTERNAL;
  if (predecessor->first_successor_link == 0) {
    predecessor->first_successor_link = index;
    return EXIT_OK;
  }
  int32_t last = predecessor->first_successor_link;
  for (;;) {
    PrecedenceLink* l = link_at(reader->links, last, RECORD_MODIFY);
    if (l == nullptr) return EXIT_INTERNAL;
    if (l->next_successor_link == 0) {
      l->next_successor_link = index;
      return EXIT_OK;
    }
    last = l->next_successor_link;
  }
}

// `previous` is the link before `link` on the predecessor's successor list, or 0 when `link` is
// its head.
int32_t network_unlink(NetworkReader* reader, int32_t predecessor, int32_t previous, int32_t link) {
  PrecedenceLink* removed = link_at(reader->links, link, RECORD_MODIFY);
  if (removed == nullptr) return EXIT_INTERNAL;
  int32_t next = removed->next_successor_link;
  int32_t successor = removed->successor;
  removed->next_successor_link = 0;
  if (previous != 0) {
    PrecedenceLink* before = link_at(reader->links, previous, RECORD_MODIFY);
    if (before == nullptr) return EXIT_INTERNAL;
    before->next_successor_link = next;
  }
  ActivityRecord* record = activity_at(reader->activities, predecessor, RECORD_MODIFY);
  if (record == nullptr) return EXIT_INTERNAL;
  if (previous == 0) record->first_successor_link = next;
  // The count is only ever raised with predecessor lists kept, so it is lowered only while above
  // zero.
  if (record->successor_count > 0) record->successor_count -= 1;
  // The successor's record is fetched again afterwards, because the list removal reaches the
  // activity array in between.
  int32_t rc = predecessor_list_remove(reader, successor, link);
  if (rc != EXIT_OK) return rc;
  record = activity_at(reader->activities, successor, RECORD_MODIFY);
  if (record == nullptr) return EXIT_INTERNAL;
  record->pending_predecessors -= 1;
  return EXIT_OK;
}

// Counts are added onto what the records already hold, one for each link on every successor list.
int32_t network_count_predecessors(NetworkReader* reader) {
  int32_t count = windowed_array_count(reader->activities);
  for (int32_t a = 1; a <= count; ++a) {
    ActivityRecord* record = activity_at(reader->activities, a, RECORD_READ);
    if (record == nullptr) return EXIT_INTERNAL;
    // The record is read only for the head of its list, before the successor fetch can move the
    // activity window; the walk then follows the links alone.
    for (int32_t l = record->first_successor_link; l != 0;) {
      PrecedenceLink* link = link_at(reader->links, l, RECORD_READ);
      if (link == nullptr) return EXIT_INTERNAL;
      ActivityRecord* successor = activity_at(reader->activities, link->successor, RECORD_MODIFY);
      if (successor == nullptr) return EXIT_INTERNAL;
      successor->pending_predecessors += 1;
      l = link->next_successor_link;
    }
  }
  return EXIT_OK;
}

}  // namespace zep

// Implements the builder steps shared by both network forms (see network_builder.h).
//
// Uses only services reached through the service root.
#include "input/network_builder.h"

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "input/name_stores.h"
#include "input/network_reader.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Message numbers of catalogue 573: 24 reports a second, different parent and 25 an activity named
// as its own parent; the variable name goes into message 24 without its terminating null (sizeof
// less 1).
constexpr int32_t kCatalogue = 573;
constexpr int32_t kSecondParent = 24;
constexpr int32_t kOwnParent = 25;
constexpr char kParentVariable[] = "PROJECT";

// Places `activity` first among the children of `parent`.
int32_t place_under(NetworkReader* reader, int32_t activity, int32_t parent) {
  // The parent's child count grows and the activity becomes its first child, so children are
  // chained newest first: a parent whose first child is 5 gets first_child 9 when activity 9 is
  // placed, and 9's next_sibling becomes 5.
  ActivityRecord* record = activity_at(reader->activities, parent, RECORD_MODIFY);
  if (record == nullptr) return EXIT_INTERNAL;
  record->tree_block.child_count += 1;
  int32_t former_first = record->tree_block.first_child;
  record->tree_block.first_child = activity;
  // Fetched again after the parent, since a record pointer from the activity array is valid only
  // until the next access to that array.
  record = activity_at(reader->activities, activity, RECORD_MODIFY);
  if (record == nullptr) return EXIT_INTERNAL;
  record->tree_block.next_sibling = former_first;
  record->tree_block.parent = parent;
  return EXIT_OK;
}

}  // namespace

int32_t builder_activity_by_name(NetworkReader* reader, int32_t* index, bool* added) {
  uint8_t* name = nullptr;
  // Inserts the key buffer's name when it is new; the stored record then holds the activity number
  // at offset 0.
  int32_t rc = network_lookup_name(reader, reader->activity_names, reader->activity_key_buffer, &name);
  if (rc != EXIT_OK) return rc;
  *added = reader->name_added != 0;
  if (!*added) {
    *index = name_record_number(name);
    return EXIT_OK;
  }
  // A new name gets a new record at the end of the activity array, and the array count after the
  // append is its number, so activities are numbered in order of first mention.
  auto* record = static_cast<ActivityRecord*>(windowed_array_append(reader->activities, RECORD_MODIFY));
  if (record == nullptr) return EXIT_INTERNAL;
  *index = windowed_array_count(reader->activities);
  // Writing the number into the name record lets every later lookup of the same name return this
  // activity.
  name_record_set_number(name, *index);
  reader->names_added += 1;
  // The record pointer goes to the slot straight away, before any other access to the activity
  // array can invalidate it.
  reader->init_activity(reader, record);
  return EXIT_OK;
}

int32_t builder_take_activity(NetworkReader* reader) {
  int32_t rc = builder_find_activity(reader);
  return rc != EXIT_OK ? rc : builder_settle_activity(reader);
}

int32_t builder_find_activity(NetworkReader* reader) {
  bool added = false;
  int32_t rc = builder_activity_by_name(reader, &reader->current_activity, &added);
  if (rc != EXIT_OK) return rc;
  reader->activity_added = added ? 1 : 0;
  return EXIT_OK;
}

int32_t builder_settle_activity(NetworkReader* reader) {
  // Only a known activity gets the repeated_activity slot; the callback status is checked either
  // way, so a status set by any slot stops the builder here.
  if (!reader->activity_added && reader->repeated_activity != nullptr) reader->repeated_activity(reader);
  if (reader->callback_status != 0) return reader->callback_status;
  if (reader->activity_index == nullptr) return EXIT_OK;
  auto* slot = static_cast<int32_t*>(windowed_array_append(reader->activity_index, RECORD_MODIFY));
  if (slot == nullptr) return EXIT_INTERNAL;
  *slot = reader->current_activity;
  return EXIT_OK;
}

int32_t builder_take_parent(NetworkReader* reader) {
  // Cleared first so that an observation without a parent does not keep the flag of the previous
  // one.
  reader->parent_added = 0;
  // The lookup below reads the activity key buffer, so parent_key must have put the parent's key
  // there.
  if (reader->parent_key == nullptr || !reader->parent_key(reader)) return EXIT_OK;
  int32_t activity = reader->current_activity;
  // The given parent is copied out before the lookup, which may append to the activity array and
  // invalidate this record pointer.
  ActivityRecord* record = activity_at(reader->activities, activity, RECORD_READ);
  if (record == nullptr) return EXIT_INTERNAL;
  int32_t given = record->tree_block.parent;
  bool added = false;
  int32_t parent = 0;
  int32_t rc = builder_activity_by_name(reader, &parent, &added);
  if (rc != EXIT_OK) return rc;
  reader->parent_added = added ? 1 : 0;
  reader->current_parent = parent;
  if (parent == activity) {
    message_issue(kCatalogue, kOwnParent, {msg_int(reader->observation_number)});
    return EXIT_OK;
  }
  if (given != 0 && given != parent) {
    message_issue(kCatalogue, kSecondParent,
                  {msg_int(reader->observation_number), msg_text_n(kParentVariable, sizeof kParentVariable - 1)});
    return EXIT_OK;
  }
  // The same parent named again changes nothing; placing it again would count and chain the child
  // twice.
  if (given == parent) return EXIT_OK;
  return place_under(reader, activity, parent);
}

}  // namespace zep

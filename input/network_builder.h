// The steps that both network builders (activity-on-node and activity-on-arc) take for an
// observation that names its activity: find or create the activity by name, note which activity
// the observation described, and place the activity under its parent.
//
// Invariants:
//  (1) an activity is created exactly when its name is first stored, so record n of the
//      activity-name store names activity n and activities are numbered in order of first
//      mention (as an activity, a parent or a successor), not by their ids;
//  (2) an activity keeps the first parent it was given; any other parent named for it later is
//      reported with (573, 24) and ignored, whether or not that parent's name was new;
//  (3) children are chained newest first under their parent.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct NetworkReader;

// Finds or creates the activity whose name is in the activity key buffer; *index is its
// number. A new activity is appended, numbered in its name record and initialised through the
// reader's init_activity slot; *added tells whether it was new. Returns 0 or the failure code
// (1016, 1020, 9999).
int32_t builder_activity_by_name(NetworkReader* reader, int32_t* index, bool* added);

// The activity part of an observation whose ACTIVITY key is in the key buffer: finds or creates
// it (the reader's current activity and its activity-added flag), calls the repeated_activity
// slot for a known one, and appends its number to the activity index when that exists. Returns
// 0, the callback status, or the failure code.
int32_t builder_take_activity(NetworkReader* reader);

// The two halves of builder_take_activity, for a builder that looks up other names between
// them: the first finds or creates the activity, the second calls the repeated_activity slot
// and appends to the activity index. Same results.
int32_t builder_find_activity(NetworkReader* reader);
int32_t builder_settle_activity(NetworkReader* reader);

// The parent part of an observation (only with a PROJECT variable whose value is present):
// finds or creates the parent and places the current activity under it (invariants (2), (3));
// an activity named as its own parent gives (573, 25) and is ignored. Returns 0 or the failure
// code.
int32_t builder_take_parent(NetworkReader* reader);

}  // namespace zep

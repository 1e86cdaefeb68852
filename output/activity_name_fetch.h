// The activity-name record of an activity, as the schedule writers need it to write the id of an
// activity that has no observation of its own.
//
// Invariant: the n-th record of the activity-name store names activity n (the input creates
// names and activities together); a record that names another activity is an internal error.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// The activity-name record of `activity` (its key at NAME_KEY_OFFSET), valid until the next use
// of the store. Ends the run through zep_exit after logging why: "Utility file problem" (1020)
// when the store's spill file fails, "Problem in the forest routines" (9999) when the store has
// no such record, "Problem locating node in tree" (9999) when the record names another activity.
// REQUIRES: the activity-name store is open (an ACTIVITY variable exists).
const uint8_t* activity_name_fetch(ProjectContext* context, int32_t activity);

}  // namespace zep

// Record access for the scheduling passes: activity records and precedence links of the run by
// index, where a record that cannot be reached ends the run.
//
// Invariants:
//  (1) an address returned here is an element of a windowed array, valid only until the next
//      access to the same array (input/record_access.h); code that needs an activity's values
//      across other accesses to the activity array works on a copy (activity_load) and writes
//      it back (activity_store);
//  (2) a record that cannot be reached (an index out of range, a spill-file failure) ends the
//      run with 9999: these functions never return null.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/activity_record.h"

namespace zep {

struct ProjectContext;

// The activity record `index` for reading (mode RECORD_READ) or changing (RECORD_MODIFY).
ActivityRecord* activity_get(ProjectContext* context, int32_t index, int32_t mode);

// A copy of activity record `index`.
ActivityRecord activity_load(ProjectContext* context, int32_t index);

// Writes `record` over activity record `index`.
void activity_store(ProjectContext* context, int32_t index, const ActivityRecord& record);

// A copy of precedence link `index`.
PrecedenceLink link_load(ProjectContext* context, int32_t index);

}  // namespace zep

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
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {

// Ends the run with 9999 for a record or link that cannot be reached (invariant (2)).
[[noreturn]] void record_unreachable(ProjectContext* context);

// The activity record `index` for reading (mode RECORD_READ) or changing (RECORD_MODIFY).
// Inline: the passes reach records dozens of times per activity, mostly inside the window.
inline ActivityRecord* activity_get(ProjectContext* context, int32_t index, int32_t mode) {
  ActivityRecord* record = activity_at(context->activities, index, mode);
  if (record == nullptr) record_unreachable(context);
  return record;
}

// A copy of activity record `index`; the optional blocks that the records do not hold
// (activity_record.h, invariant (2)) are zero in it.
ActivityRecord activity_load(ProjectContext* context, int32_t index);

// Writes `record` over activity record `index`: the blocks that the records hold.
void activity_store(ProjectContext* context, int32_t index, const ActivityRecord& record);

// The bytes of activity record `index` that a pass step reads and changes, copied into *copy:
// the base block, the resource, tree, alignment and progress blocks that lie between it and the
// baseline block (input/activity_record.h, invariant (1)), and the whole record
// when it has requirement schedules or spanning requirements (the requirement steps may use
// any block), as far as the records hold them. The rest of *copy is left as it was. Returns the bytes copied.
int32_t activity_load_pass_part(ProjectContext* context, int32_t index, ActivityRecord* copy);

// Writes the first `bytes` bytes of `copy` (as activity_load_pass_part gave them) over
// activity record `index`.
void activity_store_pass_part(ProjectContext* context, int32_t index, const ActivityRecord& copy, int32_t bytes);

// A copy of precedence link `index`.
inline PrecedenceLink link_load(ProjectContext* context, int32_t index) {
  const PrecedenceLink* link = link_at(context->links, index, RECORD_READ);
  if (link == nullptr) record_unreachable(context);
  return *link;
}

}  // namespace zep

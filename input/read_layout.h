// The read layout of the activity input: which DATA= variables are read per observation and
// where their values land, the key layouts of activity and node names, and the binding of
// every value read to its place through the input transfer list.
//
// Read slots, in this fixed order, each only when its variable exists: ACTIVITY; PROJECT; each
// SUCCESSOR variable; each LAG variable; TAILNODE; HEADNODE. A slot's value lies in the
// observation buffer (8 bytes for a number, the variable's length for a text). Every other
// value read per observation is bound straight to a field of the context.
//
// Invariants:
//  (1) the slot table, the observation buffer and the requirement values come from the work
//      pool and live only while DATA= is read (read_layout_release frees them);
//  (2) the ACTIVITY, PROJECT and SUCCESSOR variables have one type, as have TAILNODE and
//      HEADNODE; a key length is a multiple of 8 that holds the longest of its variables.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/project_context.h"

namespace zep {

// The value of one variable read per observation.
struct ReadSlot {
  uint8_t* value;       // in the observation buffer
  int32_t length;       // 8 for a number, else the variable's length
  int32_t data_offset;  // of the variable in an observation of DATA= (qor/data_set.h, convention (4))
};

// The variables that have read slots.
enum ReadSlotRole : int32_t {
  SLOT_ACTIVITY,
  SLOT_PROJECT,
  SLOT_SUCCESSOR,
  SLOT_LAG,
  SLOT_TAILNODE,
  SLOT_HEADNODE,
};

// The slot of the variable of `role` (the i-th, 1-based, for SUCCESSOR and LAG) in the slot
// table, from the context's variable counts. Inline: the reader takes several slots of every
// observation.
// REQUIRES: that variable exists.
inline int32_t read_slot_position(const ProjectContext* c, ReadSlotRole role, int32_t i) {
  int32_t activity = c->activity_var_count > 0 ? 1 : 0;
  int32_t project = c->project_var_count > 0 ? 1 : 0;
  switch (role) {
    case SLOT_ACTIVITY: return 0;
    case SLOT_PROJECT: return activity;
    case SLOT_SUCCESSOR: return activity + project + i - 1;
    case SLOT_LAG: return activity + project + c->successor_var_count + i - 1;
    case SLOT_TAILNODE: return activity + project + c->successor_var_count + c->lag_var_count;
    case SLOT_HEADNODE:
      return activity + project + c->successor_var_count + c->lag_var_count + (c->tailnode_var_count > 0 ? 1 : 0);
  }
  return 0;
}

// The slot of the variable of `role`. REQUIRES: read_layout_build has run; the variable exists.
inline const ReadSlot& read_slot(const ProjectContext* context, ReadSlotRole role, int32_t i) {
  return context->read_layout.read_slots[read_slot_position(context, role, i)];
}

// Counts the variables read per observation, lays out the read slots and the key layouts,
// creates the input transfer list (kept in ProjectContext.obs_reader) and binds every value
// read per observation: the slots, DURATION, the calendar id, the alignment, START=/FINISH=
// and progress values (activity_input_bind_vars) when they exist, the resource part
// (activity_input_bind_resource_vars) with resource variables, the baseline dates
// (activity_input_bind_baseline_vars) when baselines are kept, and a numeric SEGMT_NO of DATA=
// (ReadLayout.segment_no), which marks the segment rows of a saved schedule, and with
// SETFINISHMILESTONE and actual dates a numeric AFINMILE (ReadLayout.afinmile), which marks its
// finish milestones done. Ends the run
// through zep_exit: 1008 with message (224, 33) for id variables of different types, 1016 when
// the work pool has no room, 1020 when the transfer list cannot be made or bound.
void read_layout_build(ProjectContext* context);

// Binds ALIGNDATE, START= and FINISH=, ALIGNTYPE and the four progress variables to their
// fields in the context, fills the alignment and progress templates of new activities when
// those features are in use, and starts every observation as aligned with missing progress
// values. A binding failure ends the run with 1020.
// REQUIRES: the transfer list of read_layout_build exists and is still being bound.
void activity_input_bind_vars(ProjectContext* context);

// Frees the slot table, the observation buffer and the requirement values, and forgets the
// transfer list, whose bindings point into the freed buffer.
void read_layout_release(ProjectContext* context);

}  // namespace zep

// Carried variables: in interactive mode every activity keeps its own copy of the values of the
// variables the interactive procedure carries (its ID variables and the activity key) after the
// fixed blocks of its ActivityRecord, so that rows can be written long after the input and for
// activities the user made. These routines lay the values out, read them from DATA=, and copy
// them back into the value buffers that the output writers bind.
//
// Invariants:
//  (1) the carried values lie at ActivityLayout.carried_offset .. + carried_size of every
//      activity element, in table order, each at its CarriedVarDesc.record_position;
//  (2) a carried value is MISSING_VALUE (numeric) or blanks (character) until an observation
//      gives one; the first observation that gives a value wins.
//
// They run only when ProjectContext.carried_var_count is set (interactive mode). Uses only
// services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct NetworkReader;
struct ProjectContext;

inline constexpr uint8_t CARRIED_NUMERIC = 1;
inline constexpr uint8_t CARRIED_CHARACTER = 2;

struct CarriedVarDesc {
  uint8_t* value;           // value buffer of `length` bytes, bound to DATA= and to the outputs
  int16_t length;           // 8 for numeric variables, else the variable's length
  int16_t output_length;    // the same value
  int32_t record_position;  // offset of the value inside an activity element
  int16_t name_length;
  char name[32];         // blank-padded
  char format_name[32];  // blank-padded
  int32_t format_name_length;
  int16_t format_width;
  int16_t format_decimals;
  uint8_t type;  // CARRIED_NUMERIC or CARRIED_CHARACTER
  uint8_t reserved;
};

// Lays the carried values out after the record's fixed blocks (from the current record size),
// records their offset and rounded size, and makes the record size the rounded end. Ends the
// run with 1020 when a variable's attributes cannot be read, 1016 without memory.
// REQUIRES: the work pool exists; no activity exists yet.
void carried_vars_layout(ProjectContext* context);

// Binds each carried variable of DATA= to its value buffer; 1020 on failure.
void carried_vars_bind_input(ProjectContext* context);

// Every carried value of `activity` becomes missing or blank (invariant 2).
void carried_vars_clear(NetworkReader* reader, ActivityRecord* activity);

// Copies the current observation's values into `activity` where it has none yet (invariant 2).
void carried_vars_capture(ProjectContext* context, ActivityRecord* activity);

// Copies the activity's carried values into their value buffers, and its alignment, calendar
// id, work value and calendar name into the output slots.
void schedule_copy_transfer_values(ProjectContext* context, const ActivityRecord* activity);

// The length of the name slots of the output: the carried key's, or the longer length the
// interactive save asked for (ProjectContext.out_key_length); 0 without a carried key.
int32_t schedule_key_name_length(const ProjectContext* context);

// The name of activity `index` (0: none, a blank name) into a name slot of the output, blank-filled
// to its length: the carried key value, or the whole name of the project summary where its record
// holds it cut (ProjectContext.summary_name). Ends the run with 9999 when a record cannot be
// fetched. Needs a carried key.
void schedule_copy_key_name(ProjectContext* context, int32_t index, char* name);

// Fills the activity, successor and parent name slots of the output with the carried key
// values of activities a, b and c (0: none, a blank name). Ends the run with 9999 when a
// record cannot be fetched.
void schedule_copy_key_names(ProjectContext* context, int32_t a, int32_t b, int32_t c);

}  // namespace zep

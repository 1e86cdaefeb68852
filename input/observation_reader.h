// The callbacks through which the network builders see DATA=: reading an observation, fetching
// its keys into the key buffers, and applying it to its activity record.
//
// Invariants:
//  (1) end of data and a read error are told apart: only the end of data ends the input; a read
//      error (already logged by the host with file, row and column) ends the run with 1020, so
//      a truncated project is never scheduled;
//  (2) a key slot leaves the key area of its buffer holding the whole key: 8 bytes of a number,
//      or the text blank-padded to the key length;
//  (3) the per-observation warnings 37, 38 and 44 are issued only without SUPPRESSOBSWARN; 38
//      and 44 still mark that a warning condition occurred.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct NetworkReader;

// Reads the next observation of DATA= and moves its values to their bound places: 1 read, 0 at
// the end of the data or without DATA=. Counts the observation; settles the duration (times
// INTPER=; a negative one becomes missing with message 38; a missing one gives message 37).
// In the activity-on-node form it also starts loading the key-table slots of the activity and
// successor ids of an observation two reads ahead, when the host holds it decoded already, else
// of this one (a hint only: it changes no result). A read or transfer failure ends the run
// through zep_exit with 1020.
int32_t reader_read_observation(NetworkReader* reader);

// The key slots: 1 when the value is present (copied into the key buffer), 0 when it is missing
// or blank. A missing ACTIVITY value gives message (224, 43) and sets the reader's status to
// 1008; a missing TAILNODE or HEADNODE value does the same with (224, 36) or (224, 39) when the
// network has no ACTIVITY variable.
int32_t reader_activity_key(NetworkReader* reader);
int32_t reader_parent_key(NetworkReader* reader);
int32_t reader_tail_node_key(NetworkReader* reader);
int32_t reader_head_node_key(NetworkReader* reader);

// The i-th (1-based) SUCCESSOR value; clears the lag-given flag and, when a LAG variable exists
// for position i, copies its value into the pending lag text.
int32_t reader_successor_key(NetworkReader* reader, int32_t i);

// The two halves of reader_successor_key: the i-th SUCCESSOR value alone (1 present, 0 missing
// or blank), and the clearing of the lag-given flag with the copy of the LAG value for position
// i, when there is one, into the pending lag text.
int32_t reader_successor_id(NetworkReader* reader, int32_t i);
void reader_successor_lag(NetworkReader* reader, int32_t i);

// Applies the observation to its activity: marks it seen in the input, takes the first
// duration given, looks up its calendar when the observation names one, applies its alignment,
// START=/FINISH= and progress values when those are read, its resource part with resource
// variables and its baseline dates when those are read, and notes the anchor activity when it
// is this one.
void reader_finish_observation(NetworkReader* reader, ActivityRecord* activity);

}  // namespace zep

// The network-input record (`NetworkReader`, embedded in the ProjectContext): the callback slots
// through which the generic network builders see the activity data, and the state they share
// with them while DATA= is read.
//
// Invariants:
//  (1) within one observation the builders call the slots in this order: read_observation; the
//      key slots; init_activity or repeated_activity; the parent; finish_observation; then
//      (activity-on-node only) the successors with their lags. The activity-on-node builder
//      with successor_id and successor_lag and without a parent slot takes the successors' ids
//      (and init_activity for the new ones) right after the activity's lookup, before
//      repeated_activity, and their lags after finish_observation;
//  (2) the current record pointers are element addresses of the activity array and are valid
//      only until the next access to that array;
//  (3) a nonzero callback_status set by a slot stops the builder.
//
// Only the module reads this record: its fields are grouped by what they hold (callback
// slots, the input, switches, builder position, lags, name stores, status, calendars), with
// no byte layout to keep. Called only on the module thread; the record is not reentrant.
#pragma once

#include <cstdint>

#include "qor/abi.h"

namespace zep {

struct ActivityRecord;
struct CalendarContext;
struct CalendarDefinition;
struct NetworkReader;
struct PagedRecordStore;
struct PendingLag;
struct PrecedenceLink;
struct ProjectContext;
struct WindowedArray;

// Reads the next observation: 1 read, 0 end or failure.
using ReadObservationFn = int32_t (*)(NetworkReader* reader);
// Fetches a key into its key buffer: 1 present, 0 missing or blank.
using KeyFn = int32_t (*)(NetworkReader* reader);
// Fetches the i-th SUCCESSOR value (1-based) and its lag text: 1 present, 0 missing or blank.
using SuccessorKeyFn = int32_t (*)(NetworkReader* reader, int32_t i);
// Fetches the i-th LAG value (1-based) into the pending lag text, when there is one.
using SuccessorLagFn = void (*)(NetworkReader* reader, int32_t i);
// Initialises or applies the observation to an activity record.
using ActivityFn = void (*)(NetworkReader* reader, ActivityRecord* activity);
// Called for an observation whose activity is already stored.
using RepeatedActivityFn = void (*)(NetworkReader* reader);
// Called after each link is stored.
using AfterLinkFn = void (*)(NetworkReader* reader, PrecedenceLink* link);

struct NetworkReader {
  // ---- callback slots ----
  ReadObservationFn read_observation;
  KeyFn activity_key;                    // null without an ACTIVITY variable
  KeyFn parent_key;                      // null without a PROJECT variable
  SuccessorKeyFn successor_key;          // activity-on-node only
  SuccessorKeyFn successor_id;           // its two halves: the key alone, and the lag text
  SuccessorLagFn successor_lag;          // alone (both null when the builder is not to split it)
  KeyFn tail_node_key;                   // activity-on-arc only
  KeyFn head_node_key;                   // activity-on-arc only
  ActivityFn init_activity;              // initialise a newly appended activity
  RepeatedActivityFn repeated_activity;  // may be null
  ActivityFn finish_observation;         // apply the observation to its activity
  AfterLinkFn after_link;                // may be null
  // ---- the input ----
  int32_t observation_number;  // 1-based; argument of every per-observation message
  ProjectContext* context;
  QorDataSet* data_ds;        // DATA=
  WindowedArray* activities;  // ActivityRecords
  WindowedArray* links;       // PrecedenceLinks
  WindowedArray* node_lists;  // activity-on-arc working arrays
  WindowedArray* node_entries;
  WindowedArray* activity_index;  // observation -> activity number (4 bytes), or null
  WindowedArray* node_table;      // activity -> tail and head node (8 bytes), or null
  // ---- switches and record layout ----
  uint8_t node_form;               // the activity-on-node builder runs
  uint8_t arc_form;                // the activity-on-arc builder runs
  uint8_t cycle_found;             // set by the cycle search
  uint8_t make_links;              // 1: the builder stores PrecedenceLinks
  uint8_t keep_predecessor_lists;  // 1: links also go on the successor's predecessor list
  int32_t predecessor_list_field;  // offset of ActivityRecord.first_predecessor_link
  int32_t link_predecessor_field;  // offset of PrecedenceLink.predecessor
  int32_t deferred_links_from;     // 0, or the first link whose successor side waits
                                   // (input/precedence_links.h, invariant (1))
  int32_t tree_block;              // offset of the ProjectTreeBlock
  // ---- builder position ----
  int32_t current_activity;  // indices the builder is working on
  int32_t current_successor;
  int32_t current_tail_node;
  int32_t current_head_node;
  int32_t current_parent;
  int32_t names_added;                      // activities created by name so far
  int32_t last_reported;                    // activity last listed by the cycle report
  ActivityRecord* current_activity_record;  // see invariant (2)
  ActivityRecord* current_successor_record;
  ActivityRecord* current_parent_record;
  // ---- lags and variable counts ----
  uint8_t lags_present;  // LAG variables exist
  int32_t lag_var_count;
  int32_t tailnode_var_count;
  int32_t headnode_var_count;
  int32_t activity_var_count;
  int32_t successor_var_count;
  int32_t project_var_count;
  // ---- name stores ----
  PagedRecordStore* activity_names;  // ProjectContext.activity_names
  uint8_t* activity_key_buffer;      // one activity-name record
  int32_t activity_key_compare;      // -7 numeric ids, else the key length
  int32_t activity_key_length;       // multiple of 8
  PagedRecordStore* node_names;      // ProjectContext.node_names
  uint8_t* node_key_buffer;
  uint8_t* current_node_name;
  int32_t node_key_compare;
  int32_t node_key_length;
  // ---- status ----
  int32_t status;           // 1008 after a missing key
  int32_t store_status;     // 1016, 1020 or 9999 after a name-store failure
  int32_t callback_status;  // see invariant (3)
  uint8_t name_added;       // the last lookup inserted a new name
  uint8_t activity_added;   // the current activity was created by this observation
  uint8_t parent_added;     // the current parent was created by this observation
  // ---- lag parsing ----
  PendingLag* pending_lag;        // ProjectContext.pending_lag
  uint8_t lag_given;              // the current successor's lag text produced a lag
  uint8_t bad_lag_seen;           // some lag text was unreadable
  int32_t lag_message_catalogue;  // 224
  int32_t lag_message;            // 63
  uint8_t warnings_on;            // not SUPPRESSOBSWARN
  // ---- calendars ----
  CalendarContext* calendar_context;         // for lag calendars
  CalendarDefinition* default_lag_calendar;  // from ALAGCAL=/NLAGCAL=
  int32_t default_lag_calendar_index;
};

}  // namespace zep

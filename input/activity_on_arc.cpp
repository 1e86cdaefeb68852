// Implements the activity-on-arc input (see activity_on_arc.h).
//
// Uses only services reached through the service root.
#include "input/activity_on_arc.h"

#include <cmath>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "input/name_stores.h"
#include "input/network_builder.h"
#include "input/network_reader.h"
#include "input/precedence_links.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/run_arrays.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kAnchorNodesWrongType = 34;
constexpr int32_t kAnchorNodeTooLong = 35;
constexpr int32_t kAllAligned = 40;
constexpr int32_t kNetworkCatalogue = 573;
constexpr int32_t kManyStartAndEndNodes = 4;
constexpr int32_t kManyStartNodes = 5;
constexpr int32_t kManyEndNodes = 6;
constexpr int32_t kNodesDiffer = 23;
constexpr int32_t kElementBytes = 8;
constexpr int32_t kGrowthStepLimit = 100;
constexpr int32_t kAnchorTextLimit = 8;

struct NodeLists {
  int32_t outgoing;  // first entry of the activities leaving the node
  int32_t incoming;  // first entry of the activities entering it
};

struct NodeEntry {
  int32_t activity;
  int32_t next;  // next entry of the same list, 0 = end
};

struct ArcNodes {
  int32_t tail;  // 0 when absent
  int32_t head;
};

static_assert(sizeof(NodeLists) == kElementBytes && sizeof(NodeEntry) == kElementBytes &&
              sizeof(ArcNodes) == kElementBytes);

// ---- the working arrays ----

// Elements of each working array: two per observation and the reserved one, or what 90 % of
// the available memory holds for both when that is fewer.
int64_t working_elements(const ProjectContext* c) {
  int64_t wanted = 2 * (c->observation_count > 0 ? c->observation_count : 0) + 1;
  return run_array_window(wanted, 2 * kElementBytes, 0.9);
}

void working_array_create(ProjectContext* c, WindowedArray** array, int64_t elements) {
  run_array_make(c, array, elements, kElementBytes, std::min<int64_t>(elements, kGrowthStepLimit));
  if (windowed_array_append(*array, RECORD_MODIFY) == nullptr) zep_exit(c, EXIT_INTERNAL);  // reserved
}

void working_arrays_create(ProjectContext* c) {
  int64_t elements = working_elements(c);
  working_array_create(c, &c->reader.node_lists, elements);
  working_array_create(c, &c->reader.node_entries, elements);
  c->read_layout.node_count = 0;
}

void working_arrays_destroy(NetworkReader* reader) {
  if (reader->node_lists != nullptr) windowed_array_destroy(&reader->node_lists);
  if (reader->node_entries != nullptr) windowed_array_destroy(&reader->node_entries);
}

void anchor_options_check(ProjectContext* c) {
  bool numeric = c->read_layout.node_id_type == 1;
  const char* other = nullptr;
  if (numeric && c->options->atailnode_given) other = "NTAILNODE=/NHEADNODE=";
  if (!numeric && c->options->ntailnode_given) other = "ATAILNODE=/AHEADNODE=";
  if (other != nullptr) {
    message_issue(kCatalogue, kAnchorNodesWrongType, {msg_text(other)});
    zep_exit(c, EXIT_BAD_DATA);
  }
  if (c->options->atailnode_given && c->read_layout.node_key_length > kAnchorTextLimit) {
    message_issue(kCatalogue, kAnchorNodeTooLong);
    zep_exit(c, EXIT_BAD_DATA);
  }
}

// ---- nodes ----

// Finds or creates the node whose name is in the node key buffer; a new node gets an empty
// element of the node lists.
int32_t node_take(NetworkReader* reader, int32_t* node) {
  uint8_t* name = nullptr;
  int32_t rc = network_lookup_name(reader, reader->node_names, reader->node_key_buffer, &name);
  if (rc != EXIT_OK) return rc;
  reader->current_node_name = name;
  if (!reader->name_added) {
    *node = name_record_number(name);
    return EXIT_OK;
  }
  if (windowed_array_append(reader->node_lists, RECORD_MODIFY) == nullptr) return EXIT_INTERNAL;
  *node = windowed_array_count(reader->node_lists);
  name_record_set_number(name, *node);
  return EXIT_OK;
}

// Pushes `activity` on the outgoing or incoming list of `node`.
int32_t entry_push(NetworkReader* reader, int32_t node, int32_t activity, bool outgoing) {
  auto* entry = static_cast<NodeEntry*>(windowed_array_append(reader->node_entries, RECORD_MODIFY));
  if (entry == nullptr) return EXIT_INTERNAL;
  int32_t index = windowed_array_count(reader->node_entries);
  auto* lists = static_cast<NodeLists*>(windowed_array_get(reader->node_lists, node, RECORD_MODIFY));
  if (lists == nullptr) return EXIT_INTERNAL;
  int32_t& head = outgoing ? lists->outgoing : lists->incoming;
  entry->activity = activity;
  entry->next = head;
  head = index;
  return EXIT_OK;
}

int32_t entries_push(NetworkReader* reader, int32_t activity, int32_t tail, int32_t head) {
  int32_t rc = tail != 0 ? entry_push(reader, tail, activity, true) : EXIT_OK;
  if (rc == EXIT_OK && head != 0) rc = entry_push(reader, head, activity, false);
  return rc;
}

// ---- the observation ----

// The activity of an observation that names one: the activity of its key, new or known, and
// with a PROJECT variable its parent.
int32_t network_build_from_arcs_merged(NetworkReader* reader) {
  int32_t rc = builder_take_activity(reader);
  return rc == EXIT_OK ? builder_take_parent(reader) : rc;
}

// The activity of an observation: by name with an ACTIVITY variable (nothing is created when
// its key is missing), else always a new one. Sets *described when the observation has one.
int32_t arc_activity_take(NetworkReader* reader, bool* described) {
  reader->activity_added = 0;
  reader->parent_added = 0;
  *described = false;
  if (reader->activity_key != nullptr) {
    if (!reader->activity_key(reader)) return EXIT_OK;  // the slot has reported it
    *described = true;
    return network_build_from_arcs_merged(reader);
  }
  auto* record = static_cast<ActivityRecord*>(windowed_array_append(reader->activities, RECORD_MODIFY));
  if (record == nullptr) return EXIT_INTERNAL;
  *described = true;
  reader->current_activity = windowed_array_count(reader->activities);
  reader->names_added += 1;
  reader->activity_added = 1;
  reader->init_activity(reader, record);
  return reader->callback_status;
}

int32_t nodes_take(NetworkReader* reader) {
  reader->current_tail_node = 0;
  reader->current_head_node = 0;
  int32_t rc = EXIT_OK;
  if (reader->tail_node_key(reader)) rc = node_take(reader, &reader->current_tail_node);
  if (rc == EXIT_OK && reader->head_node_key(reader)) rc = node_take(reader, &reader->current_head_node);
  return rc;
}

// A known activity keeps its first nodes; a node where none was given before fills it in.
int32_t nodes_merge(NetworkReader* reader) {
  int32_t activity = reader->current_activity;
  auto* stored = static_cast<ArcNodes*>(windowed_array_get(reader->node_table, activity, RECORD_MODIFY));
  if (stored == nullptr) return EXIT_INTERNAL;
  int32_t tail = reader->current_tail_node;
  int32_t head = reader->current_head_node;
  if ((stored->tail != 0 && tail != 0 && stored->tail != tail) ||
      (stored->head != 0 && head != 0 && stored->head != head)) {
    message_issue(kNetworkCatalogue, kNodesDiffer, {msg_int(reader->observation_number)});
  }
  int32_t new_tail = stored->tail == 0 ? tail : 0;
  int32_t new_head = stored->head == 0 ? head : 0;
  if (new_tail != 0) stored->tail = new_tail;
  if (new_head != 0) stored->head = new_head;
  return entries_push(reader, activity, new_tail, new_head);
}

int32_t node_table_append(NetworkReader* reader, int32_t tail, int32_t head) {
  auto* nodes = static_cast<ArcNodes*>(windowed_array_append(reader->node_table, RECORD_MODIFY));
  if (nodes == nullptr) return EXIT_INTERNAL;
  *nodes = ArcNodes{tail, head};
  return EXIT_OK;
}

// Records the observation's nodes; node-table element i stays the element of activity i, so
// a parent created by this observation gets its (empty) element right after its child.
int32_t nodes_record(NetworkReader* reader) {
  int32_t tail = reader->current_tail_node;
  int32_t head = reader->current_head_node;
  int32_t rc = reader->activity_added ? node_table_append(reader, tail, head) : nodes_merge(reader);
  if (rc == EXIT_OK && reader->activity_added) rc = entries_push(reader, reader->current_activity, tail, head);
  if (rc == EXIT_OK && reader->parent_added) rc = node_table_append(reader, 0, 0);
  return rc;
}

int32_t observation_build(NetworkReader* reader) {
  bool described = false;
  int32_t rc = arc_activity_take(reader, &described);
  if (rc == EXIT_OK) rc = nodes_take(reader);
  if (rc != EXIT_OK || reader->status != 0 || !described) return rc;
  ActivityRecord* activity = activity_at(reader->activities, reader->current_activity, RECORD_MODIFY);
  if (activity == nullptr) return EXIT_INTERNAL;
  reader->current_activity_record = activity;
  reader->finish_observation(reader, activity);
  if (reader->callback_status != 0) return reader->callback_status;
  return nodes_record(reader);
}

// ---- the links ----

// Links every activity entering a node to every activity leaving it.
int32_t node_links_make(NetworkReader* reader, int32_t node) {
  const auto* lists = static_cast<const NodeLists*>(windowed_array_get(reader->node_lists, node, RECORD_READ));
  if (lists == nullptr) return EXIT_INTERNAL;
  int32_t outgoing = lists->outgoing;
  for (int32_t in = lists->incoming; in != 0;) {
    const auto* entry = static_cast<const NodeEntry*>(windowed_array_get(reader->node_entries, in, RECORD_READ));
    if (entry == nullptr) return EXIT_INTERNAL;
    int32_t predecessor = entry->activity;
    in = entry->next;
    for (int32_t out = outgoing; out != 0;) {
      entry = static_cast<const NodeEntry*>(windowed_array_get(reader->node_entries, out, RECORD_READ));
      if (entry == nullptr) return EXIT_INTERNAL;
      reader->current_activity = predecessor;
      reader->current_successor = entry->activity;
      out = entry->next;
      int32_t rc = network_add_link(reader);
      if (rc != EXIT_OK) return rc;
    }
  }
  return EXIT_OK;
}

}  // namespace

int32_t network_build_from_arcs(NetworkReader* reader) {
  reader->status = 0;
  reader->callback_status = 0;
  while (reader->read_observation(reader)) {
    int32_t rc = observation_build(reader);
    if (rc != EXIT_OK) return rc;
  }
  if (reader->status != 0) return reader->status;
  int32_t nodes = windowed_array_count(reader->node_lists);
  for (int32_t node = 1; node <= nodes; ++node) {
    int32_t rc = node_links_make(reader, node);
    if (rc != EXIT_OK) return rc;
  }
  return EXIT_OK;
}

int32_t network_check_arc_endpoints(NetworkReader* reader) {
  int32_t nodes = windowed_array_count(reader->node_lists);
  int32_t starts = 0;
  int32_t ends = 0;
  for (int32_t node = 1; node <= nodes; ++node) {
    const auto* lists = static_cast<const NodeLists*>(windowed_array_get(reader->node_lists, node, RECORD_READ));
    if (lists == nullptr) return EXIT_INTERNAL;
    if (lists->incoming == 0) ++starts;
    if (lists->outgoing == 0) ++ends;
  }
  if (starts > 1 && ends > 1) {
    message_issue(kNetworkCatalogue, kManyStartAndEndNodes, {msg_text("start and end nodes")});
  } else if (starts > 1) {
    message_issue(kNetworkCatalogue, kManyStartNodes, {msg_text("start nodes")});
  } else if (ends > 1) {
    message_issue(kNetworkCatalogue, kManyEndNodes, {msg_text("end nodes")});
  }
  return EXIT_OK;
}

void network_read_activity_on_arc(ProjectContext* context, CalendarContext* calendars) {
  NetworkReader* reader = &context->reader;
  working_arrays_create(context);
  anchor_options_check(context);
  reader->calendar_context = calendars;
  reader->observation_number = 0;
  int32_t rc = network_build_from_arcs(reader);
  if (rc != EXIT_OK) zep_exit(context, rc);
  context->read_layout.node_count = windowed_array_count(reader->node_lists);
  if (context->aligndate_var_count > 0 && context->read_layout.all_obs_aligned) message_issue(kCatalogue, kAllAligned);
  rc = network_check_arc_endpoints(reader);
  if (rc != EXIT_OK) zep_exit(context, rc);
  working_arrays_destroy(reader);
}

}  // namespace zep

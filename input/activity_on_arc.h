// Activity-on-arc input: each observation of DATA= is an activity drawn as an arc from a tail
// node to a head node; an activity precedes every activity that leaves the node where it ends.
// The node structure is turned into the same activity records and precedence links as the
// activity-on-node form, so that nothing after the input depends on the form.
//
// Working storage while DATA= is read (both windowed arrays of 8-byte elements, element 0
// reserved, destroyed at the end of the input):
//   node lists:   per node {first outgoing entry, first incoming entry};
//   node entries: {activity, next entry}, each on one node's outgoing or incoming list, newest
//                 first.
// The node table (ProjectContext.node_table) keeps per activity its {tail node, head node}, 0
// when absent; the node-name store numbers the nodes in order of first mention.
//
// Invariants:
//  (1) node-table element i describes activity i;
//  (2) an activity known by name keeps the first tail and head given for it: a later different
//      one is reported with (573, 23); a node given where none was before fills it in;
//  (3) without ACTIVITY variables every observation is a new activity.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct CalendarContext;
struct NetworkReader;
struct ProjectContext;

// Reads the network: sizes the working arrays, checks the anchor options, runs the builder and
// warns about several start or end nodes. Ends the run through zep_exit on every failure (1008
// for bad anchor options or missing nodes, 1016, 1020, 9999).
// REQUIRES: network_read_input has filled the reader and reserved element 0 of both arrays.
void network_read_activity_on_arc(ProjectContext* context, CalendarContext* calendars);

// Turns the observations into activities, nodes and, after the last one, links. Returns 0, the
// reader's status (1008) when a node or an activity key was missing, a callback status, or
// 1016, 1020, 9999.
int32_t network_build_from_arcs(NetworkReader* reader);

// Counts the nodes without incoming arcs and those without outgoing arcs and warns when there
// is more than one of either: (573, 4), (573, 5) or (573, 6). Returns 0 or 9999.
int32_t network_check_arc_endpoints(NetworkReader* reader);

}  // namespace zep

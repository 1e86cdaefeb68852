// Activity-on-node input: each observation of DATA= names an activity, its successors with an
// optional lag text each, and optionally its parent. Builds the activity records and the
// precedence links, then completes durations and lags and checks the start and end activities.
//
// Invariants:
//  (1) activities are numbered in order of first mention (as an activity, a parent or a
//      successor); an activity only mentioned keeps its initial values until the input ends and
//      then gets duration 0;
//  (2) after the input every lag is in interval units (the text's duration times INTPER=), and
//      every link with a lag has its predecessor marked ACT_HAS_LAGS;
//  (3) an unreadable lag text never stops the run: the link is stored without a lag.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/precedence_links.h"

namespace zep {

struct CalendarContext;
struct NetworkReader;
struct ProjectContext;

// Reads the network: anchor option checks, the default lag calendar, the builder, then the
// completion of durations and lags and the start/end check. Ends the run through zep_exit on
// every failure (1008 for bad anchor options or missing activity keys, 1016, 1020, 9999).
// REQUIRES: network_read_input has filled the reader and reserved element 0 of both arrays.
void network_read_activity_on_node(ProjectContext* context, CalendarContext* calendars);

// Turns the observations into activity records and links through the reader's slots, then
// settles the successor side of the links; when every observation was read without a fault,
// `then` completes each activity within that settling (precedence_links.h). Returns 0; the
// reader's status (1008) when some observation had no activity key (every observation is still
// read, so that each one is reported); a callback status or the code `then` returned; 1016,
// 1020 or 9999.
int32_t network_build_from_successors(NetworkReader* reader, SettledActivityFn then = nullptr, void* state = nullptr);

// Warns when the network has more than one activity without predecessors (`starts`) or
// without successors (`ends`), or both: (573, 2), (573, 3) or (573, 1). The activity-on-node
// input counts them while it completes the activities.
void network_report_start_end(int32_t starts, int32_t ends);

}  // namespace zep

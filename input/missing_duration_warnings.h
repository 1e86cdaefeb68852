// The warning that an observation gives no duration, in a project tree: a summary activity takes
// its span from its children, so its observations name no duration on purpose, and whether an
// activity is a summary is known only once every observation has named its parent. In a tree
// read in activity-on-node form the warnings therefore wait, each with the activity its
// observation describes, and are issued after the input for the activities without children,
// in observation order; elsewhere the reader issues them at once.
//
// Invariants:
//  (1) an observation's warning is either issued by the reader or held here, never both;
//  (2) the held warnings are issued or dropped once, after the last observation, and their array
//      is gone afterwards (zep_exit destroys it when the run ends before).
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct NetworkReader;
struct ProjectContext;

// True when the missing-duration warnings of this run wait for the project tree.
bool missing_duration_warnings_wait(const ProjectContext* context);

// Holds the warning of the reader's current observation for its current activity.
void missing_duration_warning_hold(NetworkReader* reader);

// Issues the held warnings of the activities that are not summaries, and drops the rest.
void missing_duration_warnings_issue(ProjectContext* context);

}  // namespace zep

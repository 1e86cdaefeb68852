// The places where the critical-path pass meets the project tree (PROJECT variables): summary
// activities that span their children, children that become ready only once their parent is,
// and late times that run down and up the tree.
//
// The tree itself is completed after input by the project-tree set-up, which this build does not
// have yet. Each step here is called exactly where the pass needs it, and in this build it ends
// the run with 9999 and a diagnostic line, so that a project with a tree is never scheduled as
// if it were flat.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ActivityRecord;
struct ProjectContext;

// Pass set-up of one activity (a copy, updated): a summary gets its children still open and
// loses ACT_CHILDREN_DONE, a child loses ACT_ELIGIBLE until its parent is visited.
void tree_pass_reset(ProjectContext* context, ActivityRecord* activity);

// After the visit of activity `index` in the forward sweep: a summary makes its children ready
// and stays in the ready list until they are done; a finished child rolls up into its parent;
// a summary whose children are done takes its span and is released.
void tree_forward_step(ProjectContext* context, int32_t index);

// After the late times of activity `index` in the backward sweep: its ancestors take the span of
// its late times, and a summary bounds the late finishes of its children.
void tree_backward_step(ProjectContext* context, int32_t index);

}  // namespace zep

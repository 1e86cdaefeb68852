// The project-tree levels after a scheduling pass: the root at level 0, every child one level
// below its parent, and the deepest level in ProjectContext.max_project_level.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

namespace zep {
struct ProjectContext;
}

namespace zq {

// Numbers the levels depth-first from ProjectContext.tree_root with a stack threaded through
// ProjectTreeBlock.work_link (every work link is 0 afterwards). Without a root only
// max_project_level (0) is set. A record that cannot be fetched ends the run (zq_exit, 9999).
void project_tree_levels(zep::ProjectContext* context);

}  // namespace zq

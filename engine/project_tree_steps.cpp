// The project-tree steps of this build (see project_tree_steps.h): the tree is not completed
// yet, so a run with PROJECT variables ends with 9999 when it reaches them.
//
// Uses only services reached through the service root.
#include "engine/project_tree_steps.h"

#include "frame/exit_codes.h"
#include "frame/project_context.h"
#include "frame/zep_exit.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

[[noreturn]] void not_in_this_build(ProjectContext* context) {
  host_log_diagnostic("ERROR: PROC ZEP cannot schedule a project tree (PROJECT variables) in this build.");
  zep_exit(context, EXIT_INTERNAL);
}

}  // namespace

void tree_pass_reset(ProjectContext* context, ActivityRecord*) { not_in_this_build(context); }

void tree_forward_step(ProjectContext* context, int32_t) { not_in_this_build(context); }

void tree_backward_step(ProjectContext* context, int32_t) { not_in_this_build(context); }

}  // namespace zep

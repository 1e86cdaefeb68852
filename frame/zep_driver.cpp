// Implements the batch procedure's phase driver. Each phase either ends the run through
// zep_exit itself or returns a status that is passed to zep_exit at once.
//
// Phases built so far: allocate the project context, set its defaults. Reading the step's
// statements needs the statement parser, which this build does not have yet: the run then ends
// with the syntax-error code and says why, rather than pretending to succeed.
#include "frame/zep_driver.h"

#include "frame/exit_codes.h"
#include "frame/host_access.h"
#include "frame/project_context.h"
#include "frame/zep_exit.h"

namespace zep {

void zep_entry() {
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  if (context == nullptr) {
    host_memory_report_failure(static_cast<int64_t>(sizeof(ProjectContext)));
    zep_end_without_context(EXIT_NO_MEMORY);
  }
  project_context_set_defaults(context);
  host_log_diagnostic("ERROR: PROC ZEP cannot read its statements: this build has no statement parser.");
  zep_exit(context, EXIT_SYNTAX);
}

}  // namespace zep

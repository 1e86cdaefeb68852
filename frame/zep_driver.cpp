// Implements the batch procedure's phase driver. Each phase either ends the run through
// zep_exit itself or returns a status that is passed to zep_exit at once.
//
// Phases built so far: the procedure start (parser session and trace switches), the project
// context and its defaults, the statement binding and the work storage. The scheduling phases that follow are
// not part of this build: a run whose statements bind ends with the internal-error code and
// says why, rather than pretending to have scheduled.
#include "frame/zep_driver.h"

#include "frame/exit_codes.h"
#include "frame/host_access.h"
#include "frame/procedure_start.h"
#include "frame/project_context.h"
#include "frame/statements_bind.h"
#include "frame/work_storage.h"
#include "frame/zep_exit.h"

namespace zep {

void zep_entry() {
  procedure_start();
  auto* context = static_cast<ProjectContext*>(
      host_pool_allocate(qor_module_root->main_pool, sizeof(ProjectContext), QOR_ALLOC_CONTEXT));
  if (context == nullptr) {
    host_memory_report_failure(static_cast<int64_t>(sizeof(ProjectContext)));
    zep_end_without_context(EXIT_NO_MEMORY);
  }
  project_context_set_defaults(context);
  statements_bind(context);
  work_storage_create(context);
  host_log_diagnostic("ERROR: PROC ZEP cannot schedule yet: this build has no scheduling phases.");
  zep_exit(context, EXIT_INTERNAL);
}

}  // namespace zep

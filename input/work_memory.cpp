// Implements the work blocks of a run (see work_memory.h).
#include "input/work_memory.h"

#include "qor/host_calls.h"

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "input/project_context.h"

namespace zep {

// Asks for at least one byte, so a zero or negative size still gets a zero-filled block; with
// QOR_ALLOC_MAY_FAIL the pool returns null instead, which is reported here.
void* work_allocate(ProjectContext* context, int64_t bytes) {
  void* block = host_pool_allocate(context->work_pool, bytes > 0 ? bytes : 1, QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO);
  // zep_exit never returns, so callers never see null.
  if (block == nullptr) {
    host_memory_report_failure(bytes);
    zep_exit(context, EXIT_NO_MEMORY);
  }
  return block;
}

void work_release(ProjectContext* context, void* block) {
  if (block != nullptr) host_pool_free(context->work_pool, block, 0, 4);
}

}  // namespace zep

// Implements the work-pool buffers of the schedule output (see output_buffer.h).
#include "output/output_buffer.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "qor/host_calls.h"

namespace zep {

void* output_buffer_allocate(ProjectContext* context, int64_t bytes) {
  // A size of zero or less is raised to 1, so a buffer is always returned.
  if (bytes < 1) bytes = 1;
  void* buffer = host_pool_allocate(context->work_pool, bytes, QOR_ALLOC_MAY_FAIL);
  if (buffer == nullptr) {
    host_memory_report_failure(bytes);
    zep_exit(context, EXIT_NO_MEMORY);
  }
  // The pool's memory is not taken as cleared; every buffer is zeroed here.
  std::memset(buffer, 0, static_cast<size_t>(bytes));
  return buffer;
}

void output_buffer_release(ProjectContext* context, void* buffer) {
  // A null buffer is ignored, so a buffer that was never allocated may be released.
  if (buffer != nullptr) host_pool_free(context->work_pool, buffer, 0, 4);
}

}  // namespace zep

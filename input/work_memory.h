// Blocks of the run's work pool for the readers of the input, the scheduler and the output
// writers: zero-filled, and the run ends with 1016 when the pool cannot give one.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// A zero-filled block of `bytes` bytes (at least one) from the context's work pool; the pool
// owns it until the caller frees it or the run ends. When the pool refuses, the host is told
// the size and the run ends with EXIT_NO_MEMORY (never returns).
void* work_allocate(ProjectContext* context, int64_t bytes);

// Gives a block of work_allocate back to the work pool before the run ends (null: nothing).
void work_release(ProjectContext* context, void* block);

}  // namespace zep

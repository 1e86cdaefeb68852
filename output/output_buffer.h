// Work-pool buffers of the schedule output: the value buffers that OUT= binds (WBS code,
// activity id of added rows), the mark bytes of its definition and the cleared observation of
// added rows.
//
// Invariants:
//  (1) a buffer comes zero-filled from ProjectContext.work_pool and lives until that pool is
//      destroyed on the exit path, unless released earlier with output_buffer_release;
//  (2) no buffer is ever null: when the pool has no room the failure is reported to the host
//      and the run ends with 1016.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zep {

struct ProjectContext;

// `bytes` (at least 1) zero-filled bytes of the work pool. Ends the run through zep_exit with
// 1016 when the pool has no room.
void* output_buffer_allocate(ProjectContext* context, int64_t bytes);

// Gives a buffer of output_buffer_allocate back to the work pool.
void output_buffer_release(ProjectContext* context, void* buffer);

}  // namespace zep

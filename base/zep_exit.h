// The single exit path of a scheduling run.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "qor/host_calls.h"

#include "base/completion_status.h"

namespace zep {

struct ProjectContext;

// Ends the run with `code`: closes the data sets that are open, destroys the work arrays,
// publishes the completion status in _QXZEP_, frees the context and ends the procedure.
// A close or spill-file failure turns an otherwise successful run into 1020. Never returns.
[[noreturn]] void zep_exit(ProjectContext* context, int32_t code);

// Issues message (catalogue, number) with its arguments and ends the run with EXIT_BAD_DATA:
// the ending of a refused option value or input observation. Never returns.
[[noreturn]] void fatal(ProjectContext* context, int32_t catalogue, int32_t number,
                        std::initializer_list<QorMessageArg> args = {});

// Ends a run that has no context yet (or lost it) with `code`, still publishing its completion
// status, so that a success left by an earlier step never survives a failure. Never returns.
[[noreturn]] void zep_end_without_context(int32_t code);

// Everything zep_exit does before it frees the context: closes, destroys, and publishes the
// completion status of `code`. Returns that status (its code is the one the run ends with).
CompletionStatus zep_exit_publish(ProjectContext* context, int32_t code);

// The interactive procedure's own exit, set by that procedure when it starts (null in the batch
// module). zep_exit hands a run in embedded mode to it, so that an engine phase that fails
// inside the interactive procedure still ends through that procedure's exit. Never returns.
extern void (*zep_embedded_exit)(ProjectContext* context, int32_t code);

// Sets _QXZEP_ in the owning task's macro scope from `status`.
void completion_status_publish(const CompletionStatus& status);

}  // namespace zep

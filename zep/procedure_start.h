// The start of a procedure step, shared by both procedures: the step's parser session and the
// parser trace switches of the session option DEBUG.
#pragma once

namespace zep {

// Allocates the step's ParserSession (main pool, zero-filled), hangs it on the current task's
// parse record, starts the host's parse bookkeeping for the owning task, resets message
// grouping, and sets the session's trace switches: SYN when the DEBUG option contains "SYN",
// SEM when it contains "SEM" (compared upper-cased, so "syn" counts). No memory for the session
// (or for a long DEBUG text): the failure is reported and the step ends with 1016, publishing
// its completion status; it never returns then.
// REQUIRES: a procedure step is running (the current task has its step and parse records).
void procedure_start();

}  // namespace zep

// Builds the completion status text that a run publishes in the macro variable _QXZEP_.
//
// The text is a run of words, each followed by exactly one blank, in a 256-byte buffer filled
// with blanks: "STATUS=SUCCESSFUL " on success, else "STATUS=ERROR_EXIT REASON=" and a reason
// word. The reason is "CYCLE " for run state 1, "RES_INFEASIBLE " for run state 2, else the word
// of the code; a code outside the known list reads "UNKNOWN_ERROR " and becomes 1012.
#pragma once

#include <cstdint>

namespace zep {

constexpr int kStatusBufferSize = 256;

struct CompletionStatus {
  char text[kStatusBufferSize];  // blank-filled beyond `used_length`
  int32_t used_length;           // bytes of `text` that hold the status
  int32_t code;                  // the code the run ends with (an unknown code becomes 1012)
};

// The status of a run ending with `code` (after any cleanup failure was folded in) and
// `run_state`.
CompletionStatus completion_status_build(int32_t code, int32_t run_state);

// The reason word of a code ("IO_ERROR " ...), or null when the code is not a known failure.
const char* completion_reason_word(int32_t code);

}  // namespace zep

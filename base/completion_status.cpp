// Builds the completion status text (see completion_status.h).
#include "base/completion_status.h"

#include <cstring>

#include "base/exit_codes.h"

namespace zep {
namespace {

// Copies the word without its NUL at used_length and advances used_length past it.
void append(CompletionStatus& status, const char* word) {
  size_t n = std::strlen(word);
  std::memcpy(status.text + status.used_length, word, n);
  status.used_length += static_cast<int32_t>(n);
}

}  // namespace

// Each word ends in one blank, ready for append; EXIT_OK and any unlisted code give null.
const char* completion_reason_word(int32_t code) {
  switch (code) {
    case EXIT_BAD_DATA: return "BADDATA_ERROR ";
    case EXIT_UNKNOWN: return "UNKNOWN_ERROR ";
    case EXIT_NO_MEMORY: return "MEMORY_ERROR ";
    case EXIT_IO: return "IO_ERROR ";
    case EXIT_SEMANTIC: return "SEMANTIC_ERROR ";
    case EXIT_SYNTAX: return "SYNTAX_ERROR ";
    case EXIT_INTERNAL: return "ZEP_BUG ";
    default: return nullptr;
  }
}

CompletionStatus completion_status_build(int32_t code, int32_t run_state) {
  CompletionStatus status;
  // Blank-filled first, so every byte past used_length reads as a blank.
  std::memset(status.text, ' ', sizeof status.text);
  status.used_length = 0;
  status.code = code;
  append(status, "STATUS=");
  if (code == EXIT_OK) {
    append(status, "SUCCESSFUL ");
    return status;
  }
  append(status, "ERROR_EXIT ");
  append(status, "REASON=");
  // A run state overrides the code's own word: code 1008 with run state 1 reads "CYCLE ".
  if (run_state == RUN_CYCLE) {
    append(status, "CYCLE ");
  } else if (run_state == RUN_RES_INFEASIBLE) {
    append(status, "RES_INFEASIBLE ");
  } else if (const char* word = completion_reason_word(code)) {
    append(status, word);
  } else {
    append(status, "UNKNOWN_ERROR ");
    status.code = EXIT_UNKNOWN;
  }
  return status;
}

}  // namespace zep

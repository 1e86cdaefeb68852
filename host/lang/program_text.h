// Splits program text into statements.
//
// A statement ends at a semicolon outside quotes. Comments are dropped: /* ... */ anywhere
// outside quotes, and a statement that begins with `*` (up to its semicolon). Quotes are '...'
// or "..." with a doubled quote standing for itself. Each statement keeps the line and column
// of its first character, so that errors can point into the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/runtime/step_source.h"

namespace qor::lang {

struct SplitResult {
  std::vector<runtime::SourceStatement> statements;
  std::string error;           // empty when the text split cleanly
  int error_line = 0;          // where the unterminated quote or comment begins
  bool trailing_text = false;  // text after the last semicolon (a statement without its end)
};

SplitResult split_statements(std::string_view program);

// The first word of a statement (letters, digits, underscores, and a leading % for macro
// statements), upper-cased, and the rest of the statement after it.
std::string first_word(std::string_view statement, std::string_view* rest);

}  // namespace qor::lang

// The one error type of the grammar generator: a message for the grammar's author, naming the
// file and line or the rules and symbols at fault. The generator stops at the first one it
// throws; main prints it and exits nonzero.
#pragma once

#include <stdexcept>
#include <string>

namespace qor::grammargen {

struct SourceLocation {
  std::string file;  // path as given on the command line or in an include
  int line = 0;      // 1-based
};

class GrammarError : public std::runtime_error {
 public:
  explicit GrammarError(const std::string& message) : std::runtime_error(message) {}
  GrammarError(const SourceLocation& where, const std::string& message)
      : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": " + message) {}
};

}  // namespace qor::grammargen

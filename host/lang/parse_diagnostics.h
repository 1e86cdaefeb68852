// Implements the diagnostics of a step's parse: positions in the program, error lines in the
// log, the error counts and the DEBUG trace lines.
//
// Every error is one ERROR line that starts with the line and column in the program: the
// statement's own line and column plus the offset inside its text (a newline inside the
// statement starts a new line). Errors are of two weights. A blocking error (lexical or syntax)
// stops the semantic actions for the rest of the step, since a repaired statement is a guess;
// a semantic error (an unknown variable, a bad data-set name) leaves the parse result short of
// that one value and lets the actions go on, so that every such error is reported.
//
// Invariants: (1) `error_count()` is the number of ERROR lines written through this object;
// (2) a lexical error at one offset of one statement is reported once, however often the
// token there is read again.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace qor::lang {

struct SourcePosition {
  int line = 0;    // 1-based line in the program
  int column = 0;  // 1-based column
};

class ParseDiagnostics {
 public:
  // The statement that the next messages concern: its text and where it starts.
  void begin_statement(std::string_view text, int line, int column);

  SourcePosition position(size_t offset) const;

  // An error that stops the semantic actions (lexical and syntax errors).
  void blocking_error(size_t offset, std::string_view text);
  // A lexical error, reported once per offset of the statement.
  void lexical_error(size_t offset, std::string_view text);
  // An error in what a well-formed statement says.
  void semantic_error(size_t offset, std::string_view text);
  // An error of the whole parse, not tied to a place (unusable tables, no step).
  void general_error(std::string_view text);

  // A DEBUG trace line (SYN or SEM) at `offset` of the statement.
  void trace(std::string_view kind, size_t offset, std::string_view text) const;

  int error_count() const { return errors_; }
  bool blocked() const { return blocking_errors_ > 0; }

 private:
  std::string where(size_t offset) const;

  std::string_view text_;
  int line_ = 0;
  int column_ = 0;
  int errors_ = 0;
  int blocking_errors_ = 0;
  std::set<size_t> lexical_offsets_;  // of the current statement, invariant (2)
};

}  // namespace qor::lang

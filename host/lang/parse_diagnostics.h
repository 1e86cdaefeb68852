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
// A step of bad tokens could otherwise write an ERROR line for each of them: after
// kMaxStepErrors errors one more line says the rest of the step is not read, and `exhausted()`
// tells the parser to stop.
//
// Invariants: (1) `error_count()` is the number of ERROR lines written through this object;
// (2) a lexical error at one offset of one statement is reported once, however often the
// token there is read again; (3) at most kMaxStepErrors + 1 ERROR lines are written;
// (4) `line_starts_` holds the offset of every character of the statement that follows a
// newline, in increasing order, so a position costs a binary search, not a count.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qor::lang {

inline constexpr int kMaxStepErrors = 300;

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
  // A warning about what a well-formed statement says; it is no error and counts as none.
  void warning(size_t offset, std::string_view text) const;
  // An error of the whole parse, not tied to a place (unusable tables, no step).
  void general_error(std::string_view text);

  // A DEBUG trace line (SYN or SEM) at `offset` of the statement.
  void trace(std::string_view kind, size_t offset, std::string_view text) const;

  int error_count() const { return errors_; }
  bool blocked() const { return blocking_errors_ > 0; }
  // True once the step has had too many errors to go on reading it.
  bool exhausted() const { return errors_ > kMaxStepErrors; }

 private:
  std::string where(size_t offset) const;
  // Counts an error; false when it is not to be written, invariant (3).
  bool count_error(bool blocking);

  std::string_view text_;
  int line_ = 0;
  int column_ = 0;
  int errors_ = 0;
  int blocking_errors_ = 0;
  std::set<size_t> lexical_offsets_;  // of the current statement, invariant (2)
  std::vector<size_t> line_starts_;   // invariant (4)
};

}  // namespace qor::lang

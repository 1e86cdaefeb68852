// Implements the diagnostics of a step's parse (see parse_diagnostics.h).
#include "host/lang/parse_diagnostics.h"

#include <algorithm>

#include "host/log/log.h"

namespace qor::lang {

void ParseDiagnostics::begin_statement(std::string_view text, int line, int column) {
  text_ = text;
  line_ = line;
  column_ = column;
  // Offsets belong to one statement, so the set of lexical offsets already reported and the
  // newline table both restart here.
  lexical_offsets_.clear();
  line_starts_.clear();
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') line_starts_.push_back(i + 1);
}

SourcePosition ParseDiagnostics::position(size_t offset) const {
  offset = std::min(offset, text_.size());
  // line_starts_ holds the offset after each newline, and upper_bound counts those at or before
  // `offset`. For "ab\ncd" the table is {3}: offset 4 gives line_ + 1, column 4 - 3 + 1 = 2, while
  // offset 1 gives line_, column column_ + 1.
  auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  size_t newlines = static_cast<size_t>(after - line_starts_.begin());
  // On the statement's first line, columns count on from the statement's own column and not from
  // 1.
  if (newlines == 0) return {line_, column_ + static_cast<int>(offset)};
  size_t line_start = line_starts_[newlines - 1];
  return {line_ + static_cast<int>(newlines), static_cast<int>(offset - line_start) + 1};
}

std::string ParseDiagnostics::where(size_t offset) const {
  SourcePosition p = position(offset);
  return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
}

bool ParseDiagnostics::count_error(bool blocking) {
  // Once the step is exhausted, nothing more is counted or written.
  if (exhausted()) return false;
  if (blocking) ++blocking_errors_;
  ++errors_;
  // The error that crosses the limit is counted but is not written: the single notice below takes
  // its place. At most kMaxStepErrors error lines plus that notice are written.
  if (!exhausted()) return true;
  log::error("More than " + std::to_string(kMaxStepErrors) + " errors in this step; the rest of it is not read.");
  return false;
}

void ParseDiagnostics::blocking_error(size_t offset, std::string_view text) {
  if (!count_error(true)) return;
  log::error("Syntax error at " + where(offset) + ": " + std::string(text));
}

void ParseDiagnostics::lexical_error(size_t offset, std::string_view text) {
  // insert(...).second is false for an offset already seen, so a token that is read again yields
  // no second report.
  if (exhausted() || !lexical_offsets_.insert(offset).second) return;
  if (!count_error(true)) return;
  log::error("At " + where(offset) + ": " + std::string(text));
}

void ParseDiagnostics::semantic_error(size_t offset, std::string_view text) {
  if (!count_error(false)) return;
  log::error("At " + where(offset) + ": " + std::string(text));
}

// Warnings bypass count_error, so they neither raise error_count() nor block the actions.
void ParseDiagnostics::warning(size_t offset, std::string_view text) const {
  log::warning("At " + where(offset) + ": " + std::string(text));
}

void ParseDiagnostics::general_error(std::string_view text) {
  if (!count_error(true)) return;
  log::error(text);
}

void ParseDiagnostics::trace(std::string_view kind, size_t offset, std::string_view text) const {
  log::note(std::string(kind) + " " + where(offset) + ": " + std::string(text));
}

}  // namespace qor::lang

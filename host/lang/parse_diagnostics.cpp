// Implements the diagnostics of a step's parse (see parse_diagnostics.h).
#include "host/lang/parse_diagnostics.h"

#include <algorithm>

#include "host/log/log.h"

namespace qor::lang {

void ParseDiagnostics::begin_statement(std::string_view text, int line, int column) {
  text_ = text;
  line_ = line;
  column_ = column;
  lexical_offsets_.clear();
}

SourcePosition ParseDiagnostics::position(size_t offset) const {
  offset = std::min(offset, text_.size());
  std::string_view before = text_.substr(0, offset);
  size_t newlines = static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  if (newlines == 0) return {line_, column_ + static_cast<int>(offset)};
  size_t last = before.rfind('\n');
  return {line_ + static_cast<int>(newlines), static_cast<int>(offset - last)};
}

std::string ParseDiagnostics::where(size_t offset) const {
  SourcePosition p = position(offset);
  return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column);
}

void ParseDiagnostics::blocking_error(size_t offset, std::string_view text) {
  ++blocking_errors_;
  ++errors_;
  log::error("Syntax error at " + where(offset) + ": " + std::string(text));
}

void ParseDiagnostics::lexical_error(size_t offset, std::string_view text) {
  if (!lexical_offsets_.insert(offset).second) return;
  ++blocking_errors_;
  ++errors_;
  log::error("At " + where(offset) + ": " + std::string(text));
}

void ParseDiagnostics::semantic_error(size_t offset, std::string_view text) {
  ++errors_;
  log::error("At " + where(offset) + ": " + std::string(text));
}

void ParseDiagnostics::general_error(std::string_view text) {
  ++errors_;
  ++blocking_errors_;
  log::error(text);
}

void ParseDiagnostics::trace(std::string_view kind, size_t offset, std::string_view text) const {
  log::note(std::string(kind) + " " + where(offset) + ": " + std::string(text));
}

}  // namespace qor::lang

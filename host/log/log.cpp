// Implements the host's log (see log.h).
#include "host/log/log.h"

namespace qor::log {
namespace {

// Null means stderr; set_sink(nullptr) returns output there.
std::FILE* g_sink = nullptr;
// Counts ERROR lines over the whole run.
long g_errors = 0;

std::FILE* sink() { return g_sink != nullptr ? g_sink : stderr; }

}  // namespace

void set_sink(std::FILE* file) { g_sink = file; }

void line(std::string_view text) {
  std::FILE* out = sink();
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
  // Each line is flushed as written, so lines reach the file in order at once.
  std::fflush(out);
}

void write(Severity severity, std::string_view text) {
  switch (severity) {
    case Severity::Note: line("NOTE: " + std::string(text)); break;
    case Severity::Warning: line("WARNING: " + std::string(text)); break;
    case Severity::Error:
      // Only errors count, before the line is written.
      ++g_errors;
      line("ERROR: " + std::string(text));
      break;
    // Plain text carries no prefix.
    case Severity::Plain: line(text); break;
  }
}

void note(std::string_view text) { write(Severity::Note, text); }
void warning(std::string_view text) { write(Severity::Warning, text); }
void error(std::string_view text) { write(Severity::Error, text); }

long error_count() { return g_errors; }

}  // namespace qor::log

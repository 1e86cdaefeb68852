// Implements the host's log: every line that a program, the host or a procedure prints.
//
// Lines go to standard error unless the program runner opened a log file. A line written here
// is complete (the log adds the newline) and is flushed at once, so that a crash loses nothing
// already said.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qor::log {

enum class Severity { Note, Warning, Error, Plain };

// Sends the log to `file` (not owned; null restores standard error).
void set_sink(std::FILE* file);

void line(std::string_view text);
void note(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(Severity severity, std::string_view text);

// Number of ERROR lines written so far (the program runner reports it).
long error_count();

}  // namespace qor::log

// Implements the reading of a program's text: from the file named on the command line, or from
// standard input, and the run of the program once it has been read.
//
// Invariants:
//  (1) A program is run only when its text was read to its end: a read that fails at any point
//      (an I/O error, a folder in place of a file) gives the system's reason and no text, never
//      the part read before the failure.
//  (2) A failure is told with the system's reason, and the file is named ("standard input" for
//      "-") in the log line of run_program_file().
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace qor::lang {

// Reads the whole program at `path` ("-" for standard input) into `text`. False with `reason`
// (the system's reason) and `text` empty when it cannot be opened or read to its end.
bool read_program_file(const std::string& path, std::string& text, std::string& reason);

// Reads the program at `path` and runs it (run_program); a program that cannot be read is
// logged as such and not run at all. Gives the program's status (program_runner.h).
int run_program_file(const std::string& path);

// For tests: called in place of read() for every read of the program's text; null restores
// read(). A hook may fail any read (-1 with errno set).
using ProgramReadHook = ssize_t (*)(int fd, void* buffer, size_t size);
void set_program_read_hook(ProgramReadHook hook);

}  // namespace qor::lang

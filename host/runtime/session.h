// The state of one run of the host program: the memory figure, session options, libraries,
// the service root and the step in progress.
//
// The host runs one program at a time on one thread, so this state is a single process-wide
// record reached through `session()`. Services read it; the program runner and the step runner
// write it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qor/abi.h"

namespace qor::runtime {

constexpr int64_t kDefaultMemorySize = int64_t{1} << 30;

struct Session {
  int64_t memory_size = kDefaultMemorySize;     // the figure behind host_memory_available, bytes
  std::map<std::string, std::string> options;   // session options by upper-case name
  std::map<std::string, std::string> libnames;  // library reference (upper case) -> directory
  std::string work_directory = ".";             // the WORK library
  std::string display = "none";                 // none, headless or gtk
  std::string events_file;                      // headless event script
  int64_t step_id = 0;                          // number of the running step, 0 between steps
  int64_t steps_run = 0;                        // steps started so far
};

Session& session();

// Parses a memory size such as 1048576, 512K, 64M or 2G. False when the text is not one.
bool parse_memory_size(const std::string& text, int64_t* bytes);

}  // namespace qor::runtime

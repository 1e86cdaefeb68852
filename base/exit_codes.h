// Completion codes with which a procedure run ends, and the run states that can change the
// reason a failed run gives.
#pragma once

#include <cstdint>

namespace zep {

enum ExitCode : int32_t {
  EXIT_OK = 0,            // normal end
  EXIT_BAD_DATA = 1008,   // bad option value or input data; also a precedence cycle
  EXIT_UNKNOWN = 1012,    // infeasible resource schedule, and any code not in this list
  EXIT_NO_MEMORY = 1016,  // memory or work space exhausted
  EXIT_IO = 1020,         // data-set or spill-file input/output failure
  EXIT_SEMANTIC = 2000,   // semantic error; no run ends with it (the parse ends such errors with 3000)
  EXIT_SYNTAX = 3000,     // the statements did not parse
  EXIT_INTERNAL = 9999,   // internal error
};

enum RunState : int32_t {
  RUN_DONE = 0,            // normal end reached
  RUN_CYCLE = 1,           // the critical-path pass found a precedence cycle
  RUN_RES_INFEASIBLE = 2,  // the resource-constrained schedule is infeasible
  RUN_STARTED = 99,        // running; in interactive mode also "abandon this scheduling run"
};

}  // namespace zep

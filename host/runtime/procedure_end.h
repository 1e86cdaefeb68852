// The host-private way a procedure step ends: host_procedure_end throws `ProcedureEnd`, and
// only the step runner catches it. Module code between the throw and the runner unwinds
// normally; no module code runs after a procedure end.
#pragma once

#include <cstdint>

namespace qor::runtime {

struct ProcedureEnd {
  int32_t code;  // the completion code the procedure ended with
};

}  // namespace qor::runtime

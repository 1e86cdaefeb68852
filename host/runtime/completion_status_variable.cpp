// Implements the correction of a completion-status variable (see completion_status_variable.h).
#include "host/runtime/completion_status_variable.h"

namespace qor::runtime {
namespace {

struct StatusVariable {
  std::string_view procedure;      // upper-case procedure name
  std::string_view variable;       // the macro variable it publishes its status in
  std::string_view output_failed;  // its status text for an input/output failure
};

// Both scheduling procedures publish the batch procedure's status, in its words.
constexpr StatusVariable kStatusVariables[] = {
    {"ZEP", "_QXZEP_", "STATUS=ERROR_EXIT REASON=IO_ERROR "},
    {"ZQ", "_QXZEP_", "STATUS=ERROR_EXIT REASON=IO_ERROR "},
};

}  // namespace

void settle_completion_status(std::string_view procedure, int32_t procedure_code, int32_t step_code,
                              QorMacroTable& macros) {
  if (procedure_code != 0 || step_code == 0) return;
  for (const StatusVariable& s : kStatusVariables) {
    if (s.procedure == procedure) macro_set(macros, s.variable, s.output_failed);
  }
}

}  // namespace qor::runtime

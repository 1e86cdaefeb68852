// Keeps a procedure's completion-status macro variable true when the host fails the step after
// the procedure ended.
//
// ZEP and ZQ publish how their run ended in the macro variable _QXZEP_ just before they end.
// The outputs of the step replace their previous versions only afterwards (output_commit.h);
// when that replacement fails the host ends the step with 1020. A program that tests the
// variable must then read the failure, not the success the procedure published.
//
// Invariants:
//  (1) The variable changes only for a step that its procedure ended with 0 and the host then
//      failed; a procedure that ended with another code published a failure already.
//  (2) It then reads as the procedure's own status for an input/output failure, the status a
//      failing close of an output would have given.
//  (3) Procedures that publish no such variable are left alone.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/runtime/macro_table.h"

namespace qor::runtime {

// Called when the step of `procedure` (upper case), which its procedure ended with
// `procedure_code`, ends with `step_code` after the host's step-end work.
void settle_completion_status(std::string_view procedure, int32_t procedure_code, int32_t step_code,
                              QorMacroTable& macros);

}  // namespace qor::runtime

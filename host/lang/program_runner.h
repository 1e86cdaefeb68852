// Implements the program runner: executes a program's global statements in order and runs its
// procedure steps.
//
// Global statements: LIBNAME ref 'directory'; OPTIONS name=value ...; %LET name = value;
// %PUT text; RUN; and QUIT; outside a step are accepted and do nothing. A step is PROC name
// followed by its statements up to RUN;, QUIT;, the next PROC or the end of the program.
// Macro references in a statement are resolved just before the statement is used, so a %LET
// affects the statements after it and a step's status is visible to the statements after the
// step. %LET, %PUT, LIBNAME and OPTIONS inside a step take effect at once, as globals do.
//
// A byte-order mark at the start of the program is skipped. A statement outside a step whose
// first word cannot be read (it begins with a character that starts no word) is an error of the
// statement, never passed over in silence; when the rest of it reads as PROC, that step is
// collected and not run.
//
// Bounds: a macro value holds at most kMaxMacroValueLength bytes and a statement may grow by its
// macro references to at most kMaxExpandedStatementLength bytes; going past either is an error of
// the statement (a step with such a statement is not run). Memory that cannot be had while a
// statement runs is an error of that statement, and the program goes on with the next one.
//
// The outcome: 0 when every step ended with code 0 and every statement was valid; 1 when a
// step ended with another code or a statement was in error; 2 when the program could not be
// run (unreadable text, an unclosed comment or quote, a procedure whose module is missing).
#pragma once

#include <functional>
#include <string_view>

#include "host/runtime/step_runner.h"

namespace qor::lang {

enum ProgramStatus { kProgramOk = 0, kProgramStepFailed = 1, kProgramNotRun = 2 };

// Runs one collected step and says how it ended.
using StepRunner = std::function<runtime::StepResult(const runtime::StepSource& step)>;

// Runs the program; each step through the module of its procedure (runtime::run_step).
int run_program(std::string_view program);

// The same with the steps run by `run_step` (a fuzzer runs them without writing outputs).
int run_program(std::string_view program, const StepRunner& run_step);

}  // namespace qor::lang

// The interactive procedure's exit path: the batch exit's closes, cleanup and completion status,
// then the TIMENOW macro variable, then the end of the procedure.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>
#include <string>

namespace zep {
struct ProjectContext;
}

namespace zq {

// Ends the run with `code`: what zep_exit does up to the completion status (_QXZEP_), then sets
// TIMENOW (see timenow_macro_text), frees the context and ends the procedure. When the TIMENOW
// format cannot be found, the run ends with 9999 instead, TIMENOW empty. Never returns.
[[noreturn]] void zq_exit(zep::ProjectContext* context, int32_t code);

// Ends a run that has no engine context (or never made one) with `code`: publishes its
// completion status and an empty TIMENOW, so that values left by an earlier step never
// survive a failure, and ends the procedure. Never returns.
[[noreturn]] void zq_end_without_context(int32_t code);

// The value of TIMENOW: empty unless the run is in progress mode with a time-now; otherwise the
// time-now as a literal of the run's time unit: 'DATE9.'D for days, 'DATETIME19.'DT for
// datetimes, 'TIME8.'T for times of day, the plain F7. text for any other unit (texts without
// their surrounding blanks). Returns false, with an empty text, when the format cannot be found.
bool timenow_macro_text(const zep::ProjectContext* context, std::string* text);

}  // namespace zq

// Implements format handles: the small numbers that the format services give a procedure for
// a looked-up format or informat, and take back when it formats or reads a value.
//
// Invariants:
//  (1) Handle 0 is never given out: it means "no format" (plain w.d) to the services.
//  (2) A handle stays valid for the life of the process and always names the same spec; the
//      same (kind, spec) gets the same handle, so repeated lookups do not grow the table.
//  (3) Safe to call from any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "host/formats/format_spec.h"

namespace qor::formats {

// The handle of a parsed spec (a new one the first time).
int32_t format_handle_of(const FormatSpec& spec, FormatKind kind);

// The format spec of a handle; nothing for 0 or for a number that no lookup gave.
std::optional<FormatSpec> format_of_handle(int32_t handle);

}  // namespace qor::formats

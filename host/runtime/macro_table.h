// Implements macro variables: named texts that programs set with %LET, read with &name, and
// that procedures set through host_macro_set (for example a completion status).
//
// Invariants: names are stored upper-cased, so look-ups are case-insensitive; a valid name is
// 1 to 32 letters, digits and underscores, not starting with a digit; a value holds at most
// kMaxMacroValueLength bytes, so that a program that doubles a value again and again fails with
// an error instead of taking the machine's memory.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct QorMacroTable {
  std::map<std::string, std::string> values;  // upper-case name -> value
};

namespace qor::runtime {

inline constexpr size_t kMaxMacroValueLength = 65536;

// The global macro table of the session (all steps see it).
QorMacroTable& global_macros();

bool macro_name_valid(std::string_view name);
// Sets the value; false (and the table unchanged) when it is longer than kMaxMacroValueLength.
bool macro_set(QorMacroTable& table, std::string_view name, std::string_view value);
std::optional<std::string> macro_get(const QorMacroTable& table, std::string_view name);

}  // namespace qor::runtime

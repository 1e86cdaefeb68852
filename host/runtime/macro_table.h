// Implements macro variables: named texts that programs set with %LET, read with &name, and
// that procedures set through host_macro_set (for example a completion status).
//
// Invariant: names are stored upper-cased, so look-ups are case-insensitive; a valid name is
// 1 to 32 letters, digits and underscores, not starting with a digit.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

struct QorMacroTable {
  std::map<std::string, std::string> values;  // upper-case name -> value
};

namespace qor::runtime {

// The global macro table of the session (all steps see it).
QorMacroTable& global_macros();

bool macro_name_valid(std::string_view name);
void macro_set(QorMacroTable& table, std::string_view name, std::string_view value);
std::optional<std::string> macro_get(const QorMacroTable& table, std::string_view name);

}  // namespace qor::runtime

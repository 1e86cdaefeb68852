// Implements macro variables (see macro_table.h).
#include "host/runtime/macro_table.h"

#include <cctype>

#include "host/util/ascii_case.h"

namespace qor::runtime {
namespace {

using util::upper_ascii;

}  // namespace

// One table per process, built on first use.
QorMacroTable& global_macros() {
  static QorMacroTable table;
  return table;
}

bool macro_name_valid(std::string_view name) {
  // "_A1" passes; "1A", an empty name and a 33-character name fail.
  if (name.empty() || name.size() > 32) return false;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

bool macro_set(QorMacroTable& table, std::string_view name, std::string_view value) {
  // An oversize value is refused before the table is touched. An existing name has its value
  // replaced, and the name itself is not checked here.
  if (value.size() > kMaxMacroValueLength) return false;
  table.values[upper_ascii(name)] = std::string(value);
  return true;
}

// Looks up the upper-cased name and returns a copy of the value.
std::optional<std::string> macro_get(const QorMacroTable& table, std::string_view name) {
  auto it = table.values.find(upper_ascii(name));
  if (it == table.values.end()) return std::nullopt;
  return it->second;
}

}  // namespace qor::runtime

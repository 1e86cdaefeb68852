// Resolves macro references in a statement: `&name` and `&name.` (the dot ends the name and
// is dropped) become the macro variable's value. Inside single quotes nothing is resolved, so
// a quoted literal keeps its ampersands; inside double quotes references are resolved.
// A reference to an unknown name stays as written and is reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/runtime/macro_table.h"

namespace qor::lang {

struct Substitution {
  std::string text;                     // the statement with its references resolved
  std::vector<std::string> unresolved;  // names that have no value, in order of appearance
};

Substitution substitute_macros(std::string_view statement, const QorMacroTable& macros);

}  // namespace qor::lang

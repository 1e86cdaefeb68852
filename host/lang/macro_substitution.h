// Resolves macro references in a statement: `&name` and `&name.` (the dot ends the name and
// is dropped) become the macro variable's value. Inside single quotes nothing is resolved, so
// a quoted literal keeps its ampersands; inside double quotes references are resolved.
// A reference to an unknown name stays as written and is reported.
//
// A statement grows by the values put into it; once that would make it longer than
// kMaxExpandedStatementLength bytes the resolution stops and the result says so, so that
// references repeated many times cannot take the machine's memory.
#pragma once

#include <cstddef>

#include <string>
#include <string_view>
#include <vector>

#include "host/runtime/macro_table.h"

namespace qor::lang {

inline constexpr size_t kMaxExpandedStatementLength = 1048576;

struct Substitution {
  std::string text;                     // the statement with its references resolved
  std::vector<std::string> unresolved;  // names that have no value, in order of appearance
  bool too_long = false;                // the values would make it longer than the limit;
                                        // `text` is then cut short and not to be used
};

Substitution substitute_macros(std::string_view statement, const QorMacroTable& macros);

}  // namespace qor::lang

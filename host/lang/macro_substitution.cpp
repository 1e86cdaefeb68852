// Resolves macro references (see macro_substitution.h).
#include "host/lang/macro_substitution.h"

#include <cctype>

namespace qor::lang {
namespace {

// Only a letter or underscore may begin a reference name; digits and underscores may follow it.
bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

Substitution substitute_macros(std::string_view statement, const QorMacroTable& macros) {
  Substitution out;
  char quote = '\0';
  size_t i = 0;
  while (i < statement.size()) {
    char c = statement[i];
    if (quote != '\0') {
      if (c == quote) quote = '\0';
    } else if (c == '\'' || c == '"') {
      quote = c;
    }
    // The quote state is updated before this test. So `&` is resolved outside quotes and inside
    // double quotes, but never inside single quotes. A `&` that is last in the statement, or that
    // is followed by a digit or space, is copied as it stands.
    bool resolvable = quote != '\'' && c == '&' && i + 1 < statement.size() && name_start(statement[i + 1]);
    if (!resolvable) {
      out.text += c;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < statement.size() && name_char(statement[end])) ++end;
    std::string_view name = statement.substr(i + 1, end - i - 1);
    // One dot right after the name is consumed with it. With x = 5, `&x.y` becomes `5y`.
    size_t after = (end < statement.size() && statement[end] == '.') ? end + 1 : end;
    if (auto value = runtime::macro_get(macros, name)) {
      // The limit is checked before appending, so `text` never grows past
      // kMaxExpandedStatementLength. The rest of the statement is left unread.
      if (out.text.size() + value->size() > kMaxExpandedStatementLength) {
        out.too_long = true;
        return out;
      }
      out.text += *value;
    } else {
      out.unresolved.emplace_back(name);
      // An unknown reference is copied as written, including its dot, so `&nope.` stays `&nope.`.
      out.text.append(statement.substr(i, after - i));
    }
    i = after;
  }
  return out;
}

}  // namespace qor::lang

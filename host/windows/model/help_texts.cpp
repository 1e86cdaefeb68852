// Implements the built-in help texts (see help_texts.h).
#include "host/windows/model/help_texts.h"

#include <stdexcept>

#include "host/data/json.h"
#include "host/windows/embedded_texts.h"

namespace qor::windows {

const HelpTexts& help_texts() {
  // Parsed on the first call only; if parsing throws, the static stays uninitialized and the next
  // call parses again.
  static const HelpTexts texts = [] {
    data::JsonValue doc;
    data::JsonParseError error;
    if (!data::parse_json(help_texts_json(), doc, error))
      throw std::logic_error("the built-in help texts are invalid at line " + std::to_string(error.line));
    HelpTexts t;
    // A document without "catalogue" or "entries" gives an empty catalogue or no texts rather than
    // an error.
    if (const data::JsonValue* c = doc.find("catalogue")) t.catalogue = c->as_string();
    if (const data::JsonValue* entries = doc.find("entries"))
      for (const auto& [name, text] : entries->members()) t.texts[name] = text.as_string();
    return t;
  }();
  return texts;
}

}  // namespace qor::windows

// The help texts of catalogue "ZQ", read from the data file help/zq.json built into the host.
#pragma once

#include <map>
#include <string>

namespace qor::windows {

struct HelpTexts {
  std::string catalogue;                     // "ZQ"
  std::map<std::string, std::string> texts;  // entry name (upper case) -> text
};

// The built-in texts, read once; throws std::logic_error when the data file is invalid.
const HelpTexts& help_texts();

}  // namespace qor::windows

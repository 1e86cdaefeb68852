// Upper case of ASCII text, the one case rule of names, keywords, options and library names in
// the host: only the letters a to z change, so that a byte of a UTF-8 character is never taken
// for a letter, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace qor::util {

// `text` with a to z turned into A to Z and every other byte as it was.
std::string upper_ascii(std::string_view text);

}  // namespace qor::util

// Implements the check that a text is valid UTF-8 (RFC 3629): no overlong forms, no surrogates,
// nothing above U+10FFFF. Texts in data sets are UTF-8, and a cell that is not is reported
// rather than passed on.
#pragma once

#include <string_view>

namespace qor::data {

bool valid_utf8(std::string_view text);

}  // namespace qor::data

// Implements the ASCII upper case of the host (see ascii_case.h).
#include "host/util/ascii_case.h"

namespace qor::util {

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace qor::util

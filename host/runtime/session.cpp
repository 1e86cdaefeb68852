// The process-wide session record (see session.h).
#include "host/runtime/session.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace qor::runtime {

Session& session() {
  // A function-local static, created on first call and shared by the whole process.
  static Session the_session;
  return the_session;
}

bool parse_memory_size(const std::string& text, int64_t* bytes) {
  // Requiring a leading digit also rejects a sign, leading space or empty text, which strtoull
  // would otherwise accept.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0) return false;
  int shift = 0;
  // At most one suffix letter, in either case; for example "64m" gives 64 << 20 = 67108864.
  if (*end != '\0') {
    switch (std::toupper(static_cast<unsigned char>(*end))) {
      case 'K': shift = 10; break;
      case 'M': shift = 20; break;
      case 'G': shift = 30; break;
      default: return false;
    }
    if (end[1] != '\0') return false;
  }
  // Zero is rejected, and the bound INT64_MAX >> shift keeps value << shift within int64_t.
  if (value == 0 || value > (static_cast<unsigned long long>(INT64_MAX) >> shift)) return false;
  *bytes = static_cast<int64_t>(value << shift);
  return true;
}

}  // namespace qor::runtime

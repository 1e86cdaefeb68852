// Implements the letter steps through UTF-8 text (see text_clusters.h).
#include "host/windows/model/text_clusters.h"

#include <glib.h>

#include "host/windows/model/utf8_text.h"

namespace qor::windows {
namespace {

constexpr gunichar kZeroWidthJoiner = 0x200D;

// The character at `at`, or -1 when it is not valid UTF-8.
gunichar character_at(std::string_view text, size_t at) {
  const size_t end = utf8_next(text, at);
  return g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(end - at));
}

bool joins(gunichar c) {
  const bool valid = c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2);
  return valid && (g_unichar_ismark(c) || c == kZeroWidthJoiner);
}

// True when the character at `at` belongs to the letter before it.
bool extends_letter(std::string_view text, size_t at) {
  if (at == 0 || at >= text.size()) return false;
  return joins(character_at(text, at)) || character_at(text, utf8_previous(text, at)) == kZeroWidthJoiner;
}

}  // namespace

size_t cluster_next(std::string_view text, size_t at) {
  size_t end = utf8_next(text, at);
  while (end < text.size() && extends_letter(text, end)) end = utf8_next(text, end);
  return end;
}

size_t cluster_previous(std::string_view text, size_t at) {
  size_t start = utf8_previous(text, at);
  while (start > 0 && extends_letter(text, start)) start = utf8_previous(text, start);
  return start;
}

bool joins_previous_letter(std::string_view character) {
  return !character.empty() && joins(character_at(character, 0));
}

size_t cluster_boundary(std::string_view text, size_t at) {
  size_t start = utf8_boundary(text, at);
  while (start > 0 && start < text.size() && extends_letter(text, start)) start = utf8_previous(text, start);
  return start;
}

}  // namespace qor::windows

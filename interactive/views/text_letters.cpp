// Implements the letters of a cell's text (see text_letters.h).
//
// Uses only services reached through the service root.
#include "interactive/views/text_letters.h"

#include <algorithm>
#include <cstdint>

#include "qor/host_calls.h"

#include "interactive/core/text_utilities.h"

namespace zq {
namespace {

// Clamps the size to INT32_MAX so the host's 32-bit length cannot wrap on a huge text.
int32_t length_of(std::string_view text) { return static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)); }

int32_t offset_of(size_t at) { return static_cast<int32_t>(std::min<size_t>(at, INT32_MAX)); }

}  // namespace

// The host's answer is clamped to the range 0 to `at`, so a negative or larger answer never moves
// the start past the byte asked about.
size_t letter_start(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  const int32_t start = host_text_letter_start(text.data(), length_of(text), offset_of(at));
  return std::clamp<size_t>(static_cast<size_t>(std::max(0, start)), 0, at);
}

size_t letter_end(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  const int32_t end = host_text_letter_end(text.data(), length_of(text), offset_of(at));
  // Clamped so the end is at least utf8_next_offset(text, at) and at most the text's size, so
  // every letter takes at least one character.
  return std::clamp<size_t>(static_cast<size_t>(std::max(0, end)), utf8_next_offset(text, at), text.size());
}

size_t letter_cut_length(std::string_view text, size_t bytes) {
  if (bytes >= text.size()) return text.size();
  // The start of the letter holding byte `bytes` is the length of the whole letters before the
  // cut; 0 means the first letter itself is longer than `bytes`.
  const size_t whole_letters = letter_start(text, bytes);
  return whole_letters > 0 ? whole_letters : utf8_cut_length(text, bytes);
}

}  // namespace zq

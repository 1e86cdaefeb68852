// Character steps through UTF-8 text for everything that edits text in the window system (the
// table's line editor, dialog entries, typed keys): a character is a whole UTF-8 sequence, so
// an edit never leaves part of one behind.
//
// A byte that is neither ASCII nor the lead of a sequence (a stray continuation byte of text
// that is not valid UTF-8) counts as a character of its own, so every step moves by at least
// one byte and ends inside the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::windows {

inline bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the character that starts with lead byte `c`: 1 to 4.
inline size_t utf8_sequence_length(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0xF0 && b <= 0xF7) return 4;
  if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

// The offset after the character at `at` (at most the text's size); the size itself at the end.
inline size_t utf8_next(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  size_t end = at + 1;
  const size_t n = utf8_sequence_length(text[at]);
  while (end < text.size() && end < at + n && utf8_continuation(text[end])) ++end;
  return end;
}

// The offset where the character before `at` starts; 0 at the start.
inline size_t utf8_previous(std::string_view text, size_t at) {
  if (at > text.size()) at = text.size();
  if (at == 0) return 0;
  size_t start = at - 1;
  // a sequence is at most 4 bytes: its lead byte lies within 3 bytes before its last one
  for (size_t k = 0; k < 3 && start > 0 && utf8_continuation(text[start]); ++k) --start;
  if (utf8_continuation(text[start]) || utf8_next(text, start) != at) return at - 1;
  return start;
}

// The character boundary at or before `at` (a position inside a sequence moves to its start).
inline size_t utf8_boundary(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  size_t start = at;
  for (size_t k = 0; k < 3 && start > 0 && utf8_continuation(text[start]); ++k) --start;
  if (start == at || utf8_next(text, start) > at) return start;
  return at;
}

// True when `text` is exactly one character.
inline bool utf8_single_character(std::string_view text) { return !text.empty() && utf8_next(text, 0) == text.size(); }

// The characters of `text`, each as its bytes.
inline std::vector<std::string> utf8_characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const size_t next = utf8_next(text, i);
    out.emplace_back(text.substr(i, next - i));
    i = next;
  }
  return out;
}

// `text` cut to at most `bytes` bytes at a character boundary.
inline std::string_view utf8_prefix(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  return text.substr(0, utf8_boundary(text, bytes));
}

}  // namespace qor::windows

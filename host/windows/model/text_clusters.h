// Steps through UTF-8 text by what a reader sees as one letter: a character with the combining
// marks written after it (an accent typed after its letter, Thai vowels and tones above and
// below, Devanagari vowel signs) and a character joined to the next by a zero-width joiner. The
// caret of a text entry moves by these, so it never stands between a letter and its mark, where
// it would be drawn after the whole letter while typing went inside it.
//
// Built on the single-character steps of utf8_text.h: a byte that is not valid UTF-8 stays a
// letter of its own, every step moves by at least one character, and every offset returned lies
// on a character boundary inside the text. Conjuncts (consonants joined by a virama) are several
// letters here: the caret may stand between them.
#pragma once

#include <cstddef>
#include <string_view>

namespace qor::windows {

// The offset after the letter that starts at `at`; the text's size at the end.
size_t cluster_next(std::string_view text, size_t at);

// The offset where the letter before `at` starts; 0 at the start.
size_t cluster_previous(std::string_view text, size_t at);

// True when the one character `character` joins the letter before it (a combining mark or a
// zero-width joiner) rather than starting a letter of its own.
bool joins_previous_letter(std::string_view character);

// The letter boundary at or before `at` (an offset inside a letter moves to its start).
size_t cluster_boundary(std::string_view text, size_t at);

}  // namespace qor::windows

// Steps through UTF-8 text by what a reader sees as one letter, Unicode's extended grapheme
// cluster: a character with the marks written after it (an accent typed after its letter, Thai
// vowels and tones, Devanagari vowel signs), a conjunct of consonants joined by a virama
// (Devanagari, Bengali, Gujarati, Oriya, Telugu and Malayalam: "क्ष" is one letter), a Hangul
// syllable written as conjoining jamo, a flag of two regional indicators ("🇩🇪"), an emoji with
// its skin tone, and a character joined to the next by a zero-width joiner. The caret of a text
// entry moves by these, so it never stands inside a letter, where it would be drawn after the
// whole letter while typing went inside it, and a text cut between letters never keeps half of
// one (a consonant with a dangling virama, a letter without its vowel sign, half a flag).
//
// The rules are those of Unicode's text segmentation for extended grapheme clusters, with one
// reading: every character after a zero-width joiner joins the letter before it (the standard
// joins only pictographs there; a joiner between letters asks for them to be drawn joined).
// Regional indicators pair from the start of their run, so a run of three is a flag and a
// single indicator.
//
// Built on the single-character steps of utf8_text.h: a byte that is not valid UTF-8 stays a
// letter of its own, every step moves by at least one character, and every offset returned lies
// on a character boundary inside the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace qor::windows {

// The offset after the letter that starts at `at`; the text's size at the end.
size_t cluster_next(std::string_view text, size_t at);

// The offset where the letter before `at` starts; 0 at the start.
size_t cluster_previous(std::string_view text, size_t at);

// True when `character` (one character) typed at offset `at` of `text` would join the letter
// before it (a mark, a consonant after a virama, the second indicator of a flag) rather than
// start a letter of its own.
bool joins_previous_letter(std::string_view text, size_t at, std::string_view character);

// The letter boundary at or before `at` (an offset inside a letter moves to its start).
size_t cluster_boundary(std::string_view text, size_t at);

// Where BackSpace at `at` erases back to: the last character, so that a mark or a consonant
// typed last can be taken back alone, but a whole flag, whose half would show as another sign.
size_t backspace_start(std::string_view text, size_t at);

}  // namespace qor::windows

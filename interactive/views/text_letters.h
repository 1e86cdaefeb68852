// The letters of a cell's UTF-8 text as the host's text entry steps over them: a character with
// its marks, a conjunct of consonants joined by a virama, a flag of two regional indicators (see
// host_text_letter_start in qor/window_services.def). The table cuts its texts between letters,
// so that no cut leaves a consonant with a dangling virama, a letter without its vowel sign or
// half a flag.
//
// Uses only services reached through the service root; every offset returned lies inside the
// text, on a character boundary.
#pragma once

#include <cstddef>
#include <string_view>

namespace zq {

// Where the letter that holds byte `at` of `text` starts; the text's size at or past its end.
size_t letter_start(std::string_view text, size_t at);

// The offset after the letter that holds byte `at`; the text's size at or past its end.
size_t letter_end(std::string_view text, size_t at);

// The length of at most `bytes` bytes of `text` that a value cut to `bytes` keeps: whole letters,
// or, when not even the first letter fits, its whole characters that do (a cell that stores
// fewer bytes than one letter takes keeps what of it fits rather than nothing).
size_t letter_cut_length(std::string_view text, size_t bytes);

}  // namespace zq

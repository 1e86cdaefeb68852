// Fixed-width text: blank-padded byte buffers of a known length, the form of every identifier
// (8 characters) and name (up to 32 characters) of the engine, and the helpers that test, copy,
// compare, measure, justify and search them.
//
// Uses only services reached through the service root.
//
// Invariants:
//  (1) a text is a buffer and a length; its value ignores trailing blanks, so an all-blank text
//      is empty and "ABC" equals "ABC  ";
//  (2) comparison is case-insensitive through the service root's 256-byte upper-case table,
//      bytes compared unsigned; when the national-language record asks for multibyte rules the
//      whole comparison goes to host_text_compare_mbcs instead;
//  (3) no helper allocates or fails: null buffers and lengths below 1 are empty texts.
//
// Called only on the module thread; `qor_module_root` must be set before text_compare_padded.
#pragma once

#include <cstdint>

namespace zep {

inline constexpr char BLANK = ' ';

// An 8-byte id value: a number for numeric ids, 8 blank-padded characters for character ids.
union IdValue {
  double number;
  char text[8];
};
static_assert(sizeof(IdValue) == 8);

// A name with its length: a 16-bit length, then up to 32 blank-padded characters.
struct CountedName {
  int16_t length;  // bytes of `text` in use
  char text[32];   // blank-padded
};

// 1 when each of the n bytes of buffer equals ch, else 0; n <= 0 gives 1.
// With ch = BLANK this is the blank test.
int text_all_bytes_equal(char ch, const char* buffer, int32_t n);

// Copies min(source_length, destination_length) bytes and blank-fills the rest of the
// destination. Source and destination may overlap; a source length below 1 blank-fills.
void text_copy_padded(const char* source, int32_t source_length, char* destination, int32_t destination_length);

// Compares two texts after upper-casing, the shorter taken as extended with blanks.
// Returns 0 when equal, else the 1-based position of the first difference, negative when a
// sorts first. `flags` goes only to the multibyte comparison of the host.
int32_t text_compare_padded(const char* a, int32_t a_length, const char* b, int32_t b_length, int32_t flags);

// Moves the text inside its buffer by `mode`: 'L'/'l' left, 'R'/'r' right, 'C'/'c' centred
// (extra blank on the right), any other mode leaves it where it is. Vacated bytes become
// blanks. Gives the trimmed length t (without leading and trailing blanks) in *trimmed_length
// and, when `start` is not null, the new offset of the first character. An all-blank buffer
// gives t = 0 and start 0 and is left alone.
// REQUIRES: trimmed_length is not null.
void text_justify(char* buffer, int32_t length, char mode, int32_t* trimmed_length, int32_t* start);

// text_justify giving only the trimmed length. Callers pass 'L', so it also left-justifies the
// buffer in place: the text then lies in bytes 0..t-1.
int32_t text_justify_length(char* buffer, int32_t length, char mode);

// 0-based index of the first occurrence of needle in haystack (bytes compared exactly), or -1.
// A negative needle length means a NUL-ended needle; an empty needle (length 0, or a null
// needle with a length below 1) gives 0; an empty haystack gives -1.
int32_t text_find(const char* haystack, int32_t haystack_length, const char* needle, int32_t needle_length);

// 0-based index of the first byte equal to ch; -1 when there is none or buffer is null.
int32_t text_find_byte(const char* buffer, int32_t n, char ch);

// The length without trailing blanks; 0 for a null buffer or a length below 1.
int32_t text_trimmed_length(const char* buffer, int32_t length);

// The length of the first `length` bytes less a UTF-8 character that the end cuts short, so
// that an 8-byte id cut from a longer text outside ASCII keeps whole characters only.
int32_t text_whole_characters_length(const char* buffer, int32_t length);

}  // namespace zep

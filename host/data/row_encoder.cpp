// Implements the encoding of one observation as a CSV record (see row_encoder.h).
#include "host/data/row_encoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/data/byte_words.h"
#include "host/data/cell_codec.h"
#include "host/data/utf8.h"

namespace qor::data {
namespace {

// The mask of the bytes that pad a character field: blanks and NULs.
uint64_t padding_bytes(uint64_t word) { return zero_bytes(word) | bytes_equal(word, ' '); }

// The mask of the bytes that a cell can hold only inside quotes.
uint64_t quoted_bytes(uint64_t word) {
  return bytes_equal(word, ',') | bytes_equal(word, '"') | bytes_equal(word, '\n') | bytes_equal(word, '\r');
}

// The length of the text of a character field of `length` bytes: without its padding.
size_t text_length(const char* field, size_t length) {
  size_t n = length;
  while (n >= 8) {  // eight bytes at a time from the end
    const uint64_t text = ~padding_bytes(load_word(field + n - 8)) & kHighBits;
    n -= bytes_after_last(text);
    if (text != 0) return n;
  }
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  return n;
}

// What the text of a cell holds that decides how it is written.
struct TextKinds {
  bool needs_quotes;  // a comma, quote or line end
  bool ascii;         // no byte from 0x80 up: valid UTF-8 without a closer look
};

// Reads the n bytes of text of a field of `length` bytes eight at a time, gives each word to
// `take` and tells what they hold. REQUIRES: n <= length.
template <typename Take>
TextKinds scan_text(const char* text, size_t n, size_t length, Take take) {
  uint64_t quoted = 0, all_bits = 0;
  for (size_t at = 0; at < n; at += 8) {
    uint64_t word = 0;
    if (at + 8 <= length) {
      word = keep_first_bytes(load_word(text + at), n - at < 8 ? n - at : 8, 0);
    } else {  // the last bytes of the field: no word of it starts here
      char tail[8] = {};
      std::memcpy(tail, text + at, n - at);
      word = load_word(tail);
    }
    quoted |= quoted_bytes(word);
    all_bits |= word;
    take(at, word);
  }
  return {quoted != 0, (all_bits & kHighBits) == 0};
}

// Writes a quoted character cell at `out`; gives the bytes written (at most 2 n + 2).
size_t put_quoted_cell(char* out, const char* text, size_t n) {
  size_t k = 0;
  out[k++] = '"';
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '"') out[k++] = '"';
    out[k++] = text[i];
  }
  out[k++] = '"';
  return k;
}

// Writes a character cell at `out`, copied eight bytes at a time: up to 7 bytes after it may be
// written too. False when the text is not valid UTF-8.
bool put_text(const EncodedColumn& c, const char* field, char*& out) {
  const size_t length = static_cast<size_t>(c.length);
  const size_t n = text_length(field, length);
  char* const to = out;
  const TextKinds kinds = scan_text(field, n, length, [to](size_t at, uint64_t word) { store_word(to + at, word); });
  if (!kinds.ascii && !valid_utf8(std::string_view(field, n))) return false;
  out += kinds.needs_quotes ? put_quoted_cell(out, field, n) : n;
  return true;
}

}  // namespace

size_t max_record_bytes(const std::vector<EncodedColumn>& columns) {
  // A cell takes at most kMaxNumericCellLength bytes, or twice its length and two quotes, plus
  // its comma; the record's line end and the `""` of invariant (2) fit in the rest. That is
  // also room for the bytes that a text copied eight at a time writes past its end.
  size_t bytes = 4;
  for (const EncodedColumn& c : columns) {
    bytes += 1 + std::max<size_t>(kMaxNumericCellLength, 2 * static_cast<size_t>(c.length) + 2);
  }
  return bytes;
}

// The row is formatted through a local pointer: the caller's buffer members would be read
// again after every byte written. Each cell is followed by a comma, and the last comma becomes
// the line end.
char* encode_row(const std::vector<EncodedColumn>& columns, const char* observation, char* out,
                 const EncodedColumn*& bad) {
  char* const row = out;
  for (const EncodedColumn& c : columns) {
    const char* field = observation + c.offset;
    if (c.type == VarType::character) {
      if (!put_text(c, field, out)) {
        bad = &c;
        return nullptr;
      }
    } else {
      double value;
      std::memcpy(&value, field, sizeof value);
      out += format_numeric_cell(value, c.kind, out);
    }
    *out++ = ',';
  }
  if (out - row == 1) {  // invariant (2)
    std::memcpy(row, "\"\",", 3);
    out = row + 3;
  }
  out[-1] = '\n';
  return out;
}

// A field is read whole, eight bytes at a time: its padding is blanks and NULs, so its text is
// ASCII exactly when the whole field is, and only a text that is not gets a closer look.
bool texts_are_valid(const std::vector<EncodedColumn>& columns, const char* observation, const EncodedColumn*& bad) {
  for (const EncodedColumn& c : columns) {
    if (c.type != VarType::character) continue;
    const char* field = observation + c.offset;
    const size_t length = static_cast<size_t>(c.length);
    uint64_t all_bits = 0;
    size_t at = 0;
    for (; at + 8 <= length; at += 8) all_bits |= load_word(field + at);
    for (; at < length; ++at) all_bits |= static_cast<unsigned char>(field[at]);
    if ((all_bits & kHighBits) == 0) continue;
    if (!valid_utf8(std::string_view(field, text_length(field, length)))) {
      bad = &c;
      return false;
    }
  }
  return true;
}

}  // namespace qor::data

// Implements the decoding of one CSV record into an observation (see row_decoder.h).
#include "host/data/row_decoder.h"

#include <algorithm>
#include <cstring>

#include "host/data/byte_words.h"
#include "host/data/cell_codec.h"
#include "host/data/csv_scanner.h"
#include "host/data/utf8.h"

namespace qor::data {
namespace {

constexpr size_t kShownCellBytes = 40;  // how much of a bad cell an error quotes
static_assert(kCellPadding >= 8, "a text is copied eight bytes at a time");

// The bytes put_text_field writes for a field of `length` bytes.
size_t text_bytes_written(size_t length) { return (length + 7) / 8 * 8; }

// Copies the n bytes of a text into a field of `length` bytes, padded with blanks, eight bytes
// at a time; true when the text is all ASCII. The last word may reach up to 7 bytes past the
// field, invariant (1). REQUIRES: n <= length, and 8 readable bytes after the text.
bool put_text_field(const char* text, size_t n, size_t length, char* field) {
  constexpr uint64_t kBlanks = kEachByte * ' ';
  uint64_t all_bits = 0;
  for (size_t at = 0; at < length; at += 8) {
    uint64_t word = kBlanks;
    if (at < n) {  // the blanks that pad the text take the place of the bytes after it
      word = keep_first_bytes(load_word(text + at), n - at < 8 ? n - at : 8, kBlanks);
      all_bits |= word;
    }
    store_word(field + at, word);
  }
  return (all_bits & kHighBits) == 0;
}

bool bad_cell(const RowDecoder& decoder, const DecodedColumn& c, std::string_view cell, ErrorKind kind, size_t written,
              CellFault& fault) {
  const std::string& name = decoder.names[static_cast<size_t>(c.stored)];
  fault.kind = kind;
  fault.column = c.stored + 1;
  fault.written = written;
  if (kind == ErrorKind::value_too_long) {
    fault.detail = std::to_string(cell.size()) + " bytes where " + name + " holds " + std::to_string(c.length);
  } else if (kind == ErrorKind::invalid_utf8) {
    fault.detail = name;
  } else {
    fault.detail = name + " = " + quoted_cell(cell);
  }
  return false;
}

}  // namespace

std::string quoted_cell(std::string_view cell) {
  std::string text(1, '"');  // appended to: GCC 12 at -O3 warns falsely about a prefix
  text += cell.substr(0, kShownCellBytes);
  text += cell.size() <= kShownCellBytes ? "\"" : "...\"";
  return text;
}

// The row is reached through a local pointer: after each byte stored through a member's
// pointer, the members would be read again.
bool decode_row(const RowDecoder& decoder, const std::string_view* cells, char* row, CellFault& fault) {
  size_t written = 0;  // invariant (2)
  for (const DecodedColumn& c : decoder.columns) {
    std::string_view text = cells[c.stored];
    char* const field = row + c.offset;
    const size_t offset = static_cast<size_t>(c.offset);
    if (c.type == VarType::character) {
      size_t n = text.size();
      while (n > 0 && text[n - 1] == ' ') --n;
      text = text.substr(0, n);
      const size_t length = static_cast<size_t>(c.length);
      if (n > length) return bad_cell(decoder, c, text, ErrorKind::value_too_long, written, fault);
      const bool ascii = put_text_field(text.data(), n, length, field);
      written = std::max(written, offset + text_bytes_written(length));
      if (!ascii && !valid_utf8(text)) {
        return bad_cell(decoder, c, text, ErrorKind::invalid_utf8, written, fault);
      }
      continue;
    }
    double value = 0.0;
    const CellForm form = parse_numeric_cell(text, value, c.kind);
    if (form == CellForm::not_numeric) {
      return bad_cell(decoder, c, text, ErrorKind::text_in_numeric, written, fault);
    }
    if (form == CellForm::out_of_range) {
      return bad_cell(decoder, c, text, ErrorKind::number_out_of_range, written, fault);
    }
    std::memcpy(field, &value, sizeof value);
    written = std::max(written, offset + sizeof value);
  }
  return true;
}

}  // namespace qor::data

// Implements the encoding of one observation as a CSV record: numbers in their stored form
// (cell_codec.h), texts without their padding, quoted when they hold a comma, a quote or a line
// end, cells separated by commas and the record ended by LF.
//
// Invariants:
//  (1) A record takes at most max_record_bytes(columns) bytes, counting the bytes that cells
//      written a word at a time may write past their end.
//  (2) A one-column record whose cell is empty is written as `""`, so that it never looks like
//      a blank line.
//  (3) encode_row reads only its arguments: rows may be encoded on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/data/format_family.h"
#include "host/data/variable.h"

namespace qor::data {

// A stored column: where its field is in the observation and how its cells are written.
struct EncodedColumn {
  VarType type;
  int32_t length;
  int32_t offset;  // in the observation
  TimeKind kind;   // ISO form of numeric values
  int stored;      // 0-based stored column, for errors
};

// The room one record needs, invariant (1).
size_t max_record_bytes(const std::vector<EncodedColumn>& columns);

// Writes the record of `observation` at `out` and gives its end; null when a character value
// is not valid UTF-8, with `bad` its column. REQUIRES: max_record_bytes(columns) bytes at out.
char* encode_row(const std::vector<EncodedColumn>& columns, const char* observation, char* out,
                 const EncodedColumn*& bad);

// Checks that every character value of `observation` is valid UTF-8, as encode_row does; false
// with `bad` the first column that is not. Numeric columns among `columns` are passed over.
bool texts_are_valid(const std::vector<EncodedColumn>& columns, const char* observation, const EncodedColumn*& bad);

}  // namespace qor::data

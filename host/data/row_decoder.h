// Implements the decoding of one CSV record into an observation: every cell of a visible
// variable is checked and stored in its field, or the first bad cell is described.
//
// Invariants:
//  (1) Fields are decoded in the order of their offsets. A text field is written eight bytes at
//      a time and may write up to 7 blanks past its end, into the next field (decoded after it)
//      or, for the last field, into kRowSlack bytes after the row.
//  (2) A row that fails leaves the fields before the bad cell decoded and reports how many bytes
//      from the start of the row were written (with the blanks of invariant 1): copying those
//      bytes over the previous observation gives exactly what decoding over it leaves.
//  (3) decode_row reads only the decoder and its arguments: rows may be decoded on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/format_family.h"
#include "host/data/variable.h"

namespace qor::data {

// Bytes a decoded row may write past its length, invariant (1).
constexpr size_t kRowSlack = 8;

// A visible variable: where its cell is in the record and where its field is in the row.
struct DecodedColumn {
  int stored;  // 0-based column in the file
  VarType type;
  int32_t length;
  int32_t offset;  // in the row
  TimeKind kind;   // of the format of a numeric variable: how ISO cells read
};

struct RowDecoder {
  std::vector<DecodedColumn> columns;  // in the order of their offsets
  std::vector<std::string> names;      // of the stored variables, for errors
};

// The first bad cell of a row: the error without file and row, and the bytes written.
struct CellFault {
  ErrorKind kind = ErrorKind::none;
  int32_t column = 0;  // 1-based column in the file
  std::string detail;
  size_t written = 0;  // invariant (2)
};

// Decodes the cells of a record (one per stored variable) into `row`. False with `fault`
// filled at the first bad cell.
bool decode_row(const RowDecoder& decoder, const std::string_view* cells, char* row, CellFault& fault);

// A cell as errors quote it: in quotes, cut after a few dozen bytes.
std::string quoted_cell(std::string_view cell);

}  // namespace qor::data

// Implements the error record of the data library: what went wrong, in which file, at which
// row and column, so that every bad input is reported where it is and nothing is guessed.
//
// Conventions:
//  (1) Rows count the records of a CSV file from 1, the header being row 1, as a spreadsheet
//      shows them; columns count from 1. For a sidecar, row and column are its line and column.
//  (2) A function that fails fills the DataError it is given and leaves its other results empty;
//      a function that succeeds leaves the DataError untouched.
//  (3) Objects that keep an error (readers, writers) keep the first one: later calls fail with it.
#pragma once

#include <cstdint>
#include <string>

namespace qor::data {

enum class ErrorKind {
  none,
  file_open,            // a file cannot be opened or created
  file_read,            // reading a file failed
  file_write,           // writing or flushing a file failed
  file_replace,         // the temporary file could not replace the target
  not_found,            // the data set does not exist
  bad_name,             // a data-set, library or variable name is not valid
  unknown_library,      // a two-level name whose library was never assigned
  text_in_numeric,      // a cell of a numeric column is not a number, missing value or ISO time
  number_out_of_range,  // a numeric cell is beyond the range of a double
  value_too_long,       // a character cell is longer than its column's length
  malformed_quote,      // a quote inside an unquoted cell, or after a closing quote, or unclosed
  wrong_cell_count,     // a record with more or fewer cells than the header
  invalid_utf8,         // a cell that is not valid UTF-8
  bad_header,           // an empty, invalid or repeated column name in the header
  sidecar_mismatch,     // the sidecar's columns and the CSV header disagree
  sidecar_invalid,      // the sidecar is not valid JSON or not in the expected vocabulary
  bad_option,           // an unknown, repeated or malformed data-set option
  unknown_variable,     // a variable named in an option or a call does not exist
  duplicate_variable,   // a variable name defined twice in one data set
  bad_request,          // a call that the data set's state or kind does not allow
};

struct DataError {
  ErrorKind kind = ErrorKind::none;
  std::string file;    // the file concerned (CSV or sidecar), or the data-set name
  int64_t row = 0;     // 0 when the error has no row
  int32_t column = 0;  // 0 when the error has no column
  std::string detail;  // what was found: the cell text, the option, the system error

  bool ok() const { return kind == ErrorKind::none; }
};

// Fills `error` unless it already holds one (the first error wins). Returns false so that a
// failing function can end with `return fail(error, ...)`.
bool fail(DataError& error, ErrorKind kind, std::string file, int64_t row, int32_t column, std::string detail);

// The complete English text of an error: where it is, then what is wrong.
std::string describe(const DataError& error);

}  // namespace qor::data

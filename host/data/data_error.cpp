// Implements the error record of the data library (see data_error.h).
#include "host/data/data_error.h"

#include <utility>

namespace qor::data {
namespace {

// Maps each kind to the phrase that describe() puts after the place; every enumerator of ErrorKind
// has its own case and returns from inside the switch.
const char* what_is_wrong(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::none: return "no error";
    case ErrorKind::file_open: return "cannot open the file";
    case ErrorKind::file_read: return "cannot read the file";
    case ErrorKind::file_write: return "cannot write the file";
    case ErrorKind::file_replace: return "cannot replace the data set with its new version";
    case ErrorKind::not_found: return "the data set does not exist";
    case ErrorKind::bad_name: return "the name is not valid";
    case ErrorKind::unknown_library: return "the library reference is not assigned";
    case ErrorKind::text_in_numeric:
      return "a numeric column holds a value that is neither a number nor a valid date, time or datetime";
    case ErrorKind::number_out_of_range: return "the number is out of range";
    case ErrorKind::value_too_long: return "the value is longer than the column's length";
    case ErrorKind::malformed_quote: return "the quotes of the cell are malformed";
    case ErrorKind::wrong_cell_count: return "the row does not have as many cells as the header";
    case ErrorKind::invalid_utf8: return "the cell is not valid UTF-8";
    case ErrorKind::bad_header: return "the header names a column badly";
    case ErrorKind::sidecar_mismatch: return "the metadata sidecar does not match the CSV file";
    case ErrorKind::sidecar_invalid: return "the metadata sidecar is not valid";
    case ErrorKind::bad_option: return "the data-set option is not valid";
    case ErrorKind::unknown_variable: return "the variable does not exist";
    case ErrorKind::duplicate_variable: return "the variable is defined twice";
    case ErrorKind::bad_request: return "the request does not suit the data set";
  }
  // Reached only by a value outside the named enumerators, such as one cast from an integer.
  return "unknown error";
}

}  // namespace

bool fail(DataError& error, ErrorKind kind, std::string file, int64_t row, int32_t column, std::string detail) {
  // The first error wins: when `error` already holds one, nothing changes and false is still
  // returned, so a later `return fail(...)` cannot overwrite the earlier cause.
  if (error.ok()) {
    error.kind = kind;
    error.file = std::move(file);
    error.row = row;
    error.column = column;
    error.detail = std::move(detail);
  }
  return false;
}

std::string describe(const DataError& error) {
  std::string text = error.file;
  // A zero row or column is left out. For example, file "a.csv", row 3, column 0 and kind
  // malformed_quote give "a.csv, row 3: the quotes of the cell are malformed".
  if (error.row > 0) text += ", row " + std::to_string(error.row);
  if (error.column > 0) text += ", column " + std::to_string(error.column);
  // The separator is added only when some place was written; an error with no file, row or column
  // gives just the phrase and any detail.
  if (!text.empty()) text += ": ";
  text += what_is_wrong(error.kind);
  if (!error.detail.empty()) text += " (" + error.detail + ")";
  return text;
}

}  // namespace qor::data

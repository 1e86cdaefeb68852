// Implements the typing of a CSV file that has no sidecar (a file made by hand or by a
// spreadsheet): one pass over all its cells decides each column's type.
//
// Rules, per column, over its non-empty cells:
//   every cell a number or a missing value                      numeric, no format
//   ... and ISO dates among them (no other ISO kind)            numeric, DATE9.
//   ... and ISO datetimes among them (no other ISO kind)        numeric, DATETIME19.
//   ... and ISO times among them (no other ISO kind)            numeric, TIME8.
//   no non-empty cell at all                                    numeric, no format, and open:
//                                                               the first use that needs
//                                                               character makes it character
//   anything else (text, two ISO kinds, a number beyond range)  character, the length of the
//                                                               longest value (at least 1)
// Trailing blanks do not count in a character value's length. Header names must be valid
// variable names (variable.h) and distinct. When a use needs a number from a column typed
// character, character_cell finds the cell that made it so, for the message.
//
// A bad record (a malformed quote, a cell longer than any value, more or fewer cells than the
// header, a failed read) ends the evidence: the columns are typed from the records before it,
// and the reader reports the record, with its row and column, when the data set is read, as it
// does for a data set with a sidecar. So a bad record is one error with one reason whenever it
// is found, and never an error of the statement that merely names the data set.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/data/data_error.h"
#include "host/data/shared_file.h"
#include "host/data/variable.h"

namespace qor::data {

// Reads the header of `csv` and checks its names: each must be valid and distinct.
// REQUIRES: `cells` are the header's cells. False (with an error at row 1) otherwise.
bool check_header_names(const std::vector<std::string_view>& cells, const std::string& display, DataError& error);

// The first cell of a column that keeps it from being numeric.
struct CharacterCell {
  int64_t row = 0;     // row of the file, the header being row 1
  std::string value;   // the cell as written, trailing blanks removed
  bool mixed = false;  // the cell reads as an ISO date, time or datetime, but an earlier cell
                       // of the column as another of the three
};

// Finds that cell in column `column` (0-based) of `csv`, reading only as far as the inference
// does (up to the first bad record). False when there is none (the column is not character by
// inference) or the file cannot be read; `cell` is then empty.
bool character_cell(const std::filesystem::path& csv, size_t column, CharacterCell& cell);

// Infers the variables of `csv` (shown as `display` in errors). False with the error of a bad
// or unreadable header; `meta` is then empty.
bool infer_meta(const std::filesystem::path& csv, const std::string& display, DataSetMeta& meta, DataError& error);

// The same for a CSV file already open (shared_file.h). When `records` is given it is set to
// the number of data records (count_data_records' count, csv_scanner.h) if the inference read
// every one of them, else to -1: a bad record ends the inference before the end of the file.
bool infer_meta(std::shared_ptr<const SharedFile> csv, const std::string& display, DataSetMeta& meta, DataError& error,
                int64_t* records = nullptr);

}  // namespace qor::data

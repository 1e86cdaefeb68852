// Implements the streaming reader of CSV records (RFC 4180): it splits a file into records and
// cells, undoes the quoting, and reports malformed quotes with their row and column.
//
// Rules: cells are separated by commas; a record ends at LF, CRLF or a lone CR outside quotes,
// or at the end of the file; a cell that starts with a quote runs to the matching closing quote,
// inside which a doubled quote stands for one quote and commas and line ends are text. A quote
// inside an unquoted cell, text after a closing quote and a quote left open at the end of the
// file are errors. A UTF-8 byte-order mark at the start of the file is skipped. A cell whose
// text (quotes undone, trailing blanks aside) is longer than kMaxCellBytes, or that is stored
// in more than kMaxStoredCellBytes, is an error: no value can hold it.
//
// Invariants:
//  (1) The cells of the last record stay valid until the next call of next() or rewind().
//  (2) row() is the number of the last record returned, counting from 1 (the header); blank
//      lines count as records.
//  (3) After an error every later next() fails with the same error (it is sticky).
//  (4) At least kCellPadding readable bytes follow the text of every cell, so that a cell can
//      be read a word at a time (the data-set reader copies texts so); what those bytes hold is
//      unspecified.
//  (5) offset() is the position in the file of the first byte not yet consumed: after a record,
//      the start of the next one.
//  (6) A cell is refused as soon as more than kMaxStoredCellBytes of it are at hand, before
//      the rest is read: the buffer grows past its first size only for records of many cells,
//      never for one long cell or a quote left open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/shared_file.h"
#include "host/data/variable.h"

namespace qor::data {

// Readable bytes after the text of every cell that CsvScanner gives, invariant (4).
constexpr size_t kCellPadding = 16;

// The longest text of a cell, trailing blanks aside: that of the longest character value.
constexpr size_t kMaxCellBytes = static_cast<size_t>(kMaxCharLength);

// The most bytes a cell may be stored in: the longest text, every byte a doubled quote, in
// quotes. It bounds what is read of a cell before it is refused, invariant (6).
constexpr size_t kMaxStoredCellBytes = 2 * kMaxCellBytes + 2;

class CsvScanner {
 public:
  enum class Result { record, end, error };

  CsvScanner() = default;
  CsvScanner(const CsvScanner&) = delete;
  CsvScanner& operator=(const CsvScanner&) = delete;
  ~CsvScanner();

  // Opens the file. False (with `error` filled) when it cannot be opened.
  bool open(const std::filesystem::path& path, std::string display_name, DataError& error);

  // Reads `file`, which others may read too (shared_file.h), from its start.
  void open(std::shared_ptr<const SharedFile> file, std::string display_name);

  // The file read, null before open() and while scanning bytes.
  const std::shared_ptr<const SharedFile>& file() const { return file_; }

  // Reads the next record into cells(). A line with no text at all gives one empty cell and
  // sets blank_line().
  Result next(DataError& error);

  // Reads the next data record of a file with `n_columns` columns. Blank lines at the end of
  // the file are dropped; before a later record they are records of one empty cell when the
  // file has one column, and errors otherwise. A record with another number of cells than
  // `n_columns` is an error naming its first missing or extra cell.
  Result next_row(size_t n_columns, DataError& error);

  // Goes back to the first record of the file (the header). False on a failed seek.
  bool rewind(DataError& error);

  // Goes on from the record that starts at byte `offset` of the file, as if the `rows` records
  // before it had been read, the last `pending_blanks` of them blank lines from row
  // `first_blank_row` on, still to be given out by next_row. False on a failed seek.
  bool resume_at(int64_t offset, int64_t rows, int64_t pending_blanks, int64_t first_blank_row, DataError& error);

  // Scans records from memory instead of a file: the first `size` bytes of `bytes`, which
  // start at the start of a record and end at the end of the text. REQUIRES: bytes.size() >=
  // size + kCellPadding. Rows count from 1 at the first record of the bytes; errors name
  // `display_name`. take_bytes() gives the buffer back.
  void scan_bytes(std::vector<char> bytes, size_t size, std::string display_name);
  std::vector<char> take_bytes();

  const std::vector<std::string_view>& cells() const { return cells_; }
  bool blank_line() const { return blank_line_; }
  int64_t row() const { return row_out_; }
  const std::string& display_name() const { return display_; }
  int64_t offset() const { return buf_offset_ + static_cast<int64_t>(begin_); }
  // Bytes held for the text of records: the buffer and the unescaped cells.
  size_t buffer_bytes() const { return buf_size_ + scratch_.capacity(); }

 private:
  enum class Parse { done, need_more, bad_quote, too_long };

  struct ScratchCell {
    uint32_t cell;        // index in cells_
    uint32_t scratch_at;  // offset of its text in scratch_
    uint32_t length;      // of its text
  };

  Result fail_sticky(ErrorKind kind, int64_t row, int32_t column, std::string detail, DataError& error);
  Result checked_count(size_t n_columns, DataError& error);
  Parse parse_record();
  Parse parse_quoted(const char*& p);
  Parse need_more_of(const char* cell, const char* end);
  bool is_over_long(std::string_view text, size_t stored);
  bool refill(DataError& error);
  void publish_scratch_cells();
  size_t capacity() const;
  void take_chunk(size_t size, size_t prepared);

  std::shared_ptr<const SharedFile> file_;
  std::string display_;  // file name used in errors
  char* buf_ = nullptr;  // bytes read and not yet consumed are in [begin_, end_);
  size_t buf_size_ = 0;  // the bytes past capacity() are never read into
  // Where buf_ lies: the file's chunk, left uninitialized since every byte parsed is read into
  // it first, or the bytes of scan_bytes.
  std::unique_ptr<char[]> chunk_;
  std::vector<char> given_;
  size_t begin_ = 0;
  size_t end_ = 0;
  int64_t buf_offset_ = 0;       // position in the file of buf_[0]
  bool eof_ = false;             // no more bytes to read from the file
  bool at_start_ = true;         // nothing consumed yet: a byte-order mark may follow
  int64_t row_ = 0;              // records parsed so far
  int64_t row_out_ = 0;          // row of the record in cells(), invariant (2)
  int64_t pending_blanks_ = 0;   // blank lines read and not yet given out
  int64_t first_blank_row_ = 0;  // row of the first of them
  bool held_ = false;            // a record waits in held_cells_ behind the blank lines
  int64_t held_row_ = 0;
  std::vector<std::string_view> held_cells_;
  int32_t bad_column_ = 0;  // cell of the last malformed quote or over-long cell
  bool blank_line_ = false;
  std::vector<std::string_view> cells_;
  std::string scratch_;                     // unescaped texts of cells with doubled quotes, then padding
  std::vector<ScratchCell> scratch_cells_;  // the cells whose text is in scratch_
  DataError sticky_;
};

// The error of a record with `n_cells` cells where the header has `n_columns`: it names the
// first missing or extra cell. Returns false.
bool cell_count_error(size_t n_cells, size_t n_columns, const std::string& display_name, int64_t row, DataError& error);

// The error of a blank line at `row` followed by a record, where the header has `n_columns`
// (more than one) cells. Returns false.
bool blank_line_error(size_t n_columns, const std::string& display_name, int64_t row, DataError& error);

// Counts the records after the header, leaving out blank lines at the end of the file.
// False (with `error` filled) when the file cannot be read.
bool count_data_records(const std::filesystem::path& path, const std::string& display_name, int64_t& count,
                        DataError& error);
bool count_data_records(const SharedFile& file, const std::string& display_name, int64_t& count, DataError& error);

}  // namespace qor::data

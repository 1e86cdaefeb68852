// Implements the streaming reader of CSV records (see csv_scanner.h).
//
// The file is read in large chunks. A record is parsed from the chunk in place; when it runs
// past the bytes at hand, the unconsumed bytes move to the front, more are read (the buffer
// doubles when one record fills it) and the record is parsed again from its start. Parsing
// never writes into the chunk, so a restart sees the bytes unchanged. The cells of a record
// point into the chunk, except those with doubled quotes, whose unescaped text is in scratch_.
#include "host/data/csv_scanner.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "host/runtime/services.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qor::data {
namespace {

constexpr size_t kChunkBytes = size_t{1} << 20;

// Bytes after the capacity of the buffer: the padding of the cells, invariant (4), which is
// also room for find_special to read sixteen bytes from any byte before the end.
constexpr size_t kBufferSlack = kCellPadding;
static_assert(kBufferSlack >= 16);

// The first byte at or after p that ends an unquoted cell or is a quote, or end.
// REQUIRES: p < end, and 16 readable bytes after end (special bytes among them are ignored).
const char* find_special(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time, compared with each special byte at once.
  const __m128i comma = _mm_set1_epi8(','), lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r'), quote = _mm_set1_epi8('"');
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, lf)),
                                      _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, quote)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return std::min(p + std::countr_zero(mask), end);
    if (end - p <= 16) return end;
  }
#else
  while (p < end && *p != ',' && *p != '\n' && *p != '\r' && *p != '"') ++p;
  return p;
#endif
}

// The size of an open file, which says how much of a chunk its bytes fill; a chunk's worth when
// it is not known.
size_t file_size_or_chunk(const SharedFile& file) {
  const int64_t size = file.size();
  return size >= 0 ? static_cast<size_t>(size) : kChunkBytes;
}

// The text of an empty cell that is not in a buffer: padded like every other, invariant (4).
constexpr char kEmptyCell[kCellPadding] = {};

}  // namespace

size_t CsvScanner::capacity() const { return buf_size_ - kBufferSlack; }

// Moves the unconsumed bytes into a chunk of `size` bytes, the first `prepared` of which are
// made present in one call: they are about to be read into, and a page faulted in one at a time
// costs about twice as much.
void CsvScanner::take_chunk(size_t size, size_t prepared) {
  auto chunk = std::make_unique_for_overwrite<char[]>(size);
  svc::host_memory_prepare(chunk.get(), static_cast<int64_t>(std::min(prepared, size)));
  if (end_ > 0) std::memcpy(chunk.get(), buf_, end_);
  chunk_ = std::move(chunk);
  given_.clear();
  buf_ = chunk_.get();
  buf_size_ = size;
}

CsvScanner::~CsvScanner() = default;

bool CsvScanner::open(const std::filesystem::path& path, std::string display_name, DataError& error) {
  std::shared_ptr<const SharedFile> file = SharedFile::open(path);
  if (file == nullptr) {
    display_ = std::move(display_name);
    return fail(error, ErrorKind::file_open, display_, 0, 0, std::strerror(errno));
  }
  open(std::move(file), std::move(display_name));
  return true;
}

void CsvScanner::open(std::shared_ptr<const SharedFile> file, std::string display_name) {
  display_ = std::move(display_name);
  file_ = std::move(file);
  // A small file is read into the first pages of the chunk only: the others are never touched.
  const size_t file_bytes = file_size_or_chunk(*file_);
  begin_ = end_ = 0;
  buf_offset_ = 0;
  take_chunk(kChunkBytes + kBufferSlack, file_bytes + kBufferSlack);
}

bool CsvScanner::rewind(DataError& error) {
  if (file_ == nullptr) {
    return fail(error, ErrorKind::file_read, display_, 0, 0, "cannot go back to the start");
  }
  begin_ = end_ = 0;
  buf_offset_ = 0;
  eof_ = false;
  at_start_ = true;
  row_ = row_out_ = 0;
  pending_blanks_ = 0;
  held_ = false;
  sticky_ = DataError{};
  return true;
}

bool CsvScanner::resume_at(int64_t offset, int64_t rows, int64_t pending_blanks, int64_t first_blank_row,
                           DataError& error) {
  if (file_ == nullptr) {
    return fail(error, ErrorKind::file_read, display_, rows + 1, 0, "cannot go on reading");
  }
  begin_ = end_ = 0;
  buf_offset_ = offset;
  eof_ = false;
  at_start_ = false;
  row_ = row_out_ = rows;
  pending_blanks_ = pending_blanks;
  first_blank_row_ = first_blank_row;
  held_ = false;
  sticky_ = DataError{};
  return true;
}

void CsvScanner::scan_bytes(std::vector<char> bytes, size_t size, std::string display_name) {
  display_ = std::move(display_name);
  chunk_.reset();
  given_ = std::move(bytes);
  buf_ = given_.data();
  buf_size_ = given_.size();
  begin_ = 0;
  end_ = size;
  buf_offset_ = 0;
  eof_ = true;
  at_start_ = false;
  row_ = row_out_ = 0;
  pending_blanks_ = 0;
  held_ = false;
  sticky_ = DataError{};
}

std::vector<char> CsvScanner::take_bytes() {
  begin_ = end_ = 0;
  buf_ = nullptr;
  buf_size_ = 0;
  return std::move(given_);
}

CsvScanner::Result CsvScanner::fail_sticky(ErrorKind kind, int64_t row, int32_t column, std::string detail,
                                           DataError& error) {
  fail(sticky_, kind, display_, row, column, std::move(detail));
  error = sticky_;
  return Result::error;
}

CsvScanner::Result CsvScanner::checked_count(size_t n_columns, DataError& error) {
  if (cells_.size() == n_columns) return Result::record;
  cell_count_error(cells_.size(), n_columns, display_, row_out_, sticky_);
  error = sticky_;
  return Result::error;
}

CsvScanner::Result CsvScanner::next_row(size_t n_columns, DataError& error) {
  if (held_ && pending_blanks_ > 0) {  // a blank line before the held record
    cells_.assign(1, std::string_view(kEmptyCell, 0));
    row_out_ = first_blank_row_++;
    --pending_blanks_;
    return Result::record;
  }
  if (held_) {
    held_ = false;
    cells_ = held_cells_;
    row_out_ = held_row_;
    return checked_count(n_columns, error);
  }
  for (;;) {
    Result r = next(error);
    if (r != Result::record) return r;  // at the end, blank lines still pending are dropped
    if (blank_line_) {
      if (pending_blanks_++ == 0) first_blank_row_ = row_;
      continue;
    }
    if (pending_blanks_ == 0) return checked_count(n_columns, error);
    if (n_columns != 1) {
      blank_line_error(n_columns, display_, first_blank_row_, sticky_);
      error = sticky_;
      return Result::error;
    }
    held_ = true;
    held_cells_ = cells_;
    held_row_ = row_;
    return next_row(n_columns, error);
  }
}

bool CsvScanner::refill(DataError& error) {
  if (begin_ > 0) {
    std::memmove(buf_, buf_ + begin_, end_ - begin_);
    buf_offset_ += static_cast<int64_t>(begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity()) {  // one record fills it
    const size_t grown = 2 * capacity() + kBufferSlack;
    take_chunk(grown, grown);
  }
  // The bytes at hand are those of the file from buf_offset_ on: the next ones follow them.
  const ssize_t got = file_->read_at(buf_ + end_, capacity() - end_, buf_offset_ + static_cast<int64_t>(end_));
  if (got < 0) {
    fail(sticky_, ErrorKind::file_read, display_, row_ + 1, 0, std::strerror(errno));
    error = sticky_;
    return false;
  }
  const size_t n = static_cast<size_t>(got);
  if (n == 0) eof_ = true;
  end_ += n;
  std::memset(buf_ + end_, 0, kBufferSlack);  // the padding after the text, invariant (4)
  if (at_start_ && end_ >= 3 && std::memcmp(buf_, "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
  if (end_ >= 3 || eof_) at_start_ = false;
  return true;
}

CsvScanner::Result CsvScanner::next(DataError& error) {
  if (!sticky_.ok()) {
    error = sticky_;
    return Result::error;
  }
  for (;;) {
    if (begin_ == end_ && eof_) return Result::end;
    Parse r = (begin_ == end_ || at_start_) ? Parse::need_more : parse_record();
    if (r == Parse::done) {
      row_out_ = ++row_;
      if (!scratch_cells_.empty()) publish_scratch_cells();
      return Result::record;
    }
    if (r == Parse::bad_quote) {
      return fail_sticky(ErrorKind::malformed_quote, row_ + 1, bad_column_, "", error);
    }
    if (r == Parse::too_long) {
      return fail_sticky(ErrorKind::value_too_long, row_ + 1, bad_column_,
                         "no cell may hold more than " + std::to_string(kMaxCellBytes) + " bytes", error);
    }
    if (!refill(error)) return Result::error;
  }
}

// The cell starting at `cell` runs on past `end`: more bytes are needed, unless those at hand
// are already more than any cell may be stored in, invariant (6).
CsvScanner::Parse CsvScanner::need_more_of(const char* cell, const char* end) {
  if (static_cast<size_t>(end - cell) <= kMaxStoredCellBytes) return Parse::need_more;
  bad_column_ = static_cast<int32_t>(cells_.size()) + 1;
  return Parse::too_long;
}

// Whether a complete cell with `text`, stored in `stored` bytes, is too long to be a value; it
// is then the cell about to be added to cells_. REQUIRES: text.size() > kMaxCellBytes (shorter
// texts always fit, and are stored in at most kMaxStoredCellBytes).
bool CsvScanner::is_over_long(std::string_view text, size_t stored) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n <= kMaxCellBytes && stored <= kMaxStoredCellBytes) return false;
  bad_column_ = static_cast<int32_t>(cells_.size()) + 1;
  return true;
}

// Parses a quoted cell starting at p (on its opening quote); leaves p after the closing quote.
CsvScanner::Parse CsvScanner::parse_quoted(const char*& p) {
  const char* end = buf_ + end_;
  const char* q = p + 1;
  const char* close = nullptr;
  bool unescaped = false;
  while (close == nullptr) {
    const char* r = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
    if (r == nullptr) {
      if (!eof_) return need_more_of(p, end);
      bad_column_ = static_cast<int32_t>(cells_.size()) + 1;  // quote never closed
      return Parse::bad_quote;
    }
    if (r + 1 == end && !eof_) return need_more_of(p, end);  // a doubled quote may follow
    if (r + 1 < end && r[1] == '"') {
      unescaped = true;
      q = r + 2;
    } else {
      close = r;
    }
  }
  const size_t stored = static_cast<size_t>(close - p) + 1;
  if (!unescaped) {
    std::string_view text(p + 1, static_cast<size_t>(close - p - 1));
    if (text.size() > kMaxCellBytes && is_over_long(text, stored)) return Parse::too_long;
    cells_.push_back(text);
  } else {
    const uint32_t at = static_cast<uint32_t>(scratch_.size());
    for (const char* s = p + 1; s < close; ++s) {
      scratch_.push_back(*s);
      if (*s == '"') ++s;  // the second quote of a doubled pair
    }
    std::string_view text = std::string_view(scratch_).substr(at);
    if (text.size() > kMaxCellBytes && is_over_long(text, stored)) return Parse::too_long;
    // The text goes in when the record is complete: scratch_ may move until then.
    scratch_cells_.push_back({static_cast<uint32_t>(cells_.size()), at, static_cast<uint32_t>(scratch_.size() - at)});
    cells_.emplace_back(kEmptyCell, 0);
  }
  p = close + 1;
  return Parse::done;
}

CsvScanner::Parse CsvScanner::parse_record() {
  cells_.clear();
  scratch_.clear();
  scratch_cells_.clear();
  blank_line_ = false;
  const char* p = buf_ + begin_;
  const char* end = buf_ + end_;
  if (*p == '\n' || *p == '\r') blank_line_ = true;
  for (;;) {
    if (p < end && *p == '"') {
      Parse r = parse_quoted(p);
      if (r != Parse::done) return r;
      if (p < end && *p != ',' && *p != '\n' && *p != '\r') {
        bad_column_ = static_cast<int32_t>(cells_.size());  // text after the closing quote
        return Parse::bad_quote;
      }
    } else {
      const char* q = p < end ? find_special(p, end) : end;
      if (q == end && !eof_) return need_more_of(p, end);
      if (q < end && *q == '"') {
        bad_column_ = static_cast<int32_t>(cells_.size()) + 1;  // quote inside an unquoted cell
        return Parse::bad_quote;
      }
      std::string_view text(p, static_cast<size_t>(q - p));
      if (text.size() > kMaxCellBytes && is_over_long(text, text.size())) return Parse::too_long;
      cells_.push_back(text);
      p = q;
    }
    if (p == end) {
      if (!eof_) return Parse::need_more;
      break;
    }
    char c = *p++;
    if (c == ',') continue;
    if (c == '\r') {
      if (p == end && !eof_) return Parse::need_more;  // an LF may follow
      if (p < end && *p == '\n') ++p;
    }
    break;
  }
  begin_ = static_cast<size_t>(p - buf_);
  return Parse::done;
}

void CsvScanner::publish_scratch_cells() {
  scratch_.append(kCellPadding, '\0');  // invariant (4)
  for (const ScratchCell& s : scratch_cells_) {
    cells_[s.cell] = std::string_view(scratch_.data() + s.scratch_at, s.length);
  }
}

bool cell_count_error(size_t n_cells, size_t n_columns, const std::string& display_name, int64_t row,
                      DataError& error) {
  const int32_t column = static_cast<int32_t>(std::min(n_cells, n_columns)) + 1;
  return fail(error, ErrorKind::wrong_cell_count, display_name, row, column,
              std::to_string(n_cells) + " cells where the header has " + std::to_string(n_columns));
}

bool blank_line_error(size_t n_columns, const std::string& display_name, int64_t row, DataError& error) {
  return fail(error, ErrorKind::wrong_cell_count, display_name, row, 1,
              "a blank line where the header has " + std::to_string(n_columns) + " cells");
}

namespace {

// Counts line ends outside quotes while a file is read chunk by chunk. Any byte other than a
// line end makes its line non-blank; blank lines at the end of the file are not records.
struct LineCount {
  int64_t records = 0;
  int64_t trailing_blank = 0;  // blank lines since the last line with text
  bool in_quote = false;
  bool line_has_text = false;
  bool after_cr = false;

  void end_line() {
    ++records;
    trailing_blank = line_has_text ? 0 : trailing_blank + 1;
    line_has_text = false;
  }

  void scan_bytes(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      char c = p[i];
      if (in_quote) {
        in_quote = c != '"';
      } else if (c == '\n' || c == '\r') {
        if (c == '\n' && after_cr) {
          after_cr = false;  // the LF of a CRLF pair
          continue;
        }
        end_line();
      } else {
        in_quote = c == '"';
        line_has_text = true;
      }
      after_cr = c == '\r';
    }
  }

  // A chunk without quotes and carriage returns, read outside a quote and not after a CR:
  // its lines end at LF only, so the count is that of its LFs, and the blank lines at its end
  // are the run of LFs that directly follow one another there.
  void scan_plain(const char* p, size_t n) {
    const int64_t line_ends = std::count(p, p + n, '\n');
    if (line_ends == 0) {
      line_has_text = true;
      return;
    }
    records += line_ends;
    const char* last = static_cast<const char*>(memrchr(p, '\n', n));
    int64_t blank_run = 0;
    const char* q = last;
    while (q > p && q[-1] == '\n') {
      ++blank_run;
      --q;
    }
    // q is the first LF of the run: its line is blank only if nothing came before it
    if (q == p && !line_has_text) {
      trailing_blank += blank_run + 1;
    } else {
      trailing_blank = blank_run;
    }
    line_has_text = last + 1 < p + n;
  }

  void scan(const char* p, size_t n) {
    if (!in_quote && !after_cr && std::memchr(p, '"', n) == nullptr && std::memchr(p, '\r', n) == nullptr) {
      scan_plain(p, n);
    } else {
      scan_bytes(p, n);
    }
  }
};

}  // namespace

bool count_data_records(const std::filesystem::path& path, const std::string& display_name, int64_t& count,
                        DataError& error) {
  std::shared_ptr<const SharedFile> file = SharedFile::open(path);
  if (file == nullptr) {
    return fail(error, ErrorKind::file_open, display_name, 0, 0, std::strerror(errno));
  }
  return count_data_records(*file, display_name, count, error);
}

bool count_data_records(const SharedFile& file, const std::string& display_name, int64_t& count, DataError& error) {
  // Every byte scanned is read first: the chunk is not cleared, and only the pages the file
  // fills are made present, in one call.
  auto buf = std::make_unique_for_overwrite<char[]>(kChunkBytes);
  svc::host_memory_prepare(buf.get(), static_cast<int64_t>(std::min(file_size_or_chunk(file), kChunkBytes)));
  LineCount lines;
  int64_t offset = 0;
  ssize_t n = 0;
  while ((n = file.read_at(buf.get(), kChunkBytes, offset)) > 0) {
    lines.scan(buf.get(), static_cast<size_t>(n));
    offset += n;
  }
  if (n < 0) return fail(error, ErrorKind::file_read, display_name, 0, 0, std::strerror(errno));
  if (lines.line_has_text) {
    ++lines.records;
    lines.trailing_blank = 0;
  }
  count = lines.records - lines.trailing_blank - 1;
  if (count < 0) count = 0;
  return true;
}

}  // namespace qor::data

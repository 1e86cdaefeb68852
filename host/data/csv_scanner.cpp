// Implements the streaming reader of CSV records (see csv_scanner.h).
//
// The file is read in large chunks. A record is parsed from the chunk in place; when it runs
// past the bytes at hand, the unconsumed bytes move to the front, more are read (the buffer
// doubles when one record fills it) and the record is parsed again from its start. Parsing
// never writes into the chunk, so a restart sees the bytes unchanged.
#include "host/data/csv_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace qor::data {
namespace {

constexpr size_t kChunkBytes = size_t{1} << 20;

// Bytes that end an unquoted cell, or must not appear in one.
constexpr std::array<bool, 256> make_special() {
  std::array<bool, 256> t{};
  t[static_cast<unsigned char>(',')] = true;
  t[static_cast<unsigned char>('\n')] = true;
  t[static_cast<unsigned char>('\r')] = true;
  t[static_cast<unsigned char>('"')] = true;
  return t;
}
constexpr std::array<bool, 256> kSpecial = make_special();

bool is_special(char c) { return kSpecial[static_cast<unsigned char>(c)]; }

// High bit set in each byte of the result where `word` has `byte`. Only the lowest set bit is
// sure to be a real match (a borrow can mark bytes above it), which is all find_special uses.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;
uint64_t byte_matches(uint64_t word, char byte) {
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
  return (x - kOnes) & ~x & kHighs;
}

// The first byte at or after p that ends an unquoted cell, or end. Looks at eight bytes at a
// time: the lowest match of any special byte is the first special byte of the word.
const char* find_special(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const uint64_t m = byte_matches(word, ',') | byte_matches(word, '\n') |
                         byte_matches(word, '\r') | byte_matches(word, '"');
      if (m != 0) return p + (std::countr_zero(m) >> 3);
      p += 8;
    }
  }
  while (p < end && !is_special(*p)) ++p;
  return p;
}

}  // namespace

CsvScanner::~CsvScanner() {
  if (file_ != nullptr) std::fclose(file_);
}

bool CsvScanner::open(const std::filesystem::path& path, std::string display_name,
                      DataError& error) {
  display_ = std::move(display_name);
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    return fail(error, ErrorKind::file_open, display_, 0, 0, std::strerror(errno));
  }
  buf_.resize(kChunkBytes);
  return true;
}

bool CsvScanner::rewind(DataError& error) {
  if (file_ == nullptr || std::fseek(file_, 0, SEEK_SET) != 0) {
    return fail(error, ErrorKind::file_read, display_, 0, 0, "cannot go back to the start");
  }
  begin_ = end_ = 0;
  eof_ = false;
  at_start_ = true;
  row_ = row_out_ = 0;
  pending_blanks_ = 0;
  held_ = false;
  sticky_ = DataError{};
  return true;
}

CsvScanner::Result CsvScanner::fail_sticky(ErrorKind kind, int64_t row, int32_t column,
                                           std::string detail, DataError& error) {
  fail(sticky_, kind, display_, row, column, std::move(detail));
  error = sticky_;
  return Result::error;
}

CsvScanner::Result CsvScanner::checked_count(size_t n_columns, DataError& error) {
  if (cells_.size() == n_columns) return Result::record;
  int32_t column = static_cast<int32_t>(std::min(cells_.size(), n_columns)) + 1;
  return fail_sticky(ErrorKind::wrong_cell_count, row_out_, column,
                     std::to_string(cells_.size()) + " cells where the header has " +
                         std::to_string(n_columns),
                     error);
}

CsvScanner::Result CsvScanner::next_row(size_t n_columns, DataError& error) {
  if (held_ && pending_blanks_ > 0) {  // a blank line before the held record
    cells_.assign(1, std::string_view());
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
      return fail_sticky(ErrorKind::wrong_cell_count, first_blank_row_, 1,
                         "a blank line where the header has " + std::to_string(n_columns) +
                             " cells",
                         error);
    }
    held_ = true;
    held_cells_ = cells_;
    held_row_ = row_;
    return next_row(n_columns, error);
  }
}

bool CsvScanner::refill(DataError& error) {
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // one record fills the buffer
  size_t n = std::fread(buf_.data() + end_, 1, buf_.size() - end_, file_);
  if (n == 0) {
    if (std::ferror(file_)) {
      fail(sticky_, ErrorKind::file_read, display_, row_ + 1, 0, std::strerror(errno));
      error = sticky_;
      return false;
    }
    eof_ = true;
  }
  end_ += n;
  if (at_start_ && end_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0) begin_ = 3;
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
      publish_cells();
      return Result::record;
    }
    if (r == Parse::bad_quote) {
      return fail_sticky(ErrorKind::malformed_quote, row_ + 1, bad_column_, "", error);
    }
    if (!refill(error)) return Result::error;
  }
}

// Parses a quoted cell starting at p (on its opening quote); leaves p after the closing quote.
CsvScanner::Parse CsvScanner::parse_quoted(const char*& p, bool& unescaped) {
  const char* end = buf_.data() + end_;
  const char* q = p + 1;
  const char* close = nullptr;
  unescaped = false;
  while (close == nullptr) {
    const char* r = static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(end - q)));
    if (r == nullptr) {
      if (!eof_) return Parse::need_more;
      bad_column_ = static_cast<int32_t>(spans_.size()) + 1;  // quote never closed
      return Parse::bad_quote;
    }
    if (r + 1 == end && !eof_) return Parse::need_more;  // a doubled quote may follow
    if (r + 1 < end && r[1] == '"') {
      unescaped = true;
      q = r + 2;
    } else {
      close = r;
    }
  }
  if (!unescaped) {
    spans_.push_back({p + 1, static_cast<uint32_t>(close - p - 1), 0});
  } else {
    uint32_t at = static_cast<uint32_t>(scratch_.size());
    for (const char* s = p + 1; s < close; ++s) {
      scratch_.push_back(*s);
      if (*s == '"') ++s;  // the second quote of a doubled pair
    }
    spans_.push_back({nullptr, static_cast<uint32_t>(scratch_.size() - at), at});
  }
  p = close + 1;
  return Parse::done;
}

CsvScanner::Parse CsvScanner::parse_record() {
  spans_.clear();
  scratch_.clear();
  blank_line_ = false;
  const char* p = buf_.data() + begin_;
  const char* end = buf_.data() + end_;
  if (*p == '\n' || *p == '\r') blank_line_ = true;
  for (;;) {
    if (p < end && *p == '"') {
      bool unescaped = false;
      Parse r = parse_quoted(p, unescaped);
      if (r != Parse::done) return r;
      if (p < end && *p != ',' && *p != '\n' && *p != '\r') {
        bad_column_ = static_cast<int32_t>(spans_.size());  // text after the closing quote
        return Parse::bad_quote;
      }
    } else {
      const char* q = find_special(p, end);
      if (q == end && !eof_) return Parse::need_more;
      if (q < end && *q == '"') {
        bad_column_ = static_cast<int32_t>(spans_.size()) + 1;  // quote inside an unquoted cell
        return Parse::bad_quote;
      }
      spans_.push_back({p, static_cast<uint32_t>(q - p), 0});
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
  begin_ = static_cast<size_t>(p - buf_.data());
  return Parse::done;
}

void CsvScanner::publish_cells() {
  cells_.resize(spans_.size());
  for (size_t i = 0; i < spans_.size(); ++i) {
    const CellSpan& s = spans_[i];
    cells_[i] = s.data != nullptr ? std::string_view(s.data, s.length)
                                  : std::string_view(scratch_.data() + s.scratch_at, s.length);
  }
}

bool count_data_records(const std::filesystem::path& path, const std::string& display_name,
                        int64_t& count, DataError& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    return fail(error, ErrorKind::file_open, display_name, 0, 0, std::strerror(errno));
  }
  std::vector<char> buf(kChunkBytes);
  int64_t records = 0, trailing_blank = 0;
  bool in_quote = false, line_has_text = false, after_cr = false;
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    for (size_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (in_quote) {
        in_quote = c != '"';
      } else if (c == '\n' || c == '\r') {
        if (c == '\n' && after_cr) {
          after_cr = false;  // the LF of a CRLF pair
          continue;
        }
        ++records;
        trailing_blank = line_has_text ? 0 : trailing_blank + 1;
        line_has_text = false;
      } else {
        in_quote = c == '"';
        line_has_text = true;
      }
      after_cr = c == '\r';
    }
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return fail(error, ErrorKind::file_read, display_name, 0, 0, "read failed");
  if (line_has_text) {
    ++records;
    trailing_blank = 0;
  }
  count = records - trailing_blank - 1;
  if (count < 0) count = 0;
  return true;
}

}  // namespace qor::data

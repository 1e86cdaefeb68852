// Implements the writer of a new version of a data set (see data_set_writer.h).
#include "host/data/data_set_writer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/data/byte_words.h"
#include "host/data/cell_codec.h"
#include "host/data/sidecar.h"
#include "host/data/utf8.h"

namespace qor::data {
namespace {

constexpr size_t kFlushBytes = size_t{1} << 20;

std::atomic<int64_t> g_temp_counter{0};

std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  std::string name(1, '.');  // appended to: GCC 12 warns falsely at -O3 about a prefix
  name += target.filename().string() + "." + std::to_string(::getpid()) + "-" +
          std::to_string(++g_temp_counter) + ".tmp";
  return target.parent_path() / name;
}

// The mask of the bytes that pad a character field: blanks and NULs.
uint64_t padding_bytes(uint64_t word) { return zero_bytes(word) | bytes_equal(word, ' '); }

// The mask of the bytes that a cell can hold only inside quotes.
uint64_t quoted_bytes(uint64_t word) {
  return bytes_equal(word, ',') | bytes_equal(word, '"') | bytes_equal(word, '\n') |
         bytes_equal(word, '\r');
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

// Copies the n bytes of text from a field of `length` bytes to `out`, eight at a time, and
// tells what they hold. Up to 7 bytes after out + n may be written too. REQUIRES: n <= length.
TextKinds copy_text(const char* text, size_t n, size_t length, char* out) {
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
    store_word(out + at, word);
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

}  // namespace

std::unique_ptr<DataSetWriter> DataSetWriter::create(const DataSetLocation& target,
                                                     const DataSetMeta& defined,
                                                     const DataSetOptions& options,
                                                     DataError& error) {
  std::unique_ptr<DataSetWriter> writer(new DataSetWriter());
  writer->target_ = target;
  writer->defined_ = defined;
  std::vector<int> source;
  if (!project_variables(defined, options, target.display, writer->stored_, source, error)) {
    return nullptr;
  }
  if (options.has_label) writer->stored_.label = options.label;
  writer->label_from_option_ = options.has_label;
  if (writer->stored_.variables.empty()) {
    fail(error, ErrorKind::bad_request, target.display, 0, 0, "the data set has no variables");
    return nullptr;
  }
  writer->defined_layout_ = layout_of(defined);
  for (size_t i = 0; i < source.size(); ++i) {
    const Variable& v = defined.variables[static_cast<size_t>(source[i])];
    writer->columns_.push_back({v.type, v.length,
                                writer->defined_layout_.offsets[static_cast<size_t>(source[i])],
                                time_kind_of_format(v.format.name), static_cast<int>(i)});
  }
  if (!writer->start(error)) return nullptr;
  return writer;
}

bool DataSetWriter::start(DataError& error) {
  temp_csv_ = temporary_beside(target_.csv);
  temp_sidecar_ = temporary_beside(target_.sidecar);
  file_ = std::fopen(temp_csv_.c_str(), "wb");
  if (file_ == nullptr) {
    state_ = State::failed;
    return fail(error, ErrorKind::file_open, target_.csv.string(), 0, 0, std::strerror(errno));
  }
  // Room for the longest row: a cell takes at most kMaxNumericCellLength bytes, or twice its
  // length and two quotes, plus its comma and the row's line end. That is also room for the
  // bytes that a text copied eight at a time writes past its end (copy_text).
  max_row_bytes_ = 4;
  for (const Column& c : columns_) {
    max_row_bytes_ += 1 + std::max<size_t>(kMaxNumericCellLength, 2 * static_cast<size_t>(c.length) + 2);
  }
  std::string header;
  for (size_t i = 0; i < stored_.variables.size(); ++i) {
    if (i > 0) header.push_back(',');
    header += stored_.variables[i].name;
  }
  header.push_back('\n');
  buffer_.resize(std::max(kFlushBytes, 2 * std::max(max_row_bytes_, header.size())));
  std::memcpy(buffer_.data(), header.data(), header.size());
  used_ = header.size();
  return true;
}

DataSetWriter::~DataSetWriter() {
  if (state_ != State::committed) discard();
}

bool DataSetWriter::failed(ErrorKind kind, int64_t row, int32_t column, std::string detail) {
  state_ = State::failed;
  return fail(error_, kind, target_.display, row, column, std::move(detail));
}

bool DataSetWriter::flush_buffer() {
  if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
    return failed(ErrorKind::file_write, 0, 0, std::strerror(errno));
  }
  used_ = 0;
  return true;
}

bool DataSetWriter::put_text(const Column& c, const char* field, char*& out) {
  const size_t length = static_cast<size_t>(c.length);
  const size_t n = text_length(field, length);
  const TextKinds kinds = copy_text(field, n, length, out);
  if (!kinds.ascii && !valid_utf8(std::string_view(field, n))) {
    return failed(ErrorKind::invalid_utf8, rows_ + 2, c.stored + 1,
                  stored_.variables[static_cast<size_t>(c.stored)].name);
  }
  out += kinds.needs_quotes ? put_quoted_cell(out, field, n) : n;
  return true;
}

// The row is formatted straight into the buffer, through a local pointer: the buffer's own
// members would be read again after every byte written. Each cell is followed by a comma, and
// the last comma becomes the line end.
bool DataSetWriter::write(const char* observation) {
  if (state_ != State::writing) {
    return failed(ErrorKind::bad_request, 0, 0, "the data set is not open for writing");
  }
  if (used_ + max_row_bytes_ > buffer_.size() && !flush_buffer()) return false;
  char* const row = buffer_.data() + used_;
  char* out = row;
  for (const Column& c : columns_) {
    const char* field = observation + c.offset;
    if (c.type == VarType::character) {
      if (!put_text(c, field, out)) return false;
    } else {
      double value;
      std::memcpy(&value, field, sizeof value);
      out += format_numeric_cell(value, c.kind, out);
    }
    *out++ = ',';
  }
  if (out - row == 1) {  // a lone empty cell is not a blank line
    std::memcpy(row, "\"\",", 3);
    out = row + 3;
  }
  out[-1] = '\n';
  used_ += static_cast<size_t>(out - row);
  ++rows_;
  return true;
}

void DataSetWriter::set_type_and_label(std::string type, std::string label) {
  stored_.type = std::move(type);
  if (!label_from_option_) stored_.label = std::move(label);
}

bool DataSetWriter::finish() {
  if (state_ != State::writing) {
    return failed(ErrorKind::bad_request, 0, 0, "the data set is not open for writing");
  }
  bool ok = flush_buffer();
  bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (ok && !closed) return failed(ErrorKind::file_write, 0, 0, std::strerror(errno));
  if (!ok) return false;
  std::string sidecar = write_sidecar(stored_, target_.csv.filename().string());
  std::FILE* f = std::fopen(temp_sidecar_.c_str(), "wb");
  if (f == nullptr) return failed(ErrorKind::file_open, 0, 0, temp_sidecar_.string());
  bool written = std::fwrite(sidecar.data(), 1, sidecar.size(), f) == sidecar.size();
  if (std::fclose(f) != 0 || !written) {
    return failed(ErrorKind::file_write, 0, 0, temp_sidecar_.string());
  }
  state_ = State::finished;
  return true;
}

bool DataSetWriter::commit() {
  if (state_ != State::finished) {
    return failed(ErrorKind::bad_request, 0, 0, "the new version is not finished");
  }
  std::error_code ec;
  std::filesystem::rename(temp_csv_, target_.csv, ec);
  if (ec) return failed(ErrorKind::file_replace, 0, 0, target_.csv.string() + ": " + ec.message());
  std::filesystem::rename(temp_sidecar_, target_.sidecar, ec);
  if (ec) {
    return failed(ErrorKind::file_replace, 0, 0, target_.sidecar.string() + ": " + ec.message());
  }
  state_ = State::committed;
  return true;
}

void DataSetWriter::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  remove_temporaries();
  if (state_ != State::failed) state_ = State::discarded;
}

void DataSetWriter::remove_temporaries() {
  std::error_code ec;
  std::filesystem::remove(temp_csv_, ec);
  std::filesystem::remove(temp_sidecar_, ec);
}

}  // namespace qor::data

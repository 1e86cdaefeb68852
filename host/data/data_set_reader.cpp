// Implements the streaming reader of a data set (see data_set_reader.h).
#include "host/data/data_set_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "host/data/byte_words.h"
#include "host/data/cell_codec.h"
#include "host/data/sidecar.h"
#include "host/data/type_inference.h"
#include "host/data/utf8.h"

namespace qor::data {
namespace {

constexpr size_t kShownCellBytes = 40;  // how much of a bad cell an error quotes
constexpr size_t kFieldSlack = 8;       // bytes after the observation, invariant (4)
static_assert(kCellPadding >= 8, "a text is copied eight bytes at a time");

// Copies the n bytes of a text into a field of `length` bytes, padded with blanks, eight bytes
// at a time; true when the text is all ASCII. The last word may reach up to 7 bytes past the
// field, into the next field (decoded after this one) or the observation's slack, invariant (4).
// REQUIRES: n <= length, and 8 readable bytes after the text.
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

// Built by appending: GCC 12 at -O3 warns falsely about a text added in front of a string.
std::string shown(std::string_view cell) {
  std::string text(1, '"');
  text += cell.substr(0, kShownCellBytes);
  text += cell.size() <= kShownCellBytes ? "\"" : "...\"";
  return text;
}

bool read_file(const std::filesystem::path& path, const std::string& display, std::string& text,
               DataError& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, ErrorKind::file_open, display, 0, 0, "cannot open");
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return fail(error, ErrorKind::file_read, display, 0, 0, "read failed");
  text = std::move(all).str();
  return true;
}

// Checks the header row of the CSV file against the sidecar's columns.
bool check_header(const std::vector<std::string_view>& header, const DataSetMeta& meta,
                  const std::string& display, DataError& error) {
  const size_t n = std::min(header.size(), meta.variables.size());
  for (size_t i = 0; i < n; ++i) {
    if (!names_equal(header[i], meta.variables[i].name)) {
      return fail(error, ErrorKind::sidecar_mismatch, display, 1, static_cast<int32_t>(i) + 1,
                  "the header has " + shown(header[i]) + " where the sidecar has " +
                      meta.variables[i].name);
    }
  }
  if (header.size() != meta.variables.size()) {
    return fail(error, ErrorKind::sidecar_mismatch, display, 1, static_cast<int32_t>(n) + 1,
                "the header has " + std::to_string(header.size()) + " columns, the sidecar " +
                    std::to_string(meta.variables.size()));
  }
  return true;
}

}  // namespace

bool load_meta(const DataSetLocation& location, DataSetMeta& meta, DataError& error) {
  meta = DataSetMeta{};
  std::error_code ec;
  if (!std::filesystem::exists(location.sidecar, ec)) {
    return infer_meta(location.csv, location.csv.string(), meta, error);
  }
  std::string text;
  const std::string sidecar_name = location.sidecar.string();
  if (!read_file(location.sidecar, sidecar_name, text, error)) return false;
  DataSetMeta result;
  if (!read_sidecar(text, sidecar_name, result, error)) return false;
  CsvScanner scanner;
  if (!scanner.open(location.csv, location.csv.string(), error)) return false;
  CsvScanner::Result r = scanner.next(error);
  if (r == CsvScanner::Result::error) return false;
  std::vector<std::string_view> header;
  if (r == CsvScanner::Result::record) header = scanner.cells();
  if (!check_header(header, result, location.csv.string(), error)) return false;
  meta = std::move(result);
  return true;
}

std::unique_ptr<DataSetReader> DataSetReader::open(const DataSetLocation& location,
                                                   const DataSetMeta& stored,
                                                   const DataSetOptions& options,
                                                   DataError& error) {
  std::unique_ptr<DataSetReader> reader(new DataSetReader());
  reader->location_ = location;
  reader->stored_ = stored;
  reader->options_ = options;
  if (!reader->start(error)) return nullptr;
  return reader;
}

bool DataSetReader::start(DataError& error) {
  std::vector<int> source;
  if (!project_variables(stored_, options_, location_.display, visible_, source, error)) {
    return false;
  }
  layout_ = layout_of(visible_);
  for (size_t i = 0; i < visible_.variables.size(); ++i) {
    const Variable& v = visible_.variables[i];
    columns_.push_back({source[i], v.type, v.length, layout_.offsets[i]});
  }
  observation_.assign(static_cast<size_t>(layout_.length) + kFieldSlack, ' ');
  clear_observation(visible_, layout_, observation_.data());
  if (!scanner_.open(location_.csv, location_.csv.string(), error)) return false;
  CsvScanner::Result r = scanner_.next(error);
  if (r == CsvScanner::Result::error) return false;
  std::vector<std::string_view> header;
  if (r == CsvScanner::Result::record) header = scanner_.cells();
  return check_header(header, stored_, location_.csv.string(), error);
}

DataSetReader::ReadResult DataSetReader::next() {
  if (!error_.ok()) return ReadResult::error;
  while (!at_end_) {
    if (options_.obs >= 0 && observation_number_ >= options_.obs) break;
    CsvScanner::Result r = scanner_.next_row(stored_.variables.size(), error_);
    if (r == CsvScanner::Result::error) return ReadResult::error;
    if (r == CsvScanner::Result::end) break;
    if (++observation_number_ < options_.firstobs) continue;
    if (!decode(scanner_.cells())) return ReadResult::error;
    return ReadResult::row;
  }
  if (!at_end_ && total_ == -2 && options_.obs < 0) total_ = observation_number_;
  at_end_ = true;
  clear_observation(visible_, layout_, observation_.data());
  return ReadResult::end;
}

bool DataSetReader::bad_cell(const Column& c, std::string_view cell, ErrorKind kind) {
  const std::string& name = stored_.variables[static_cast<size_t>(c.stored)].name;
  std::string detail;
  if (kind == ErrorKind::value_too_long) {
    detail = std::to_string(cell.size()) + " bytes where " + name + " holds " +
             std::to_string(c.length);
  } else if (kind == ErrorKind::invalid_utf8) {
    detail = name;
  } else {
    detail = name + " = " + shown(cell);
  }
  return fail(error_, kind, location_.csv.string(), scanner_.row(), c.stored + 1,
              std::move(detail));
}

bool DataSetReader::decode_text(const Column& c, std::string_view cell, char* field) {
  size_t n = cell.size();
  while (n > 0 && cell[n - 1] == ' ') --n;
  cell = cell.substr(0, n);
  if (n > static_cast<size_t>(c.length)) return bad_cell(c, cell, ErrorKind::value_too_long);
  const bool ascii = put_text_field(cell.data(), n, static_cast<size_t>(c.length), field);
  if (!ascii && !valid_utf8(cell)) return bad_cell(c, cell, ErrorKind::invalid_utf8);
  return true;
}

// The observation is reached through a local pointer: after each byte stored through a
// member's pointer, the members would be read again.
bool DataSetReader::decode(const std::vector<std::string_view>& cells) {
  char* const observation = observation_.data();
  const std::string_view* const cell = cells.data();
  for (const Column& c : columns_) {
    const std::string_view text = cell[c.stored];
    char* const field = observation + c.offset;
    if (c.type == VarType::character) {
      if (!decode_text(c, text, field)) return false;
      continue;
    }
    double value = 0.0;
    const CellForm form = parse_numeric_cell(text, value);
    if (form == CellForm::not_numeric) return bad_cell(c, text, ErrorKind::text_in_numeric);
    if (form == CellForm::out_of_range) return bad_cell(c, text, ErrorKind::number_out_of_range);
    std::memcpy(field, &value, sizeof value);
  }
  return true;
}

bool DataSetReader::rewind() {
  DataError error;
  at_end_ = false;
  observation_number_ = 0;
  clear_observation(visible_, layout_, observation_.data());
  if (!scanner_.rewind(error) || scanner_.next(error) != CsvScanner::Result::record) {
    if (error.ok()) fail(error, ErrorKind::file_read, location_.csv.string(), 1, 0, "no header");
    error_ = error;
    return false;
  }
  error_ = DataError{};
  return true;
}

int64_t DataSetReader::total_records() {
  if (total_ == -2) {
    DataError error;
    int64_t count = 0;
    total_ = count_data_records(location_.csv, location_.csv.string(), count, error) ? count : -1;
  }
  return total_;
}

int64_t DataSetReader::observation_count() {
  return options_.limits_rows() ? -1 : total_records();
}

int64_t DataSetReader::available_observations() {
  int64_t total = total_records();
  if (total < 0) return -1;
  int64_t last = options_.obs >= 0 ? std::min(total, options_.obs) : total;
  return std::max<int64_t>(0, last - options_.firstobs + 1);
}

}  // namespace qor::data

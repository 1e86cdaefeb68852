// Implements the streaming reader of a data set (see data_set_reader.h).
#include "host/data/data_set_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "host/data/commit_journal.h"
#include "host/data/folder_lock.h"
#include "host/data/sidecar.h"
#include "host/data/type_inference.h"

namespace qor::data {
namespace {

constexpr size_t kFieldSlack = 8;  // bytes after the observation, invariant (4)
static_assert(kFieldSlack >= kRowSlack);

// Reads the whole of an open file into `text`.
bool read_whole(const SharedFile& file, const std::string& display, std::string& text, DataError& error) {
  text.clear();
  std::vector<char> buffer(size_t{64} << 10);
  int64_t offset = 0;
  ssize_t n = 0;
  while ((n = file.read_at(buffer.data(), buffer.size(), offset)) > 0) {
    text.append(buffer.data(), static_cast<size_t>(n));
    offset += n;
  }
  if (n < 0) return fail(error, ErrorKind::file_read, display, 0, 0, std::strerror(errno));
  return true;
}

// Checks the header row of the CSV file against the sidecar's columns.
bool check_header(const std::vector<std::string_view>& header, const DataSetMeta& meta, const std::string& display,
                  DataError& error) {
  const size_t n = std::min(header.size(), meta.variables.size());
  for (size_t i = 0; i < n; ++i) {
    if (!names_equal(header[i], meta.variables[i].name)) {
      return fail(error, ErrorKind::sidecar_mismatch, display, 1, static_cast<int32_t>(i) + 1,
                  "the header has " + quoted_cell(header[i]) + " where the sidecar has " + meta.variables[i].name);
    }
  }
  if (header.size() != meta.variables.size()) {
    return fail(error, ErrorKind::sidecar_mismatch, display, 1, static_cast<int32_t>(n) + 1,
                "the header has " + std::to_string(header.size()) + " columns, the sidecar " +
                    std::to_string(meta.variables.size()));
  }
  return true;
}

// The folder of a data set's files, whose lock keeps replacements out while both are opened.
std::filesystem::path folder_of(const DataSetLocation& location) {
  std::filesystem::path folder = location.csv.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Takes the folder's shared lock for the opening of a data set's two files. A reader that
// cannot have it (a folder it may not list, a lock held far too long) reads without it: the
// worst it can then meet is a torn pair, which the header check reports.
void lock_for_reading(const DataSetLocation& location, FolderLock& lock) {
  std::string ignored;
  lock.acquire(folder_of(location), FolderLock::Mode::shared, ignored);
}

// Checks the header against the sidecar; a mismatch that an unfinished replacement explains
// (one that recovery could not complete, as in a read-only folder) is reported as such.
bool check_pair(const std::vector<std::string_view>& header, const DataSetMeta& meta, const DataSetLocation& location,
                DataError& error) {
  DataError mismatch;
  if (check_header(header, meta, location.csv.string(), mismatch)) return true;
  const std::filesystem::path record = unfinished_replacement(location.csv);
  if (!record.empty()) {
    mismatch.detail = "a replacement of the data set was left unfinished, as " + record.string() +
                      " records, and cannot be completed in this folder";
  }
  error = mismatch;
  return false;
}

// The header row of the file `scanner` reads, empty for an empty file.
bool read_header(CsvScanner& scanner, std::vector<std::string_view>& header, DataError& error) {
  header.clear();
  const CsvScanner::Result r = scanner.next(error);
  if (r == CsvScanner::Result::error) return false;
  if (r == CsvScanner::Result::record) header = scanner.cells();
  return true;
}

// A data set's files as they are at one moment, invariant (5).
struct OpenedPair {
  std::shared_ptr<const SharedFile> sidecar;  // null when the data set has none
  std::shared_ptr<const SharedFile> csv;
};

// Opens the sidecar, when there is one, and the CSV file under one hold of the folder's shared
// lock, so that no replacement of the pair falls between the two.
bool open_pair(const DataSetLocation& location, OpenedPair& pair, DataError& error) {
  FolderLock lock;
  lock_for_reading(location, lock);
  pair.sidecar = SharedFile::open(location.sidecar);
  if (pair.sidecar == nullptr && errno != ENOENT) {
    return fail(error, ErrorKind::file_open, location.sidecar.string(), 0, 0, std::strerror(errno));
  }
  pair.csv = SharedFile::open(location.csv);
  if (pair.csv == nullptr) {
    return fail(error, ErrorKind::file_open, location.csv.string(), 0, 0, std::strerror(errno));
  }
  return true;
}

// The stored variables of an opened pair: the sidecar's, checked against the CSV header.
bool read_checked_sidecar(const OpenedPair& pair, const DataSetLocation& location, DataSetMeta& meta,
                          DataError& error) {
  std::string text;
  const std::string sidecar_name = location.sidecar.string();
  if (!read_whole(*pair.sidecar, sidecar_name, text, error)) return false;
  if (!read_sidecar(text, sidecar_name, meta, error)) return false;
  CsvScanner scanner;
  scanner.open(pair.csv, location.csv.string());
  std::vector<std::string_view> header;
  return read_header(scanner, header, error) && check_pair(header, meta, location, error);
}

// The version of a data set there now: open_stored_version() without its recovery.
bool read_stored_version(const DataSetLocation& location, StoredVersion& version, DataError& error) {
  version = StoredVersion{};
  OpenedPair pair;
  if (!open_pair(location, pair, error)) return false;
  StoredVersion result;
  const bool read = pair.sidecar == nullptr
                        ? infer_meta(pair.csv, location.csv.string(), result.meta, error, &result.records)
                        : read_checked_sidecar(pair, location, result.meta, error);
  if (!read) return false;
  result.csv = std::move(pair.csv);
  version = std::move(result);
  return true;
}

}  // namespace

bool open_stored_version(const DataSetLocation& location, StoredVersion& version, DataError& error) {
  if (read_stored_version(location, version, error)) return true;
  // A pair torn by a replacement left to recovery (commit_journal.h), by a dead process or by
  // one whose give-back failed: finished if it can be, then read again.
  if (error.kind != ErrorKind::sidecar_mismatch || unfinished_replacement(location.csv).empty()) return false;
  recover_folder(folder_of(location));
  error = DataError{};
  return read_stored_version(location, version, error);
}

bool load_meta(const DataSetLocation& location, DataSetMeta& meta, DataError& error) {
  StoredVersion version;
  const bool loaded = open_stored_version(location, version, error);
  meta = std::move(version.meta);
  return loaded;
}

std::unique_ptr<DataSetReader> DataSetReader::open(const DataSetLocation& location, const StoredVersion& stored,
                                                   const DataSetOptions& options, DataError& error,
                                                   const ParallelReadTuning& threads) {
  std::unique_ptr<DataSetReader> reader = make(location, stored.meta, options, threads, error);
  if (reader == nullptr) return nullptr;
  // The header was checked when the version was opened: it is read past here.
  reader->scanner_.open(stored.csv, location.csv.string());
  std::vector<std::string_view> header;
  if (!read_header(reader->scanner_, header, error)) return nullptr;
  if (stored.records >= 0) reader->total_ = stored.records;  // the same open file: no second count
  return reader;
}

std::unique_ptr<DataSetReader> DataSetReader::open(const DataSetLocation& location, const DataSetMeta& stored,
                                                   const DataSetOptions& options, DataError& error,
                                                   const ParallelReadTuning& threads) {
  std::unique_ptr<DataSetReader> reader = make(location, stored, options, threads, error);
  if (reader == nullptr || !reader->open_version_there_now(error)) return nullptr;
  return reader;
}

std::unique_ptr<DataSetReader> DataSetReader::make(const DataSetLocation& location, const DataSetMeta& stored,
                                                   const DataSetOptions& options, const ParallelReadTuning& threads,
                                                   DataError& error) {
  std::unique_ptr<DataSetReader> reader(new DataSetReader());
  reader->location_ = location;
  reader->stored_ = stored;
  reader->options_ = options;
  reader->threads_ = threads;
  std::vector<int> source;
  if (!project_variables(stored, options, location.display, reader->visible_, source, error)) {
    return nullptr;
  }
  reader->layout_ = layout_of(reader->visible_);
  for (size_t i = 0; i < reader->visible_.variables.size(); ++i) {
    const Variable& v = reader->visible_.variables[i];
    reader->decoder_.columns.push_back(
        {source[i], v.type, v.length, reader->layout_.offsets[i], time_kind_of_format(v.format.name)});
  }
  for (const Variable& v : stored.variables) reader->decoder_.names.push_back(v.name);
  reader->observation_.assign(static_cast<size_t>(reader->layout_.length) + kFieldSlack, ' ');
  reader->current_ = reader->observation_.data();
  clear_observation(reader->visible_, reader->layout_, reader->observation_.data());
  return reader;
}

// Opens the CSV file there now and checks its header against the stored variables.
bool DataSetReader::open_version_there_now(DataError& error) {
  FolderLock lock;
  lock_for_reading(location_, lock);
  if (!scanner_.open(location_.csv, location_.csv.string(), error)) return false;
  std::vector<std::string_view> header;
  return read_header(scanner_, header, error) && check_pair(header, stored_, location_, error);
}

// Rows come from worker threads when the file is big enough, from the scanner otherwise; the
// choice is made once per pass, before its first record.
void DataSetReader::start_pass() {
  pass_started_ = true;
  const int64_t size = scanner_.file()->size();
  if (size < 0 || size - scanner_.offset() < threads_.min_bytes) return;
  parallel_ = ParallelRows::start(scanner_.file(), location_.csv.string(), scanner_.offset(), scanner_.row(),
                                  stored_.variables.size(), decoder_, layout_.length, threads_);
}

DataSetReader::ReadResult DataSetReader::next() {
  if (!error_.ok()) return ReadResult::error;
  if (!pass_started_) start_pass();
  while (!at_end_) {
    if (options_.obs >= 0 && observation_number_ >= options_.obs) break;
    if (parallel_ != nullptr) {
      ParallelRows::Row row;
      const ParallelRows::Result r = parallel_->next_row(row, error_);
      if (r == ParallelRows::Result::error) {
        stop_threads();
        return ReadResult::error;
      }
      if (r == ParallelRows::Result::end) break;
      if (r == ParallelRows::Result::resume) {
        if (!resume_on_this_thread()) return ReadResult::error;
        continue;
      }
      if (++observation_number_ < options_.firstobs) continue;
      if (row.fault != nullptr) {
        keep_current_row();
        std::memcpy(observation_.data(), row.data, row.fault->written);
        return bad_row(*row.fault, row.number);
      }
      current_ = row.data;
      return ReadResult::row;
    }
    CsvScanner::Result r = scanner_.next_row(stored_.variables.size(), error_);
    if (r == CsvScanner::Result::error) return ReadResult::error;
    if (r == CsvScanner::Result::end) break;
    if (++observation_number_ < options_.firstobs) continue;
    CellFault fault;
    if (!decode_row(decoder_, scanner_.cells().data(), observation_.data(), fault)) {
      return bad_row(fault, scanner_.row());
    }
    return ReadResult::row;
  }
  stop_threads();
  if (!at_end_ && total_ == -2 && options_.obs < 0) total_ = observation_number_;
  at_end_ = true;
  clear_observation(visible_, layout_, observation_.data());
  return ReadResult::end;
}

const char* DataSetReader::peek(int64_t ahead) const {
  if (parallel_ == nullptr || at_end_ || !error_.ok() || ahead < 1) return nullptr;
  // FIRSTOBS= leaves rows out only before its first observation, OBS= after its last
  if (observation_number_ + 1 < options_.firstobs) return nullptr;
  if (options_.obs >= 0 && observation_number_ + ahead > options_.obs) return nullptr;
  return parallel_->peek(static_cast<size_t>(ahead));
}

// The worker threads met a record they cannot cut around: the scanner goes on from there.
bool DataSetReader::resume_on_this_thread() {
  const bool resumed = scanner_.resume_at(parallel_->resume_offset(), parallel_->rows_read(),
                                          parallel_->pending_blanks(), parallel_->first_blank_row(), error_);
  stop_threads();
  return resumed;
}

// A row given in place moves into the reader's buffer, which then holds the observation,
// before the threads go (invariant (1)). The row is taken from where the threads keep it: the
// chunk it was given in may have gone back to them since.
void DataSetReader::keep_current_row() {
  if (current_ != observation_.data()) {
    std::memcpy(observation_.data(), parallel_->last_row(), static_cast<size_t>(layout_.length));
  }
  current_ = observation_.data();
}

// Stops the worker threads, and with them their chunks, keeping the row given last.
void DataSetReader::stop_threads() {
  keep_current_row();
  parallel_.reset();
}

DataSetReader::ReadResult DataSetReader::bad_row(const CellFault& fault, int64_t row) {
  fail(error_, fault.kind, location_.csv.string(), row, fault.column, fault.detail);
  stop_threads();  // the fault lives in the threads' chunks
  return ReadResult::error;
}

bool DataSetReader::rewind() {
  DataError error;
  stop_threads();
  pass_started_ = false;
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
    total_ = count_data_records(*scanner_.file(), location_.csv.string(), count, error) ? count : -1;
  }
  return total_;
}

int64_t DataSetReader::observation_count() { return options_.limits_rows() ? -1 : total_records(); }

int64_t DataSetReader::available_observations() {
  int64_t total = total_records();
  if (total < 0) return -1;
  int64_t last = options_.obs >= 0 ? std::min(total, options_.obs) : total;
  return std::max<int64_t>(0, last - options_.firstobs + 1);
}

}  // namespace qor::data

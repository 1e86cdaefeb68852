// Implements the writer of a new version of a data set (see data_set_writer.h).
#include "host/data/data_set_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/data/commit_journal.h"
#include "host/data/sidecar.h"
#include "host/data/system_calls.h"
#include "host/data/temporary_file.h"
#include "host/runtime/prepare_ahead.h"

namespace qor::data {
namespace {

// Floor on the row buffer's size. start() sizes the buffer as the larger of this and twice the
// larger of one worst-case row and the header: with a 300-byte row and a 40-byte header that is
// 1,048,576 bytes, and with an 800 KiB row it is 1,638,400.
constexpr size_t kFlushBytes = size_t{1} << 20;
// How far past the next row the buffer's pages are made present at a time.
constexpr size_t kPrepareStep = size_t{256} << 10;

// Reads errno when it is called, so callers must build the reason before any later call that may
// change errno, as write_sidecar_file() does before sys_close().
std::string system_reason(const std::filesystem::path& file) { return file.string() + ": " + std::strerror(errno); }

}  // namespace

std::unique_ptr<DataSetWriter> DataSetWriter::create(const DataSetLocation& target, const DataSetMeta& defined,
                                                     const DataSetOptions& options, DataError& error,
                                                     const ParallelWriteTuning& threads) {
  std::unique_ptr<DataSetWriter> writer(new DataSetWriter());
  writer->target_ = target;
  writer->defined_ = defined;
  writer->threads_ = threads;
  std::vector<int> source;
  // Fills stored_ with the variables that are kept, and fills source with each stored variable's
  // index among the defined ones; on an unknown name it fills error and the writer is dropped.
  if (!project_variables(defined, options, target.display, writer->stored_, source, error)) {
    return nullptr;
  }
  // A LABEL= label is recorded here, and label_from_option_ makes set_type_and_label() leave it
  // alone.
  if (options.has_label) writer->stored_.label = options.label;
  writer->label_from_option_ = options.has_label;
  // Checked after projection, so options that drop every variable fail here rather than producing
  // an empty file.
  if (writer->stored_.variables.empty()) {
    fail(error, ErrorKind::bad_request, target.display, 0, 0, "the data set has no variables");
    return nullptr;
  }
  writer->defined_layout_ = layout_of(defined);
  // Each column reads its value at the defined variable's offset but takes its place in stored
  // order, and keeps that stored position for error reports.
  for (size_t i = 0; i < source.size(); ++i) {
    const Variable& v = defined.variables[static_cast<size_t>(source[i])];
    writer->columns_.push_back({v.type, v.length, writer->defined_layout_.offsets[static_cast<size_t>(source[i])],
                                time_kind_of_format(v.format.name), static_cast<int>(i)});
  }
  for (const EncodedColumn& c : writer->columns_) {
    if (c.type == VarType::character) writer->text_columns_.push_back(c);
  }
  // If start() fails, the writer is destroyed on return, and its destructor's discard() cleans up
  // whatever start() left behind.
  if (!writer->start(error)) return nullptr;
  return writer;
}

bool DataSetWriter::start(DataError& error) {
  fd_ = create_temporary(target_.csv, ".tmp", temp_csv_);
  if (fd_ < 0) {
    state_ = State::failed;
    return fail(error, ErrorKind::file_open, target_.csv.string(), 0, 0, std::strerror(errno));
  }
  csv_hold_.keep(fd_);
  max_row_bytes_ = max_record_bytes(columns_);
  std::string header;
  for (size_t i = 0; i < stored_.variables.size(); ++i) {
    if (i > 0) header.push_back(',');
    header += stored_.variables[i].name;
  }
  header.push_back('\n');
  // Twice the worst row or the header, so the header always fits and a full row never needs more
  // room than the buffer has.
  buffer_size_ = std::max(kFlushBytes, 2 * std::max(max_row_bytes_, header.size()));
  buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size_);
  std::memcpy(buffer_.get(), header.data(), header.size());
  // The header counts as buffered bytes, so it is written by the first flush and counts toward
  // threads_.min_bytes.
  used_ = header.size();
  return true;
}

// Before a row is encoded at used_: the pages it may reach, and a step past them, are made
// present in one call instead of faulting in one at a time.
void DataSetWriter::prepare_buffer() {
  prepared_ =
      runtime::prepare_ahead(buffer_.get(), buffer_size_, used_, used_ + max_row_bytes_, prepared_, kPrepareStep);
}

DataSetWriter::~DataSetWriter() {
  // Runs after failures too; after a left_unfinished commit the temporary paths are already empty,
  // so nothing of recovery's is removed.
  if (state_ != State::committed) discard();
}

bool DataSetWriter::failed(ErrorKind kind, int64_t row, int32_t column, std::string detail) {
  state_ = State::failed;
  return fail(error_, kind, target_.display, row, column, std::move(detail));
}

bool DataSetWriter::flush_buffer() {
  if (used_ > 0 && !sys_write_all(fd_, buffer_.get(), used_)) {
    return failed(ErrorKind::file_write, 0, 0, std::strerror(errno));
  }
  // flushed_ plus used_ is the CSV's size so far, which write() compares with threads_.min_bytes.
  flushed_ += static_cast<int64_t>(used_);
  used_ = 0;
  return true;
}

bool DataSetWriter::bad_text(const EncodedColumn& c) {
  return failed(ErrorKind::invalid_utf8, rows_ + 2, c.stored + 1,
                stored_.variables[static_cast<size_t>(c.stored)].name);
}

bool DataSetWriter::write(const char* observation) {
  if (state_ != State::writing) {
    return failed(ErrorKind::bad_request, 0, 0, "the data set is not open for writing");
  }
  if (parallel_ != nullptr) return write_parallel(observation);
  // The size is tested only once: threads_tried_ is set before the attempt, so if
  // ParallelWrites::start() returns null, every later row stays on this thread.
  if (!threads_tried_ && flushed_ + static_cast<int64_t>(used_) >= threads_.min_bytes) {
    // Big enough for threads: what is buffered goes out first, the threads write after it.
    threads_tried_ = true;
    // Flushing first puts every buffered byte in the file before the threads append theirs, which
    // keeps the rows in order.
    if (!flush_buffer()) return false;
    parallel_ = ParallelWrites::start(fd_, columns_, static_cast<size_t>(defined_layout_.length), threads_);
    if (parallel_ != nullptr) return write_parallel(observation);
  }
  // Flushes early enough that the worst-case row always fits at used_.
  if (used_ + max_row_bytes_ > buffer_size_ && !flush_buffer()) return false;
  prepare_buffer();
  const EncodedColumn* bad = nullptr;
  char* const end = encode_row(columns_, observation, buffer_.get() + used_, bad);
  if (end == nullptr) return bad_text(*bad);
  // used_ moves only on success, so the bytes of a row that failed are overwritten or never
  // written.
  used_ = static_cast<size_t>(end - buffer_.get());
  ++rows_;
  return true;
}

// The texts are checked here, so that a bad one fails this call as it does on one thread.
bool DataSetWriter::write_parallel(const char* observation) {
  const EncodedColumn* bad = nullptr;
  if (!texts_are_valid(text_columns_, observation, bad)) return bad_text(*bad);
  if (!parallel_->add(observation)) {
    return failed(ErrorKind::file_write, 0, 0, std::strerror(parallel_->write_errno()));
  }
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
  bool ok = true;
  // The threads are stopped and released before fd_ is closed because they write to it; a failure
  // is recorded, and the file is still closed.
  if (parallel_ != nullptr) {
    ok = parallel_->finish();
    if (!ok) failed(ErrorKind::file_write, 0, 0, std::strerror(parallel_->write_errno()));
    parallel_.reset();
  }
  // When threads ran, used_ was already 0 when they started, so this writes nothing more.
  ok = ok && flush_buffer();
  bool closed = sys_close(fd_) == 0;
  fd_ = -1;
  // A close error is reported only when nothing failed before it, so the earlier reason is kept.
  if (ok && !closed) return failed(ErrorKind::file_write, 0, 0, std::strerror(errno));
  if (!ok) return false;
  std::string reason;
  if (!target_is_replaceable(target_.csv, reason) || !target_is_replaceable(target_.sidecar, reason)) {
    return failed(ErrorKind::file_replace, 0, 0, reason);
  }
  if (!write_sidecar_file()) return false;
  state_ = State::finished;
  return true;
}

// Writes the sidecar's new version to its temporary; a failure names the sidecar and the
// system's reason.
bool DataSetWriter::write_sidecar_file() {
  // The sidecar names the CSV by file name alone, which is why retarget() writes it anew.
  const std::string text = write_sidecar(stored_, target_.csv.filename().string());
  int fd = create_temporary(target_.sidecar, ".tmp", temp_sidecar_);
  if (fd < 0) return failed(ErrorKind::file_open, 0, 0, system_reason(target_.sidecar));
  sidecar_hold_.keep(fd);
  if (!sys_write_all(fd, text.data(), text.size())) {
    std::string reason = system_reason(target_.sidecar);
    sys_close(fd);
    return failed(ErrorKind::file_write, 0, 0, reason);
  }
  if (sys_close(fd) != 0) return failed(ErrorKind::file_write, 0, 0, system_reason(target_.sidecar));
  return true;
}

bool DataSetWriter::commit() {
  if (state_ != State::finished) {
    return failed(ErrorKind::bad_request, 0, 0, "the new version is not finished");
  }
  std::string reason;
  FileReplacement csv{temp_csv_, target_.csv, {}};
  if (made_from_ != nullptr) csv.made_from = made_from_->identity();
  // Comes after made_from_, so must_be_new() wins: an empty identity asks that the target not
  // exist.
  if (must_be_new_) csv.made_from = FileIdentity{};
  switch (replace_as_one({csv, {temp_sidecar_, target_.sidecar, {}}}, reason)) {
    case ReplaceOutcome::replaced: break;
    case ReplaceOutcome::kept_previous: return failed(ErrorKind::file_replace, 0, 0, reason);
    // State stays failed, but superseded_ lets retarget() or replace_any_version() make the
    // version finished again.
    case ReplaceOutcome::superseded: superseded_ = true; return failed(ErrorKind::file_replace, 0, 0, reason);
    case ReplaceOutcome::left_unfinished:
      // The journal names the temporaries now: they are recovery's, not to be removed.
      temp_csv_.clear();
      temp_sidecar_.clear();
      csv_hold_.release();
      sidecar_hold_.release();
      return failed(ErrorKind::file_replace, 0, 0, reason);
  }
  state_ = State::committed;
  return true;
}

bool DataSetWriter::retarget(const DataSetLocation& target) {
  if (!superseded_) return failed(ErrorKind::bad_request, 0, 0, "the new version was not superseded");
  error_ = DataError{};
  superseded_ = false;
  // A temporary made new for the target (temporary_file.h) that the CSV file's temporary then
  // replaces: its lock, held by csv_hold_, moves with it.
  std::filesystem::path moved;
  // Created only to take a fresh name beside the new target; the rename below replaces it with the
  // CSV temporary.
  const int fd = create_temporary(target.csv, ".tmp", moved);
  if (fd < 0) return failed(ErrorKind::file_open, 0, 0, system_reason(target.csv));
  sys_close(fd);
  if (sys_rename(temp_csv_.c_str(), moved.c_str()) != 0) {
    const std::string reason = system_reason(target.csv);
    // The reserved name is removed, and temp_csv_ still names the old temporary, so discard() can
    // still remove it.
    sys_unlink(moved.c_str());
    return failed(ErrorKind::file_replace, 0, 0, reason);
  }
  temp_csv_ = moved;
  // The old sidecar temporary names the old CSV file, so it is removed and then written again for
  // the new target.
  sys_unlink(temp_sidecar_.c_str());
  temp_sidecar_.clear();
  sidecar_hold_.release();
  target_ = target;
  if (!write_sidecar_file()) return false;
  state_ = State::finished;
  return true;
}

void DataSetWriter::replace_any_version() {
  if (!superseded_) return;
  // With no version to match and no need for a new name, the next commit() replaces whatever the
  // target holds.
  made_from_.reset();
  must_be_new_ = false;
  superseded_ = false;
  error_ = DataError{};
  state_ = State::finished;
}

void DataSetWriter::discard() {
  parallel_.reset();  // the threads write to fd_
  if (fd_ >= 0) {
    sys_close(fd_);
    fd_ = -1;
  }
  remove_temporaries();
  csv_hold_.release();
  sidecar_hold_.release();
  // A failed state is kept, so finished() stays false and error_ still gives the reason.
  if (state_ != State::failed) state_ = State::discarded;
}

void DataSetWriter::remove_temporaries() {
  if (!temp_csv_.empty()) sys_unlink(temp_csv_.c_str());
  if (!temp_sidecar_.empty()) sys_unlink(temp_sidecar_.c_str());
}

}  // namespace qor::data

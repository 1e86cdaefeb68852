// Implements the writer of a new version of a data set: observations go to a temporary CSV
// file beside the target, the sidecar to a temporary file beside its target, and only commit()
// puts them in place, so that the previous version stays intact until the step has succeeded.
//
// States and transitions:
//   WRITING -> FINISHED [finish] -> COMMITTED [commit]
//   WRITING or FINISHED -> DISCARDED [discard, or destruction without commit]
//   any failure -> FAILED (sticky: later calls fail with the first error; commit refuses)
//   FAILED by a superseded commit -> FINISHED [retarget, replace_any_version]
//
// Invariants:
//  (1) The target files are touched only by commit(), which replaces the CSV and the sidecar
//      as one change (commit_journal.h): a reader sees the old pair or the new pair.
//  (2) Temporary files are created new beside their targets under unpredictable names
//      (temporary_file.h), and no longer exist after commit, discard or destruction.
//  (3) finish() fails when a target could not be replaced (a folder in its place, a file
//      marked immutable), so that the step learns it while it can still end with an error.
//  (4) write() takes observations in the layout of the variables as the procedure defined them;
//      the stored variables are those left by KEEP=, DROP= and RENAME=, with LABEL= applied.
//
// Called on one thread. The writer owns its temporary files. Past its first megabyte, a big
// data set is encoded on worker threads that the writer starts and stops itself
// (parallel_writes.h); the bytes written are the same either way. A failed write found by
// those threads is reported by the next write() or by finish().
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/data_set_options.h"
#include "host/data/format_family.h"
#include "host/data/library.h"
#include "host/data/parallel_writes.h"
#include "host/data/row_encoder.h"
#include "host/data/shared_file.h"
#include "host/data/temporary_file.h"
#include "host/data/variable.h"

namespace qor::data {

class DataSetWriter {
 public:
  // Starts a new version of `target` for variables `defined`. Null with `error` filled when
  // there are no variables, an option names an unknown variable, or the temporary file cannot
  // be created. `threads` says when rows are encoded on worker threads.
  static std::unique_ptr<DataSetWriter> create(const DataSetLocation& target, const DataSetMeta& defined,
                                               const DataSetOptions& options, DataError& error,
                                               const ParallelWriteTuning& threads = default_parallel_write());

  DataSetWriter(const DataSetWriter&) = delete;
  DataSetWriter& operator=(const DataSetWriter&) = delete;
  ~DataSetWriter();

  // Writes one observation laid out as defined_layout(). False (FAILED) on invalid UTF-8 in a
  // character value or a failed write.
  bool write(const char* observation);

  // Sets the data-set type and label that finish() writes to the sidecar; a LABEL= option
  // keeps its label.
  void set_type_and_label(std::string type, std::string label);

  // Flushes and closes the temporary CSV, checks that the targets can be replaced, and writes
  // the temporary sidecar, invariant (3).
  bool finish();

  // Makes commit() replace the target only while its CSV file is still `version`, the version
  // the new one was made from (an update's write-back); the writer holds it open until then.
  void made_from(std::shared_ptr<const SharedFile> version) { made_from_ = std::move(version); }

  // Makes commit() replace nothing: the target must not exist then (a generated name, which
  // another run may take meanwhile).
  void must_be_new() { must_be_new_ = true; }

  // Replaces the target with the new version. REQUIRES: finish() succeeded.
  bool commit();

  // Makes a new version whose commit was superseded the new version of `target`, in the same
  // folder: its CSV temporary is moved to a temporary of that target, its sidecar written
  // anew. REQUIRES: superseded(). False (FAILED) when a file cannot be moved or written.
  bool retarget(const DataSetLocation& target);

  // Makes a new version whose commit was superseded commit over whatever the target holds.
  // REQUIRES: superseded().
  void replace_any_version();

  // True when commit() failed because the target was no longer the version of made_from(), or
  // existed after must_be_new(): nothing changed, and the change can be made again (from the
  // version there now, or under another name).
  bool superseded() const { return superseded_; }

  // Removes the temporary files; the target keeps its previous version.
  void discard();

  const DataSetMeta& stored_meta() const { return stored_; }
  const DataSetMeta& defined_meta() const { return defined_; }
  const ObservationLayout& defined_layout() const { return defined_layout_; }
  const DataSetLocation& target() const { return target_; }
  const DataError& error() const { return error_; }
  int64_t rows_written() const { return rows_; }
  bool finished() const { return state_ == State::finished; }

 private:
  enum class State { writing, finished, committed, discarded, failed };

  DataSetWriter() = default;
  bool start(DataError& error);
  bool write_parallel(const char* observation);
  bool bad_text(const EncodedColumn& c);
  bool flush_buffer();
  void prepare_buffer();
  bool failed(ErrorKind kind, int64_t row, int32_t column, std::string detail);
  bool write_sidecar_file();
  void remove_temporaries();

  DataSetLocation target_;
  DataSetMeta defined_;  // as the procedure defined the variables
  DataSetMeta stored_;   // as they are written
  ObservationLayout defined_layout_;
  std::vector<EncodedColumn> columns_;
  std::vector<EncodedColumn> text_columns_;  // the character ones, checked before the threads
  ParallelWriteTuning threads_;
  std::unique_ptr<ParallelWrites> parallel_;  // while rows are encoded on worker threads
  bool threads_tried_ = false;                // the writer grew past threads_.min_bytes
  std::filesystem::path temp_csv_;
  std::filesystem::path temp_sidecar_;
  // The temporaries' locks, held until they are committed or removed (temporary_file.h).
  TemporaryHold csv_hold_;
  TemporaryHold sidecar_hold_;
  int fd_ = -1;  // the open CSV temporary
  // Rows not yet handed to fd_ are in [0, used_). Left uninitialized: each byte is encoded
  // before it is written out, and a small data set touches only its first pages.
  std::unique_ptr<char[]> buffer_;
  size_t buffer_size_ = 0;
  size_t used_ = 0;
  size_t prepared_ = 0;                          // the pages of buffer_ below this byte were made present
  int64_t flushed_ = 0;                          // bytes handed to fd_
  size_t max_row_bytes_ = 0;                     // the most one row can take in buffer_
  bool label_from_option_ = false;               // LABEL= was given
  std::shared_ptr<const SharedFile> made_from_;  // null, or the version the target must still be
  bool must_be_new_ = false;
  bool superseded_ = false;
  int64_t rows_ = 0;
  State state_ = State::writing;
  DataError error_;
};

}  // namespace qor::data

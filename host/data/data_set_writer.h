// Implements the writer of a new version of a data set: observations go to a temporary CSV
// file beside the target, the sidecar to a temporary file beside its target, and only commit()
// puts them in place, so that the previous version stays intact until the step has succeeded.
//
// States and transitions:
//   WRITING -> FINISHED [finish] -> COMMITTED [commit]
//   WRITING or FINISHED -> DISCARDED [discard, or destruction without commit]
//   any failure -> FAILED (sticky: later calls fail with the first error; commit refuses)
//
// Invariants:
//  (1) The target files are touched only by commit(): first the CSV, then the sidecar, each by
//      rename(2) within one directory, so each file is either the old or the new version.
//  (2) Temporary files are named ".<target file name>.<process id>-<n>.tmp" in the target's
//      directory, and no longer exist after commit, discard or destruction.
//  (3) write() takes observations in the layout of the variables as the procedure defined them;
//      the stored variables are those left by KEEP=, DROP= and RENAME=, with LABEL= applied.
//
// Called on one thread. The writer owns its temporary files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/data/data_error.h"
#include "host/data/data_set_options.h"
#include "host/data/format_family.h"
#include "host/data/library.h"
#include "host/data/variable.h"

namespace qor::data {

class DataSetWriter {
 public:
  // Starts a new version of `target` for variables `defined`. Null with `error` filled when
  // there are no variables, an option names an unknown variable, or the temporary file cannot
  // be created.
  static std::unique_ptr<DataSetWriter> create(const DataSetLocation& target,
                                               const DataSetMeta& defined,
                                               const DataSetOptions& options, DataError& error);

  DataSetWriter(const DataSetWriter&) = delete;
  DataSetWriter& operator=(const DataSetWriter&) = delete;
  ~DataSetWriter();

  // Writes one observation laid out as defined_layout(). False (FAILED) on invalid UTF-8 in a
  // character value or a failed write.
  bool write(const char* observation);

  // Sets the data-set type and label that finish() writes to the sidecar; a LABEL= option
  // keeps its label.
  void set_type_and_label(std::string type, std::string label);

  // Flushes and closes the temporary CSV and writes the temporary sidecar.
  bool finish();

  // Replaces the target with the new version. REQUIRES: finish() succeeded.
  bool commit();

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

  struct Column {
    VarType type;
    int32_t length;
    int32_t offset;  // in the defined layout
    TimeKind kind;   // ISO form of numeric values
    int stored;      // 0-based stored column, for errors
  };

  DataSetWriter() = default;
  bool start(DataError& error);
  bool put_text(const Column& c, const char* field, char*& out);
  bool flush_buffer();
  bool failed(ErrorKind kind, int64_t row, int32_t column, std::string detail);
  void remove_temporaries();

  DataSetLocation target_;
  DataSetMeta defined_;               // as the procedure defined the variables
  DataSetMeta stored_;                // as they are written
  ObservationLayout defined_layout_;
  std::vector<Column> columns_;
  std::filesystem::path temp_csv_;
  std::filesystem::path temp_sidecar_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;          // rows not yet handed to file_ are in [0, used_)
  size_t used_ = 0;
  size_t max_row_bytes_ = 0;          // the most one row can take in buffer_
  bool label_from_option_ = false;    // LABEL= was given
  int64_t rows_ = 0;
  State state_ = State::writing;
  DataError error_;
};

}  // namespace qor::data

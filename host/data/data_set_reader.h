// Implements the streaming reader of a data set: its metadata (from the sidecar, checked
// against the CSV header, or inferred), then one observation at a time in the memory layout of
// variable.h, with the input data-set options applied.
//
// States and transitions:
//   OPEN -> READING [next] -> AT_END [next gives end] ; any -> OPEN [rewind]
//   any -> FAILED [a bad cell or a read failure]; FAILED is sticky until rewind succeeds.
//
// Invariants:
//  (1) observation() holds the last observation read, in layout(); it is cleared (missing
//      values and blanks) before the first read and after the end. A row from the worker
//      threads is given where it was decoded, not copied (the copy read every row's lines from
//      the processor that wrote them): the address is valid until the next call of next() or
//      rewind(); a row that the reader stops on (a bad cell, a read failure, the switch to this
//      thread) is kept in the reader's own buffer first.
//  (2) Every cell of a visible variable is checked when its row is read: a text in a numeric
//      column, a value longer than its length (or than any value, csv_scanner.h), invalid
//      UTF-8 or a malformed quote stops the reader with an error naming the file, row and
//      column. Cells of dropped variables and of rows skipped by FIRSTOBS= are not decoded.
//  (3) observation_number() counts the observations of the file from 1, as FIRSTOBS= and OBS=
//      do, whatever rows the options skip.
//  (4) The fields of a row are decoded in the order of their offsets, and the observation has
//      a few bytes of slack after layout().length: so a text field may be written a word at a
//      time, past its end, before the fields after it are.
//  (5) The sidecar and the CSV file are opened under one hold of the folder's shared lock
//      (folder_lock.h), so no replacement of the pair falls between the two. The header is
//      checked on the open CSV file, and every row, count and rewind reads that same open file
//      (the worker threads too), so a reader sees exactly one version even when a new one is
//      renamed in while it reads. A torn pair that an unfinished replacement explains is
//      reported as that replacement (commit_journal.h).
//
// Called on one thread; the reader owns its file and buffers. A big file is decoded on worker
// threads that the reader starts and stops itself (parallel_rows.h); what the reader gives is
// the same either way.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/data/csv_scanner.h"
#include "host/data/data_error.h"
#include "host/data/data_set_options.h"
#include "host/data/format_family.h"
#include "host/data/library.h"
#include "host/data/parallel_rows.h"
#include "host/data/row_decoder.h"
#include "host/data/shared_file.h"
#include "host/data/variable.h"

namespace qor::data {

// One version of a stored data set: its variables and its CSV file, held open (invariant 5).
struct StoredVersion {
  DataSetMeta meta;                       // the stored variables
  std::shared_ptr<const SharedFile> csv;  // the CSV file they were checked against
  int64_t records = -1;                   // data records of `csv` when the inference counted them, else -1
};

// Opens the version of a data set that is there now and reads its stored variables: from its
// sidecar when there is one (every header name must match its column), else inferred from the
// cells (type_inference.h). False with `error` filled, and `version` empty, otherwise.
bool open_stored_version(const DataSetLocation& location, StoredVersion& version, DataError& error);

// The stored variables alone, of the version there now.
bool load_meta(const DataSetLocation& location, DataSetMeta& meta, DataError& error);

class DataSetReader {
 public:
  enum class ReadResult { row, end, error };

  // Reads the version `stored` (open_stored_version), whatever has replaced it since. Null
  // with `error` filled when an option names an unknown variable. `threads` says when rows
  // are decoded on worker threads.
  static std::unique_ptr<DataSetReader> open(const DataSetLocation& location, const StoredVersion& stored,
                                             const DataSetOptions& options, DataError& error,
                                             const ParallelReadTuning& threads = default_parallel_read());

  // Reads the version there now of a data set whose stored variables `stored` were known
  // before. Null with `error` filled when the file cannot be opened, its header does not match
  // `stored`, or an option names an unknown variable.
  static std::unique_ptr<DataSetReader> open(const DataSetLocation& location, const DataSetMeta& stored,
                                             const DataSetOptions& options, DataError& error,
                                             const ParallelReadTuning& threads = default_parallel_read());

  // Reads the next observation into observation().
  ReadResult next();

  // The observation that the `ahead`-th call of next() from now will give (1 the next), when
  // the worker threads have decoded it already and nothing lies between (no bad cell, no blank
  // line, no end of a chunk, nothing that the options leave out); null otherwise, always without
  // threads. A hint: valid until the next call of next() or rewind().
  const char* peek(int64_t ahead) const;

  // Goes back before the first observation. False (and FAILED) when the file cannot be reread.
  bool rewind();

  // Number of observations: -1 when FIRSTOBS= or OBS= limits them; otherwise counted on first
  // request (a quick pass over the file), -1 when the file cannot be read.
  int64_t observation_count();

  // Number of observations the options let through, counted like observation_count() but
  // never -1 for options; -1 only when the file cannot be read.
  int64_t available_observations();

  const DataSetMeta& meta() const { return visible_; }
  const ObservationLayout& layout() const { return layout_; }
  const char* observation() const { return current_; }
  int64_t observation_number() const { return observation_number_; }
  const DataError& error() const { return error_; }
  const DataSetLocation& location() const { return location_; }

 private:
  DataSetReader() = default;
  static std::unique_ptr<DataSetReader> make(const DataSetLocation& location, const DataSetMeta& stored,
                                             const DataSetOptions& options, const ParallelReadTuning& threads,
                                             DataError& error);
  bool open_version_there_now(DataError& error);
  void start_pass();
  bool resume_on_this_thread();
  void keep_current_row();
  void stop_threads();
  ReadResult bad_row(const CellFault& fault, int64_t row);
  int64_t total_records();

  DataSetLocation location_;
  DataSetMeta stored_;   // the variables in the file
  DataSetMeta visible_;  // after KEEP=, DROP=, RENAME=
  DataSetOptions options_;
  ObservationLayout layout_;
  RowDecoder decoder_;  // one column per visible variable
  ParallelReadTuning threads_;
  CsvScanner scanner_;                      // reads the version's open file, invariant (5)
  std::unique_ptr<ParallelRows> parallel_;  // while rows come from worker threads
  bool pass_started_ = false;               // next() was called since open or rewind
  std::vector<char> observation_;
  const char* current_ = nullptr;   // observation_, or the row in place, invariant (1)
  int64_t observation_number_ = 0;  // invariant (3)
  int64_t total_ = -2;              // records after the header; -2 until counted
  bool at_end_ = false;
  DataError error_;
};

}  // namespace qor::data

// Implements the encoding of a writer's rows on worker threads: the caller's thread copies each
// observation into a batch, workers encode whole batches as CSV records, and each batch is
// written to the file in the order the rows came.
//
// Invariants:
//  (1) At most twice the workers plus one batches are filled and not yet written; a batch
//      holds batch_bytes of observations (at least one) and the room of their records.
//  (2) The bytes written are those that encoding the rows one after another on one thread
//      writes: batches are written whole, in order, by one thread at a time (writing_).
//  (3) The caller checks the texts of a row before add() (texts_are_valid): encoding fails on
//      nothing else.
//  (4) A failed write is kept: the batches after it are not written, and add() and finish()
//      give false. The destructor stops and joins the threads, dropping unwritten batches; an
//      exception on a thread (memory exhausted) is thrown again on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/data/row_encoder.h"

namespace qor::data {

// How a writer uses threads.
struct ParallelWriteTuning {
  int workers = 0;                         // encoding threads; 0 encodes on the caller's thread
  size_t batch_bytes = size_t{256} << 10;  // observations per batch, in bytes
  int64_t min_bytes = int64_t{1} << 20;    // CSV bytes written on the caller's thread first
};

// Workers from the processors of the machine (none on one or two), the other figures as above.
ParallelWriteTuning default_parallel_write();

class ParallelWrites {
 public:
  // Starts the threads that append the records of observations of `row_length` bytes to the open
  // file `fd`, which stays the caller's. Null when the tuning gives no workers or no thread can
  // be started.
  static std::unique_ptr<ParallelWrites> start(int fd, const std::vector<EncodedColumn>& columns, size_t row_length,
                                               const ParallelWriteTuning& tuning);

  ParallelWrites(const ParallelWrites&) = delete;
  ParallelWrites& operator=(const ParallelWrites&) = delete;
  ~ParallelWrites();

  // Takes a copy of an observation. False when a batch before could not be written (found
  // when a batch is handed over, so a few rows after the failure may still be taken).
  bool add(const char* observation);

  // Writes the rows still held and stops the threads. False when a write failed.
  bool finish();

  // errno of the failed write.
  int write_errno() const { return write_errno_; }

 private:
  enum class State { free, queued, encoded };

  // Aligned to a cache line, like the caller's own members below: a line that one thread writes
  // for each row and another reads would move between their processors for every row.
  struct alignas(64) Batch {
    State state = State::free;
    // Left uninitialized: the pages of the rows are made present at a batch's first row, those
    // of the records a step ahead of them, since their room is several times what they
    // usually take.
    std::unique_ptr<char[]> rows;  // the observations, row_length_ apart
    bool rows_present = false;     // the pages of rows were made present
    size_t n_rows = 0;
    std::unique_ptr<char[]> text;  // their records, record_bytes_ for each row
    size_t text_present = 0;       // the pages of text below this byte were made present
    size_t size = 0;               // bytes of them
    bool encoded = false;          // every row was encoded
  };

  ParallelWrites() = default;
  bool submit();
  void prepare_rows();
  void prepare_text(Batch& batch, size_t reach) const;
  void work();
  void encode_and_write(Batch& batch);
  void stop_threads();

  int fd_ = -1;
  std::vector<EncodedColumn> columns_;
  size_t row_length_ = 0;
  size_t rows_per_batch_ = 0;
  size_t record_bytes_ = 0;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a batch was queued, or stopping_
  std::condition_variable written_cv_;  // a batch was written and is free, or failure_
  std::vector<Batch> batches_;          // batch number k is in batches_[k % size]
  std::deque<size_t> queue_;            // numbers of the queued batches, oldest first
  size_t written_ = 0;                  // batches written (or dropped after a failure)
  bool writing_ = false;                // a thread is writing batches
  bool stopping_ = false;
  bool write_failed_ = false;
  int write_errno_ = 0;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;

  // The caller's thread only.
  alignas(64) size_t filling_ = 0;  // number of the batch being filled
  Batch* batch_ = nullptr;          // that batch
  char* fill_at_ = nullptr;         // where its next row goes
  size_t fill_rows_ = 0;            // rows in it
};

}  // namespace qor::data

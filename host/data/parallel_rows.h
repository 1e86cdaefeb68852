// Implements the decoding of the rows of a big CSV file on worker threads, handed back to the
// reader's thread one at a time and in file order.
//
// A splitter thread reads the file in chunks and cuts each at the end of its last complete
// record (record_boundary.h); worker threads split and decode the records of a chunk into rows
// (row_decoder.h); the reader's thread takes the chunks in order and gives out their rows,
// applying the rule of blank lines as CsvScanner::next_row does. Row numbers are counted by the
// reader's thread, so every error names the row a reading on one thread names.
//
// Invariants:
//  (1) At most twice the workers plus one chunks are read and not yet given out; a chunk
//      holds at most four times chunk_bytes of text, and rows for the records of that text
//      (chunks are made smaller for rows much wider than their records, so that this stays
//      within a few megabytes).
//  (2) Rows and errors come out exactly as CsvScanner::next_row and decode_row give them on one
//      thread. A cut is exact when the records before it are well formed; a cut that the quote
//      count put inside a quoted cell needs a malformed quote before it, and that quote is the
//      error given out first, before any row after it. The bytes of a row given out stay valid
//      until the next call of next_row; those of the last row given without a fault stay
//      readable through last_row() as long as the object lives (copied aside when its chunk is
//      given back).
//  (3) A chunk that holds no complete record (one record longer than four chunks, or a quote
//      count gone wrong) stops the threads there: next_row gives `resume` with the place where
//      a CsvScanner goes on, and nothing after it.
//  (4) Threads live only inside this object: the destructor stops and joins them. An exception
//      on a thread (memory exhausted) is thrown again on the reader's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/data/csv_scanner.h"
#include "host/data/data_error.h"
#include "host/data/row_decoder.h"
#include "host/data/shared_file.h"

namespace qor::data {

// How a reader uses threads.
struct ParallelReadTuning {
  int workers = 0;                         // decoding threads; 0 decodes on the reader's thread
  size_t chunk_bytes = size_t{512} << 10;  // CSV text per chunk
  int64_t min_bytes = int64_t{4} << 20;    // fewer bytes of records than this: no threads
};

// Workers from the processors of the machine (none on one or two), the other figures as above.
ParallelReadTuning default_parallel_read();

class ParallelRows {
 public:
  enum class Result { row, end, error, resume };

  struct Row {
    const char* data = nullptr;        // the decoded row
    const CellFault* fault = nullptr;  // the row's first bad cell, or null
    int64_t number = 0;                // of its record in the file, the header being 1
  };

  // Starts reading the records of `file` (the reader's own open file, so that the rows are of
  // the version whose header it read) from byte `offset`, the `rows_before` records before it
  // having been read; they have `n_columns` cells and are decoded into rows of `row_length`
  // bytes. Null when the tuning gives no threads for such rows: the caller then reads on its
  // own thread.
  static std::unique_ptr<ParallelRows> start(std::shared_ptr<const SharedFile> file, std::string display_name,
                                             int64_t offset, int64_t rows_before, size_t n_columns,
                                             const RowDecoder& decoder, int32_t row_length,
                                             const ParallelReadTuning& tuning);

  ParallelRows(const ParallelRows&) = delete;
  ParallelRows& operator=(const ParallelRows&) = delete;
  ~ParallelRows();

  // The next data record, as CsvScanner::next_row gives it, decoded. `error` is filled on
  // `error`; on `resume` see the accessors below.
  Result next_row(Row& row, DataError& error);

  // The row that the `ahead`-th call of next_row from now will give, when the chunk being given
  // out holds it and only good rows lie before it; null otherwise. Valid until the next call of
  // next_row.
  const char* peek(size_t ahead) const;

  // The last row given without a fault (invariant (2)), null before the first.
  const char* last_row() const { return given_; }

  // Where a CsvScanner goes on after `resume` (CsvScanner::resume_at).
  int64_t resume_offset() const { return resume_offset_; }
  int64_t rows_read() const { return row_; }
  int64_t pending_blanks() const { return pending_; }
  int64_t first_blank_row() const { return first_blank_row_; }

 private:
  enum class Tail { more, end, resume, read_error };
  enum class State { free, queued, done };
  enum class Record : uint8_t { row, bad_row, blank, wrong_count, scan_error };

  // Aligned to a cache line, like the reader's own members below: a line that a worker writes
  // for each record and the reader reads for each row would move between their processors.
  struct alignas(64) Chunk {
    State state = State::free;
    std::vector<char> text;  // the CSV bytes, then kCellPadding readable bytes
    size_t size = 0;         // bytes of complete records
    int64_t offset = 0;      // in the file, of text[0]
    Tail tail = Tail::more;  // what follows the records
    int read_errno = 0;      // for Tail::read_error
    std::vector<Record> records;
    std::vector<char> rows;         // one per row or bad_row record, row_length_ apart
    std::vector<CellFault> faults;  // one per bad_row record
    DataError stop;                 // of the last record, wrong_count or scan_error; rows
                                    // counted from 1 at the chunk's first record
  };

  ParallelRows() = default;
  void split();
  bool fill(Chunk& chunk, std::vector<char>& carry, int64_t& offset);
  void work();
  void decode(Chunk& chunk, CsvScanner& scanner);
  void take_chunk();
  void release_chunk();
  Result stopped(DataError& error);
  void stop_threads();

  std::string display_;
  std::shared_ptr<const SharedFile> file_;
  int64_t start_offset_ = 0;
  size_t n_columns_ = 0;
  RowDecoder decoder_;
  size_t row_length_ = 0;
  size_t chunk_bytes_ = 0;
  std::vector<char> blank_row_;  // the row of a blank line when the file has one column

  std::mutex mutex_;
  std::condition_variable work_ready_;  // a chunk was queued, or stopping_
  std::condition_variable chunk_done_;  // a chunk is done, or failure_
  std::condition_variable slot_free_;   // a chunk was given out, or stopping_
  std::vector<Chunk> chunks_;           // chunk number k is in chunks_[k % size]
  std::deque<size_t> queue_;            // queued chunks, oldest first
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;

  // The reader's thread only.
  alignas(64) int64_t taken_ = 0;  // number of the chunk being given out
  Chunk* chunk_ = nullptr;         // that chunk, once done
  size_t record_ = 0;              // next record of it
  size_t row_at_ = 0;              // next row of it
  size_t fault_at_ = 0;            // next fault of it
  int64_t chunk_base_ = 0;         // records before it
  int64_t row_ = 0;                // records taken
  int64_t pending_ = 0;            // blank lines taken and not given out
  int64_t first_blank_row_ = 0;
  int64_t resume_offset_ = 0;
  const char* given_ = nullptr;  // last_row()
  bool given_in_chunk_ = false;  // given_ lies in chunk_
  std::vector<char> kept_row_;   // given_ once its chunk went back
};

}  // namespace qor::data

// Implements the decoding of the rows of a big CSV file on worker threads (see parallel_rows.h).
#include "host/data/parallel_rows.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/data/csv_scanner.h"
#include "host/data/record_boundary.h"

namespace qor::data {
namespace {

// A chunk grows up to this many times chunk_bytes to hold one complete record, invariant (1).
constexpr size_t kChunkGrowth = 4;

// Bytes of decoded rows that chunk_bytes of text may give: a short record with a wide row makes
// the chunks smaller, and a file whose chunks would be tiny is read on one thread.
constexpr size_t kRowBudget = size_t{4} << 20;
constexpr size_t kMinChunkBytes = size_t{4} << 10;

constexpr char kEmptyCell[kCellPadding] = {};

}  // namespace

ParallelReadTuning default_parallel_read() {
  ParallelReadTuning tuning;
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  // One processor is left to the reader's thread; the splitter mostly waits on the file.
  tuning.workers = processors > 2 ? std::min(processors - 1, 6) : 0;
  return tuning;
}

std::unique_ptr<ParallelRows> ParallelRows::start(std::shared_ptr<const SharedFile> file, std::string display_name,
                                                  int64_t offset, int64_t rows_before, size_t n_columns,
                                                  const RowDecoder& decoder, int32_t row_length,
                                                  const ParallelReadTuning& tuning) {
  if (tuning.workers <= 0 || tuning.chunk_bytes == 0) return nullptr;
  const size_t stride = std::max<size_t>(static_cast<size_t>(row_length), 1);
  const size_t shortest_record = std::max<size_t>(n_columns, 1);
  const size_t chunk = std::min(tuning.chunk_bytes, kRowBudget * shortest_record / stride);
  if (chunk < std::min(tuning.chunk_bytes, kMinChunkBytes)) return nullptr;

  std::unique_ptr<ParallelRows> rows(new ParallelRows());
  rows->display_ = std::move(display_name);
  rows->start_offset_ = offset;
  rows->row_ = rows_before;
  rows->n_columns_ = n_columns;
  rows->decoder_ = decoder;
  rows->row_length_ = static_cast<size_t>(row_length);
  rows->chunk_bytes_ = chunk;
  if (n_columns == 1) {
    const std::string_view empty(kEmptyCell, 0);
    CellFault fault;
    rows->blank_row_.resize(rows->row_length_ + kRowSlack);
    if (!decode_row(decoder, &empty, rows->blank_row_.data(), fault)) return nullptr;
  }
  rows->file_ = std::move(file);
  rows->chunks_.resize(2 * static_cast<size_t>(tuning.workers) + 1);
  try {
    rows->threads_.emplace_back(&ParallelRows::split, rows.get());
    for (int i = 0; i < tuning.workers; ++i) {
      rows->threads_.emplace_back(&ParallelRows::work, rows.get());
    }
  } catch (const std::system_error&) {
    return nullptr;  // no threads to be had: the reader reads on its own thread
  }
  return rows;
}

ParallelRows::~ParallelRows() { stop_threads(); }

void ParallelRows::stop_threads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  slot_free_.notify_all();
  chunk_done_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void ParallelRows::split() {
  try {
    std::vector<char> carry;
    int64_t offset = start_offset_;
    for (size_t k = 0;; ++k) {
      Chunk& chunk = chunks_[k % chunks_.size()];
      {
        std::unique_lock<std::mutex> lock(mutex_);
        slot_free_.wait(lock, [&] { return stopping_ || chunk.state == State::free; });
        if (stopping_) return;
      }
      const bool more = fill(chunk, carry, offset);
      const bool to_decode = chunk.size > 0;
      if (!to_decode) chunk.records.clear();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        chunk.state = to_decode ? State::queued : State::done;
        if (to_decode) queue_.push_back(k % chunks_.size());
      }
      (to_decode ? work_ready_ : chunk_done_).notify_one();
      if (!more) return;
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
    chunk_done_.notify_one();
  }
}

// Reads the text of the next chunk: the carried bytes of an unfinished record, then more, up
// to the end of its last complete record. False when no chunk follows it.
bool ParallelRows::fill(Chunk& chunk, std::vector<char>& carry, int64_t& offset) {
  chunk.offset = offset;
  size_t size = carry.size();
  if (chunk.text.size() < size + kCellPadding) chunk.text.resize(size + kCellPadding);
  std::copy(carry.begin(), carry.end(), chunk.text.begin());
  size_t cut = 0;
  for (;;) {
    if (chunk.text.size() < size + chunk_bytes_ + kCellPadding) {
      chunk.text.resize(size + chunk_bytes_ + kCellPadding);
    }
    const ssize_t got = file_->read_at(chunk.text.data() + size, chunk_bytes_, offset + static_cast<int64_t>(size));
    if (got < 0) {
      chunk.tail = Tail::read_error;
      chunk.read_errno = errno;
      break;
    }
    size += static_cast<size_t>(got);
    if (static_cast<size_t>(got) < chunk_bytes_) {
      chunk.tail = Tail::end;
      cut = size;
      break;
    }
    cut = complete_records_length(chunk.text.data(), size);
    if (cut > 0) {
      chunk.tail = Tail::more;
      break;
    }
    if (size >= kChunkGrowth * chunk_bytes_) {
      chunk.tail = Tail::resume;  // invariant (3)
      break;
    }
  }
  carry.assign(chunk.text.begin() + static_cast<ptrdiff_t>(cut), chunk.text.begin() + static_cast<ptrdiff_t>(size));
  chunk.size = cut;
  offset += static_cast<int64_t>(cut);
  return chunk.tail == Tail::more;
}

void ParallelRows::work() {
  CsvScanner scanner;
  for (;;) {
    Chunk* chunk = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      chunk = &chunks_[queue_.front()];
      queue_.pop_front();
    }
    try {
      decode(*chunk, scanner);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      chunk_done_.notify_one();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunk->state = State::done;
    }
    chunk_done_.notify_one();
  }
}

// Splits and decodes the records of a chunk. A record with the wrong number of cells or a
// malformed quote is the chunk's last: no reading on one thread goes past it.
void ParallelRows::decode(Chunk& chunk, CsvScanner& scanner) {
  chunk.records.clear();
  chunk.faults.clear();
  chunk.stop = DataError{};
  size_t n_rows = 0;
  scanner.scan_bytes(std::move(chunk.text), chunk.size, display_);
  for (;;) {
    DataError error;
    const CsvScanner::Result r = scanner.next(error);
    if (r == CsvScanner::Result::end) break;
    if (r == CsvScanner::Result::error) {
      chunk.records.push_back(Record::scan_error);
      chunk.stop = std::move(error);
      break;
    }
    if (scanner.blank_line()) {
      chunk.records.push_back(Record::blank);
      continue;
    }
    const std::vector<std::string_view>& cells = scanner.cells();
    if (cells.size() != n_columns_) {
      chunk.records.push_back(Record::wrong_count);
      cell_count_error(cells.size(), n_columns_, display_, scanner.row(), chunk.stop);
      break;
    }
    const size_t need = (n_rows + 1) * row_length_ + kRowSlack;
    if (chunk.rows.size() < need) chunk.rows.resize(std::max(need, 2 * chunk.rows.size()));
    CellFault fault;
    if (decode_row(decoder_, cells.data(), chunk.rows.data() + n_rows * row_length_, fault)) {
      chunk.records.push_back(Record::row);
    } else {
      chunk.records.push_back(Record::bad_row);
      chunk.faults.push_back(std::move(fault));
    }
    ++n_rows;
  }
  chunk.text = scanner.take_bytes();
}

void ParallelRows::take_chunk() {
  std::unique_lock<std::mutex> lock(mutex_);
  Chunk& chunk = chunks_[static_cast<size_t>(taken_) % chunks_.size()];
  chunk_done_.wait(lock, [&] { return failure_ != nullptr || chunk.state == State::done; });
  if (failure_ != nullptr) std::rethrow_exception(failure_);
  chunk_ = &chunk;
  record_ = row_at_ = fault_at_ = 0;
  chunk_base_ = row_;
}

void ParallelRows::release_chunk() {
  if (given_in_chunk_) {  // invariant (2): the chunk's rows may be decoded over from now on
    kept_row_.assign(given_, given_ + row_length_);
    given_ = kept_row_.data();
    given_in_chunk_ = false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    chunk_->state = State::free;
  }
  slot_free_.notify_one();
  chunk_ = nullptr;
  ++taken_;
}

ParallelRows::Result ParallelRows::stopped(DataError& error) {
  error = chunk_->stop;
  error.row += chunk_base_;
  return Result::error;
}

const char* ParallelRows::peek(size_t ahead) const {
  if (chunk_ == nullptr || pending_ > 0 || ahead == 0 || record_ + ahead > chunk_->records.size()) return nullptr;
  for (size_t k = record_; k < record_ + ahead; ++k) {
    if (chunk_->records[k] != Record::row) return nullptr;
  }
  return chunk_->rows.data() + (row_at_ + ahead - 1) * row_length_;
}

ParallelRows::Result ParallelRows::next_row(Row& row, DataError& error) {
  for (;;) {
    if (chunk_ == nullptr) take_chunk();
    if (record_ == chunk_->records.size()) {
      switch (chunk_->tail) {
        case Tail::more: release_chunk(); continue;
        case Tail::end: return Result::end;  // blank lines still pending are dropped
        case Tail::resume: resume_offset_ = chunk_->offset; return Result::resume;
        case Tail::read_error:
          fail(error, ErrorKind::file_read, display_, row_ + 1, 0, std::strerror(chunk_->read_errno));
          return Result::error;
      }
    }
    const Record kind = chunk_->records[record_];
    if (kind == Record::scan_error) return stopped(error);
    if (kind == Record::blank) {
      ++record_;
      if (pending_++ == 0) first_blank_row_ = row_ + 1;
      ++row_;
      continue;
    }
    if (pending_ > 0) {  // blank lines before a record: rows of one empty cell, or an error
      if (n_columns_ != 1) {
        blank_line_error(n_columns_, display_, first_blank_row_, error);
        return Result::error;
      }
      --pending_;
      row = {blank_row_.data(), nullptr, first_blank_row_++};
      given_ = row.data;
      given_in_chunk_ = false;
      return Result::row;
    }
    ++record_;
    ++row_;
    if (kind == Record::wrong_count) return stopped(error);
    row.data = chunk_->rows.data() + row_at_++ * row_length_;
    row.fault = kind == Record::bad_row ? &chunk_->faults[fault_at_++] : nullptr;
    row.number = row_;
    if (row.fault == nullptr) {
      given_ = row.data;
      given_in_chunk_ = true;
    }
    return Result::row;
  }
}

}  // namespace qor::data

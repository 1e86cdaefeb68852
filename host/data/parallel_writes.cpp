// Implements the encoding of a writer's rows on worker threads (see parallel_writes.h).
#include "host/data/parallel_writes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "host/data/system_calls.h"
#include "host/runtime/prepare_ahead.h"
#include "host/runtime/services.h"

namespace qor::data {
namespace {

// How far past the record about to be encoded the pages of a batch's text are made present.
constexpr size_t kTextPrepareStep = size_t{64} << 10;

}  // namespace

ParallelWriteTuning default_parallel_write() {
  ParallelWriteTuning tuning;
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  // One processor is left to the caller's thread, which copies the rows.
  tuning.workers = processors > 2 ? std::min(processors - 1, 6) : 0;
  return tuning;
}

std::unique_ptr<ParallelWrites> ParallelWrites::start(int fd, const std::vector<EncodedColumn>& columns,
                                                      size_t row_length, const ParallelWriteTuning& tuning) {
  if (tuning.workers <= 0) return nullptr;
  std::unique_ptr<ParallelWrites> writes(new ParallelWrites());
  writes->fd_ = fd;
  writes->columns_ = columns;
  writes->row_length_ = row_length;
  writes->rows_per_batch_ = std::max<size_t>(1, tuning.batch_bytes / std::max<size_t>(row_length, 1));
  writes->record_bytes_ = max_record_bytes(columns);
  writes->batches_.resize(2 * static_cast<size_t>(tuning.workers) + 1);
  writes->batch_ = &writes->batches_[0];
  for (Batch& batch : writes->batches_) {
    batch.rows = std::make_unique_for_overwrite<char[]>(writes->rows_per_batch_ * row_length);
    batch.text = std::make_unique_for_overwrite<char[]>(writes->rows_per_batch_ * writes->record_bytes_);
  }
  writes->fill_at_ = writes->batch_->rows.get();
  try {
    for (int i = 0; i < tuning.workers; ++i) {
      writes->threads_.emplace_back(&ParallelWrites::work, writes.get());
    }
  } catch (const std::system_error&) {
    return nullptr;  // no threads to be had: the writer encodes on its own thread
  }
  return writes;
}

ParallelWrites::~ParallelWrites() { stop_threads(); }

void ParallelWrites::stop_threads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

bool ParallelWrites::add(const char* observation) {
  if (fill_rows_ == 0 && !batch_->rows_present) prepare_rows();
  std::memcpy(fill_at_, observation, row_length_);
  fill_at_ += row_length_;
  return ++fill_rows_ < rows_per_batch_ || submit();
}

// The rows of a batch are filled to its end but for the last one: at the first row put in a
// batch, the pages of its rows are made present in one call instead of faulting in one at a time.
void ParallelWrites::prepare_rows() {
  svc::host_memory_prepare(batch_->rows.get(), static_cast<int64_t>(rows_per_batch_ * row_length_));
  batch_->rows_present = true;
}

// Records usually take a fraction of the room they may take, so the pages of a batch's text
// are made present a step ahead of the record about to be encoded that may reach `reach`.
void ParallelWrites::prepare_text(Batch& batch, size_t reach) const {
  batch.text_present = runtime::prepare_ahead(batch.text.get(), rows_per_batch_ * record_bytes_, 0, reach,
                                              batch.text_present, kTextPrepareStep);
}

// Queues the batch being filled and waits for the next one to be free. False when a write
// has failed.
bool ParallelWrites::submit() {
  std::unique_lock<std::mutex> lock(mutex_);
  batch_->n_rows = fill_rows_;
  batch_->state = State::queued;
  queue_.push_back(filling_++);
  work_ready_.notify_one();
  Batch& next = batches_[filling_ % batches_.size()];
  written_cv_.wait(lock, [&] { return failure_ != nullptr || next.state == State::free; });
  if (failure_ != nullptr) std::rethrow_exception(failure_);
  batch_ = &next;
  fill_at_ = batch_->rows.get();
  fill_rows_ = 0;
  return !write_failed_;
}

bool ParallelWrites::finish() {
  if (fill_rows_ > 0) submit();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    written_cv_.wait(lock, [&] { return failure_ != nullptr || written_ == filling_; });
    if (failure_ != nullptr) std::rethrow_exception(failure_);
  }
  stop_threads();
  return !write_failed_;
}

void ParallelWrites::work() {
  for (;;) {
    size_t number = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      number = queue_.front();
      queue_.pop_front();
    }
    try {
      encode_and_write(batches_[number % batches_.size()]);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      written_cv_.notify_one();
      return;
    }
  }
}

// Encodes a batch, then writes the batches due next in the file that are encoded by then,
// unless another thread is writing them: that one goes on to this batch when its turn comes.
// So no thread waits for its turn.
void ParallelWrites::encode_and_write(Batch& batch) {
  char* out = batch.text.get();
  for (size_t i = 0; i < batch.n_rows && out != nullptr; ++i) {
    const size_t reach = static_cast<size_t>(out - batch.text.get()) + record_bytes_;
    prepare_text(batch, reach);
    const EncodedColumn* bad = nullptr;
    out = encode_row(columns_, batch.rows.get() + i * row_length_, out, bad);
  }
  batch.encoded = out != nullptr;  // false only for a text the caller did not check, (3)
  batch.size = batch.encoded ? static_cast<size_t>(out - batch.text.get()) : 0;
  std::unique_lock<std::mutex> lock(mutex_);
  batch.state = State::encoded;
  if (writing_) return;
  writing_ = true;
  for (;;) {
    Batch& due = batches_[written_ % batches_.size()];
    if (due.state != State::encoded) break;
    if (!write_failed_) {
      lock.unlock();  // writing_ keeps the other threads from writing
      const bool ok = due.encoded && sys_write_all(fd_, due.text.get(), due.size);
      const int error = due.encoded ? errno : EILSEQ;
      lock.lock();
      if (!ok) {
        write_errno_ = error;
        write_failed_ = true;
      }
    }
    due.state = State::free;
    ++written_;
    written_cv_.notify_one();
  }
  writing_ = false;
}

}  // namespace qor::data

// Implements the external sort of family 9 (see sort_run.h and qor/sort_request.h).
//
// Invariants:
//  (1) stability: a run keeps the order of equal records (the merge sort takes from the left
//      unless the right record is strictly smaller), runs are cut and merged in file order, and
//      a merge takes the lowest-numbered run among equal heads;
//  (2) whatever the caller's comparison routine answers, every read and write stays within the
//      records: an inconsistent routine gives some order of the same records;
//  (3) a run keeps the record positions it had in the source, in every scratch file, so a run is
//      just a first record and a count;
//  (4) scratch files are closed before the service returns; a new result file is handed to the
//      caller only on success.
#include "host/util/sort_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "host/runtime/procedure_services.h"
#include "host/runtime/services.h"

namespace qor::util {
namespace {

constexpr int64_t kLeastRecords = 3;
constexpr int32_t kMostFanIn = 16;

using Bytes = std::vector<unsigned char>;

// The order of the request: the caller's routine, or the key.
struct Order {
  QorSortCompare compare = nullptr;
  int32_t key_offset = 0;
  int32_t key_length = 0;
  int32_t key_type = 0;
  bool descending = false;

  // Ascending or descending by the key; a missing number goes after every number either way.
  int32_t key_order(const unsigned char* a, const unsigned char* b) const {
    int32_t r = 0;
    if (key_type == QOR_SORT_KEY_CHARACTER) {
      r = std::memcmp(a, b, static_cast<size_t>(key_length));
    } else {
      double x;
      double y;
      std::memcpy(&x, a, sizeof x);
      std::memcpy(&y, b, sizeof y);
      if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
      r = x < y ? -1 : (y < x ? 1 : 0);
    }
    return descending ? -r : r;
  }

  // True when record `a` must come before record `b`.
  bool before(const unsigned char* a, const unsigned char* b) const {
    if (compare != nullptr) return compare(a, b) < 0;
    return key_order(a + key_offset, b + key_offset) < 0;
  }
};

// A stretch of records in a file: `count` records from record number `first`.
struct Run {
  int64_t first;
  int64_t count;
};

// Where records are read or written: record i lies at offset + i * length.
struct Place {
  QorUtilFile* file;
  int64_t offset;
  int32_t length;

  int64_t at(int64_t record) const { return offset + record * length; }
  int32_t read(int64_t record, int64_t count, unsigned char* out) const {
    return svc::host_util_read(file, at(record), out, count * length) == 0 ? QOR_SORT_OK : QOR_SORT_UTILITY_FILE;
  }
  int32_t write(int64_t record, int64_t count, const unsigned char* in) const {
    return svc::host_util_write(file, at(record), in, count * length) == 0 ? QOR_SORT_OK : QOR_SORT_UTILITY_FILE;
  }
};

// A scratch or result file, closed unless handed over.
class OwnedFile {
 public:
  OwnedFile() = default;
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() {
    if (file_ != nullptr) svc::host_util_close(file_, 0);
  }
  int32_t open() { return svc::host_util_open(&file_, nullptr) == 0 ? QOR_SORT_OK : QOR_SORT_UTILITY_FILE; }
  QorUtilFile* get() const { return file_; }
  QorUtilFile* release() { return std::exchange(file_, nullptr); }
  void swap(OwnedFile& other) { std::swap(file_, other.file_); }

 private:
  QorUtilFile* file_ = nullptr;
};

// Sorts the `count` records of `data` in place: a bottom-up merge sort of record numbers, then
// one move of the records (invariants 1, 2).
void sort_records(const Order& order, Bytes& data, int64_t count, int32_t length) {
  auto record = [&](int64_t n) { return data.data() + n * length; };
  std::vector<int64_t> in(static_cast<size_t>(count));
  std::vector<int64_t> out(static_cast<size_t>(count));
  std::iota(in.begin(), in.end(), 0);
  for (int64_t width = 1; width < count; width *= 2) {
    for (int64_t from = 0; from < count; from += 2 * width) {
      int64_t middle = std::min(from + width, count);
      int64_t to = std::min(from + 2 * width, count);
      int64_t left = from;
      int64_t right = middle;
      for (int64_t k = from; k < to; ++k) {
        bool take_right = right < to && (left >= middle || order.before(record(in[right]), record(in[left])));
        out[k] = take_right ? in[right++] : in[left++];
      }
    }
    in.swap(out);
  }
  Bytes sorted(data.size());
  for (int64_t k = 0; k < count; ++k) std::memcpy(&sorted[k * length], record(in[k]), static_cast<size_t>(length));
  data.swap(sorted);
}

// One input of a merge: the records of a run, read a buffer at a time.
class RunReader {
 public:
  RunReader(const Place& place, Run run, int64_t buffer_records)
      : place_(place),
        next_(run.first),
        end_(run.first + run.count),
        buffer_(static_cast<size_t>(buffer_records * place.length)),
        capacity_(buffer_records) {}

  bool done() const { return held_ == used_ && next_ == end_; }
  const unsigned char* head() const { return buffer_.data() + used_ * place_.length; }

  // Makes the head available (reading the next buffer when this one is used up).
  int32_t fill() {
    if (used_ < held_ || next_ == end_) return QOR_SORT_OK;
    int64_t n = std::min(capacity_, end_ - next_);
    int32_t rc = place_.read(next_, n, buffer_.data());
    if (rc != QOR_SORT_OK) return rc;
    next_ += n;
    held_ = n;
    used_ = 0;
    return QOR_SORT_OK;
  }
  void pop() { ++used_; }

 private:
  Place place_;
  int64_t next_;
  int64_t end_;
  Bytes buffer_;
  int64_t capacity_;
  int64_t held_ = 0;
  int64_t used_ = 0;
};

// The output of a merge, written a buffer at a time from record `first` on.
class RunWriter {
 public:
  RunWriter(const Place& place, int64_t first, int64_t buffer_records)
      : place_(place),
        next_(first),
        buffer_(static_cast<size_t>(buffer_records * place.length)),
        capacity_(buffer_records) {}

  int32_t put(const unsigned char* record) {
    std::memcpy(buffer_.data() + held_ * place_.length, record, static_cast<size_t>(place_.length));
    return ++held_ == capacity_ ? flush() : QOR_SORT_OK;
  }
  int32_t flush() {
    if (held_ == 0) return QOR_SORT_OK;
    int32_t rc = place_.write(next_, held_, buffer_.data());
    next_ += held_;
    held_ = 0;
    return rc;
  }

 private:
  Place place_;
  int64_t next_;
  Bytes buffer_;
  int64_t capacity_;
  int64_t held_ = 0;
};

// Merges `runs` (consecutive in `from`) into `to` at the position of the first run.
int32_t merge_runs(const Order& order, const SortPlan& plan, const Place& from, const std::vector<Run>& runs,
                   const Place& to) {
  std::vector<RunReader> readers;
  readers.reserve(runs.size());
  int64_t total = 0;
  for (const Run& run : runs) {
    readers.emplace_back(from, run, std::min(plan.buffer_records, run.count));
    total += run.count;
  }
  RunWriter writer(to, runs.front().first, std::min(plan.buffer_records, total));
  for (;;) {
    RunReader* least = nullptr;
    for (RunReader& reader : readers) {
      int32_t rc = reader.fill();
      if (rc != QOR_SORT_OK) return rc;
      if (!reader.done() && (least == nullptr || order.before(reader.head(), least->head()))) least = &reader;
    }
    if (least == nullptr) return writer.flush();
    int32_t rc = writer.put(least->head());
    if (rc != QOR_SORT_OK) return rc;
    least->pop();
  }
}

// Cuts the source into runs, sorts each and writes it to `scratch` at its own position.
int32_t write_runs(const Order& order, const SortPlan& plan, const Place& source, int64_t count, const Place& scratch,
                   std::vector<Run>& runs) {
  Bytes data;
  for (int64_t first = 0; first < count; first += plan.records) {
    int64_t n = std::min(plan.records, count - first);
    data.resize(static_cast<size_t>(n * source.length));
    int32_t rc = source.read(first, n, data.data());
    if (rc != QOR_SORT_OK) return rc;
    sort_records(order, data, n, source.length);
    rc = scratch.write(first, n, data.data());
    if (rc != QOR_SORT_OK) return rc;
    runs.push_back({first, n});
  }
  return QOR_SORT_OK;
}

// Merges groups of runs between the two scratch files until one group is left, then merges it
// into the target.
int32_t merge_all(const Order& order, const SortPlan& plan, OwnedFile& runs_file, std::vector<Run> runs, int32_t length,
                  const Place& target) {
  OwnedFile other;
  while (runs.size() > static_cast<size_t>(plan.fan_in)) {
    if (other.get() == nullptr && other.open() != QOR_SORT_OK) return QOR_SORT_UTILITY_FILE;
    std::vector<Run> merged;
    for (size_t g = 0; g < runs.size(); g += static_cast<size_t>(plan.fan_in)) {
      std::vector<Run> group(runs.begin() + static_cast<int64_t>(g),
                             runs.begin() + static_cast<int64_t>(std::min(runs.size(), g + plan.fan_in)));
      int32_t rc = merge_runs(order, plan, {runs_file.get(), 0, length}, group, {other.get(), 0, length});
      if (rc != QOR_SORT_OK) return rc;
      merged.push_back({group.front().first, group.back().first + group.back().count - group.front().first});
    }
    runs_file.swap(other);
    runs.swap(merged);
  }
  return merge_runs(order, plan, {runs_file.get(), 0, length}, runs, target);
}

int32_t sort_in_memory(const Order& order, const Place& source, int64_t count, const Place& target) {
  Bytes data(static_cast<size_t>(count * source.length));
  int32_t rc = source.read(0, count, data.data());
  if (rc != QOR_SORT_OK) return rc;
  sort_records(order, data, count, source.length);
  return target.write(0, count, data.data());
}

int32_t sort_spilled(const Order& order, const SortPlan& plan, const Place& source, int64_t count, const Place& target,
                     int64_t* run_count) {
  OwnedFile runs_file;
  if (runs_file.open() != QOR_SORT_OK) return QOR_SORT_UTILITY_FILE;
  std::vector<Run> runs;
  int32_t rc = write_runs(order, plan, source, count, {runs_file.get(), 0, source.length}, runs);
  if (rc != QOR_SORT_OK) return rc;
  *run_count = static_cast<int64_t>(runs.size());
  return merge_all(order, plan, runs_file, std::move(runs), source.length, target);
}

bool key_fits(const QorSortRequest& r) {
  if (r.key_offset < 0 || r.key_descending < 0 || r.key_descending > 1) return false;
  if (r.key_type == QOR_SORT_KEY_NUMERIC && r.key_length != static_cast<int32_t>(sizeof(double))) return false;
  if (r.key_type != QOR_SORT_KEY_NUMERIC && r.key_type != QOR_SORT_KEY_CHARACTER) return false;
  return r.key_length >= 1 && static_cast<int64_t>(r.key_offset) + r.key_length <= r.record_length;
}

bool sizes_fit(const QorSortRequest& r) {
  if (r.record_length < 1 || r.record_count < 0 || r.source_offset < 0) return false;
  if ((r.flags & ~QOR_SORT_NEW_FILE) != 0 || (r.record_count > 0 && r.source == nullptr)) return false;
  return r.record_count <= (std::numeric_limits<int64_t>::max() - r.source_offset) / r.record_length;
}

// The order that a valid request asks for; false when the request is not valid.
bool order_of(const QorSortRequest& r, Order* order) {
  if (!sizes_fit(r)) return false;
  if (r.compare != nullptr) {
    order->compare = reinterpret_cast<QorSortCompare>(runtime::callback_routine(r.compare));
    return order->compare != nullptr;
  }
  if (!key_fits(r)) return false;
  *order = Order{nullptr, r.key_offset, r.key_length, r.key_type, r.key_descending == 1};
  return true;
}

int32_t sort_request(QorSortRequest* request, const Order& order) {
  const int32_t length = request->record_length;
  const int64_t count = request->record_count;
  int64_t memory = request->memory > 0 ? request->memory : svc::host_memory_available(nullptr);
  SortPlan plan = plan_sort(length, memory);
  OwnedFile new_file;
  Place target{request->source, request->source_offset, length};
  if ((request->flags & QOR_SORT_NEW_FILE) != 0) {
    if (new_file.open() != QOR_SORT_OK) return QOR_SORT_UTILITY_FILE;
    target = {new_file.get(), 0, length};
  }
  Place source{request->source, request->source_offset, length};
  int32_t rc = count <= plan.records ? sort_in_memory(order, source, count, target)
                                     : sort_spilled(order, plan, source, count, target, &request->runs);
  if (rc != QOR_SORT_OK) return rc;
  if (new_file.get() != nullptr) new_file.release();
  request->result = target.file;
  request->result_offset = target.offset;
  return QOR_SORT_OK;
}

}  // namespace

SortPlan plan_sort(int32_t record_length, int64_t memory) {
  // A record being sorted in memory costs its bytes twice (the records and their sorted copy)
  // and two record numbers.
  int64_t cost = 2 * static_cast<int64_t>(std::max(record_length, 1)) + 2 * static_cast<int64_t>(sizeof(int64_t));
  int64_t records = std::max(kLeastRecords, memory / cost);
  int32_t fan_in = static_cast<int32_t>(std::clamp<int64_t>(records - 1, 2, kMostFanIn));
  int64_t buffer_records = std::max<int64_t>(1, records / (fan_in + 1));
  return {records, fan_in, buffer_records};
}

}  // namespace qor::util

namespace qor::svc {

int32_t host_sort_run(QorSortRequest* request) {
  if (request == nullptr) return QOR_SORT_BAD_REQUEST;
  request->result = nullptr;
  request->result_offset = 0;
  request->runs = 0;
  util::Order order;
  if (!util::order_of(*request, &order)) return QOR_SORT_BAD_REQUEST;
  try {
    return util::sort_request(request, order);
  } catch (const std::bad_alloc&) {
    return QOR_SORT_NO_MEMORY;
  }
}

}  // namespace qor::svc

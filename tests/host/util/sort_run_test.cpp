// The external sort of family 9: random records against std::stable_sort in memory, over one
// merge and over several merge passes; keys, the caller's routine, the result's place; refused
// requests; utility-file failures reported with no scratch file left open.
#include "host/util/sort_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "host/runtime/services.h"
#include "host/util/utility_file.h"

namespace qor::svc {
namespace {

// Sixteen bytes: an 8-byte key at 0, the tag at 8 and four name bytes at 12. The static_assert
// pins this, because kRecord and the refused key offset 12 (12 + 8 > 16) count on it.
struct Record {
  double key;
  int32_t tag;  // position before the sort, so that a broken tie shows
  char name[4];
};
static_assert(sizeof(Record) == 16);

// Stands for a missing key; numeric_before puts it after every present key in either direction.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
// What one record costs the sort in memory: its bytes twice and two record numbers.
constexpr int64_t kRecord = 2 * sizeof(Record) + 2 * sizeof(int64_t);

// `n` records whose keys repeat often; every seventh key is missing.
std::vector<Record> random_records(int32_t n, uint32_t seed) {
  // Seeded, so each case gets the same records on every run.
  std::mt19937 random(seed);
  std::vector<Record> records;
  for (int32_t i = 0; i < n; ++i) {
    // The condition draws first: one draw in seven gives a missing key, otherwise a second draw
    // gives one of nine keys from -4 to 4, so ties are frequent.
    Record r{random() % 7 == 0 ? kMissing : static_cast<double>(random() % 9) - 4.0, i, {}};
    // Names use only a, b and c, so the 81 possible names also repeat and the character key has
    // ties.
    for (char& c : r.name) c = static_cast<char>('a' + random() % 3);
    records.push_back(r);
  }
  return records;
}

// If either key is missing, a is before b only when a is present and b is not; two missing keys
// are equal, so a stable sort keeps their order. Descending flips only present keys.
bool numeric_before(const Record& a, const Record& b, bool descending) {
  if (std::isnan(a.key) || std::isnan(b.key)) return !std::isnan(a.key) && std::isnan(b.key);
  return descending ? a.key > b.key : a.key < b.key;
}

// Serves both as the caller's routine handed to the host and as the reference order for
// std::stable_sort, so the two cannot disagree.
int32_t by_name_then_key(const void* a, const void* b) {
  const auto* x = static_cast<const Record*>(a);
  const auto* y = static_cast<const Record*>(b);
  int32_t r = std::memcmp(x->name, y->name, sizeof x->name);
  if (r != 0) return r;
  return numeric_before(*x, *y, false) ? -1 : (numeric_before(*y, *x, false) ? 1 : 0);
}

// Writes the records at offset, leaving a header-sized gap in front when it is not zero; EXPECT
// rather than ASSERT because the function returns a value.
QorUtilFile* file_holding(const std::vector<Record>& records, int64_t offset) {
  QorUtilFile* file = nullptr;
  EXPECT_EQ(host_util_open(&file, nullptr), 0);
  EXPECT_EQ(host_util_write(file, offset, records.data(), static_cast<int64_t>(records.size() * sizeof(Record))), 0);
  return file;
}

std::vector<Record> read_records(QorUtilFile* file, int64_t offset, size_t n) {
  std::vector<Record> records(n);
  EXPECT_EQ(host_util_read(file, offset, records.data(), static_cast<int64_t>(n * sizeof(Record))), 0);
  return records;
}

// Comparing tags rather than keys shows a broken tie, since equal keys from different positions
// carry different tags.
std::vector<int32_t> tags(const std::vector<Record>& records) {
  std::vector<int32_t> t;
  for (const Record& r : records) t.push_back(r.tag);
  return t;
}

// A request for `n` records at `offset` of `source`, by the double key, with `memory` bytes.
QorSortRequest key_request(QorUtilFile* source, int64_t offset, int64_t n, int64_t memory) {
  // Value-initialised, so flags, key_descending, compare and result start at zero or null.
  QorSortRequest request{};
  request.source = source;
  request.source_offset = offset;
  request.record_count = n;
  request.record_length = sizeof(Record);
  request.key_offset = offsetof(Record, key);
  request.key_length = sizeof(double);
  request.key_type = QOR_SORT_KEY_NUMERIC;
  request.memory = memory;
  return request;
}

enum class By { kAscending, kDescending, kName, kRoutine };

TEST(SortRun, SortsLikeAStableSortInMemoryAndSpilled) {
  struct Case {
    const char* name;
    int32_t n;
    int64_t memory;  // bytes
    By by;
    bool new_file;
    int64_t offset;  // of the records in the source file
    bool spills;
  };
  // At 48 bytes per record (two copies of 16 plus two 8-byte numbers), 30 records fit 1440 bytes
  // exactly and stay in memory, while 31 spill into two runs. Memory below one record still sorts,
  // by spilling.
  const Case cases[] = {
      {"no record", 0, 10 * kRecord, By::kAscending, false, 0, false},
      {"no record, to a new file", 0, 10 * kRecord, By::kAscending, true, 0, false},
      {"one record", 1, 3 * kRecord, By::kAscending, false, 0, false},
      {"in memory", 200, 1000 * kRecord, By::kAscending, false, 0, false},
      {"exactly the memory figure", 30, 30 * kRecord, By::kAscending, false, 0, false},
      {"one record over it: two runs", 31, 30 * kRecord, By::kAscending, false, 0, true},
      {"one merge of several runs", 95, 10 * kRecord, By::kAscending, false, 0, true},
      {"many merge passes, three records of memory", 150, 3 * kRecord, By::kAscending, false, 0, true},
      {"memory below one record", 20, 1, By::kAscending, false, 0, true},
      {"descending, missing keys still last", 120, 8 * kRecord, By::kDescending, false, 0, true},
      {"character key", 120, 8 * kRecord, By::kName, false, 0, true},
      {"the caller's routine", 120, 8 * kRecord, By::kRoutine, false, 0, true},
      {"behind a header, to a new file", 77, 6 * kRecord, By::kAscending, true, 40, true},
      {"behind a header, written back", 77, 6 * kRecord, By::kAscending, false, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding with the count gives each case different records that still repeat from run to run.
    std::vector<Record> records = random_records(c.n, static_cast<uint32_t>(c.n));
    QorUtilFile* source = file_holding(records, c.offset);
    QorSortRequest request = key_request(source, c.offset, c.n, c.memory);
    request.flags = c.new_file ? QOR_SORT_NEW_FILE : 0;
    request.key_descending = c.by == By::kDescending ? 1 : 0;
    if (c.by == By::kName) {
      request.key_type = QOR_SORT_KEY_CHARACTER;
      request.key_offset = offsetof(Record, name);
      request.key_length = sizeof(Record::name);
    }
    QorCallbackHandle* handle = nullptr;
    if (c.by == By::kRoutine) {
      ASSERT_EQ(host_callback_register(reinterpret_cast<void*>(&by_name_then_key), &handle, nullptr, nullptr), 0);
      request.compare = handle;
    }

    ASSERT_EQ(host_sort_run(&request), QOR_SORT_OK);

    // The reference is a stable sort, so the tag lists match only if the host keeps equal records
    // in their input order.
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
      if (c.by == By::kName) return std::memcmp(a.name, b.name, sizeof a.name) < 0;
      if (c.by == By::kRoutine) return by_name_then_key(&a, &b) < 0;
      return numeric_before(a, b, c.by == By::kDescending);
    });
    // Without the new-file flag the result is written back into the source at the source offset;
    // with it the result is a separate file starting at 0, which the caller closes.
    EXPECT_EQ(request.result == source, !c.new_file);
    EXPECT_EQ(request.result_offset, c.new_file ? 0 : c.offset);
    // A positive run count marks a sort that spilled.
    EXPECT_EQ(request.runs > 0, c.spills);
    EXPECT_EQ(tags(read_records(request.result, request.result_offset, records.size())), tags(records));
    if (c.new_file) {
      EXPECT_EQ(host_util_close(request.result, 0), 0);
    }
    EXPECT_EQ(host_util_close(source, 0), 0);
    // The handle exists only for the routine case.
    if (handle != nullptr) host_callback_release(handle);
  }
}

TEST(SortRun, RefusesABadRequestAndLeavesTheRecordsAlone) {
  std::vector<Record> records = random_records(12, 5);
  // Registered and at once released, so the last case hands the sort a handle that no longer names
  // a routine.
  QorCallbackHandle* released = nullptr;
  ASSERT_EQ(host_callback_register(reinterpret_cast<void*>(&by_name_then_key), &released, nullptr, nullptr), 0);
  host_callback_release(released);
  struct Case {
    const char* name;
    void (*spoil)(QorSortRequest& request, QorCallbackHandle* released);
  };
  // Each case spoils one field of an otherwise valid request. The overflow case asks for 2^62
  // records of 16 bytes, which is 2^66 bytes and beyond int64_t.
  const Case cases[] = {
      {"record length 0", [](QorSortRequest& r, QorCallbackHandle*) { r.record_length = 0; }},
      {"negative count", [](QorSortRequest& r, QorCallbackHandle*) { r.record_count = -1; }},
      {"negative offset", [](QorSortRequest& r, QorCallbackHandle*) { r.source_offset = -16; }},
      {"records but no file", [](QorSortRequest& r, QorCallbackHandle*) { r.source = nullptr; }},
      {"a count whose bytes overflow",
       [](QorSortRequest& r, QorCallbackHandle*) { r.record_count = int64_t{1} << 62; }},
      {"unknown flags", [](QorSortRequest& r, QorCallbackHandle*) { r.flags = 4; }},
      {"key beyond the record", [](QorSortRequest& r, QorCallbackHandle*) { r.key_offset = 12; }},
      {"numeric key not 8 bytes", [](QorSortRequest& r, QorCallbackHandle*) { r.key_length = 4; }},
      {"no key type", [](QorSortRequest& r, QorCallbackHandle*) { r.key_type = 0; }},
      {"order neither 0 nor 1", [](QorSortRequest& r, QorCallbackHandle*) { r.key_descending = 2; }},
      {"a released routine handle", [](QorSortRequest& r, QorCallbackHandle* h) { r.compare = h; }},
  };
  QorUtilFile* source = file_holding(records, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new request per case, so exactly one field is wrong each time.
    QorSortRequest request = key_request(source, 0, 12, 4 * kRecord);
    c.spoil(request, released);
    EXPECT_EQ(host_sort_run(&request), QOR_SORT_BAD_REQUEST);
    EXPECT_EQ(request.result, nullptr);
  }
  EXPECT_EQ(host_sort_run(nullptr), QOR_SORT_BAD_REQUEST);
  // After all eleven refusals and the null request, the source still reads back in its first
  // order.
  EXPECT_EQ(tags(read_records(source, 0, records.size())), tags(records));
  EXPECT_EQ(host_util_close(source, 0), 0);
}

// Makes `file` refuse writes while it still reads: its descriptor becomes a read-only one.
void make_read_only(QorUtilFile* file) {
  // Reopens the same file through its /proc/self/fd entry for reading only and puts that open over
  // the old descriptor number with dup2. The QorUtilFile keeps its number, but reads succeed and
  // writes fail.
  std::string path = "/proc/self/fd/" + std::to_string(file->descriptor);
  int read_only = open(path.c_str(), O_RDONLY);
  ASSERT_GE(read_only, 0);
  ASSERT_GE(dup2(read_only, file->descriptor), 0);
  close(read_only);
}

TEST(SortRun, AWriteFailureIsReportedAndNoScratchFileStaysOpen) {
  // Forty records with 1000 records of memory stay in memory; with 4 they spill, so scratch files
  // are made and must be closed again on failure.
  for (int64_t memory : {1000 * kRecord, 4 * kRecord}) {  // in memory, spilled
    SCOPED_TRACE(memory);
    std::vector<Record> records = random_records(40, 9);
    QorUtilFile* source = file_holding(records, 0);
    make_read_only(source);
    // Counted after the source is open, so only scratch files the sort leaves open could change
    // the figure.
    int open_before = util::open_utility_files();
    QorSortRequest request = key_request(source, 0, 40, memory);
    EXPECT_EQ(host_sort_run(&request), QOR_SORT_UTILITY_FILE);
    EXPECT_EQ(request.result, nullptr);
    EXPECT_EQ(util::open_utility_files(), open_before);
    EXPECT_EQ(host_util_close(source, 0), 0);
  }
}

TEST(SortRun, AScratchFileThatCannotBeMadeIsReportedAndTheRecordsStay) {
  std::vector<Record> records = random_records(40, 3);
  QorUtilFile* source = file_holding(records, 0);
  // The value is copied, since setenv may invalidate the pointer getenv returned.
  const char* old = std::getenv("TMPDIR");
  std::string saved = old != nullptr ? old : "";
  setenv("TMPDIR", "/nonexistent-qor-scratch", 1);
  // Forty records in four records of memory must spill, so both the write-back sort and the
  // new-file sort need a scratch file in the missing folder.
  for (int32_t flags : {0, QOR_SORT_NEW_FILE}) {
    QorSortRequest request = key_request(source, 0, 40, 4 * kRecord);
    request.flags = flags;
    EXPECT_EQ(host_sort_run(&request), QOR_SORT_UTILITY_FILE);
    EXPECT_EQ(request.result, nullptr);
  }
  // Restored before the checks that follow; only EXPECT is used above, so no failure can skip it.
  if (old != nullptr)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_EQ(tags(read_records(source, 0, records.size())), tags(records));
  EXPECT_EQ(host_util_close(source, 0), 0);
}

TEST(SortRun, PlanKeepsAMergeWithinTheMemoryFigure) {
  for (int64_t memory : {int64_t{0}, int64_t{1}, int64_t{48}, int64_t{64}, int64_t{1600}, int64_t{1} << 30}) {
    // plan_sort turns a record length and a memory figure into the records held, the merge fan-in
    // and the buffer size.
    util::SortPlan plan = util::plan_sort(sizeof(Record), memory);
    SCOPED_TRACE(memory);
    EXPECT_GE(plan.records, 3);
    EXPECT_GE(plan.fan_in, 2);
    EXPECT_LT(plan.fan_in, plan.records);
    EXPECT_GE(plan.buffer_records, 1);
    // fan_in input buffers plus one more must fit in the records held.
    EXPECT_LE((plan.fan_in + 1) * plan.buffer_records, plan.records);
    if (plan.records > 3) {
      // For example, 1600 bytes allow at most 33 records at 48 bytes each (1584 bytes). Memory of
      // 0, 1, 48 and 64 bytes holds at most one record, so for those figures only the least plan
      // of three records can pass.
      EXPECT_LE(plan.records * kRecord, memory);  // the figure is kept when it allows more than the least
    }
  }
}

}  // namespace
}  // namespace qor::svc

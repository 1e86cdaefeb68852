// Tests of the paged record store against the fake host: page switching and spilling, the
// key table with character and numeric keys, lookups that read no page they do not need,
// fetch limits, injected failures, and a randomised comparison with a map.
#include "base/paged_record_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "host/runtime/services.h"
#include "tests/base/step_pools.h"

namespace zep {
namespace {

constexpr int32_t kKeyOffset = 32;
constexpr int32_t kRecordSize = 40;

// A name record: the number of what it names in the first 4 bytes, the key at 32.
struct NameRecord {
  uint8_t bytes[kRecordSize] = {};
};

// "K<n>", appended: GCC 12 at -O3 warns falsely about "K" + a temporary string.
std::string key_text(int64_t n) {
  std::string key(1, 'K');
  key += std::to_string(n);
  return key;
}

NameRecord text_record(const std::string& key, int32_t number = 0) {
  NameRecord r;
  std::memcpy(r.bytes, &number, sizeof number);
  std::memset(r.bytes + kKeyOffset, ' ', 8);
  std::memcpy(r.bytes + kKeyOffset, key.data(), std::min<size_t>(key.size(), 8));
  return r;
}

NameRecord number_record(double key, int32_t number = 0) {
  NameRecord r;
  std::memcpy(r.bytes, &number, sizeof number);
  std::memcpy(r.bytes + kKeyOffset, &key, sizeof key);
  return r;
}

std::string key_of(const uint8_t* record) { return std::string(reinterpret_cast<const char*>(record) + kKeyOffset, 8); }

int32_t number_of(const uint8_t* record) {
  int32_t number;
  std::memcpy(&number, record, sizeof number);
  return number;
}

class PagedStoreTest : public test::StepPools {
 protected:
  void TearDown() override {
    paged_store_close(&store);
    StepPools::TearDown();
  }

  void init(int32_t records_per_page, int32_t key_length = 8) {
    uint8_t* buffer = nullptr;
    MemoryPool* pool = nullptr;
    ASSERT_EQ(paged_store_init(&store, &buffer, &pool, records_per_page, kRecordSize, key_length, kKeyOffset), 0);
  }

  // Inserts the record and writes its number (1-based insertion order) into the stored copy.
  int32_t insert(const NameRecord& record, uint8_t** stored = nullptr) {
    uint8_t* where = nullptr;
    int32_t rc = paged_store_insert_or_find(&store, record.bytes, &where);
    if (rc == 1) {
      int32_t number = ++inserted;
      std::memcpy(where, &number, sizeof number);
    }
    if (stored != nullptr) *stored = where;
    return rc;
  }

  PagedRecordStore store{};
  int32_t inserted = 0;
};

TEST_F(PagedStoreTest, FirstInsertCreatesPageZeroAndASecondFindsIt) {
  init(4);
  uint8_t* first = nullptr;
  ASSERT_EQ(insert(text_record("A1"), &first), 1);
  EXPECT_EQ(store.pages, 1);
  EXPECT_EQ(store.in_last_page, 1);
  uint8_t* again = nullptr;
  EXPECT_EQ(insert(text_record("A1"), &again), 0);
  EXPECT_EQ(again, first);
  EXPECT_EQ(number_of(again), 1);
  EXPECT_EQ(store.pages, 1);
}

// A prefetch is a hint only: before the key table exists and among lookups it changes nothing.
TEST_F(PagedStoreTest, PrefetchBeforeAndBetweenLookupsChangesNothing) {
  init(2);
  paged_store_prefetch(&store, text_record("A1").bytes);
  ASSERT_EQ(insert(text_record("A1")), 1);
  for (const char* key : {"A1", "B2", "C3"}) paged_store_prefetch(&store, text_record(key).bytes);
  EXPECT_EQ(insert(text_record("B2")), 1);
  uint8_t* found = nullptr;
  ASSERT_EQ(paged_store_find(&store, text_record("A1").bytes, &found), 0);
  EXPECT_EQ(number_of(found), 1);
  EXPECT_EQ(paged_store_find(&store, text_record("C3").bytes, &found), 1);
  EXPECT_EQ(store.pages, 1);
}

TEST_F(PagedStoreTest, ThirdInsertWithTwoPerPageSpillsPageZero) {
  init(2);
  ASSERT_EQ(insert(text_record("A")), 1);
  ASSERT_EQ(insert(text_record("B")), 1);
  EXPECT_EQ(calls_to("host_util_write"), 0);
  ASSERT_EQ(insert(text_record("C")), 1);
  EXPECT_EQ(calls_to("host_util_write"), 1);
  EXPECT_EQ(store.pages, 2);
  EXPECT_EQ(store.resident->page_number, 1);
  uint8_t* record = nullptr;
  ASSERT_EQ(paged_store_fetch(&store, 10, 10, &record), 0);  // base 10: record 0
  EXPECT_EQ(calls_to("host_util_write"), 2);                 // page 1 written first
  EXPECT_EQ(store.resident->page_number, 0);
  EXPECT_EQ(key_of(record), "A       ");
  EXPECT_EQ(number_of(record), 1);
}

TEST_F(PagedStoreTest, LastPageIsWrittenAndReadWithItsUsedRecordsOnly) {
  init(4);
  std::vector<int64_t> write_lengths;
  std::vector<int64_t> read_lengths;
  host.hooks.host_util_write = [&](QorUtilFile* f, int64_t offset, const void* b, int64_t length) {
    write_lengths.push_back(length);
    return qor::svc::host_util_write(f, offset, b, length);
  };
  host.hooks.host_util_read = [&](QorUtilFile* f, int64_t offset, void* b, int64_t length) {
    read_lengths.push_back(length);
    return qor::svc::host_util_read(f, offset, b, length);
  };
  for (const char* key : {"A", "B", "C", "D", "E"}) ASSERT_EQ(insert(text_record(key)), 1);
  uint8_t* record = nullptr;
  ASSERT_EQ(paged_store_fetch(&store, 0, 0, &record), 0);
  ASSERT_EQ(paged_store_fetch(&store, 4, 0, &record), 0);
  EXPECT_EQ(key_of(record), "E       ");
  EXPECT_EQ(write_lengths, (std::vector<int64_t>{4 * kRecordSize, 1 * kRecordSize}));
  EXPECT_EQ(read_lengths, (std::vector<int64_t>{4 * kRecordSize, 1 * kRecordSize}));
}

// Fetch used to check only the page number: a number past the last record gave an unused
// slot, and one below the base a negative page.
TEST_F(PagedStoreTest, FetchOutOfRange) {
  init(4);
  for (const char* key : {"A", "B", "C", "D", "E", "F"}) ASSERT_EQ(insert(text_record(key)), 1);
  struct Case {
    const char* name;
    int32_t number;
    int32_t expected;
  };
  const Case cases[] = {
      {"first record", 1, 0},
      {"last record", 6, 0},
      {"past the last record of the last page", 7, STORE_OUT_OF_RANGE},
      {"a whole page past", 1 + 2 * 4, STORE_OUT_OF_RANGE},
      {"below the base", 0, STORE_OUT_OF_RANGE},
      {"far below the base", -2147483647, STORE_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t* record = reinterpret_cast<uint8_t*>(1);
    EXPECT_EQ(paged_store_fetch(&store, c.number, 1, &record), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(record, nullptr);
    }
  }
}

TEST_F(PagedStoreTest, NumericKeysCompareAsNumbers) {
  init(3, -7);
  ASSERT_EQ(insert(number_record(0.0)), 1);
  EXPECT_EQ(insert(number_record(-0.0)), 0);  // the same number
  ASSERT_EQ(insert(number_record(-5.5)), 1);
  ASSERT_EQ(insert(number_record(1e300)), 1);
  uint8_t* found = nullptr;
  NameRecord probe = number_record(-5.5);
  ASSERT_EQ(paged_store_find(&store, probe.bytes, &found), 0);
  EXPECT_EQ(number_of(found), 2);
  probe = number_record(2.0);
  EXPECT_EQ(paged_store_find(&store, probe.bytes, &found), 1);
  EXPECT_EQ(found, nullptr);
}

TEST_F(PagedStoreTest, ManyKeysInAnyOrderAcrossPages) {
  init(16, -7);
  std::vector<int32_t> keys(500);
  std::iota(keys.begin(), keys.end(), 0);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
  for (int32_t k : keys) ASSERT_EQ(insert(number_record(k * 0.5)), 1);
  EXPECT_EQ(store.pages, 32);
  for (int32_t k = 0; k < 500; k += 7) {
    NameRecord probe = number_record(k * 0.5);
    uint8_t* found = nullptr;
    ASSERT_EQ(paged_store_find(&store, probe.bytes, &found), 0) << k;
    double key;
    std::memcpy(&key, found + kKeyOffset, sizeof key);
    EXPECT_EQ(key, k * 0.5);
  }
}

// A lookup used to read every spilled page back for a key it did not find, so that filling a
// store with new names cost a pass over all pages per name.
TEST_F(PagedStoreTest, LookupsReadOnlyThePageOfTheKeyFound) {
  init(2);
  for (int32_t k = 0; k < 20; ++k) ASSERT_EQ(insert(number_record(k)), 1);  // ten pages
  long reads = calls_to("host_util_read");
  uint8_t* found = nullptr;
  NameRecord absent = text_record("none");
  EXPECT_EQ(paged_store_find(&store, absent.bytes, &found), 1);
  EXPECT_EQ(insert(text_record("new")), 1);  // a new name on a new page
  EXPECT_EQ(calls_to("host_util_read"), reads);
  NameRecord early = number_record(3);
  ASSERT_EQ(paged_store_find(&store, early.bytes, &found), 0);
  EXPECT_EQ(number_of(found), 4);
  EXPECT_EQ(store.resident->page_number, 1);
  EXPECT_EQ(calls_to("host_util_read"), reads + 1);
}

TEST_F(PagedStoreTest, TextKeysOfEveryLengthAndNotANumber) {
  struct Case {
    const char* name;
    int32_t key_length;
    std::vector<std::string> keys;  // distinct within the key length
  };
  const Case cases[] = {
      {"shorter than a word", 3, {"A", "B", "AB", "BA", "ABC", "  A"}},
      {"exactly a word", 8, {"ABCDEFGH", "ABCDEFGA", "A", "HGFEDCBA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    init(2, c.key_length);
    inserted = 0;
    for (const std::string& key : c.keys) ASSERT_EQ(insert(text_record(key)), 1) << key;
    for (size_t i = 0; i < c.keys.size(); ++i) {
      uint8_t* found = nullptr;
      ASSERT_EQ(insert(text_record(c.keys[i]), &found), 0) << c.keys[i];
      EXPECT_EQ(number_of(found), static_cast<int32_t>(i) + 1);
    }
    paged_store_close(&store);
  }
  init(4, -7);
  double nan = std::numeric_limits<double>::quiet_NaN();
  ASSERT_EQ(insert(number_record(nan)), 1);
  EXPECT_EQ(insert(number_record(nan)), 0);  // the same bits
  EXPECT_EQ(insert(number_record(-nan)), 1);
}

TEST_F(PagedStoreTest, KeyTableThatCannotGrowLeavesTheStoreUnchanged) {
  init(4);
  int32_t k = 0;
  for (; k < 32; ++k) ASSERT_EQ(insert(text_record(key_text(k))), 1);
  host.allocations_before_failure = 0;  // the 33rd key needs a larger table
  EXPECT_EQ(insert(text_record("K32")), STORE_NO_MEMORY);
  EXPECT_EQ(store.pages, 8);
  EXPECT_EQ(store.in_last_page, 4);
  host.allocations_before_failure = -1;
  ASSERT_EQ(insert(text_record("K32")), 1);
  for (k = 0; k < 33; ++k) {
    uint8_t* found = nullptr;
    ASSERT_EQ(insert(text_record(key_text(k)), &found), 0) << k;
    EXPECT_EQ(number_of(found), k + 1);
  }
}

// A store sized ahead takes no growth step for the records it was sized for, keeps what it
// holds when sized afterwards, and still grows past the count it was given.
TEST_F(PagedStoreTest, ReservedKeyTableHoldsItsRecordsWithoutGrowing) {
  struct Case {
    const char* name;
    int32_t inserted_before;  // records stored before the reservation
    int64_t reserved;
    int32_t inserted_after;  // records stored after it, all without growth
  };
  const Case cases[] = {
      {"empty store", 0, 1000, 1000},
      {"store that already holds records", 40, 300, 260},
      {"smaller than the table it has", 60, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    init(16, -7);
    inserted = 0;
    int32_t k = 0;
    for (; k < c.inserted_before; ++k) ASSERT_EQ(insert(number_record(k)), 1);
    ASSERT_EQ(paged_store_reserve(&store, c.reserved), 0);
    const KeySlot* table = store.key_table;
    for (int32_t end = k + c.inserted_after; k < end; ++k) ASSERT_EQ(insert(number_record(k)), 1);
    EXPECT_EQ(store.key_table, table);
    EXPECT_GE(int64_t{store.key_table_mask} + 1, 2 * int64_t{k});
    ASSERT_EQ(insert(number_record(k)), 1);  // one past what was reserved still goes in
    for (int32_t j = 0; j <= k; ++j) {
      uint8_t* found = nullptr;
      ASSERT_EQ(insert(number_record(j), &found), 0) << j;
      EXPECT_EQ(number_of(found), j + 1);
    }
    paged_store_close(&store);
  }
}

TEST_F(PagedStoreTest, ReservationRefusedOrFailedLeavesTheStoreUnchanged) {
  init(4);
  for (int32_t k = 0; k < 10; ++k) ASSERT_EQ(insert(text_record(key_text(k))), 1);
  const KeySlot* table = store.key_table;
  int32_t mask = store.key_table_mask;
  for (int64_t count : {int64_t{0}, int64_t{-3}, int64_t{std::numeric_limits<int32_t>::max()}}) {
    EXPECT_EQ(paged_store_reserve(&store, count), STORE_OUT_OF_RANGE) << count;
  }
  host.allocations_before_failure = 0;
  EXPECT_EQ(paged_store_reserve(&store, 5000), STORE_NO_MEMORY);
  host.allocations_before_failure = -1;
  EXPECT_EQ(store.key_table, table);
  EXPECT_EQ(store.key_table_mask, mask);
  for (int32_t k = 0; k < 10; ++k) {
    uint8_t* found = nullptr;
    ASSERT_EQ(insert(text_record(key_text(k)), &found), 0) << k;
    EXPECT_EQ(number_of(found), k + 1);
  }
}

TEST_F(PagedStoreTest, InitRejectsBadShapes) {
  struct Case {
    const char* name;
    int32_t records_per_page;
    int32_t record_size;
    int32_t key_length;
    int32_t key_offset;
  };
  const Case cases[] = {
      {"no records per page", 0, 40, 8, 32}, {"no record size", 4, 0, 8, 32},
      {"key past the record", 4, 40, 9, 32}, {"numeric key past the record", 4, 36, -7, 32},
      {"zero key length", 4, 40, 0, 32},     {"negative key offset", 4, 40, 8, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t* buffer = nullptr;
    MemoryPool* pool = nullptr;
    EXPECT_EQ(paged_store_init(&store, &buffer, &pool, c.records_per_page, c.record_size, c.key_length, c.key_offset),
              STORE_OUT_OF_RANGE);
    EXPECT_EQ(pool, nullptr);
  }
  uint8_t* buffer = nullptr;
  MemoryPool* pool = nullptr;
  EXPECT_EQ(paged_store_init(nullptr, &buffer, &pool, 4, 40, 8, 32), STORE_OUT_OF_RANGE);
}

TEST_F(PagedStoreTest, InitWithoutMemory) {
  uint8_t* buffer = nullptr;
  MemoryPool* pool = nullptr;
  host.allocations_before_failure = 0;  // the page buffer
  EXPECT_EQ(paged_store_init(&store, &buffer, &pool, 4, 40, 8, 32), STORE_NO_MEMORY);
  EXPECT_EQ(pool, nullptr);  // the pool it created is gone again
  host.allocations_before_failure = -1;
  host.hooks.host_pool_create = [](int64_t, int64_t, int32_t) -> MemoryPool* { return nullptr; };
  EXPECT_EQ(paged_store_init(&store, &buffer, &pool, 4, 40, 8, 32), STORE_NO_MEMORY);
}

TEST_F(PagedStoreTest, SharedPoolIsNotDestroyedAtClose) {
  MemoryPool* pool = host.root().procedure_pool;
  uint8_t* buffer = nullptr;
  ASSERT_EQ(paged_store_init(&store, &buffer, &pool, 4, 40, 8, 32), 0);
  EXPECT_EQ(store.owns_pool, 0);
  ASSERT_EQ(insert(text_record("A")), 1);
  ASSERT_EQ(paged_store_close(&store), 0);
  EXPECT_EQ(calls_to("host_pool_destroy"), 0);
  EXPECT_EQ(store.pages, 0);
}

// A closed store is empty: a fetch from it is out of range (it used to divide by the page size
// that the close had cleared).
TEST_F(PagedStoreTest, FetchFromAClosedStoreIsOutOfRange) {
  init(2);
  for (const char* key : {"A", "B", "C"}) ASSERT_EQ(insert(text_record(key)), 1);
  ASSERT_EQ(paged_store_close(&store), 0);
  uint8_t* record = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(paged_store_fetch(&store, 1, 1, &record), STORE_OUT_OF_RANGE);
  EXPECT_EQ(record, nullptr);
}

// Released keys: the records are still fetched by number, from resident and spilled pages, but
// lookups, inserts and reservations are refused and leave the store as it was.
TEST_F(PagedStoreTest, ReleasedKeysLeaveFetchesAndRefuseLookups) {
  init(2);
  for (const char* key : {"A", "B", "C"}) ASSERT_EQ(insert(text_record(key)), 1);
  long frees = calls_to("host_pool_free");
  paged_store_release_keys(&store);
  EXPECT_EQ(calls_to("host_pool_free") - frees, 1);
  EXPECT_EQ(store.key_table, nullptr);
  for (int32_t n : {1, 2, 3}) {
    uint8_t* record = nullptr;
    ASSERT_EQ(paged_store_fetch(&store, n, 1, &record), 0);
    EXPECT_EQ(number_of(record), n);
    EXPECT_EQ(key_of(record), std::string(1, static_cast<char>('A' + n - 1)) + "       ");
  }
  uint8_t* found = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(paged_store_find(&store, text_record("A").bytes, &found), STORE_OUT_OF_RANGE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(insert(text_record("A"), &found), STORE_OUT_OF_RANGE);
  EXPECT_EQ(insert(text_record("D"), &found), STORE_OUT_OF_RANGE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(paged_store_reserve(&store, 10), STORE_OUT_OF_RANGE);
  EXPECT_EQ(store.key_table, nullptr);
  EXPECT_EQ(store.pages, 2);
  EXPECT_EQ(store.in_last_page, 1);
}

TEST_F(PagedStoreTest, OwnedPoolIsDestroyedAtClose) {
  init(2);
  for (const char* key : {"A", "B", "C"}) ASSERT_EQ(insert(text_record(key)), 1);
  EXPECT_EQ(paged_store_close(&store), 0);
  EXPECT_EQ(calls_to("host_pool_destroy"), 1);
  EXPECT_EQ(calls_to("host_util_close"), 1);
}

TEST_F(PagedStoreTest, CloseReportsAFailedSpillFileClose) {
  init(1);
  ASSERT_EQ(insert(text_record("A")), 1);
  ASSERT_EQ(insert(text_record("B")), 1);
  host.util_close_fails = true;
  EXPECT_EQ(paged_store_close(&store), STORE_FILE_ERROR);
  EXPECT_EQ(calls_to("host_pool_destroy"), 0);
  host.util_close_fails = false;
}

TEST_F(PagedStoreTest, FailuresLeaveTheStoreUnchanged) {
  init(2);
  ASSERT_EQ(insert(text_record("A")), 1);
  ASSERT_EQ(insert(text_record("B")), 1);
  host.util_open_fails = true;  // page 0 cannot be written out
  EXPECT_EQ(insert(text_record("C")), STORE_FILE_ERROR);
  EXPECT_EQ(store.pages, 1);
  EXPECT_TRUE(store.dirty);
  host.util_open_fails = false;
  host.allocations_before_failure = 0;  // no page descriptor
  EXPECT_EQ(insert(text_record("C")), STORE_NO_MEMORY);
  EXPECT_EQ(store.pages, 1);
  host.allocations_before_failure = -1;
  ASSERT_EQ(insert(text_record("C")), 1);
  EXPECT_EQ(insert(text_record("A")), 0);
  EXPECT_EQ(insert(text_record("B")), 0);
  EXPECT_EQ(insert(text_record("C")), 0);
}

TEST_F(PagedStoreTest, ReadPageLimits) {
  init(2);
  EXPECT_EQ(paged_store_read_page(&store, 0), STORE_NO_MEMORY);
  ASSERT_EQ(insert(text_record("A")), 1);
  EXPECT_EQ(paged_store_read_page(&store, 1), STORE_NO_MEMORY);
  EXPECT_EQ(paged_store_read_page(&store, 0), 0);
}

// ---- slots of a large page buffer ----

// A page buffer of 2048 records of 40 bytes divides into five slots of 409 records.
TEST_F(PagedStoreTest, LargePageBuffersHoldSeveralSlots) {
  init(2048);
  EXPECT_EQ(store.slot_count, 5);
  EXPECT_EQ(store.records_per_page, 409);
}

// Looking up a name of an early page while appending new names to the last page used to write
// the last page back and read the early one (and the last again) at every turn.
TEST_F(PagedStoreTest, EarlyPagesAndTheLastShareTheSlots) {
  init(2048);
  for (int32_t k = 0; k < 3000; ++k) ASSERT_EQ(insert(number_record(k)), 1);
  long before = calls_to("host_util_read") + calls_to("host_util_write");
  for (int32_t k = 0; k < 50; ++k) {
    uint8_t* found = nullptr;
    NameRecord early = number_record(k);
    ASSERT_EQ(paged_store_find(&store, early.bytes, &found), 0);
    EXPECT_EQ(number_of(found), k + 1);
    ASSERT_EQ(insert(number_record(5000 + k)), 1);
  }
  // Page 0 is read once, and a dirty slot written back to make room for it.
  EXPECT_EQ(calls_to("host_util_read") + calls_to("host_util_write") - before, 2);
}

// ---- randomised comparison with a map ----

struct MapRun {
  int32_t records_per_page;
  int32_t keys;
  int32_t steps;
};

class PagedStoreModel : public PagedStoreTest, public ::testing::WithParamInterface<MapRun> {};

TEST_P(PagedStoreModel, MatchesAMapUnderFailures) {
  const MapRun run = GetParam();
  init(run.records_per_page);
  std::mt19937 random(11);
  bool fail_reads = false;
  host.hooks.host_util_read = [&](QorUtilFile* f, int64_t offset, void* b, int64_t length) {
    if (fail_reads) return -2;
    return qor::svc::host_util_read(f, offset, b, length);
  };
  std::map<std::string, int32_t> model;  // key -> number
  std::vector<std::string> by_number;
  for (int step = 0; step < run.steps; ++step) {
    SCOPED_TRACE(step);
    bool inject = random() % 6 == 0;
    host.util_writes_before_failure = inject ? 0 : -1;
    fail_reads = inject;
    std::string key = key_text(static_cast<int64_t>(random() % static_cast<uint32_t>(run.keys)));
    if (random() % 3 != 0) {
      uint8_t* stored = nullptr;
      int32_t rc = insert(text_record(key), &stored);
      if (rc < 0) {
        ASSERT_TRUE(inject);
        ASSERT_EQ(rc, STORE_FILE_ERROR);
        continue;
      }
      ASSERT_EQ(rc, model.count(key) ? 0 : 1);
      if (rc == 1) {
        model[key] = inserted;
        by_number.push_back(key);
      }
      ASSERT_EQ(number_of(stored), model[key]);
    } else if (!by_number.empty()) {
      int32_t number = static_cast<int32_t>(random() % by_number.size()) + 1;
      uint8_t* record = nullptr;
      int32_t rc = paged_store_fetch(&store, number, 1, &record);
      if (rc < 0) {
        ASSERT_TRUE(inject);
        continue;
      }
      ASSERT_EQ(key_of(record), key_of(text_record(by_number[number - 1]).bytes));
      ASSERT_EQ(number_of(record), number);
    }
  }
  host.util_writes_before_failure = -1;
  fail_reads = false;
  for (const auto& [key, number] : model) {
    uint8_t* found = nullptr;
    NameRecord probe = text_record(key);
    ASSERT_EQ(paged_store_find(&store, probe.bytes, &found), 0) << key;
    EXPECT_EQ(number_of(found), number);
  }
}

// Pages of three records; and a buffer of two slots of 410 records.
INSTANTIATE_TEST_SUITE_P(Runs, PagedStoreModel, ::testing::Values(MapRun{3, 60, 800}, MapRun{820, 5000, 4000}));

}  // namespace
}  // namespace zep

// Tests of the windowed array against the fake host: window sizing, spilling, sequential and
// random access, fill and copy over several windows, growth in memory, frames of a large
// window, injected utility-file and allocation failures, and a randomised comparison with a
// plain vector (which also checks that every appended element reads as zero).
#include "base/windowed_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/exit_codes.h"
#include "base/window_frames.h"
#include "host/runtime/services.h"
#include "tests/base/step_pools.h"

namespace zep {
namespace {

class WindowedArrayTest : public test::StepPools {
 protected:
  void TearDown() override {
    if (array != nullptr) windowed_array_destroy(&array);
    StepPools::TearDown();
  }

  // An array of `capacity` elements of `size` bytes per window.
  void create(int32_t capacity, int32_t size) {
    int64_t budget = static_cast<int64_t>(capacity) * size;
    ASSERT_EQ(windowed_array_create(&array, &budget, size), EXIT_OK);
  }

  // Appends elements whose first 4 bytes hold their index.
  void append_numbered(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      void* element = windowed_array_append(array, WA_READ | WA_MODIFY);
      ASSERT_NE(element, nullptr) << "append " << i;
      int32_t number = array->count;
      std::memcpy(element, &number, sizeof number);
    }
  }

  int32_t number_at(int32_t index, int32_t mode = WA_READ) {
    void* element = windowed_array_get(array, index, mode);
    if (element == nullptr) return -999;
    int32_t number;
    std::memcpy(&number, element, sizeof number);
    return number;
  }

  WindowedArray* array = nullptr;
};

TEST_F(WindowedArrayTest, CapacityFromBudget) {
  int64_t budget = 100;
  ASSERT_EQ(windowed_array_create(&array, &budget, 24), EXIT_OK);
  EXPECT_EQ(array->capacity, 4);
  EXPECT_EQ(budget, 96);
  EXPECT_EQ(array->count, -1);
  EXPECT_EQ(array->last, -1);
  EXPECT_EQ(array->flags, WA_RESIDENT);
  EXPECT_EQ(array->spill_file, nullptr);
}

TEST_F(WindowedArrayTest, CreateRejectsBadSizes) {
  struct Case {
    const char* name;
    int64_t budget;
    int32_t element_size;
    int32_t expected;
  };
  const Case cases[] = {
      {"empty budget", 0, 24, EXIT_BAD_DATA},
      {"negative budget", -5, 24, EXIT_BAD_DATA},
      {"empty element", 100, 0, EXIT_BAD_DATA},
      {"budget below one element", 23, 24, EXIT_NO_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t budget = c.budget;
    EXPECT_EQ(windowed_array_create(&array, &budget, c.element_size), c.expected);
    EXPECT_EQ(array, nullptr);
  }
  EXPECT_TRUE(host.memory_failure_reports.empty());
}

TEST_F(WindowedArrayTest, CreateReportsAFailedAllocation) {
  host.allocations_before_failure = 0;
  int64_t budget = 96;
  EXPECT_EQ(windowed_array_create(&array, &budget, 24), EXIT_NO_MEMORY);
  EXPECT_EQ(array, nullptr);
  ASSERT_EQ(host.memory_failure_reports.size(), 1u);
  EXPECT_GE(host.memory_failure_reports[0], 96);
}

TEST_F(WindowedArrayTest, FifthAppendSpillsAndCentresTheWindow) {
  create(4, 24);
  append_numbered(4);
  EXPECT_EQ(calls_to("host_util_open"), 0);
  EXPECT_NE(array->flags & WA_RESIDENT, 0);
  void* fifth = windowed_array_append(array, WA_READ | WA_MODIFY);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(calls_to("host_util_open"), 1);
  EXPECT_EQ(array->flags & WA_RESIDENT, 0);
  EXPECT_NE(array->flags & WA_SPILLED, 0);
  EXPECT_EQ(array->first, 2);
  EXPECT_EQ(array->last, 4);
  EXPECT_EQ(array->in_window, 3);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(fifth), static_cast<uint8_t*>(fifth) + 24),
            std::vector<uint8_t>(24, 0));
  EXPECT_EQ(number_at(2), 2);
  EXPECT_EQ(number_at(3), 3);
  EXPECT_EQ(number_at(0), 0);  // read back from the spill file
}

TEST_F(WindowedArrayTest, GetOutsideTheRange) {
  create(4, 8);
  append_numbered(10);
  EXPECT_EQ(windowed_array_get(array, 10, WA_READ), nullptr);
  EXPECT_EQ(windowed_array_get(array, -1, WA_READ), nullptr);
  EXPECT_EQ(windowed_array_get(nullptr, 0, WA_READ), nullptr);
  EXPECT_EQ(number_at(9), 9);
  EXPECT_EQ(number_at(0), 0);
}

// Direct addressing used to check only index -1: a resident array handed out addresses past
// its last element.
TEST_F(WindowedArrayTest, DirectAddressingChecksEveryIndex) {
  create(8, 8);
  append_numbered(3);
  EXPECT_EQ(windowed_array_at(array, -1), nullptr);
  EXPECT_EQ(windowed_array_at(array, 3), nullptr);
  EXPECT_EQ(windowed_array_at(array, 7), nullptr);
  void* element = windowed_array_at(array, 2);
  EXPECT_EQ(element, array->buffer + 2 * 8);
  EXPECT_EQ(array->current, element);
}

// A sequential access to an index other than the one after the window must still land in the
// new window.
TEST_F(WindowedArrayTest, SequentialMissElsewhereCentresTheWindow) {
  create(4, 8);
  append_numbered(30);
  ASSERT_EQ(number_at(0), 0);  // window 0..3
  EXPECT_EQ(number_at(17, WA_SEQUENTIAL | WA_READ), 17);
  EXPECT_LE(array->first, 17);
  EXPECT_GE(array->last, 17);
  EXPECT_EQ(number_at(18, WA_SEQUENTIAL | WA_READ), 18);
}

TEST_F(WindowedArrayTest, SequentialScanReloadsOncePerWindow) {
  create(4, 8);
  append_numbered(20);
  ASSERT_EQ(number_at(0), 0);
  long reads_before = calls_to("host_util_read");
  for (int32_t i = 0; i < 20; ++i) ASSERT_EQ(number_at(i, WA_SEQUENTIAL | WA_READ), i);
  EXPECT_EQ(calls_to("host_util_read") - reads_before, 4);
}

TEST_F(WindowedArrayTest, FillFieldOnAnEmptyArrayWritesAllButTheLastWindow) {
  create(4, 16);
  int32_t value = 77;
  ASSERT_EQ(windowed_array_fill_field(array, 9, &value, 4, 8), EXIT_OK);
  EXPECT_EQ(array->count, 9);
  EXPECT_EQ(calls_to("host_util_write"), 2);  // windows 0..3 and 4..7
  EXPECT_EQ(array->first, 8);
  EXPECT_EQ(array->last, 9);
  EXPECT_NE(array->flags & WA_DIRTY, 0);
  for (int32_t i = 0; i <= 9; ++i) {
    auto* element = static_cast<uint8_t*>(windowed_array_get(array, i, WA_READ));
    ASSERT_NE(element, nullptr);
    int32_t field;
    std::memcpy(&field, element + 8, 4);
    EXPECT_EQ(field, 77) << i;
    EXPECT_EQ(element[0], 0) << i;
  }
}

TEST_F(WindowedArrayTest, FillFieldChecksItsArguments) {
  create(4, 16);
  int32_t value = 1;
  EXPECT_EQ(windowed_array_fill_field(array, 3, &value, 4, 13), EXIT_BAD_DATA);
  ASSERT_EQ(windowed_array_fill_field(array, 3, nullptr, 4, 0), EXIT_OK);  // only sizes
  EXPECT_EQ(array->count, 3);
  EXPECT_EQ(windowed_array_fill_field(array, 5, &value, 4, 0), EXIT_BAD_DATA);  // last != count
  EXPECT_EQ(windowed_array_fill_field(array, 3, &value, 4, 0), EXIT_OK);
}

TEST_F(WindowedArrayTest, CopyFieldAcrossWindowsOfDifferentSizes) {
  create(3, 8);
  append_numbered(11);
  WindowedArray* target = nullptr;
  int64_t budget = 5 * 16;
  ASSERT_EQ(windowed_array_create(&target, &budget, 16), EXIT_OK);
  ASSERT_EQ(windowed_array_fill_field(target, 10, nullptr, 0, 0), EXIT_OK);
  ASSERT_EQ(windowed_array_copy_field(array, target, 4, 0, 12, 10), EXIT_OK);
  for (int32_t i = 0; i <= 10; ++i) {
    auto* element = static_cast<uint8_t*>(windowed_array_get(target, i, WA_READ));
    ASSERT_NE(element, nullptr);
    int32_t copied;
    std::memcpy(&copied, element + 12, 4);
    EXPECT_EQ(copied, i);
  }
  EXPECT_EQ(windowed_array_copy_field(array, target, 4, 0, 13, 10), EXIT_BAD_DATA);
  EXPECT_EQ(windowed_array_copy_field(array, target, 4, 0, 0, 11), EXIT_BAD_DATA);
  EXPECT_EQ(windowed_array_destroy(&target), EXIT_OK);
}

// Growth used to leak every replaced buffer and to grow by a fixed step: it now returns the
// old buffer and at least doubles, so appends cost linear memory and time.
TEST_F(WindowedArrayTest, GrowthStaysInMemoryAndGrowsGeometrically) {
  create(4, 8);
  array->grow_in_memory = 1;
  array->grow_increment = 2;
  long allocations_before = calls_to("host_pool_allocate");
  append_numbered(1000);
  EXPECT_EQ(calls_to("host_util_open"), 0);
  EXPECT_EQ(calls_to("host_util_write"), 0);
  EXPECT_NE(array->flags & WA_RESIDENT, 0);
  EXPECT_GE(array->capacity, 1000);
  EXPECT_LT(array->capacity, 2000);
  long growths = calls_to("host_pool_allocate") - allocations_before;
  EXPECT_LE(growths, 9);
  EXPECT_EQ(calls_to("host_pool_free"), growths - 1);  // every grown buffer but the current one
  for (int32_t i = 0; i < 1000; i += 37) EXPECT_EQ(number_at(i), i);
}

TEST_F(WindowedArrayTest, GrowthFailureLeavesTheArrayAsItWas) {
  create(2, 8);
  array->grow_in_memory = 1;
  array->grow_increment = 2;
  append_numbered(2);
  host.allocations_before_failure = 0;
  EXPECT_EQ(windowed_array_append(array, WA_READ | WA_MODIFY), nullptr);
  EXPECT_EQ(array->count, 1);
  EXPECT_EQ(array->capacity, 2);
  EXPECT_EQ(host.memory_failure_reports.size(), 1u);
  host.allocations_before_failure = -1;
  append_numbered(1);
  EXPECT_EQ(number_at(0), 0);
  EXPECT_EQ(number_at(2), 2);
}

TEST_F(WindowedArrayTest, GrowthModeFillStaysResident) {
  create(4, 8);
  array->grow_in_memory = 1;
  array->grow_increment = 4;
  int32_t value = 5;
  ASSERT_EQ(windowed_array_fill_field(array, 20, &value, 4, 4), EXIT_OK);
  EXPECT_EQ(array->count, 20);
  EXPECT_NE(array->flags & WA_RESIDENT, 0);
  EXPECT_EQ(calls_to("host_util_open"), 0);
}

TEST_F(WindowedArrayTest, FailedWriteBackLeavesTheArrayUnchanged) {
  create(4, 8);
  append_numbered(4);
  host.util_writes_before_failure = 0;
  EXPECT_EQ(windowed_array_append(array, WA_READ | WA_MODIFY), nullptr);
  EXPECT_EQ(array->count, 3);
  EXPECT_NE(array->flags & WA_RESIDENT, 0);
  EXPECT_NE(array->flags & WA_DIRTY, 0);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(number_at(i), i);
  host.util_writes_before_failure = -1;
  append_numbered(1);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(number_at(i), i);
}

TEST_F(WindowedArrayTest, FailedOpenLeavesTheArrayUnchanged) {
  create(2, 8);
  append_numbered(2);
  host.util_open_fails = true;
  EXPECT_EQ(windowed_array_append(array, WA_READ | WA_MODIFY), nullptr);
  EXPECT_EQ(windowed_array_flush(array), EXIT_IO);
  EXPECT_EQ(array->count, 1);
  EXPECT_EQ(number_at(1), 1);
}

TEST_F(WindowedArrayTest, FailedReadIsRetried) {
  create(4, 8);
  append_numbered(12);
  bool fail_reads = true;
  host.hooks.host_util_read = [&](QorUtilFile* file, int64_t offset, void* buffer, int64_t length) {
    if (fail_reads) return -2;
    return qor::svc::host_util_read(file, offset, buffer, length);
  };
  EXPECT_EQ(windowed_array_get(array, 0, WA_READ), nullptr);
  EXPECT_EQ(windowed_array_load(array, 4, 7), EXIT_IO);
  fail_reads = false;
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(number_at(i), i);
}

TEST_F(WindowedArrayTest, FlushAndLoad) {
  create(4, 8);
  append_numbered(3);
  ASSERT_EQ(windowed_array_flush(array), EXIT_OK);
  EXPECT_EQ(array->flags & (WA_RESIDENT | WA_DIRTY), 0);
  EXPECT_NE(array->flags & WA_SPILLED, 0);
  ASSERT_EQ(windowed_array_load(array, 1, 2), EXIT_OK);
  EXPECT_EQ(array->first, 1);
  EXPECT_EQ(array->last, 2);
  EXPECT_EQ(number_at(1), 1);
  EXPECT_EQ(windowed_array_load(array, 0, 3), EXIT_BAD_DATA);  // past count
  EXPECT_EQ(windowed_array_load(array, 2, 1), EXIT_BAD_DATA);
}

TEST_F(WindowedArrayTest, DestroyReportsAFailedCloseAndStillFrees) {
  create(2, 8);
  append_numbered(5);
  host.util_close_fails = true;
  EXPECT_EQ(windowed_array_destroy(&array), EXIT_IO);
  EXPECT_EQ(array, nullptr);
}

// Spill offsets used to be 32-bit: elements past 2 GiB of file landed on earlier ones.
TEST_F(WindowedArrayTest, SpillOffsetsPass2GiB) {
  constexpr int32_t kSize = 64 * 1024;
  constexpr int32_t kElements = 40000;  // 2.6 GB of file
  std::vector<int64_t> write_offsets;
  std::vector<int64_t> read_offsets;
  host.hooks.host_util_write = [&](QorUtilFile*, int64_t offset, const void*, int64_t) {
    write_offsets.push_back(offset);
    return 0;
  };
  host.hooks.host_util_read = [&](QorUtilFile*, int64_t offset, void* buffer, int64_t length) {
    read_offsets.push_back(offset);
    std::memset(buffer, 0, static_cast<size_t>(length));
    return 0;
  };
  create(1, kSize);
  ASSERT_EQ(windowed_array_fill_field(array, kElements - 1, nullptr, 0, 0), EXIT_OK);
  ASSERT_EQ(write_offsets.size(), static_cast<size_t>(kElements - 1));
  EXPECT_EQ(write_offsets.back(), static_cast<int64_t>(kElements - 2) * kSize);
  ASSERT_NE(windowed_array_get(array, 0, WA_READ), nullptr);
  ASSERT_NE(windowed_array_get(array, kElements - 2, WA_READ), nullptr);
  EXPECT_EQ(read_offsets.back(), static_cast<int64_t>(kElements - 2) * kSize);
}

// ---- frames of a large window ----

// Elements of 1 KiB in a window of 64 of them: four frames of 16 elements.
class FramedArrayTest : public WindowedArrayTest {
 protected:
  static constexpr int32_t kSize = 1024;
  void SetUp() override {
    WindowedArrayTest::SetUp();
    create(64, kSize);
    ASSERT_EQ(array->frame_count, 4);
    ASSERT_EQ(array->frame_capacity, 16);
  }
  long file_calls() { return calls_to("host_util_read") + calls_to("host_util_write"); }
};

TEST(WindowFrameCount, SmallWindowsKeepOneWindow) {
  EXPECT_EQ(window_frame_count(4, 24), 1);
  EXPECT_EQ(window_frame_count(2 * WINDOW_FRAME_MIN_BYTES - 1, 1), 1);
  EXPECT_EQ(window_frame_count(2 * WINDOW_FRAME_MIN_BYTES, 1), 2);
  EXPECT_EQ(window_frame_count(1, 4 * WINDOW_FRAME_MIN_BYTES), 1);
  EXPECT_EQ(window_frame_count(3, 4 * WINDOW_FRAME_MIN_BYTES), 3);
  EXPECT_EQ(window_frame_count(int64_t{1} << 30, 504), WINDOW_FRAMES_MAX);
}

// A frame's element count is a power of two (its block is found by a shift), rounded up while
// two frames still fit the window, else down; the frames never hold more than the window.
TEST_F(WindowedArrayTest, FramesHoldAPowerOfTwoElements) {
  struct Case {
    int32_t capacity;
    int32_t element_size;
    int32_t frames;
    int32_t frame_capacity;
  };
  const Case cases[] = {
      {64, 1024, 4, 16},  // already a power of two
      {45, 2048, 2, 16},  // 5 frames of 9 asked: two of 16
      {30, 2048, 3, 8},   // 3 of 10 asked: one of 16 would be a single window, so three of 8
      {3, 65536, 3, 1},   // frames of one element
      {20971, 400, 40, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    create(c.capacity, c.element_size);
    EXPECT_EQ(array->frame_count, c.frames);
    EXPECT_EQ(array->frame_capacity, c.frame_capacity);
    EXPECT_LE(int64_t{array->frame_count} * array->frame_capacity, array->capacity);
    windowed_array_destroy(&array);
  }
}

// A pass that reads one region of a spilled array and changes another used to write the whole
// window back and read it again at every turn; with frames each block is read once.
TEST_F(FramedArrayTest, AlternatingRegionsStayInMemory) {
  append_numbered(256);
  ASSERT_NE(array->flags & WA_FRAMED, 0);
  ASSERT_EQ(number_at(0), 0);
  long before = file_calls();
  for (int32_t i = 0; i < 16; ++i) {
    ASSERT_EQ(number_at(i), i);
    ASSERT_EQ(number_at(192 + i, WA_READ | WA_MODIFY), 192 + i);
    ASSERT_EQ(number_at(96 + i), 96 + i);
  }
  // Blocks 192 and 96 are read once each, two dirty frames written back to make room for them.
  EXPECT_EQ(file_calls() - before, 4);
}

// Appending turns from the last block to an old one and back without writing either again.
TEST_F(FramedArrayTest, AppendsAndLookupsShareTheFrames) {
  append_numbered(100);
  ASSERT_EQ(number_at(5), 5);
  long before = file_calls();
  for (int32_t i = 0; i < 10; ++i) {
    ASSERT_EQ(number_at(5 + i), 5 + i);
    append_numbered(1);
  }
  EXPECT_EQ(file_calls() - before, 0);
  for (int32_t i = 0; i < 110; ++i) ASSERT_EQ(number_at(i), i);
}

// The least recently used frame gives way, and a dirty one is written back first.
TEST_F(FramedArrayTest, LeastRecentlyUsedFrameIsReplaced) {
  append_numbered(160);
  for (int32_t block : {0, 1, 2, 3}) {
    auto* element = static_cast<uint8_t*>(windowed_array_get(array, block * 16, WA_READ | WA_MODIFY));
    ASSERT_NE(element, nullptr);
    element[8] = static_cast<uint8_t>(block + 1);
  }
  ASSERT_EQ(number_at(0), 0);  // block 0 becomes the most recent; block 1 the least
  long writes = calls_to("host_util_write");
  ASSERT_EQ(number_at(80), 80);
  EXPECT_EQ(calls_to("host_util_write") - writes, 1);
  long reads = calls_to("host_util_read");
  EXPECT_EQ(number_at(0), 0);
  EXPECT_EQ(number_at(32), 32);
  EXPECT_EQ(calls_to("host_util_read") - reads, 0);
  EXPECT_EQ(static_cast<uint8_t*>(windowed_array_get(array, 16, WA_READ))[8], 2);  // read back
}

// Flush writes every dirty frame, so a file read from outside holds every change; a load
// forgets the frames, so a replaced file's contents are what the array then holds.
TEST_F(FramedArrayTest, FlushWritesEveryFrameAndLoadForgetsThem) {
  append_numbered(100);
  for (int32_t i : {3, 20, 40, 99}) {
    auto* element = static_cast<uint8_t*>(windowed_array_get(array, i, WA_READ | WA_MODIFY));
    ASSERT_NE(element, nullptr);
    element[8] = 7;
  }
  ASSERT_EQ(windowed_array_flush(array), EXIT_OK);
  EXPECT_EQ(array->flags & WA_DIRTY, 0);
  for (int32_t i : {3, 20, 40, 99}) {
    uint8_t byte = 0;
    ASSERT_EQ(qor::svc::host_util_read(array->spill_file, int64_t{i} * kSize + 8, &byte, 1), 0);
    EXPECT_EQ(byte, 7) << i;
  }
  uint8_t changed = 9;
  ASSERT_EQ(qor::svc::host_util_write(array->spill_file, int64_t{40} * kSize + 8, &changed, 1), 0);
  ASSERT_EQ(windowed_array_load(array, 33, 60), EXIT_OK);
  EXPECT_EQ(array->first, 32);
  EXPECT_EQ(static_cast<uint8_t*>(windowed_array_get(array, 40, WA_READ))[8], 9);
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(number_at(i), i);
}

TEST_F(FramedArrayTest, FailedReadLeavesTheFrameFreeAndIsRetried) {
  append_numbered(100);
  bool fail_reads = true;
  host.hooks.host_util_read = [&](QorUtilFile* file, int64_t offset, void* buffer, int64_t length) {
    if (fail_reads) return -2;
    return qor::svc::host_util_read(file, offset, buffer, length);
  };
  EXPECT_EQ(windowed_array_get(array, 0, WA_READ), nullptr);
  EXPECT_EQ(number_at(99), 99);  // the last block is still in its frame
  fail_reads = false;
  for (int32_t i = 0; i < 100; ++i) ASSERT_EQ(number_at(i), i);
}

// ---- randomised comparison with a plain vector ----

struct ModelRun {
  int32_t capacity;
  bool growth;
  uint32_t seed;
  int32_t element_size = 12;  // with 4096 capacity 16 gives four frames; with 2048, 45 two and 30 three
};

class WindowedArrayModel : public WindowedArrayTest, public ::testing::WithParamInterface<ModelRun> {};

using Element = std::vector<uint8_t>;

Element read_element(WindowedArray* array, int32_t i) {
  auto* p = static_cast<uint8_t*>(windowed_array_get(array, i, WA_READ));
  return p == nullptr ? Element() : Element(p, p + array->element_size);
}

TEST_P(WindowedArrayModel, MatchesAVectorUnderFailures) {
  const ModelRun run = GetParam();
  std::mt19937 random(run.seed);
  auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  const int32_t size = run.element_size;
  create(run.capacity, size);
  array->grow_in_memory = run.growth ? 1 : 0;
  array->grow_increment = 1;
  bool fail_reads = false;
  host.hooks.host_util_read = [&](QorUtilFile* file, int64_t offset, void* buffer, int64_t length) {
    if (fail_reads) return -2;
    return qor::svc::host_util_read(file, offset, buffer, length);
  };
  std::vector<Element> model;
  for (int step = 0; step < 1500; ++step) {
    SCOPED_TRACE(step);
    bool inject = pick(8) == 0;  // one operation in eight meets a failing file
    host.util_writes_before_failure = inject ? 0 : -1;
    fail_reads = inject;
    int32_t count = static_cast<int32_t>(model.size()) - 1;
    int op = pick(7);
    if (op <= 1 || model.empty()) {  // append
      auto* p = static_cast<uint8_t*>(windowed_array_append(array, pick(2) ? WA_SEQUENTIAL | 10 : 10));
      if (p == nullptr) {
        ASSERT_TRUE(inject);
        continue;
      }
      // Whatever the buffer held before (elements moved out, a window read back, a failed
      // read), a new element reads as zero.
      ASSERT_EQ(Element(p, p + size), Element(size, 0));
      Element e(size);
      for (auto& b : e) b = static_cast<uint8_t>(pick(256));
      std::memcpy(p, e.data(), size);
      model.push_back(e);
    } else if (op == 2) {  // get and change
      int32_t i = pick(count + 1);
      auto* p = static_cast<uint8_t*>(windowed_array_get(array, i, WA_READ | WA_MODIFY));
      if (p == nullptr) {
        ASSERT_TRUE(inject);
        continue;
      }
      ASSERT_EQ(Element(p, p + size), model[i]);
      p[pick(size)] ^= 0x5A;
      model[i] = Element(p, p + size);
    } else if (op == 3) {  // fill a field; a failed fill is repeated without failures
      uint8_t value[4] = {static_cast<uint8_t>(pick(256)), 1, 2, 3};
      int32_t offset = pick(size - 3);
      int32_t rc = windowed_array_fill_field(array, count, value, 4, offset);
      if (rc != EXIT_OK) {
        ASSERT_TRUE(inject);
        host.util_writes_before_failure = -1;
        fail_reads = false;
        ASSERT_EQ(windowed_array_fill_field(array, count, value, 4, offset), EXIT_OK);
      }
      for (auto& e : model) std::memcpy(e.data() + offset, value, 4);
    } else if (op == 4) {          // copy a field within the array; the fields must not overlap
      int32_t from = pick(2) * 4;  // for a repeated copy to complete a failed one
      int32_t to = 8;
      if (windowed_array_copy_field(array, array, 4, from, to, count) != EXIT_OK) {
        ASSERT_TRUE(inject);
        host.util_writes_before_failure = -1;
        fail_reads = false;
        ASSERT_EQ(windowed_array_copy_field(array, array, 4, from, to, count), EXIT_OK);
      }
      for (auto& e : model) std::memmove(e.data() + to, e.data() + from, 4);
    } else if (op == 5 && !run.growth) {  // flush
      int32_t rc = windowed_array_flush(array);
      ASSERT_TRUE(rc == EXIT_OK || inject);
    } else if (!run.growth) {  // load a range
      int32_t first = pick(count + 1);
      int32_t last = std::min(count, first + pick(run.capacity));
      int32_t rc = windowed_array_load(array, first, last);
      ASSERT_TRUE(rc == EXIT_OK || inject);
    }
  }
  host.util_writes_before_failure = -1;
  fail_reads = false;
  ASSERT_EQ(array->count + 1, static_cast<int32_t>(model.size()));
  for (int32_t i = 0; i < static_cast<int32_t>(model.size()); ++i) {
    ASSERT_EQ(read_element(array, i), model[i]) << "element " << i;
  }
  if (run.growth) {
    EXPECT_EQ(calls_to("host_util_open"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, WindowedArrayModel,
                         ::testing::Values(ModelRun{1, false, 1}, ModelRun{2, false, 2}, ModelRun{3, false, 3},
                                           ModelRun{5, false, 4}, ModelRun{64, false, 5}, ModelRun{2, true, 6},
                                           ModelRun{16, false, 7, 4096}, ModelRun{16, false, 8, 4096},
                                           ModelRun{45, false, 9, 2048}, ModelRun{30, false, 10, 2048}));

}  // namespace
}  // namespace zep

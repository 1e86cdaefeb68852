// The in-memory sort of family 9: order by a comparison routine, stability, the host's double
// key, argument checks, and safety against a routine that is no consistent order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/runtime/services.h"

namespace qor::svc {
namespace {

// A record larger than its key, so that the sort must move whole records.
struct Item {
  double key;
  int32_t tag;  // order of the item before the sort
  char padding[12];
};

int32_t by_key(const void* a, const void* b) {
  double x = static_cast<const Item*>(a)->key;
  double y = static_cast<const Item*>(b)->key;
  return x < y ? -1 : (y < x ? 1 : 0);
}

// Not an order at all: every answer says "before".
int32_t always_before(const void*, const void*) { return -1; }

std::vector<Item> items(const std::vector<double>& keys) {
  std::vector<Item> out;
  for (size_t i = 0; i < keys.size(); ++i) out.push_back(Item{keys[i], static_cast<int32_t>(i), {}});
  return out;
}

std::vector<int32_t> tags(const std::vector<Item>& sorted) {
  std::vector<int32_t> out;
  for (const Item& i : sorted) out.push_back(i.tag);
  return out;
}

int32_t sort(std::vector<Item>& v, int32_t key, int32_t (*compare)(const void*, const void*)) {
  return host_sort_array(v.data(), sizeof(Item), static_cast<int32_t>(v.size()), key, 0, compare);
}

TEST(SortArray, ComparisonRoutineOrdersAndEqualRecordsKeepTheirOrder) {
  struct Case {
    const char* name;
    std::vector<double> keys;
    std::vector<int32_t> expected_tags;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one", {4}, {0}},
      {"reversed", {3, 2, 1}, {2, 1, 0}},
      {"ties keep input order", {5, 3, 3, 1, 3}, {3, 1, 2, 4, 0}},
      {"odd length, several runs", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> v = items(c.keys);
    ASSERT_EQ(sort(v, 0, by_key), 0);
    EXPECT_EQ(tags(v), c.expected_tags);
  }
}

TEST(SortArray, DoubleKeyPutsMissingValuesLast) {
  const double missing = std::numeric_limits<double>::quiet_NaN();
  std::vector<Item> v = items({2.5, missing, -1.0, 2.5, missing, -1e300});
  ASSERT_EQ(sort(v, -2, nullptr), 0);
  EXPECT_EQ(tags(v), (std::vector<int32_t>{5, 2, 0, 3, 1, 4}));
  EXPECT_TRUE(std::isnan(v[5].key));
}

TEST(SortArray, BadArgumentsAreRefusedAndLeaveTheRecords) {
  std::vector<Item> v = items({2, 1});
  const int32_t size = sizeof(Item);
  EXPECT_EQ(host_sort_array(v.data(), size, -1, 0, 0, by_key), -3);
  EXPECT_EQ(host_sort_array(v.data(), 0, 2, 0, 0, by_key), -3);
  EXPECT_EQ(host_sort_array(v.data(), size, 2, 0, 1, by_key), -3);   // unknown flags
  EXPECT_EQ(host_sort_array(nullptr, size, 2, 0, 0, by_key), -3);    // no records
  EXPECT_EQ(host_sort_array(v.data(), size, 2, 0, 0, nullptr), -3);  // no order
  EXPECT_EQ(host_sort_array(v.data(), 4, 2, -2, 0, nullptr), -3);    // key wider than a record
  EXPECT_EQ(tags(v), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(host_sort_array(nullptr, size, 0, 0, 0, by_key), 0);  // nothing to sort
}

// A routine that is not a consistent order must not make the sort read or write outside the
// records (the sanitizer build watches); the records come back as a reordering of themselves.
TEST(SortArray, InconsistentRoutineGivesSomeOrderOfTheSameRecords) {
  std::vector<double> keys;
  for (int i = 0; i < 37; ++i) keys.push_back(i);
  std::vector<Item> v = items(keys);
  ASSERT_EQ(sort(v, 0, always_before), 0);
  std::vector<int32_t> seen = tags(v);
  std::sort(seen.begin(), seen.end());
  for (int32_t i = 0; i < 37; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

}  // namespace
}  // namespace qor::svc

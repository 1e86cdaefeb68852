// Implements the in-memory sort of family 9: a stable bottom-up merge sort of fixed-size records,
// ordered by the caller's comparison routine or by one of the host's keys.
//
// Invariants:
//  (1) the sort works on an array of record numbers and moves the records only once, at the
//      end, so a failure to get memory leaves the caller's records as they were;
//  (2) every merge reads each run from its start to its end and never beyond, whatever the
//      comparison routine answers: a routine that is not a consistent order gives some order of
//      the same records, never a read or write outside them;
//  (3) of two records that compare equal the earlier one stays first (the merge takes from the
//      left run unless the right one is strictly smaller).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "host/runtime/services.h"

namespace qor::svc {
namespace {

constexpr int32_t kSorted = 0;
constexpr int32_t kNoMemory = -1;
constexpr int32_t kBadArguments = -3;
constexpr int32_t kDoubleKey = -2;  // a double at the start of each record

using CompareFn = int32_t (*)(const void* a, const void* b);

// The host's double key: ascending, missing values (NaN) after every number.
int32_t compare_double_keys(const void* a, const void* b) {
  double x;
  double y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
  return x < y ? -1 : (y < x ? 1 : 0);
}

struct Records {
  const unsigned char* base;
  int64_t size;
  CompareFn compare;

  const void* at(int32_t number) const { return base + number * size; }
  bool before(int32_t right, int32_t left) const { return compare(at(right), at(left)) < 0; }
};

// Merges the sorted runs [from, middle) and [middle, to) of `in` into `out` (invariants 2, 3).
void merge(const Records& records, const int32_t* in, int32_t* out, int32_t from, int32_t middle, int32_t to) {
  int32_t left = from;
  int32_t right = middle;
  for (int32_t k = from; k < to; ++k) {
    bool take_right = right < to && (left >= middle || records.before(in[right], in[left]));
    out[k] = take_right ? in[right++] : in[left++];
  }
}

// Sorts the record numbers 0..count-1; returns the array that holds the result.
std::vector<int32_t>& sort_numbers(const Records& records, std::vector<int32_t>& a, std::vector<int32_t>& b) {
  const int32_t count = static_cast<int32_t>(a.size());
  std::vector<int32_t>* in = &a;
  std::vector<int32_t>* out = &b;
  for (int64_t width = 1; width < count; width *= 2) {
    for (int64_t from = 0; from < count; from += 2 * width) {
      int64_t middle = std::min<int64_t>(from + width, count);
      int64_t to = std::min<int64_t>(from + 2 * width, count);
      merge(records, in->data(), out->data(), static_cast<int32_t>(from), static_cast<int32_t>(middle),
            static_cast<int32_t>(to));
    }
    std::swap(in, out);
  }
  return *in;
}

bool valid(const void* base, int32_t size, int32_t count, int32_t key, int32_t flags, CompareFn compare) {
  if (count < 0 || size < 1 || flags != 0 || (count > 0 && base == nullptr)) return false;
  return compare != nullptr || (key == kDoubleKey && size >= static_cast<int32_t>(sizeof(double)));
}

}  // namespace

int32_t host_sort_array(void* base, int32_t size, int32_t count, int32_t key, int32_t flags, CompareFn compare) {
  if (!valid(base, size, count, key, flags, compare)) return kBadArguments;
  if (count < 2) return kSorted;
  Records records{static_cast<const unsigned char*>(base), size, compare != nullptr ? compare : compare_double_keys};
  try {
    std::vector<int32_t> numbers(static_cast<size_t>(count));
    std::vector<int32_t> scratch(static_cast<size_t>(count));
    std::vector<unsigned char> sorted(static_cast<size_t>(count) * static_cast<size_t>(size));
    std::iota(numbers.begin(), numbers.end(), 0);
    const std::vector<int32_t>& order = sort_numbers(records, numbers, scratch);
    for (int32_t k = 0; k < count; ++k) std::memcpy(&sorted[static_cast<size_t>(k) * size], records.at(order[k]), size);
    std::memcpy(base, sorted.data(), sorted.size());  // invariant (1): the only write to the records
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return kSorted;
}

}  // namespace qor::svc

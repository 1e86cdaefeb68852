// Memory sizes as --memsize and OPTIONS MEMSIZE= take them.
#include "host/runtime/session.h"

#include <gtest/gtest.h>

namespace qor::runtime {
namespace {

// A count may carry one suffix, K, M or G in either case, meaning 2^10, 2^20 or 2^30, so "512K" is
// 524288. Zero, empty, negative, unknown or two-letter suffixes, and values past int64 (9999999999
// × 2^30 is about 1.07e19) are all refused.
TEST(Session, ParsesMemorySizes) {
  struct Case {
    const char* text;
    bool ok;
    int64_t bytes;
  } cases[] = {
      {"65536", true, 65536},
      {"512K", true, 512 << 10},
      {"64m", true, int64_t{64} << 20},
      {"2G", true, int64_t{2} << 30},
      {"0", false, 0},
      {"", false, 0},
      {"12X", false, 0},
      {"1KB", false, 0},
      {"-5", false, 0},
      {"99999999999999999999", false, 0},
      {"9999999999G", false, 0},
  };
  for (const Case& c : cases) {
    int64_t bytes = 0;
    EXPECT_EQ(parse_memory_size(c.text, &bytes), c.ok) << c.text;
    // `bytes` is compared only on success.
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

}  // namespace
}  // namespace qor::runtime

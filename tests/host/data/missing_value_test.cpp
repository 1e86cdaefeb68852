// Tests the encoding of missing values: bit patterns, codes, and what counts as missing.
#include "host/data/missing_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace qor::data {
namespace {

TEST(MissingValue, StandardMissingHasTheHostBitPattern) {
  EXPECT_EQ(std::bit_cast<uint64_t>(missing_value()), kStandardMissingBits);
  EXPECT_EQ(missing_code(missing_value()), '.');
}

TEST(MissingValue, EveryCodeRoundTripsAndIsMissing) {
  std::string codes = "._";
  for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
  for (char c : codes) {
    SCOPED_TRACE(c);
    double v = missing_value(c);
    EXPECT_TRUE(is_missing(v));
    EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(missing_code(v), c);
    EXPECT_EQ(stored_missing_code(v), c);
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(missing_value('A')), 0xFFFFBE0000000000ull);
  EXPECT_EQ(std::bit_cast<uint64_t>(missing_value('_')), 0xFFFFA00000000000ull);
}

TEST(MissingValue, AnyAllOnesExponentIsMissingAndForeignOnesStoreAsStandard) {
  EXPECT_TRUE(is_missing(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(is_missing(-std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(stored_missing_code(std::numeric_limits<double>::infinity()), '.');
  EXPECT_EQ(stored_missing_code(std::numeric_limits<double>::quiet_NaN()), '.');
  EXPECT_FALSE(is_missing(DBL_MAX));
  EXPECT_FALSE(is_missing(-DBL_MAX));
  EXPECT_FALSE(is_missing(std::numeric_limits<double>::denorm_min()));
  EXPECT_FALSE(is_missing(0.0));
}

}  // namespace
}  // namespace qor::data

// The value with the fewest decimals within a tolerance: computed values with the rounding of
// binary fractions in their last digits come back as the decimals they stand for, values with no
// shorter decimal that near stay, and missing values and tolerances of none are left alone.
#include "base/short_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/missing_value.h"

namespace zep::test {
namespace {

TEST(ShortDecimal, NoiseComesBackToTheDecimal) {
  struct Case {
    double value, tolerance, expected;
  };
  const Case cases[] = {
      {2.3199999999999514, 1.8e-7, 2.32},            // minutes of a delay
      {28939.199999999997, 1.1e-5, 28939.2},         // a time of day in seconds
      {2119507339.1999998, 1.1e-5, 2119507339.2},    // a datetime a hair below its tenth
      {1.8000000000029104, 1.1e-5, 1.8},             // a float in seconds
      {33.00000000000468, 2e-9, 33.0},               // whole
      {-1.2405303030295505, 3.7e-10, -1.240530303},  // a repeating fraction: its places
      {0.63458, 1e-5, 0.63458},                      // no shorter decimal within 1e-5
      {-1e-12, 1e-10, 0.0},                          // no minus zero
      {1e300, 1e-5, 1e300},                          // beyond whole numbers: as it is
  };
  for (const Case& k : cases)
    EXPECT_EQ(short_decimal_within(k.value, k.tolerance), k.expected) << k.value << " within " << k.tolerance;
  EXPECT_FALSE(std::signbit(short_decimal_within(-1e-12, 1e-10)));
}

TEST(ShortDecimal, WithinTheTolerance) {
  for (double value : {0.1 + 0.2, 2.0 / 3.0, 1234.5678901234, -98.7654321}) {
    for (double tolerance : {1e-3, 1e-7, 1e-11}) {
      double shorter = short_decimal_within(value, tolerance);
      EXPECT_LE(std::fabs(shorter - value), tolerance) << value << " within " << tolerance;
    }
  }
}

TEST(ShortDecimal, ProductsLoseTheRoundingOfTheirOperation) {
  struct Case {
    double value, expected;
  };
  const Case cases[] = {
      {3 * 0.1, 0.3},                 // 0.30000000000000004
      {0.3 / 0.1, 3.0},               // 2.9999999999999996
      {0.7 / 0.1, 7.0},               // 6.999999999999999
      {7 * 0.1, 0.7},                 // 0.7000000000000001
      {0.1 + 0.2, 0.3},               // 0.30000000000000004
      {-3 * 0.1, -0.3},               //
      {1 / 0.3, 1 / 0.3},             // no shorter decimal within a few units in the last place
      {2.0 / 3.0, 2.0 / 3.0},         //
      {0.0, 0.0},                     //
      {123456.789 * 10, 1234567.89},  //
  };
  for (const Case& k : cases) EXPECT_EQ(short_decimal_of_product(k.value), k.expected) << k.value;
  EXPECT_TRUE(is_missing(short_decimal_of_product(MISSING_VALUE)));
}

TEST(ShortDecimal, MissingOrNoToleranceGivesTheValueBack) {
  EXPECT_TRUE(is_missing(short_decimal_within(MISSING_VALUE, 1e-5)));
  EXPECT_EQ(short_decimal_within(0.1 + 0.2, 0.0), 0.1 + 0.2);
  EXPECT_EQ(short_decimal_within(0.1 + 0.2, -1.0), 0.1 + 0.2);
  EXPECT_EQ(short_decimal_within(std::numeric_limits<double>::infinity(), 1.0),
            std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace zep::test

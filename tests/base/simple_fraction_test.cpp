// The fraction with a small denominator within a tolerance: amounts measured between instants
// that lie at shares of a second come back as the fractions they are; values near no fraction
// simple enough to be more than chance, missing values and tolerances of none give none.
#include "base/simple_fraction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/missing_value.h"

namespace zep::test {
namespace {

TEST(SimpleFraction, NoiseComesBackToTheFraction) {
  struct Case {
    double value, tolerance, expected;
  };
  const Case cases[] = {
      {-1.2405303030295505, 3.7e-10, -655.0 / 528.0},  // 35727 3/11 seconds of 8-hour days
      {-1.3567493112942186, 2.7e-10, -985.0 / 726.0},  // of 11-hour days
      {33.00000000000468, 2e-9, 33.0},                 // a percentage
      {0.008333333333, 1.8e-7, 1.0 / 120.0},           // half a second in minutes
      {2.3199999999999514, 1.8e-7, 58.0 / 25.0},       // a decimal is a fraction too
      {-1e-12, 1e-10, 0.0},                            // no minus zero
  };
  for (const Case& k : cases) {
    double fraction = 0.0;
    ASSERT_TRUE(simple_fraction_within(k.value, k.tolerance, &fraction)) << k.value;
    EXPECT_EQ(fraction, k.expected) << k.value << " within " << k.tolerance;
    EXPECT_FALSE(std::signbit(fraction) && fraction == 0.0);
  }
}

TEST(SimpleFraction, NoneWhereOnlyChanceWouldGiveOne) {
  struct Case {
    double value, tolerance;
  };
  const Case cases[] = {
      {0.63458, 1e-5},          // 31729/50000: the near fractions are chance
      {std::sqrt(2.0), 1e-12},  // no fraction at all
      {1.0 / 7919.0, 1e-9},     // a fraction, but too fine for the tolerance
      {MISSING_VALUE, 1e-5},    // missing
      {0.5, 0.0},               // no tolerance
  };
  for (const Case& k : cases) {
    double fraction = -7.0;
    EXPECT_FALSE(simple_fraction_within(k.value, k.tolerance, &fraction)) << k.value << " within " << k.tolerance;
    EXPECT_EQ(fraction, -7.0);
  }
}

}  // namespace
}  // namespace zep::test

// The value before its factor: durations read with INTPER= come back as the decimals the data
// gave, every value returned times the factor is the kept value again, and missing values and a
// factor of 1 give the plain quotient.
#include "base/unscaled_value.h"

#include <gtest/gtest.h>

#include "base/missing_value.h"

namespace zep::test {
namespace {

TEST(UnscaledValue, TheDataValueComesBack) {
  struct Case {
    double written, factor;
  };
  const Case cases[] = {
      {0.1, 0.1}, {0.2, 0.1},       {0.3, 0.1}, {2.5, 0.1},  {0.1, 0.25}, {0.3, 0.25}, {0.7, 0.3},
      {1.1, 0.1}, {1.0 / 3.0, 0.1}, {0.1, 3.0}, {12.3, 0.7}, {-0.3, 0.1}, {1e-5, 0.1}, {123456.789, 0.1},
  };
  for (const Case& k : cases) {
    double kept = k.written * k.factor;
    double back = unscaled_value(kept, k.factor);
    EXPECT_EQ(back, k.written) << k.written << " times " << k.factor;
    EXPECT_EQ(back * k.factor, kept) << k.written << " times " << k.factor;
  }
}

TEST(UnscaledValue, PlainQuotients) {
  EXPECT_EQ(unscaled_value(7.0, 2.0), 3.5);
  EXPECT_EQ(unscaled_value(0.1 + 0.2, 1.0), 0.1 + 0.2);
  EXPECT_TRUE(is_missing(unscaled_value(MISSING_VALUE, 0.1)));
}

}  // namespace
}  // namespace zep::test

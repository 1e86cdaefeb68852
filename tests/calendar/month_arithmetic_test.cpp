// Tests of month, quarter and year arithmetic through the host's date services. Steps and
// durations are not inverse to each other, so there is no round-trip test.
#include "calendar/month_arithmetic.h"

#include <gtest/gtest.h>

#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/interval_code.h"
#include "qor/host_calls.h"
#include "tests/support/fake_host.h"

namespace zep {
namespace {

class MonthArithmetic : public ::testing::Test {
 protected:
  double date(int year, int month, int day) { return host_date_make(month, day, year); }
  qor::test::FakeHost host;
};

TEST_F(MonthArithmetic, Durations) {
  struct Case {
    int32_t code;
    double a, b, expected;
  };
  const Case cases[] = {
      {INTERVAL_MONTH, date(2027, 1, 31), date(2027, 2, 28), 1.0},  // both days count as 30
      {INTERVAL_MONTH, date(2027, 1, 31), date(2027, 3, 1), 2 + (1 - 30) / 30.0},
      {INTERVAL_MONTH, date(2028, 2, 29), date(2028, 1, 15), -(1 + 15 / 30.0)},
      {INTERVAL_QTR, date(2027, 1, 1), date(2028, 4, 11), 4 + 3 / 3.0 + 10 / 91.0},
      {INTERVAL_YEAR, date(2026, 6, 1), date(2027, 9, 2), 1 + 3 / 12.0 + 1 / 365.0},
      {INTERVAL_MONTH, date(1959, 12, 1), date(1960, 1, 1), 1.0},  // across the epoch
      {INTERVAL_DTMONTH, date(2027, 1, 31) * 86400 + 3600, date(2027, 2, 28) * 86400, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(calendar_duration(c.code, c.a, c.b, nullptr), c.expected) << c.code << " " << c.a;
}

TEST_F(MonthArithmetic, Steps) {
  struct Case {
    int32_t code;
    double a, d, expected;
  };
  const Case cases[] = {
      {INTERVAL_MONTH, date(2027, 1, 31), 1, date(2027, 3, 1)},  // no February 31
      {INTERVAL_MONTH, date(2028, 1, 31), 1, date(2028, 3, 1)},  // nor 30 in a leap year
      {INTERVAL_MONTH, date(2027, 1, 15), 1, date(2027, 2, 15)},
      {INTERVAL_MONTH, date(2027, 1, 15), -2, date(2026, 11, 15)},
      {INTERVAL_MONTH, date(2027, 2, 1), 0.5, date(2027, 2, 15)},       // half of February
      {INTERVAL_MONTH, date(2027, 1, 31), 1.5, date(2027, 3, 1) + 14},  // the half is of February
      {INTERVAL_QTR, date(2027, 11, 30), 1, date(2028, 3, 1)},
      {INTERVAL_YEAR, date(2028, 2, 29), 1, date(2029, 3, 1)},
      {INTERVAL_MONTH, date(2027, 5, 5), 1e-7, date(2027, 5, 5)},  // within the tolerance
      {INTERVAL_DTMONTH, date(2027, 1, 15) * 86400 + 7200, 1, date(2027, 2, 15) * 86400 + 7200},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(calendar_add(c.code, c.a, c.d, nullptr, CALENDAR_START), c.expected) << c.code << " " << c.a;
}

TEST_F(MonthArithmetic, OutsideTheHostDatesIsMissing) {
  EXPECT_TRUE(is_missing(month_add(INTERVAL_YEAR, date(19999, 6, 1), 1)));
  EXPECT_TRUE(is_missing(month_duration(INTERVAL_MONTH, -200000, 0)));
  EXPECT_TRUE(is_missing(month_add(INTERVAL_MONTH, MISSING_VALUE, 1)));
  EXPECT_TRUE(is_missing(month_add(INTERVAL_DAY, 0, 1)));
}

}  // namespace
}  // namespace zep

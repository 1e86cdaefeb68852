// Tests the rules of written values: snapping near whole units, amounts as they are read and
// the missing-value guards.
#include "output/written_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "base/missing_value.h"
#include "input/project_context.h"

namespace zep {
namespace {

constexpr double kTol = TIME_TOLERANCE;

TEST(WrittenValues, SnappingNearWholeUnits) {
  struct Case {
    double value;
    double time;    // snap_time_value
    double float_;  // snap_float
  } cases[] = {
      {4.9999999, 5, 5},               // just below: whole
      {5.000005, 5, 5},                // just above: whole
      {5.000015, 5.000015, 5.000015},  // more than a tolerance above: kept
      {4.99998, 4.99998, 4.99998},     // more than a tolerance below: kept
      {0.000001, 0, 0},                // snaps to 0
      {-0.000005, 0, 0},
      {-0.00002, -0.00002, -0.00002},
      {-3.0000001, -3, -3},
      {DBL_MAX, DBL_MAX, DBL_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(snap_time_value(c.value, kTol), c.time);
    EXPECT_EQ(snap_float(c.value, kTol), c.float_);
  }
  EXPECT_FALSE(std::signbit(snap_float(-0.000005, kTol)));
}

// What a person reads of an amount is the amount, not the rounding of the sums behind it.
TEST(WrittenValues, AmountsShowWithoutAccumulationNoise) {
  struct Case {
    double value;
    double shown;
  } cases[] = {
      {0.1 + 0.2, 0.3},
      {0.3 - (0.1 + 0.2), 0},
      {1.0 / 3.0, 0.333333333},
      {2.5, 2.5},
      {-7.25, -7.25},
      {10000000.1 + 0.2, 10000000.3},  // fewer decimals where nine do not fit a double
      {1e20, 1e20},
      {DBL_MAX, DBL_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(settle_amount(c.value), c.shown);
  }
  EXPECT_FALSE(std::signbit(settle_amount(0.3 - (0.1 + 0.2))));
  EXPECT_EQ(std::bit_cast<uint64_t>(settle_amount(MISSING_VALUE)), MISSING_VALUE_BITS);
}

// A time of a run counted in seconds between whole seconds is written as the decimals of a
// second it stands for; times within a tolerance of a whole second, and missing ones, never move.
TEST(WrittenValues, TimesBetweenSecondsShowTheirDecimals) {
  struct Case {
    double value;
    double written;
  } cases[] = {
      {28939.199999999997, 28939.2},           // a split of part minutes on a clock
      {2119507339.1999998, 2119507339.2},      // the same on datetimes
      {28804.190000000002, 28804.19},          // an inclusive finish a hundredth before the end
      {2119803926.2727273, 2119803926.27273},  // 3/11 of a second: to the tolerance
      {28800.000001, 28800.000001},            // within a tolerance of a whole second: as it is
      {28800.0, 28800.0},
      {DBL_MAX, DBL_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(second_time_written(c.value, kTol), c.written);
    EXPECT_LE(std::fabs(second_time_written(c.value, kTol) - c.value), kTol);
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(second_time_written(MISSING_VALUE, kTol)), MISSING_VALUE_BITS);
}

// A date of a run counted in days written as a date holds its part of a day as the reader of a
// date column adds the text's seconds to its day, so that it is written as the whole second.
TEST(WrittenValues, PartDayDatesHoldWholeSeconds) {
  constexpr double kMonth = 365.0 / 12;
  constexpr double kDay = 24531;  // 1 March 2027
  struct Case {
    const char* what;
    double days;
    double written;
  } cases[] = {
      {"17:00 reached by three sums", kDay + 3 * kMonth + 2.5 * kMonth + kMonth, 24728 + 61200 / 86400.0},
      {"17:00 as it is read", 24728 + 61200 / 86400.0, 24728 + 61200 / 86400.0},
      {"06:00, exact in binary", kDay + 0.25, kDay + 0.25},
      {"a whole day", kDay, kDay},
      {"a hair before midnight", kDay + 1 - 1e-11, kDay + 1},
      {"a hair after midnight", kDay + 1e-11, kDay},
      {"half a second: kept", kDay + 0.5 / 86400, kDay + 0.5 / 86400},
      {"before 1960", -1000 + 3 * kMonth + 2.5 * kMonth + kMonth, -803 + 61200 / 86400.0},
      {"no bound", DBL_MAX, DBL_MAX},
      {"no bound below", -DBL_MAX, -DBL_MAX},
      {"a whole day before 1960", -1000, -1000},
      {"minus zero: written as zero", -0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::bit_cast<uint64_t>(day_date_in_whole_seconds(c.days, kTol)), std::bit_cast<uint64_t>(c.written));
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(day_date_in_whole_seconds(MISSING_VALUE, kTol)), MISSING_VALUE_BITS);
}

// Whole days take a shorter way; the rule is the same for every tolerance, also for those
// under which the zero seconds of a whole day snap to a second.
TEST(WrittenValues, WholeDayDatesFollowTheRuleForAnyTolerance) {
  constexpr double kDay = 24531;
  struct Case {
    const char* what;
    double tol;
    double days;
    double written;
  } cases[] = {
      {"no tolerance", 0, kDay, kDay},
      {"no tolerance, minus zero", 0, -0.0, 0.0},
      {"a tolerance of a second", 1, kDay, kDay + 1 / 86400.0},
      {"a tolerance of a second, part of a day", 1, kDay + 0.25, kDay + 21601 / 86400.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::bit_cast<uint64_t>(day_date_in_whole_seconds(c.days, c.tol)), std::bit_cast<uint64_t>(c.written));
  }
}

// A float of a run in days written with datetimes: whole seconds within the tolerance come out
// as a run in seconds divides them; a span between whole seconds, already written as the
// fraction it stands for, keeps every bit (2/33 of a day once came back a bit off).
TEST(WrittenValues, DaySpansAsWholeSeconds) {
  struct Case {
    const char* what;
    double days;
    double written;
  } cases[] = {
      {"a tenth of a day through sums", 0.1 + 0.2 - 0.2, 8640 / 86400.0},
      {"whole days", -3, -3},
      {"2/33 of a day", -2.0 / 33, -2.0 / 33},
      {"a half second", 0.5 / 86400, 0.5 / 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::bit_cast<uint64_t>(day_span_in_whole_seconds(c.days, kTol)), std::bit_cast<uint64_t>(c.written));
  }
  EXPECT_EQ(std::bit_cast<uint64_t>(day_span_in_whole_seconds(MISSING_VALUE, kTol)), MISSING_VALUE_BITS);
}

TEST(WrittenValues, MissingValuesStayMissing) {
  EXPECT_TRUE(is_missing(snap_time_value(MISSING_VALUE, kTol)));
  EXPECT_TRUE(is_missing(snap_float(MISSING_VALUE, kTol)));
  double shifted = shifted_unless_missing(MISSING_VALUE, 1);
  EXPECT_EQ(std::bit_cast<uint64_t>(shifted), MISSING_VALUE_BITS);
  EXPECT_EQ(std::bit_cast<uint64_t>(scaled_unless_missing(MISSING_VALUE, 86400)), MISSING_VALUE_BITS);
  EXPECT_EQ(shifted_unless_missing(11, 1), 10);
  EXPECT_EQ(scaled_unless_missing(11, 86400), 950400);
}

}  // namespace
}  // namespace zep

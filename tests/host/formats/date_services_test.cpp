// Tests the date services: split and make across leap years and before the epoch, the range
// limits, normalisation, and the local clock.
#include "host/formats/date_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "host/data/missing_value.h"

namespace qor::formats {
namespace {

struct DayCase {
  int year;
  int month;
  int day;
  // A missing value here marks a date that date_make must refuse.
  double day_number;  // a missing value: no such date
};

// date_make takes month, day and year in that order. For example, 1 March 1960 is 31 + 29 = 60
// days after day 0 because 1960 has a 29 February. The valid range runs from 1582-01-01 to
// 19999-12-31.
TEST(DateServices, MakeAndSplit) {
  const double none = data::missing_value();
  const DayCase cases[] = {
      {1960, 1, 1, 0},       {1959, 12, 31, -1},       {1960, 3, 1, 60},  // 1960 is a leap year
      {1900, 2, 28, -21856}, {1900, 3, 1, -21855},                        // 1900 has no 29 February
      {1900, 2, 29, none},   {2000, 2, 29, 14669},                        // 2000 has one
      {2000, 3, 1, 14670},   {2024, 2, 29, 23435},     {2023, 2, 29, none},
      {2027, 3, 1, 24531},   {1582, 1, 1, -138061},     // first day of the range
      {1581, 12, 31, none},  {19999, 12, 31, 6588974},  // last day of the range
      {20000, 1, 1, none},   {2027, 13, 1, none},       // months are not carried
      {2027, 0, 1, none},    {2027, 4, 31, none},      {2027, 4, 0, none},
  };
  for (const DayCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    double made = date_make(c.month, c.day, c.year);
    // For a date that does not exist, only the missing result is checked, since there is no day
    // number to split.
    if (data::is_missing(c.day_number)) {
      EXPECT_TRUE(data::is_missing(made));
      continue;
    }
    EXPECT_EQ(made, c.day_number);
    // Every valid day number must split back into the exact year, month and day it was made from.
    std::optional<CivilDate> split = date_split(c.day_number);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->year, c.year);
    EXPECT_EQ(split->month, c.month);
    EXPECT_EQ(split->day, c.day);
  }
}

// date_split takes the day that contains the value: -0.5 falls in day -1 (31 December 1959), and
// 24531.99 falls in day 24531 (1 March 2027).
TEST(DateServices, SplitTakesTheDayThatHoldsTheValue) {
  std::optional<CivilDate> d = date_split(-0.5);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->year, 1959);
  EXPECT_EQ(d->day, 31);
  d = date_split(24531.99);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->day, 1);
  EXPECT_FALSE(date_split(data::missing_value()).has_value());
  EXPECT_FALSE(date_split(data::missing_value('B')).has_value());
  // Missing values of any kind, values past kLastDay or before kFirstDay, and huge values give no
  // date at all.
  EXPECT_FALSE(date_split(static_cast<double>(kLastDay) + 1).has_value());
  EXPECT_FALSE(date_split(static_cast<double>(kFirstDay) - 0.5).has_value());
  EXPECT_FALSE(date_split(1e300).has_value());
}

TEST(DateServices, SplitMakeRoundTripOverFourCenturies) {
  // 73000 days is about 200 years on each side of 1960, so the loop crosses 1800, 1900 and 2100,
  // which have no 29 February, and 2000, which has one.
  for (int64_t n = -73000; n <= 73000; n += 7) {
    std::optional<CivilDate> d = date_split(static_cast<double>(n));
    ASSERT_TRUE(d.has_value());
    ASSERT_EQ(date_make(d->month, d->day, d->year), static_cast<double>(n)) << n;
  }
}

// Normalising rounds down to a whole day, so -0.25 becomes -1 and not 0; a value past the last day
// of the range gives a missing value.
TEST(DateServices, Normalize) {
  EXPECT_EQ(date_normalize(24531.7), 24531);
  EXPECT_EQ(date_normalize(-0.25), -1);
  EXPECT_EQ(date_normalize(5), 5);
  EXPECT_TRUE(data::is_missing(date_normalize(data::missing_value())));
  EXPECT_TRUE(data::is_missing(date_normalize(1e12)));
}

// Sets TZ for one test and restores it.
class TimeZone {
 public:
  // The old TZ is saved before it is overwritten, so the destructor can put it back or unset it if
  // it was never set; tzset makes the C library reread the variable.
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_old_ = false;
  std::string old_;
};

TEST(DateServices, ClockUsesLocalTime) {
  // From 1960 to 1970 there are ten years of 365 days plus the leap days of 1960, 1964 and 1968,
  // which gives 3653 days.
  const double unix_epoch = 3653.0 * 86400;  // 1970-01-01 in our seconds
  {
    TimeZone utc("UTC0");
    EXPECT_EQ(datetime_from_unix_local(0), unix_epoch);
    EXPECT_EQ(datetime_from_unix_local(86399), unix_epoch + 86399);
    EXPECT_EQ(datetime_from_unix_local(-1), unix_epoch - 1);
  }
  {
    // In a POSIX TZ string the offset sign is reversed, so -2 places local time two hours ahead,
    // and Unix time 0 reads as 02:00 local, which is +7200 seconds.
    TimeZone east("XYZ-2");  // two hours ahead of UTC
    EXPECT_EQ(datetime_from_unix_local(0), unix_epoch + 7200);
  }
}

TEST(DateServices, TodayAgreesWithNow) {
  double now = datetime_now();
  double today = date_today();
  EXPECT_EQ(now, std::floor(now));
  // The one-day tolerance allows for the two calls falling on either side of midnight.
  EXPECT_LE(std::fabs(today - std::floor(now / 86400)), 1);
  EXPECT_GT(today, date_make(1, 1, 2020));
}

}  // namespace
}  // namespace qor::formats

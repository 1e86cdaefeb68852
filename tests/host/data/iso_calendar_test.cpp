// Tests the calendar of ISO cell texts against the host's calendar, on every day that an ISO
// cell can show.
#include "host/data/iso_calendar.h"

#include <gtest/gtest.h>

#include "host/formats/civil_date.h"

namespace qor::data {
namespace {

TEST(IsoCalendar, RangeIsYearsZeroToNineThousandNineHundredNinetyNine) {
  EXPECT_EQ(kFirstIsoDay, formats::days_from_civil(0, 1, 1));
  EXPECT_EQ(kLastIsoDay, formats::days_from_civil(9999, 12, 31));
}

// Every day of the range, both ways: a slip at an era, century or leap boundary shows here.
TEST(IsoCalendar, AgreesWithTheHostCalendarOnEveryDay) {
  for (int64_t day = kFirstIsoDay; day <= kLastIsoDay; ++day) {
    const formats::CivilDate expected = formats::civil_from_days(day);
    const formats::CivilDate d = iso_civil_from_days(day);
    ASSERT_TRUE(d.year == expected.year && d.month == expected.month && d.day == expected.day)
        << "day " << day << ": " << d.year << "-" << d.month << "-" << d.day;
    ASSERT_EQ(iso_days_from_civil(d.year, d.month, d.day), day);
  }
}

TEST(IsoCalendar, ValidDatesAreThoseOfTheHostCalendar) {
  const int years[] = {0, 1, 4, 100, 400, 1900, 1960, 2000, 2027, 2028, 2100, 9996, 9999};
  for (int year : years) {
    for (int month = 0; month <= 13; ++month) {
      for (int day = 0; day <= 32; ++day) {
        ASSERT_EQ(iso_date_valid(year, month, day), formats::civil_date_valid(year, month, day))
            << year << "-" << month << "-" << day;
      }
    }
  }
}

}  // namespace
}  // namespace qor::data

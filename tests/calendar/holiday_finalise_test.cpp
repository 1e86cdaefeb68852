// Tests of the holiday finalisation: snapping, durations in work time, sorting, merging, the
// accumulated work, CALTEST, and calendars built in days for a run in seconds.
#include "calendar/holiday_finalise.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "qor/host_calls.h"
#include "tests/calendar/test_calendar.h"
#include "tests/support/fake_host.h"

namespace zep::test {
namespace {

constexpr double kHour = 3600;

// One calendar (DEFAULT, Monday to Friday in day units) read with the holidays given as
// (start, end or missing, duration) in days; the durations list lives in the calendar pool as
// the reader leaves it.
class HolidayFinalise : public ::testing::Test {
 protected:
  struct Raw {
    double start;
    double end;       // missing when only the duration is known
    double duration;  // interval units; missing when the end is known
    const char* name;
  };

  void SetUp() override {
    calendar_ = monday_to_friday_days();
    for (int d = 0; d < 7; ++d)
      if (calendar_->definition.days[d]->period_count > 0) calendar_->definition.days[d] = &fullday_;
    context_.pool = host_pool_create(0, 1024, 2);
    context_.calendars_on = 1;
    context_.holiday_var_count = 1;
    context_.interval_code = INTERVAL_DAY;
    context_.unit_kind = TIME_UNIT_DAYS;
    context_.unit_length = 1.0;
    context_.holiday_unit_kind = 1;
    context_.calendar_unit_kind = TIME_UNIT_DAYS;
    context_.fullday_pattern = &fullday_;
    context_.workday_pattern = &workday_;
    context_.off_pattern = &off_;
    entry_.definition = &calendar_->definition;
    context_.calendar_list = &entry_;
    context_.calendar_count = 1;
  }
  void TearDown() override { host_pool_destroy(context_.pool); }

  void read(const std::vector<Raw>& raw) {
    auto* lists = static_cast<HolidayDurations*>(host_pool_allocate(context_.pool, sizeof(HolidayDurations), 0x1000));
    lists->values =
        static_cast<double*>(host_pool_allocate(context_.pool, 8 * static_cast<int64_t>(raw.size() + 1), 0));
    lists->capacity = static_cast<int32_t>(raw.size());
    context_.holiday_durations = lists;
    context_.holiday_durations_size = 1;
    calendar_->holidays.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      calendar_->holidays.push_back({raw[i].start, raw[i].end, 0, const_cast<char*>(raw[i].name)});
      lists->values[i] = raw[i].duration;
    }
    calendar_->definition.holidays = calendar_->holidays.data();
    calendar_->definition.holiday_count = static_cast<int32_t>(raw.size());
  }

  const HolidayEntry& holiday(int i) const { return calendar_->definition.holidays[i]; }
  int count() const { return calendar_->definition.holiday_count; }

  qor::test::FakeHost host_;
  std::unique_ptr<TestCalendar> calendar_;
  double workday_periods_[2] = {9 * kHour, 17 * kHour};
  double fullday_periods_[2] = {0, 86400};
  DayPattern workday_{8 * kHour, 1, workday_periods_};
  DayPattern fullday_{1.0, 1, fullday_periods_};
  DayPattern off_{0, 0, nullptr};
  CalendarEntry entry_{};
  CalendarContext context_{};
};

// Day 7 is a Friday: two work days from it are Friday and Monday, so the holiday ends on
// Tuesday, day 11, after the weekend.
TEST_F(HolidayFinalise, DurationCountsWorkDaysFromAFriday) {
  read({{7, MISSING_VALUE, 2, nullptr}});
  EXPECT_EQ(holiday_finalise(&context_), 0);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(holiday(0).start, 7);
  EXPECT_EQ(holiday(0).end, 11);
  EXPECT_EQ(context_.holiday_durations, nullptr);  // released
}

TEST_F(HolidayFinalise, DurationsFollowTheUnitLength) {
  context_.unit_length = 5.0;  // one duration unit is a work week
  read({{10, MISSING_VALUE, 1, nullptr}});
  holiday_finalise(&context_);
  EXPECT_EQ(holiday(0).end, 17);
}

TEST_F(HolidayFinalise, TouchingHolidaysMergeUnlessCaltest) {
  read({{10, 12, MISSING_VALUE, "A"}, {12, 14, MISSING_VALUE, "B"}});
  holiday_finalise(&context_);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(holiday(0).end, 14);

  context_.mode = 2;
  read({{10, 12, MISSING_VALUE, "A"}, {12, 14, MISSING_VALUE, "B"}});
  holiday_finalise(&context_);
  ASSERT_EQ(count(), 2);
  EXPECT_EQ(holiday(1).start, 12);
  EXPECT_EQ(holiday(1).accumulated_work, 0);
}

TEST_F(HolidayFinalise, SortedMergedAndAccumulated) {
  read({{24, 25, MISSING_VALUE, "late"},
        {10, 11, MISSING_VALUE, "first"},
        {12, 13, MISSING_VALUE, "mid"},
        {10, 11, MISSING_VALUE, "duplicate"},
        {11, 12, MISSING_VALUE, "touching"}});
  holiday_finalise(&context_);
  ASSERT_EQ(count(), 2);
  EXPECT_EQ(holiday(0).start, 8);  // Monday's start is the end of Friday
  EXPECT_EQ(holiday(0).end, 13);
  EXPECT_STREQ(holiday(0).name, "first");  // a merged run keeps the first one's name
  EXPECT_EQ(holiday(0).accumulated_work, 0);
  EXPECT_EQ(holiday(1).start, 22);
  EXPECT_EQ(holiday(1).accumulated_work, 7);  // Thursday 13 to Friday 21 less the weekend
}

TEST_F(HolidayFinalise, StartsMoveBackAndEndsForwardOverNonWork) {
  read({{8, 9, MISSING_VALUE, nullptr}});  // a Saturday
  holiday_finalise(&context_);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(holiday(0).start, 8);  // the end of Friday
  EXPECT_EQ(holiday(0).end, 10);   // the start of Monday
}

TEST_F(HolidayFinalise, HolidaysWithoutBoundsAreDropped) {
  read({{10, MISSING_VALUE, MISSING_VALUE, nullptr}, {12, 13, MISSING_VALUE, nullptr}});
  holiday_finalise(&context_);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(holiday(0).start, 12);
}

TEST_F(HolidayFinalise, CalendarsBuiltInDaysForARunInSeconds) {
  context_.unit_kind = TIME_UNIT_SECONDS;
  context_.interval_code = INTERVAL_DTDAY;
  calendar_->definition.day_length = 8 * kHour;
  read({{17, 18, MISSING_VALUE, nullptr}, {8, MISSING_VALUE, 1, nullptr}});
  holiday_finalise(&context_);
  EXPECT_EQ(context_.calendar_unit_kind, TIME_UNIT_SECONDS);
  EXPECT_EQ(context_.holiday_unit_kind, 2);
  EXPECT_EQ(calendar_->definition.days[1], &workday_);
  EXPECT_EQ(calendar_->definition.days[0]->work, 0);
  EXPECT_EQ(calendar_->definition.week_work, 40 * kHour);
  ASSERT_EQ(count(), 2);
  // Saturday 8 for one work day: from Friday's end through Monday's work to Tuesday 09:00.
  EXPECT_EQ(holiday(0).start, 7 * 86400.0 + 17 * kHour);
  EXPECT_EQ(holiday(0).end, 11 * 86400.0 + 9 * kHour);
  // Monday 17: from Friday 14 at 17:00 to Tuesday 18 at 09:00, after Tuesday to Friday's work.
  EXPECT_EQ(holiday(1).start, 14 * 86400.0 + 17 * kHour);
  EXPECT_EQ(holiday(1).end, 18 * 86400.0 + 9 * kHour);
  EXPECT_EQ(holiday(1).accumulated_work, 32 * kHour);
}

TEST_F(HolidayFinalise, NothingWhenCalendarsAreOff) {
  read({{12, 11, MISSING_VALUE, nullptr}});
  context_.calendars_on = 0;
  holiday_finalise(&context_);
  EXPECT_EQ(holiday(0).start, 12);
  EXPECT_NE(context_.holiday_durations, nullptr);
}

TEST_F(HolidayFinalise, NormaliseSnapsAndMergesOneDefinition) {
  read({{15, 16, MISSING_VALUE, nullptr}, {13, 14, MISSING_VALUE, nullptr}, {14, 15, MISSING_VALUE, nullptr}});
  holiday_normalise(&context_, &calendar_->definition);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(holiday(0).start, 13);
  EXPECT_EQ(holiday(0).end, 17);  // Saturday 15 reaches to Monday
}

}  // namespace
}  // namespace zep::test

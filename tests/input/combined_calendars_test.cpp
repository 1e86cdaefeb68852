// Combined calendars: the intersection of day patterns, the union of holidays, a combined
// calendar against a brute-force timeline of its members, and the calendar sets of activities
// (shared, kept, told apart exactly, a week without common work).
#include "input/combined_calendars.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "base/exit_codes.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/interval_code.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/run_options_edit.h"
#include "qor/host_calls.h"
#include "tests/calendar/module_step.h"
#include "tests/calendar/test_calendar.h"
#include "tests/calendar/work_timeline.h"
#include "tests/support/fake_host.h"
#include "zep/time_units.h"

namespace zep::test {
namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
// 900 s is a quarter hour, so one day holds 96 slots.
constexpr double kSlot = 900.0;  // every bound below lies on a quarter hour

// Gives all seven days of the week the same list of periods.
WeekPeriods every_day(const std::vector<Period>& day) {
  WeekPeriods week;
  week.fill(day);
  return week;
}

// Turns hour pairs into periods in seconds: {8, 12} becomes {28800, 43200}.
std::vector<Period> hours(std::initializer_list<std::pair<double, double>> spans) {
  std::vector<Period> day;
  for (const auto& s : spans) day.push_back({s.first * kHour, s.second * kHour});
  return day;
}

class CombinedCalendars : public ::testing::Test {
 protected:
  // host is declared before step, so it is fully built before the step is constructed from it.
  CombinedCalendars() : step(host) {}

  // Runs `body` in a step whose context has a work pool, the day-off pattern and the run's unit.
  int32_t run(int32_t unit_kind, const std::function<void(ProjectContext*)>& body) {
    // body is captured by value, so the step can run it after run's own arguments are gone. The
    // work pool is made inside the step and belongs to that step.
    return step.run([this, unit_kind, body](ProjectContext* c) {
      c->work_pool = host_pool_create(0, 1024, 2);
      c->calendar.off_pattern = &off;
      c->calendar.unit_kind = unit_kind;
      // A run in seconds uses the date-time-second interval; any other unit uses whole days.
      c->calendar.interval_code = unit_kind == TIME_UNIT_SECONDS ? INTERVAL_DTSECOND : INTERVAL_DAY;
      body(c);
    });
  }

  // Only the members' definition addresses are passed, so the TestCalendars must outlive whatever
  // is built from them.
  CalendarDefinition* combine(ProjectContext* c, const std::vector<const TestCalendar*>& members) {
    std::vector<const CalendarDefinition*> definitions;
    for (const TestCalendar* m : members) definitions.push_back(&m->definition);
    return calendar_definitions_combine(c, definitions.data(), static_cast<int32_t>(definitions.size()));
  }

  qor::test::FakeHost host;
  ModuleStep step;
  // The day-off pattern: no length and no periods.
  DayPattern off{0.0, 0, nullptr};
};

// A pattern keeps its bounds flat: period k starts at periods[2k] and ends at periods[2k + 1].
std::vector<Period> periods_of(const DayPattern* pattern) {
  std::vector<Period> periods;
  for (int32_t k = 0; k < pattern->period_count; ++k)
    periods.push_back({pattern->periods[2 * k], pattern->periods[2 * k + 1]});
  return periods;
}

TEST_F(CombinedCalendars, DayPatternsIntersectWithinTheDay) {
  struct Case {
    const char* name;
    std::vector<Period> first;
    std::vector<Period> second;
    std::vector<Period> expected;
    int shares;  // 0 a new pattern, 1 the first's, 2 the second's, -1 no calendar
  };
  const Case cases[] = {
      {"two periods cut by one", hours({{8, 12}, {13, 17}}), hours({{10, 15}}), hours({{10, 12}, {13, 15}}), 0},
      {"no common time", hours({{8, 12}}), hours({{13, 17}}), {}, -1},
      {"periods touching only at a bound", hours({{8, 12}}), hours({{12, 17}}), {}, -1},
      {"one within the other", hours({{8, 17}}), hours({{9, 12}}), hours({{9, 12}}), 2},
      {"a day without work", hours({{8, 17}}), {}, {}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Both members get an 8-hour day, so only their periods differ.
    auto first = seconds_calendar(every_day(k.first), 8 * kHour);
    auto second = seconds_calendar(every_day(k.second), 8 * kHour);
    bool combined = false;
    const DayPattern* monday = nullptr;  // compared by address only: the step frees its pool
    std::vector<Period> monday_periods;
    // -1 stays in place when no combined calendar is made.
    double week_work = -1;
    ASSERT_EQ(run(TIME_UNIT_SECONDS,
                  [&](ProjectContext* c) {
                    CalendarDefinition* d = combine(c, {first.get(), second.get()});
                    if (d == nullptr) return;
                    combined = true;
                    monday = d->days[1];
                    monday_periods = periods_of(monday);
                    week_work = d->week_work;
                  }),
              EXIT_OK);
    // With no common time on any day, combine gives no calendar, so the body returns before
    // setting combined.
    if (k.expected.empty()) {
      EXPECT_FALSE(combined) << "a week without common work gives no calendar";
      continue;
    }
    ASSERT_TRUE(combined);
    double day_work = 0;
    // For the first case: (12 - 10) + (15 - 13) hours = 14400 s a day, and 100800 s for the week.
    for (const Period& p : k.expected) day_work += p.second - p.first;
    EXPECT_EQ(week_work, 7 * day_work);
    EXPECT_EQ(monday_periods, k.expected);
    // In "one within the other", 9 to 12 lies inside 8 to 17, so the combined Monday is the second
    // member's own pattern, checked by address.
    if (k.shares > 0) {
      const TestCalendar* shared = k.shares == 1 ? first.get() : second.get();
      EXPECT_EQ(monday, shared->definition.days[1]) << "the intersection is one of the patterns itself";
    }
  }
}

// In day units, holidays [10, 12) and [12, 15) from different members touch and merge into [10,
// 15); [20, 21) stays alone.
TEST_F(CombinedCalendars, TouchingHolidaysOfTwoMembersUniteIntoOne) {
  auto first = day_calendar({true, true, true, true, true, true, true});
  auto second = day_calendar({true, true, true, true, true, true, true});
  first->set_holidays({{10, 12}, {20, 21}});
  second->set_holidays({{12, 15}});
  std::vector<Period> holidays;
  ASSERT_EQ(run(TIME_UNIT_DAYS,
                [&](ProjectContext* c) {
                  CalendarDefinition* d = combine(c, {first.get(), second.get()});
                  // Holidays are read as start and end pairs in their stored order.
                  for (int32_t j = 0; j < d->holiday_count; ++j)
                    holidays.push_back({d->holidays[j].start, d->holidays[j].end});
                }),
            EXIT_OK);
  EXPECT_EQ(holidays, (std::vector<Period>{{10, 15}, {20, 21}}));
}

// The work of the combined calendar between two times: the quarter hours in which both members
// work, counted on their own brute-force timelines.
double common_work(const WorkTimeline& a, const WorkTimeline& b, double from, double to) {
  double work = 0;
  // A slot counts only when both timelines report the whole quarter hour as work. Since every
  // bound lies on a quarter hour, no slot is partly worked.
  for (double s = from; s < to; s += kSlot)
    if (a.work(s, s + kSlot) == kSlot && b.work(s, s + kSlot) == kSlot) work += kSlot;
  return work;
}

TEST_F(CombinedCalendars, CombinedCalendarWorksWhenBothMembersWork) {
  WeekPeriods week1 = every_day(hours({{8, 12}, {13, 17}}));
  // Day 0 of the first member has no work and day 6 works 9 to 13. The second member's day 5 has
  // two spans and its day 0 works 10 to 12.
  week1[0] = {};
  week1[6] = hours({{9, 13}});
  WeekPeriods week2 = every_day(hours({{10, 15}}));
  week2[5] = hours({{7, 9}, {16, 20}});
  week2[0] = hours({{10, 12}});
  // The first member loses day 10 and 10:00 to 14:00 of day 17; the second loses days 11 and 3.
  std::vector<Period> holidays1{{10 * kDay, 11 * kDay}, {17 * kDay + 10 * kHour, 17 * kDay + 14 * kHour}};
  std::vector<Period> holidays2{{11 * kDay, 12 * kDay}, {3 * kDay, 4 * kDay}};
  auto first = seconds_calendar(week1, 8 * kHour);
  auto second = seconds_calendar(week2, 5 * kHour);
  first->set_holidays(holidays1);
  second->set_holidays(holidays2);
  // Each oracle is built from the same week and holidays as its member, so it counts work
  // independently of the code under test.
  WorkTimeline oracle1(week1, -7, 35, kDay, holidays1);
  WorkTimeline oracle2(week2, -7, 35, kDay, holidays2);

  // A fixed seed makes the 300 random intervals the same in every run.
  std::mt19937 random(20271);
  // From 0 to 2016 quarter hours, that is 21 days of 96 slots.
  std::uniform_int_distribution<int> slot(0, 21 * 96);
  ASSERT_EQ(run(TIME_UNIT_SECONDS,
                [&](ProjectContext* c) {
                  CalendarDefinition* d = combine(c, {first.get(), second.get()});
                  ASSERT_NE(d, nullptr);
                  // The combined day length is expected to equal the second member's 5 hours.
                  EXPECT_EQ(d->day_length, 5 * kHour);
                  for (int i = 0; i < 300; ++i) {
                    double a = slot(random) * kSlot;
                    double b = slot(random) * kSlot;
                    // After the swap a is never after b; equal times give zero work on both sides.
                    if (b < a) std::swap(a, b);
                    double expected = common_work(oracle1, oracle2, a, b);
                    double got = calendar_duration_with_holidays(INTERVAL_DTSECOND, a, b, d, holidays_of(d));
                    ASSERT_NEAR(got, expected, 1e-6) << "from " << a / kHour << " h to " << b / kHour << " h";
                  }
                }),
            EXIT_OK);
}

// ---- calendar sets of activities ----

// A small network built directly: calendars 0..n-1, resources with calendars, and activities
// with their own calendar and requested resources.
class ActivityCalendarSets : public CombinedCalendars {
 protected:
  // An activity to build: its own calendar index and the resources it requests.
  struct Activity {
    int32_t calendar;
    std::vector<int32_t> resources;  // resource indexes (1-based)
  };

  // Fills the context and runs the combination; the activities' calendars are kept in
  // `calendars` (as definitions) and the set count in `sets`.
  int32_t combine_for(const std::vector<int32_t>& resource_calendars, const std::vector<Activity>& activities,
                      int32_t embedded_mode = 0) {
    // The body turns on multiple and resource calendars and links the member calendars. It then
    // gives each resource its calendar index and adds the activities before combining. Afterwards
    // it records each activity's calendar, week work and the number of combined sets.
    return run(TIME_UNIT_DAYS, [&](ProjectContext* c) {
      zep::run_options_edit(*c).embedded_mode = embedded_mode;
      c->multiple_calendars = 1;
      c->res_calendars = 1;
      calendar_list(c);
      c->resources = array(RESOURCE_RECORD_SIZE);
      for (int32_t k : resource_calendars) {
        auto* r = static_cast<ResourceRecord*>(windowed_array_append(c->resources, WA_READ | WA_MODIFY));
        // A value of -1 stands for a resource without a calendar, as the first test's third
        // resource shows.
        r->calendar_index = k;
      }
      c->requirements = array(REQUIREMENT_NODE_SIZE);
      c->activities = array(ACTIVITY_RECORD_SIZE);
      for (const Activity& a : activities) add_activity(c, a);
      calendar_combine_for_activities(c);
      calendars.clear();
      week_work.clear();
      // Activities run from 1 to activity_count, because element 0 of the array is reserved.
      for (int32_t i = 1; i <= c->activity_count; ++i) {
        const CalendarDefinition* d = activity_at(c->activities, i, RECORD_READ)->calendar;
        calendars.push_back(d);
        week_work.push_back(d->week_work);
      }
      sets = c->combined_calendar_count;
      run_state = c->run_state;
    });
  }

  // Builds an array with a budget of 64 records and reserves element 0, so that record indexes,
  // like the resource indexes, are 1-based.
  static WindowedArray* array(int32_t size) {
    WindowedArray* a = nullptr;
    int64_t budget = int64_t{64} * size;
    EXPECT_EQ(windowed_array_create(&a, &budget, size), EXIT_OK);
    windowed_array_append(a, WA_READ | WA_MODIFY);  // element 0 is reserved
    return a;
  }

  // The entries are linked in index order, with the last entry's next set to nullptr. Each call
  // rebuilds them from the current members.
  void calendar_list(ProjectContext* c) {
    entries.assign(members.size(), CalendarEntry{});
    for (size_t k = 0; k < members.size(); ++k) {
      entries[k].index = static_cast<int32_t>(k);
      entries[k].definition = &members[k]->definition;
      entries[k].next = k + 1 < members.size() ? &entries[k + 1] : nullptr;
    }
    c->calendar.calendar_list = entries.data();
    c->calendar.calendar_count = static_cast<int32_t>(members.size());
  }

  void add_activity(ProjectContext* c, const Activity& planned) {
    int32_t head = -1;
    // The resources are walked in reverse and each node points at the previous head, so the list
    // reads in the given order. For resources {1, 2}: the node for 2 gets next -1 at index n, the
    // node for 1 gets next n at n + 1, and the head is n + 1.
    for (auto r = planned.resources.rbegin(); r != planned.resources.rend(); ++r) {
      auto* node = static_cast<RequirementNode*>(windowed_array_append(c->requirements, WA_READ | WA_MODIFY));
      *node = RequirementNode{1.0, *r, head};
      // Element 0 is reserved, so the new count is the index of the node just appended.
      head = c->requirements->count;
    }
    auto* a = static_cast<ActivityRecord*>(windowed_array_append(c->activities, WA_READ | WA_MODIFY));
    a->calendar_index = planned.calendar;
    a->calendar = &members[static_cast<size_t>(planned.calendar)]->definition;
    // An activity without resources keeps head -1, meaning an empty list.
    a->ressched_block.requested = head;
    c->activity_count = c->activities->count;
  }

  const CalendarDefinition* own(int32_t index) const { return &members[static_cast<size_t>(index)]->definition; }

  std::vector<std::unique_ptr<TestCalendar>> members;
  std::vector<CalendarEntry> entries;
  std::vector<const CalendarDefinition*> calendars;  // activity i at [i - 1], compared by address
  std::vector<double> week_work;                     // of each activity's calendar
  int32_t sets = -1;
  int32_t run_state = 0;
};

// Resources 1 and 2 use calendars 1 and 2, and resource 3 has none. The sets {1, 2} (twice) and
// {0, 1, 2} make 2 combined calendars. Activities whose only calendar is their own keep that
// calendar unchanged.
TEST_F(ActivityCalendarSets, ActivitiesWithTheSameSetShareOneCalendar) {
  members.push_back(day_calendar({false, true, true, true, true, true, false}));  // DEFAULT
  members.push_back(day_calendar({false, true, true, true, true, true, true}));
  members.push_back(day_calendar({true, true, true, true, true, false, false}));
  ASSERT_EQ(combine_for({1, 2, -1}, {{1, {1, 2}},  // {1, 2}
                                     {0, {1, 2}},  // {0, 1, 2}
                                     {1, {2}},     // {1, 2} again
                                     {2, {2}},     // its own calendar only
                                     {1, {3}}}),   // a resource without a calendar
            EXIT_OK);
  EXPECT_EQ(sets, 2);
  EXPECT_EQ(calendars[0], calendars[2]);
  EXPECT_NE(calendars[0], calendars[1]);
  EXPECT_EQ(calendars[3], own(2));
  EXPECT_EQ(calendars[4], own(1));
  // Calendar 1 works days 1 to 6 and calendar 2 days 0 to 4, so they share days 1 to 4. Adding
  // calendar 0 (days 1 to 5) leaves the same 4 days.
  EXPECT_EQ(week_work[0], 4.0);  // Monday to Thursday
  EXPECT_EQ(week_work[1], 4.0);
}

TEST_F(ActivityCalendarSets, SetsWhoseSignaturesRoundAlikeStayApart) {
  // 2^60 + 2 and 2^60 + 3 are the same double: the sets {1, 60} and {0, 1, 60} must still get
  // calendars of their own. DEFAULT (0) works on Mondays only, the others on weekdays.
  members.push_back(day_calendar({false, true, false, false, false, false, false}));
  for (int k = 1; k <= 60; ++k) members.push_back(day_calendar({false, true, true, true, true, true, false}));
  // Resource 1 uses calendar 60 and resource 2 calendar 1. The first activity's set is {1, 60},
  // giving 5 weekdays; the second's is {0, 1, 60}, limited by DEFAULT to 1 day.
  ASSERT_EQ(combine_for({60, 1}, {{1, {1}}, {0, {1, 2}}}), EXIT_OK);
  EXPECT_EQ(sets, 2);
  EXPECT_EQ(week_work[0], 5.0);
  EXPECT_EQ(week_work[1], 1.0);
}

// Calendar 0 works only day 1 and calendar 1 only day 2, so the activity's set has no common work.
TEST_F(ActivityCalendarSets, NoCommonWorkEndsABatchRunAndFailsAnInteractivePass) {
  members.push_back(day_calendar({false, true, false, false, false, false, false}));
  members.push_back(day_calendar({false, false, true, false, false, false, false}));
  EXPECT_EQ(combine_for({1}, {{0, {1}}}), EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 233));
  // In embedded mode the same data returns EXIT_OK. The run state is marked infeasible and the
  // activity keeps its own calendar.
  ASSERT_EQ(combine_for({1}, {{0, {1}}}, 1), EXIT_OK);
  EXPECT_EQ(run_state, RUN_RES_INFEASIBLE);
  EXPECT_EQ(calendars[0], own(0));
}

}  // namespace
}  // namespace zep::test

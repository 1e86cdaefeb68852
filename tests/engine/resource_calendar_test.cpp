// Requirements on a resource that keeps other working days than its activity: the activities
// follow the seven-day DEFAULT calendar, the welder works Monday to Friday (calendar 1), so each
// welder requirement has a window of its own, counted on the welder's days. The project starts
// on Saturday 6 March 2027.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

// Days since the epoch.
constexpr double kSat6Mar = 24536;
constexpr double kMon8Mar = kSat6Mar + 2;
constexpr double kThu11Mar = kSat6Mar + 5;
constexpr double kSat13Mar = kSat6Mar + 7;
constexpr double kMon15Mar = kSat6Mar + 9;
constexpr double kTue16Mar = kSat6Mar + 10;

using Window = std::pair<double, double>;

class ResourceCalendar : public RcsRun {
 protected:
  // Runs acts.csv (ACT, SUCC, DUR, WELDER and, when `tree`, PAR) against the welder's levels.
  // Every activity leads to the milestone `end`, or hangs under the summary `all`.
  int32_t schedule(const std::string& acts, const std::string& levels, bool tree = false,
                   const std::string& date = "06MAR2027", const std::string& resource_options = "") {
    put_file("acts.csv", acts);
    put_file("avail.csv", "OBS,PER,WELDER\ncalendar,,1\n" + levels);
    put_file("cals.csv", "_CAL_,_SAT_,_SUN_\n1,HOLIDAY,HOLIDAY\n");
    Strings statements{"activity act", "successor succ", "duration dur", "calid _cal_",
                       "resource welder / period=per obstype=obs " + resource_options};
    if (tree) statements.push_back("project par");
    return run("data=acts resourcein=avail calendar=cals date='" + date + "'d interval=day", statements);
  }
};

// Each case schedules activity x; `window` is x's start and finish, `welder` its welder window.
TEST_F(ResourceCalendar, TheWelderIsHeldOnItsOwnDays) {
  struct Case {
    const char* what;
    const char* acts;
    const char* levels;
    Window window;
    Window welder;
  };
  const Case cases[] = {
      {"an activity due on Saturday starts with its welder on Monday",
       "ACT,SUCC,DUR,WELDER\nx,end,3,1\nend,,0,\n",
       "reslevel,2027-03-01,1\n",
       {kMon8Mar, kThu11Mar},
       {kMon8Mar, kThu11Mar}},
      {"the welder's weekend lengthens the activity beyond its own three days",
       "ACT,SUCC,DUR,WELDER\np,x,5,\nx,end,3,1\nend,,0,\n",
       "reslevel,2027-03-01,1\n",
       {kThu11Mar, kTue16Mar},
       {kThu11Mar, kTue16Mar}},
      {"a welder absent at the weekend does not hold back a window across it",
       "ACT,SUCC,DUR,WELDER\np,x,5,\nx,end,3,1\nend,,0,\n",
       "reslevel,2027-03-01,1\nreslevel,2027-03-13,0\nreslevel,2027-03-15,1\n",
       {kThu11Mar, kTue16Mar},
       {kThu11Mar, kTue16Mar}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(schedule(c.acts, c.levels), EXIT_OK) << log();
    EXPECT_EQ(Window(at("x").start, at("x").finish), c.window) << log();
    EXPECT_EQ(at("x").requirement_windows, std::vector<Window>{c.welder}) << log();
    EXPECT_EQ(at("x").state, RCS_FINISHED);
  }
}

// x and y both want the single welder from Saturday; x has the earlier late start (it needs
// three of the welder's days, y two), so y waits for x's welder window to end on Thursday and
// then takes Thursday and Friday.
TEST_F(ResourceCalendar, TheSecondActivityWaitsForTheWeldersWindow) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,WELDER\nx,end,3,1\ny,end,2,1\nend,,0,\n", "reslevel,2027-03-01,1\n"), EXIT_OK)
      << log();
  EXPECT_EQ(Window(at("x").start, at("x").finish), Window(kMon8Mar, kThu11Mar)) << log();
  EXPECT_EQ(Window(at("y").start, at("y").finish), Window(kThu11Mar, kSat13Mar)) << log();
  EXPECT_EQ(at("y").delaying_resource, "WELDER");
}

// The weekend step of a profile that drops to 0 at the weekend is neither tested nor booked:
// the profile keeps 0 there (not -1), and the welder's days around it are booked. Without
// passed points recycled (a project tree), the whole profile stays to be read; the summary
// `all` has no requirements of its own.
TEST_F(ResourceCalendar, TheWeekendOfTheWindowIsNotBooked) {
  ASSERT_EQ(schedule("ACT,PAR,SUCC,DUR,WELDER\nall,,,,\np,all,x,5,\nx,all,,3,1\n",
                     "reslevel,2027-03-01,1\nreslevel,2027-03-13,0\nreslevel,2027-03-15,1\n", true),
            EXIT_OK)
      << log();
  const double kMon1Mar = kSat6Mar - 5;
  EXPECT_EQ(levels("WELDER"),
            (std::vector<Level>{{kMon1Mar, 1}, {kThu11Mar, 0}, {kSat13Mar, 0}, {kMon15Mar, 0}, {kTue16Mar, 1}}));
}

// The summary `all` holds the welder over the span of its children, which the welder's first
// job w (late start 0, ahead of v) delays to Thursday: the holding runs from a's start on
// Thursday to b's finish on Sunday evening, so z gets the welder only on Monday 8 March.
TEST_F(ResourceCalendar, ASummaryHoldsTheWelderOverItsChildren) {
  ASSERT_EQ(schedule("ACT,PAR,SUCC,DUR,WELDER\nw,,v,3,1\nv,,,10,\nall,,,,1\na,all,b,2,\nb,all,,2,\nz,,,1,1\n",
                     "reslevel,2027-03-01,1\n", true, "01MAR2027"),
            EXIT_OK)
      << log();
  const double kMon1Mar = kSat6Mar - 5;
  EXPECT_EQ(Window(at("w").start, at("w").finish), Window(kMon1Mar, kMon1Mar + 3)) << log();
  EXPECT_EQ(Window(at("all").start, at("all").finish), Window(kMon1Mar + 3, kMon8Mar)) << log();
  EXPECT_EQ(Window(at("z").start, at("z").finish), Window(kMon8Mar, kMon8Mar + 1)) << log();
}

// Priority keys updated as the schedule goes (UPDTSCHED, rule LST) count a requirement back from
// the late finish on its own calendar. From Friday 5 March, w (calendar 1, the welder's) holds
// the welder on Friday and Monday; then x (seven days, two welder days before the finish on
// Monday 15 March: late start Thursday 11) goes before y (calendar 1, one day: late start
// Friday 12) although x alone would have until Saturday.
TEST_F(ResourceCalendar, UpdatedKeysCountTheWeldersDays) {
  ASSERT_EQ(schedule("ACT,_CAL_,SUCC,DUR,WELDER\nw,1,u,2,1\nu,,,3,\nv,,,10,\nx,,,2,1\ny,1,,1,1\n",
                     "reslevel,2027-03-01,1\n", false, "05MAR2027", "rule=lst updtsched"),
            EXIT_OK)
      << log();
  const double kFri5Mar = kSat6Mar - 1;
  EXPECT_EQ(Window(at("w").start, at("w").finish), Window(kFri5Mar, kMon8Mar + 1)) << log();
  EXPECT_EQ(Window(at("x").start, at("x").finish), Window(kMon8Mar + 1, kThu11Mar)) << log();
  EXPECT_EQ(Window(at("y").start, at("y").finish), Window(kThu11Mar, kThu11Mar + 1)) << log();
}

}  // namespace
}  // namespace zep::test

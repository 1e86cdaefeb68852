// Progress on activities whose resource keeps other working days than they do: the activities
// follow the seven-day DEFAULT calendar, the welder works Monday to Friday (calendar 1), and
// TIMENOW is Wednesday 10 March 2027. The welder's requirement keeps the welder days it covers
// up to the actual finish (or to TIMENOW when nothing remains), a given actual finish holds, an
// activity whose welder still works at TIMENOW is in progress, and the successor y (updated
// automatically, so it may lie before TIMENOW) starts when x and its welder are done.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

// Days since the epoch.
constexpr double kFri5Mar = 24535;
constexpr double kSat6Mar = kFri5Mar + 1;
constexpr double kSun7Mar = kFri5Mar + 2;
constexpr double kMon8Mar = kFri5Mar + 3;
constexpr double kWed10Mar = kFri5Mar + 5;
constexpr double kThu11Mar = kFri5Mar + 6;

using Window = std::pair<double, double>;

class ResourceCalendarProgress : public RcsRun {
 protected:
  // x needs the welder for three days; y (one day, no welder) follows it. `progress` holds x's
  // AS, AF, REM and PCT columns.
  int32_t schedule(const std::string& progress) {
    put_file("acts.csv", "ACT,SUCC,DUR,WELDER,AS,AF,REM,PCT\nx,y,3,1," + progress + "\ny,,1,,,,,\n");
    put_file("avail.csv", "OBS,PER,WELDER\ncalendar,,1\nreslevel,2027-03-01,1\n");
    put_file("cals.csv", "_CAL_,_SAT_,_SUN_\n1,HOLIDAY,HOLIDAY\n");
    return run("data=acts resourcein=avail calendar=cals date='01MAR2027'd interval=day",
               {"activity act", "successor succ", "duration dur", "resource welder / period=per obstype=obs",
                "actual / timenow='10MAR2027'd a_start=as a_finish=af remdur=rem pctcomp=pct"});
  }
};

TEST_F(ResourceCalendarProgress, TheWelderKeepsTheDaysItWorked) {
  struct Case {
    const char* what;
    const char* progress;  // AS,AF,REM,PCT of x
    Window x;              // x's scheduled window (finish exclusive)
    double welder_days;
    Window welder;
    double y_start;
  };
  const Case cases[] = {
      {"finished Friday to Tuesday: the welder's Friday, Monday and Tuesday",
       "2027-03-05,2027-03-09,,",
       {kFri5Mar, kWed10Mar},
       3,
       {kFri5Mar, kWed10Mar},
       kWed10Mar},
      {"finished Friday to Sunday: the welder worked the Friday alone",
       "2027-03-05,2027-03-07,,",
       {kFri5Mar, kMon8Mar},
       1,
       {kFri5Mar, kSat6Mar},
       kMon8Mar},
      {"started Friday: its own days end on Sunday, its welder's three on Tuesday",
       "2027-03-05,,,",
       {kFri5Mar, kWed10Mar},
       3,
       {kFri5Mar, kWed10Mar},
       kWed10Mar},
      {"started Saturday: the welder's Wednesday is still to come",
       "2027-03-06,,,",
       {kSat6Mar, kThu11Mar},
       3,
       {kMon8Mar, kThu11Mar},
       kThu11Mar},
      {"started Saturday, nothing remains: the welder stops at TIMENOW",
       "2027-03-06,,0,",
       {kSat6Mar, kWed10Mar},
       2,
       {kMon8Mar, kWed10Mar},
       kWed10Mar},
      {"only the finish given, on Sunday: it holds, and the welder worked the Friday",
       ",2027-03-07,,",
       {kFri5Mar, kMon8Mar},
       1,
       {kFri5Mar, kSat6Mar},
       kMon8Mar},
      {"complete without dates: three days to TIMENOW from Sunday, the welder's Monday and Tuesday",
       ",,,100",
       {kSun7Mar, kWed10Mar},
       2,
       {kMon8Mar, kWed10Mar},
       kWed10Mar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(schedule(c.progress), EXIT_OK) << log();
    EXPECT_EQ(Window(at("x").start, at("x").finish), c.x) << log();
    EXPECT_EQ(at("x").requirement_durations, std::vector<double>{c.welder_days});
    EXPECT_EQ(at("x").requirement_windows, std::vector<Window>{c.welder});
    EXPECT_EQ(at("y").start, c.y_start);
  }
}

}  // namespace
}  // namespace zep::test

// Splitting (SPLITFLAG, segments of at least 2 days) an activity whose crew is driven by work
// (RESRCDUR 1): x lasts 10 days and its crew works WORK days from its start. The crew is away
// on days 2 and 3. Each segment holds the crew for the part of its work that falls in the
// segment, and the continuation keeps only the work left.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

using Window = std::pair<double, double>;

class SegmentRequirements : public RcsRun {};

TEST_F(SegmentRequirements, EachSegmentHoldsTheCrewForItsShareOfTheWork) {
  struct Case {
    const char* what;
    const char* work;
    Strings windows;
    std::vector<Window> first_crew;  // x's crew window and its work
    std::vector<double> first_work;
    std::vector<Window> second_crew;  // x/2's, when x is split
    std::vector<double> second_work;
  };
  const Case cases[] = {
      {"work beyond the gap waits for the crew: the second segment takes the rest",
       "6",
       {"x/2:4-12", "x:0-2"},
       {{0, 2}},
       {2},
       {{4, 8}},
       {4}},
      {"work done before the gap lets the activity run on without the crew", "2", {"x:0-10"}, {{0, 2}}, {2}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("acts.csv", std::string("ACT,DUR,CREW,WORK,MINSEG\nx,10,1,") + c.work + ",2\n");
    put_file("avail.csv", "OBS,PER,CREW\nresrcdur,,1\nreslevel,0,1\nreslevel,2,0\nreslevel,4,1\n");
    ASSERT_EQ(run("data=acts resourcein=avail",
                  {"activity act", "duration dur",
                   "resource crew / period=per obstype=obs work=work minsegmtdur=minseg splitflag"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("x").requirement_windows, c.first_crew) << log();
    EXPECT_EQ(at("x").requirement_durations, c.first_work) << log();
    if (c.second_crew.empty()) continue;
    EXPECT_EQ(at("x/2").requirement_windows, c.second_crew) << log();
    EXPECT_EQ(at("x/2").requirement_durations, c.second_work) << log();
  }
}

// Splitting at TIMENOW (TIMENOWSPLT): x started at 0 and lasts 5 days, its crew works 8 days
// (WORK 8); TIMENOW is 2. The part before TIMENOW keeps the crew's first 2 days; the rest of x
// waits while y (ready at 2 after p, with the higher priority) takes the one crew on day 2, then
// holds the crew for the 6 days of work left.
TEST_F(SegmentRequirements, APieceCutAtTimenowKeepsTheWorkDoneBeforeIt) {
  put_file("acts.csv", "ACT,SUCC,DUR,CREW,WORK,AS,PR\nx,,5,1,8,0,2\np,y,2,,,,\ny,z,1,1,,,1\nz,,6,,,,\n");
  put_file("avail.csv", "OBS,PER,CREW\nresrcdur,,1\nreslevel,0,1\n");
  ASSERT_EQ(
      run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                         "resource crew / period=per obstype=obs work=work rule=actprty actprty=pr",
                                         "actual / timenow=2 a_start=as timenowsplt"}),
      EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"p:0-2", "x/2:3-9", "x:0-2", "y:2-3", "z:3-9"})) << log();
  EXPECT_EQ(at("x").requirement_windows, (std::vector<Window>{{0, 2}})) << log();
  EXPECT_EQ(at("x").requirement_durations, std::vector<double>{2});
  EXPECT_EQ(at("x/2").requirement_windows, (std::vector<Window>{{3, 9}})) << log();
  EXPECT_EQ(at("x/2").requirement_durations, std::vector<double>{6});
  EXPECT_EQ(at("x/2").segment_no, 2);
}

}  // namespace
}  // namespace zep::test

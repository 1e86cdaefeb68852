// Alternates for requirements with windows of their own: the crane and the hoist are driven by
// work (RESRCDUR 1), the hoist may stand in for the crane at rate 2 (the same work takes twice
// as long on it). x holds the crane over days 0 to 3; y's two days of crane work then go to the
// hoist, which works them in four days and keeps y running until day 4.
#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

class AlternateWindows : public RcsRun {
 protected:
  // Schedules `acts` (ACT, SUCC, DUR, CRANE, HOIST, WORK) against one crane and two hoists, the
  // hoist standing in for the crane at rate 2.
  int32_t schedule(const std::string& acts) {
    put_file("acts.csv", acts);
    put_file("avail.csv",
             "OBS,PER,RID,CRANE,HOIST\nALTPRTY,,CRANE,,1\nALTRATE,,CRANE,,2\nRESRCDUR,,,1,1\nRESLEVEL,0,,1,2\n");
    return run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                              "resource crane hoist / period=per obstype=obs resid=rid work=work"});
  }
};

TEST_F(AlternateWindows, TheAlternateHoldsTheWorkAtItsOwnRate) {
  struct Case {
    const char* what;
    const char* acts;
    Strings windows;
    const char* y_allocated;
    Strings two_durations;  // message (224, 231)
  };
  const Case cases[] = {
      {"the hoist works y's crane days at half the pace",
       "ACT,SUCC,DUR,CRANE,HOIST,WORK\nx,end,3,1,,3\ny,end,2,1,,2\nend,,0,,,\n",
       {"end:4-4", "x:0-3", "y:0-4"},
       "HOIST=1",
       {}},
      {"a hoist that y needs for two days cannot also hold its crane work for four: y waits for the crane",
       "ACT,SUCC,DUR,CRANE,HOIST,WORK\nx,end,3,1,,3\ny,end,2,1,1,2\nend,,0,,,\n",
       {"end:5-5", "x:0-3", "y:3-5"},
       "",
       {"HOIST"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(schedule(c.acts), EXIT_OK) << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("y").allocated, c.y_allocated) << log();
    EXPECT_EQ(messages(231), c.two_durations) << log();
  }
}

// y and u are tried at 0, 1 and 2 (w and v finish then) while x holds the crane, and u again
// at 3 while y does: each is told once that the hoist cannot hold its crane work.
TEST_F(AlternateWindows, TheTwoDurationsAreReportedOncePerActivity) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,CRANE,HOIST,WORK\nx,end,3,1,,3\ny,end,2,1,1,2\nu,end,2,1,1,2\nw,end,1,,,\n"
                     "v,end,2,,,\nend,,0,,,\n"),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:7-7", "u:5-7", "v:0-2", "w:0-1", "x:0-3", "y:3-5"})) << log();
  EXPECT_EQ(messages(231), (Strings{"HOIST", "HOIST"})) << log();
}

// Ten activities that each cannot put their crane work on the hoist, tried again and again while
// they wait for the crane in turn: ten messages, one for each.
TEST_F(AlternateWindows, ManyActivitiesAreEachToldOnce) {
  std::string acts = "ACT,SUCC,DUR,CRANE,HOIST,WORK\nx,end,3,1,,3\n";
  for (int i = 1; i <= 10; ++i) acts += "y" + std::to_string(i) + ",end,2,1,1,2\n";
  ASSERT_EQ(schedule(acts + "end,,0,,,\n"), EXIT_OK) << log();
  EXPECT_EQ(at("end").start, 23) << log();  // the crane serves x, then each y for two days
  EXPECT_EQ(messages(231), Strings(10, "HOIST")) << log();
}

}  // namespace
}  // namespace zep::test

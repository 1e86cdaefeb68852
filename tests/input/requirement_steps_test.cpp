// Requirements with schedules of their own in the critical-path passes, run from statements and
// CSV data sets: a requirement driven by work outlasts its activity and moves the early finish
// and the late start; under SETFINISH=EARLY a started activity keeps its finish and the
// requirement is cut instead (message 269 once); spanning requirements follow their activity.
// The resources are unlimited, so no resource-constrained schedule is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

class RequirementSteps : public RcsRun {
 protected:
  // x (3 days) needs 2 of A, which is driven by work: 10 / 2 = 5 days; y follows x.
  int32_t schedule(const std::string& proc_options, const std::string& extra_statement = "") {
    put_file("acts.csv", "ACT,SUCC,DUR,A,WK,AS\nx,y,3,2,10,0\ny,,1,,,\n");
    put_file("avail.csv", "OBS,PER,A\nRESTYPE,,3\nRESRCDUR,,1\nRESLEVEL,0,9\n");
    Strings statements{"activity act", "successor succ", "duration dur",
                       "resource a / obstype=obs period=per work=wk " + extra_statement};
    if (proc_options.find("timenow") != std::string::npos) {
      statements.push_back("actual / a_start=as " + proc_options.substr(proc_options.find("timenow")));
      return run("data=acts resourcein=avail", statements);
    }
    return run("data=acts resourcein=avail " + proc_options, statements);
  }
};

TEST_F(RequirementSteps, ADrivenRequirementOutlastsItsActivity) {
  struct Case {
    const char* name;
    std::string options;
  };
  for (const Case& c : {Case{"structural", ""}, Case{"calendar", "date=0 interval=day"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(schedule(c.options), EXIT_OK) << log();
    EXPECT_EQ(at("x").early_finish, 5);  // the requirement's 5 days, not the activity's 3
    EXPECT_EQ(at("y").early_start, 5);
    EXPECT_EQ(at("x").late_start, 0);  // the requirement must start with the activity
    EXPECT_EQ(at("x").requirement_durations, std::vector<double>{5});
  }
}

// Started at 0 and running at TIMENOW 1: SETFINISH=EARLY keeps x's own finish, so the requirement
// is cut to 3 days and message 269 says so once.
TEST_F(RequirementSteps, SetfinishEarlyCutsTheRequirementOfAStartedActivity) {
  ASSERT_EQ(schedule("timenow=1", "setfinish=early"), EXIT_OK) << log();
  EXPECT_EQ(at("x").early_finish, 3) << log();
  EXPECT_EQ(at("y").early_start, 3);
  EXPECT_EQ(at("x").requirement_durations, std::vector<double>{3});
  EXPECT_EQ(messages(269).size(), 1u);
}

TEST_F(RequirementSteps, WithoutSetfinishEarlyTheStartedActivityIsExtended) {
  ASSERT_EQ(schedule("timenow=1"), EXIT_OK) << log();
  EXPECT_EQ(at("x").early_finish, 5) << log();
  EXPECT_TRUE(messages(269).empty());
}

TEST_F(RequirementSteps, ASpanningRequirementFollowsItsActivity) {
  put_file("acts.csv", "ACT,SUCC,DUR,A,B,WK\nx,y,3,1,2,4\ny,,1,,,\n");
  put_file("avail.csv", "OBS,PER,A,B\nRESTYPE,,3,3\nRESRCDUR,,2,1\nRESLEVEL,0,9,9\n");
  ASSERT_EQ(run("data=acts resourcein=avail date=0 interval=day",
                {"activity act", "successor succ", "duration dur", "resource a b / obstype=obs period=per work=wk"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(at("x").requirement_durations, (std::vector<double>{kNone, 2}));
  EXPECT_EQ(at("x").early_finish, 3);
}

}  // namespace
}  // namespace zep::test

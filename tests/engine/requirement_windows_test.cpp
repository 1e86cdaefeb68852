// Requirements with windows of their own in the resource-constrained schedule: a crew driven by
// work (RESRCDUR 1) is held for work / rate from its activity's start, which frees it early or
// lengthens the activity, and a spanning van (RESRCDUR 2) is held over the activity's whole
// window. Activity y needs one crew (or the van) and waits for what x leaves free.
#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

class RequirementWindows : public RcsRun {};

TEST_F(RequirementWindows, EachRequirementHoldsItsOwnWindow) {
  struct Case {
    const char* what;
    const char* acts;
    Strings windows;
  };
  const Case cases[] = {
      {"work done in half the duration frees the crews early",
       "ACT,DUR,CREW,VAN,WORK\nx,4,2,,4\ny,2,1,,\n",
       {"x:0-4", "y:2-4"}},
      {"work longer than the duration lengthens the activity",
       "ACT,DUR,CREW,VAN,WORK\nx,2,2,,8\ny,2,1,,\n",
       {"x:0-4", "y:4-6"}},
      {"work that fits the duration holds the crews throughout",
       "ACT,DUR,CREW,VAN,WORK\nx,2,2,,4\ny,2,1,,\n",
       {"x:0-2", "y:2-4"}},
      {"without work the crews last the duration", "ACT,DUR,CREW,VAN,WORK\nx,3,2,,\ny,2,1,,\n", {"x:0-3", "y:3-5"}},
      {"a spanning van is held while the work lengthens the activity",
       "ACT,DUR,CREW,VAN,WORK\nx,2,2,1,8\ny,1,,1,\n",
       {"x:0-4", "y:4-5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("acts.csv", c.acts);
    put_file("avail.csv", "OBS,PER,CREW,VAN\nresrcdur,,1,2\nreslevel,0,2,1\n");
    ASSERT_EQ(run("data=acts resourcein=avail",
                  {"activity act", "duration dur", "resource crew van / period=per obstype=obs work=work"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
  }
}

// A consumable used at the finish of its requirement (RESUSAGE 2), driven by work: y's 12 units
// of work at 6 take 2 days, so y uses its 6 units of cement on day 2 after its start. x leaves 4
// units (x goes first: z waits for it); the delivery on day 10 brings 10, so y can start on day
// 8, two days ahead of it.
TEST_F(RequirementWindows, AConsumptionAtTheRequirementsFinishWaitsForTheDeliveryFromItsDuration) {
  put_file("acts.csv", "ACT,SUCC,DUR,CEMENT,WORK\nx,z,1,6,\nz,,10,,\ny,,6,6,12\n");
  put_file("avail.csv", "OBS,PER,CEMENT\nrestype,,2\nresusage,,2\nresrcdur,,1\nreslevel,0,10\nreslevel,10,16\n");
  ASSERT_EQ(run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                               "resource cement / period=per obstype=obs work=work"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"x:0-1", "y:8-14", "z:1-11"})) << log();
}

}  // namespace
}  // namespace zep::test

// One alternate standing in for two resources of the same activity: C may replace A and B. x
// holds what the case says over days 0 to 3; y needs 1 of A and 1 of B for two days. C then
// carries both shortfalls at once, and only when its level has room for the two together.
#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

class SharedAlternate : public RcsRun {};

TEST_F(SharedAlternate, OneAlternateCarriesBothShortfallsOrNeither) {
  struct Case {
    const char* what;
    const char* x_needs;  // of A and B
    const char* rows;     // alternate rows after C's priority for A and B
    const char* c_level;
    Strings windows;
    const char* y_allocated;
  };
  const Case cases[] = {
      {"both short: C has room for both", "1,1", "", "2", {"end:3-3", "x:0-3", "y:0-2"}, "C=2"},
      {"both short: C has room for one only, so y waits for A and B",
       "1,1",
       "",
       "1",
       {"end:5-5", "x:0-3", "y:3-5"},
       ""},
      {"only A short: its own B and C for A", "1,", "", "1", {"end:3-3", "x:0-3", "y:0-2"}, "B=1 C=1"},
      {"C carries A at rate 2: two units for A and one for B",
       "1,1",
       "ALTRATE,,A,,,2\n",
       "3",
       {"end:3-3", "x:0-3", "y:0-2"},
       "C=3"},
      {"C carries A at rate 2 but has room for two units only",
       "1,1",
       "ALTRATE,,A,,,2\n",
       "2",
       {"end:5-5", "x:0-3", "y:3-5"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("acts.csv",
             std::string("ACT,SUCC,DUR,A,B,C,PR\nx,end,3,") + c.x_needs + ",,1\ny,end,2,1,1,,2\nend,,0,,,,\n");
    put_file("avail.csv", std::string("OBS,PER,RID,A,B,C\nALTPRTY,,A,,,1\nALTPRTY,,B,,,1\n") + c.rows +
                              "RESLEVEL,0,,1,1," + c.c_level + "\n");
    ASSERT_EQ(run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                                 "resource a b c / period=per obstype=obs resid=rid "
                                                 "rule=actprty actprty=pr"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("y").allocated, c.y_allocated) << log();
  }
}

// With work driving the requirements (x holds all of A and B), C holds both for as long as each
// lasts: the same length when the amounts are equal. Unequal amounts give A and B different
// lengths, which one hold of C cannot cover: the message says so once, and y waits for its own
// resources.
TEST_F(SharedAlternate, WorkDrivenRequirementsShareTheAlternateOnlyAtOneLength) {
  struct Case {
    const char* what;
    const char* y_needs;  // of A and B
    Strings windows;
    const char* y_allocated;
    Strings two_durations;
  };
  const Case cases[] = {
      {"equal amounts: two days each on C", "1,1", {"end:3-3", "x:0-3", "y:0-2"}, "C=2", {}},
      {"A for two days, B for one: C cannot hold both", "1,2", {"end:5-5", "x:0-3", "y:3-5"}, "", {"C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("acts.csv",
             std::string("ACT,SUCC,DUR,A,B,C,WK,PR\nx,end,3,2,2,,6,1\ny,end,2,") + c.y_needs + ",,2,2\nend,,0,,,,,\n");
    put_file("avail.csv", "OBS,PER,RID,A,B,C\nALTPRTY,,A,,,1\nALTPRTY,,B,,,1\nRESRCDUR,,,1,1,1\nRESLEVEL,0,,2,2,3\n");
    ASSERT_EQ(run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                                 "resource a b c / period=per obstype=obs resid=rid work=wk "
                                                 "rule=actprty actprty=pr"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("y").allocated, c.y_allocated) << log();
    EXPECT_EQ(messages(231), c.two_durations) << log();
  }
}

}  // namespace
}  // namespace zep::test

// Auxiliary resources while alternates are tried. A needs C beside it (factor 1); B may stand in
// for A and needs 2 of D for each unit it carries. x holds A (and so C) over days 0 to 3; y, which
// needs 1 of A for two days, asks for B: A's auxiliary C is then not needed, while B's own D is.
#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

class AlternateAuxiliaries : public RcsRun {};

TEST_F(AlternateAuxiliaries, TheAlternateBringsItsOwnAuxiliaries) {
  struct Case {
    const char* what;
    const char* acts;
    const char* levels;  // of A, B, C, D
    Strings windows;
    const char* y_allocated;
  };
  const char* x_holds_a = "ACT,SUCC,DUR,A,B,C,D\nx,end,3,1,,,\ny,end,2,1,,,\nend,,0,,,,\n";
  const Case cases[] = {
      {"C, busy with x, is only A's auxiliary: y runs on B with D",
       x_holds_a,
       "1,1,1,2",
       {"end:3-3", "x:0-3", "y:0-2"},
       "B=1 D=2"},
      {"B's auxiliary D is short: B cannot stand in and y waits for A",
       x_holds_a,
       "1,1,1,1",
       {"end:5-5", "x:0-3", "y:3-5"},
       ""},
      {"A is free but its auxiliary is busy: y waits for C, its alternates do not help",
       "ACT,SUCC,DUR,A,B,C,D\nx,end,3,,,1,\ny,end,2,1,,,\nend,,0,,,,\n",
       "1,1,1,2",
       {"end:5-5", "x:0-3", "y:3-5"},
       ""},
      {"y's own need of C stays when A's share of it goes",
       "ACT,SUCC,DUR,A,B,C,D\nx,end,3,1,,,\ny,end,2,1,,1,\nend,,0,,,,\n",
       "1,1,2,2",
       {"end:3-3", "x:0-3", "y:0-2"},
       "B=1 C=1 D=2"},
      {"y's own need of C alone does not fit: y waits although B is free",
       "ACT,SUCC,DUR,A,B,C,D\nx,end,3,1,,1,\ny,end,2,1,,1,\nend,,0,,,,\n",
       "1,1,2,2",
       {"end:5-5", "x:0-3", "y:3-5"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("acts.csv", c.acts);
    put_file("avail.csv", std::string("OBS,PER,RID,A,B,C,D\nALTPRTY,,A,,1,,\nAUXRES,,A,,,1,\nAUXRES,,B,,,,2\n") +
                              "RESLEVEL,0,," + c.levels + "\n");
    ASSERT_EQ(run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                                 "resource a b c d / period=per obstype=obs resid=rid"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("y").allocated, c.y_allocated) << log();
  }
}

}  // namespace
}  // namespace zep::test

// A summary that holds a crane over its parts (lift, holding one of two cranes) while a part
// goes to the hoist, which may stand in for the crane at rate 2: crane and hoist are driven by
// work, so a day of crane work takes the hoist two days. The lift holds its crane as long as
// its part runs on the hoist, and the part is booked and recorded on the hoist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

class SummaryAlternates : public RcsRun {
 protected:
  // `levels`: RESLEVEL rows (PER,,CRANE,HOIST).
  int32_t run_with(const char* acts, const char* levels, const char* options = "") {
    put_file("acts.csv", acts);
    put_file("avail.csv", std::string("OBS,PER,RID,CRANE,HOIST\nALTPRTY,,CRANE,,1\nALTRATE,,CRANE,,2\n"
                                      "RESRCDUR,,,1,1\n") +
                              levels);
    return run("data=acts resourcein=avail",
               {"activity act", "successor succ", "duration dur", "project par",
                std::string("resource crane hoist / period=per obstype=obs resid=rid work=wk minsegmtdur=minseg "
                            "rule=actprty actprty=pr ") +
                    options});
  }

  // The windows without the project tree's root.
  Strings activity_windows() const {
    Strings got;
    for (const std::string& w : windows())
      if (w.rfind("(root)", 0) != 0) got.push_back(w);
    return got;
  }
};

// lift's parts need a crane each (two days of work). The frame holds the other crane from day 2.
constexpr const char* kFrameFromDayTwo =
    "ACT,PAR,SUCC,DUR,CRANE,HOIST,WK,MINSEG,PR\n"
    "lift,,,,1,,,,\n"
    "lift_a,lift,lift_b,2,1,,2,2,1\n"
    "lift_b,lift,,2,1,,2,MINSEG_B,4\n"
    "prep,,frame,2,,,,2,\n"
    "frame,,survey,4,1,,4,4,2\n"
    "survey,,,1,1,,1,1,5\n";

std::string with_min_segment(const char* acts, const char* min_segment) {
  std::string text = acts;
  text.replace(text.find("MINSEG_B"), 8, min_segment);
  return text;
}

TEST_F(SummaryAlternates, TheHoldingFollowsAPartThatGoesToTheHoist) {
  struct Case {
    const char* what;
    std::string acts;
    const char* levels;
    const char* options;
    Strings windows;
    const char* lift_b_allocated;
    std::vector<Level> crane;
  };
  const Case cases[] = {
      // lift holds a crane for its expected four days from day 0, the frame the other from day
      // 2: lift_b goes to the hoist at once (days 2 to 5), and lift holds its crane until then.
      {"the part finds the crane taken and goes to the hoist",
       with_min_segment(kFrameFromDayTwo, "2"),
       "RESLEVEL,0,,2,1\n",
       "",
       {"frame:2-6", "lift:0-6", "lift_a:0-2", "lift_b:2-6", "prep:0-2", "survey:6-7"},
       "HOIST=1",
       {{0, 0}, {2, 0}, {4, 0}, {6, 1}, {7, 2}}},
      // The same with lift_b split into segments of a day: each day of crane work takes the hoist
      // two days, the continuation stays on the hoist, and the segments merge into one.
      {"a splittable part goes to the hoist segment by segment",
       with_min_segment(kFrameFromDayTwo, "1"),
       "RESLEVEL,0,,2,1\n",
       "splitflag",
       {"frame:2-6", "lift:0-6", "lift_a:0-2", "lift_b:2-6", "prep:0-2", "survey:6-7"},
       "HOIST=1",
       {{0, 0}, {2, 0}, {4, 0}, {6, 1}, {7, 2}}},
      // The block keeps lift_b off the crane on day 2 (the hoist comes on day 3). On day 3
      // lift_b fits on the crane for days 3 and 4, but extending lift's holding to day 4, when
      // one crane is left, takes that crane: lift_b goes to the hoist (days 3 to 6), and lift
      // holds its crane until day 7, so the check waits for it.
      {"extending the holding takes the crane, the part goes to the hoist",
       "ACT,PAR,SUCC,DUR,CRANE,HOIST,WK,MINSEG,PR\n"
       "lift,,,,1,,,,\n"
       "lift_a,lift,lift_b,2,1,,2,2,1\n"
       "lift_b,lift,,2,1,,2,2,4\n"
       "w1,,block,2,,,,2,\n"
       "block,,,1,1,,1,1,1\n"
       "w2,,check,5,,,,5,\n"
       "check,,,1,1,,1,1,5\n",
       "RESLEVEL,0,,2,0\nRESLEVEL,3,,2,1\nRESLEVEL,4,,1,1\n",
       "",
       {"block:2-3", "check:7-8", "lift:0-7", "lift_a:0-2", "lift_b:3-7", "w1:0-2", "w2:0-5"},
       "HOIST=1",
       {{0, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {7, 0}, {8, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_with(c.acts.c_str(), c.levels, c.options), EXIT_OK) << log();
    EXPECT_EQ(activity_windows(), c.windows) << log();
    EXPECT_EQ(at("lift_b").allocated, c.lift_b_allocated) << log();
    EXPECT_EQ(levels("CRANE"), c.crane) << log();
  }
}

}  // namespace
}  // namespace zep::test

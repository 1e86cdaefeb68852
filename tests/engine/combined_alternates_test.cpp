// Alternates combined to cover one requirement (MULTALT): A may be replaced by B (priority 1) and
// C (priority 2) together. x holds both units of A over days 0 to 3; y needs 2 of A for two days
// and so goes to its alternates, each carrying what is free of it, when together they suffice.
// The parts taken are the free amounts themselves, exactly: not a little more, which the
// tolerance of the fit test would accept.
#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

class CombinedAlternates : public RcsRun {
 protected:
  // `rows`: attribute rows after ALTPRTY and MULTALT; `levels`: of A, B, C from day 0.
  int32_t run_with(const char* acts, const std::string& rows, const char* levels, const char* options = "") {
    put_file("acts.csv", acts);
    put_file("avail.csv",
             "OBS,PER,RID,A,B,C\nALTPRTY,,A,,1,2\nMULTALT,,,1,,\n" + rows + "RESLEVEL,0,," + levels + "\n");
    return run("data=acts resourcein=avail",
               {"activity act", "successor succ", "duration dur",
                std::string("resource a b c / period=per obstype=obs resid=rid rule=actprty actprty=pr ") + options});
  }
};

constexpr const char* kActs = "ACT,SUCC,DUR,A,B,C,PR\nx,end,3,2,,,1\ny,end,2,2,,,2\nend,,0,,,,\n";

TEST_F(CombinedAlternates, EachAlternateCarriesExactlyWhatIsFreeOfIt) {
  struct Case {
    const char* what;
    std::string rows;
    const char* levels;
    Strings windows;
    const char* y_allocated;
  };
  const Case cases[] = {
      {"one unit of each", "", "2,1,1", {"end:3-3", "x:0-3", "y:0-2"}, "B=1 C=1"},
      {"a part that is not whole, and C at rate 2 carrying twice the rest",
       "ALTRATE,,A,,,2\n",
       "2,1.5,3",
       {"end:3-3", "x:0-3", "y:0-2"},
       "B=1.5 C=1"},
      {"B's supplementary level adds to what is free of it",
       "SUPLEVEL,,,,0.5,\n",
       "2,0.5,1",
       {"end:3-3", "x:0-3", "y:0-2"},
       "B=1 C=1"},
      {"a free amount with no short binary form", "", "2,0.1,1.9", {"end:3-3", "x:0-3", "y:0-2"}, "B=0.1 C=1.9"},
      {"B's free amount equals the least part allowed: it is used",
       "MINARATE,,,0.5,,\n",
       "2,0.5,1.5",
       {"end:3-3", "x:0-3", "y:0-2"},
       "B=0.5 C=1.5"},
      {"B's free amount is below the least part: C alone must carry it all",
       "MINARATE,,,0.5,,\n",
       "2,0.25,2",
       {"end:3-3", "x:0-3", "y:0-2"},
       "C=2"},
      {"together they fall short: y waits for A", "", "2,1,0.5", {"end:5-5", "x:0-3", "y:3-5"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_with(kActs, c.rows, c.levels), EXIT_OK) << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("y").allocated, c.y_allocated) << log();
  }
}

// A splittable y (segments of at least a day) is tried a day at a time; each segment takes the
// free amounts exactly as well.
TEST_F(CombinedAlternates, SegmentsTakeExactlyWhatIsFree) {
  ASSERT_EQ(run_with("ACT,SUCC,DUR,A,B,C,PR,MINSEG\nx,end,3,2,,,1,3\ny,end,2,2,,,2,1\nend,,0,,,,,\n", "", "2,1,1",
                     "minsegmtdur=minseg splitflag"),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:3-3", "x:0-3", "y:0-2"})) << log();
  EXPECT_EQ(at("y").allocated, "B=1 C=1") << log();
}

}  // namespace
}  // namespace zep::test

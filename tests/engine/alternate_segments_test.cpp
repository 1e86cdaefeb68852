// Splitting (SPLITFLAG) activities whose requirements may go to alternates while they carry
// windows of their own: the crane and the hoist are driven by work (RESRCDUR 1), and the hoist
// may stand in for the crane at rate 2 (the same work takes twice as long on it). y lasts 4 days
// of crane work in segments of at least a day; x holds the crane first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

using Window = std::pair<double, double>;

class AlternateSegments : public RcsRun {
 protected:
  // `levels`: RESLEVEL rows after the first (both resources at 1 from day 0).
  int32_t run_with(const char* acts, const char* levels = "") {
    put_file("acts.csv", acts);
    put_file("avail.csv", std::string("OBS,PER,RID,CRANE,HOIST\nALTPRTY,,CRANE,,1\nALTRATE,,CRANE,,2\n"
                                      "RESRCDUR,,,1,1\nRESLEVEL,0,,1,1\n") +
                              levels);
    return run("data=acts resourcein=avail",
               {"activity act", "successor succ", "duration dur",
                "resource crane hoist / period=per obstype=obs resid=rid work=work minsegmtdur=minseg splitflag "
                "rule=actprty actprty=pr"});
  }
};

TEST_F(AlternateSegments, EachSegmentGoesWhereItsResourcesAre) {
  struct Case {
    const char* what;
    const char* acts;
    const char* levels;
    Strings windows;
    Strings allocated;                // of y and its segments, in chain order
    std::vector<int32_t> segment_no;  // the same
    std::vector<Window> y_hoist;      // y's allocated windows
    Strings two_durations;            // message (224, 231), given so far in the run of the table
  };
  const Case cases[] = {
      // A day of crane work takes the hoist two days, so each segment of y holds it for two; the
      // continuation goes on with the hoist even once the crane is free on day 6: one segment.
      {"the continuation stays on the hoist that carried the segment before it",
       "ACT,SUCC,DUR,CRANE,HOIST,WORK,MINSEG,PR\nx,end,6,1,,6,6,1\ny,end,4,1,,4,1,2\nend,,0,,,,,\n",
       "",
       {"end:8-8", "x:0-6", "y:0-8"},
       {"HOIST=1"},
       {1},
       {{0, 8}},
       {}},
      // z takes the hoist on day 2 before y's continuation, which goes back to the free crane for
      // its three days of work left: a second segment, on other resources, not merged.
      {"a continuation whose alternate is taken is tried on the crane like any activity",
       "ACT,SUCC,DUR,CRANE,HOIST,WORK,MINSEG,PR\nx,end,2,1,,2,2,1\ny,end,4,1,,4,1,3\np,z,2,,,,2,\n"
       "z,end,3,,1,3,3,2\nend,,0,,,,,\n",
       "",
       {"end:5-5", "p:0-2", "x:0-2", "y/2:2-5", "y:0-2", "z:2-5"},
       {"HOIST=1", ""},
       {1, 2},
       {{0, 2}},
       {}},
      // The hoist is away on days 2 and 3: y's continuation waits for it (the crane is busy too)
      // and goes on with it from day 4, a second segment on the same resources after the gap;
      // its last day of crane work follows on the hoist without a gap and is merged into it.
      {"a continuation that waits for its alternate over a gap is a segment of its own",
       "ACT,SUCC,DUR,CRANE,HOIST,WORK,MINSEG,PR\nx,end,8,1,,8,8,1\ny,end,3,1,,3,1,2\nend,,0,,,,,\n",
       "RESLEVEL,2,,1,0\nRESLEVEL,4,,1,1\n",
       {"end:8-8", "x:0-8", "y/2:4-8", "y:0-2"},
       {"HOIST=1", "HOIST=1"},
       {1, 2},
       {{0, 2}},
       {}},
      // y needs the hoist for itself, so the hoist cannot also hold y's crane work at another
      // length: y waits for the crane on day 0, and its continuation again on day 3 while v holds
      // the crane. The message is given once for y, not again for its continuation.
      {"the two durations are reported once for the activity and all its segments",
       "ACT,SUCC,DUR,CRANE,HOIST,WORK,MINSEG,PR\nx,end,2,1,,2,2,1\np,v,3,,,,3,\nv,end,2,1,,,2,1\n"
       "y,end,4,1,1,4,1,2\nend,,0,,,,,\n",
       "",
       {"end:8-8", "p:0-3", "v:3-5", "x:0-2", "y/2:5-8", "y:2-3"},
       {"", ""},
       {1, 2},
       {},
       {"HOIST"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_with(c.acts, c.levels), EXIT_OK) << log();
    EXPECT_EQ(windows(), c.windows) << log();
    Strings allocated;
    std::vector<int32_t> numbers;
    for (size_t i = 0; i < c.allocated.size(); ++i) {
      const Scheduled& r = at(i == 0 ? "y" : "y/" + std::to_string(i + 1));
      allocated.push_back(r.allocated);
      numbers.push_back(r.segment_no);
    }
    EXPECT_EQ(allocated, c.allocated) << log();
    EXPECT_EQ(numbers, c.segment_no) << log();
    EXPECT_EQ(at("y").allocation_windows, c.y_hoist) << log();
    EXPECT_EQ(messages(231), c.two_durations) << log();
  }
}

// The crane's work is counted in its own terms whoever does it: y's crane requirement owes the
// same four days as requested, each segment on the hoist doing a day of it in two.
TEST_F(AlternateSegments, TheCraneWorkLeftIsCountedWhoeverDidTheSegmentBefore) {
  ASSERT_EQ(run_with("ACT,SUCC,DUR,CRANE,HOIST,WORK,MINSEG,PR\nx,end,6,1,,6,6,1\ny,end,4,1,,4,1,2\nend,,0,,,,,\n"),
            EXIT_OK)
      << log();
  EXPECT_EQ(at("y").requirement_durations, std::vector<double>{4}) << log();
  EXPECT_EQ(at("y").duration_left, 4) << log();
  EXPECT_EQ(levels("HOIST").back(), (Level{8, 1})) << log();
}

}  // namespace
}  // namespace zep::test

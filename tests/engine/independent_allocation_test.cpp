// Requirements allocated one by one (INDEPENDENTALLOC): an activity takes each resource as soon
// as that resource is free, in a window of its own, instead of waiting until all of them are
// free at once. One welder, one crane and one van; y holds the crane over days 0 to 2 and leads
// to z, so x (three days, late start 1) finds its welder free at 0 but its crane only at 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

using Window = std::pair<double, double>;

class IndependentAllocation : public RcsRun {
 protected:
  int32_t schedule(const std::string& acts, const std::string& avail, const std::string& resource_options) {
    put_file("acts.csv", acts);
    put_file("avail.csv", avail);
    return run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                              "resource welder crane van / period=per obstype=obs " +
                                                  resource_options});
  }
};

constexpr const char* kWelderAndCrane = "ACT,SUCC,DUR,WELDER,CRANE,VAN\ny,z,2,,1,\nz,,2,,,\nx,,3,1,1,\n";
constexpr const char* kOneOfEach = "OBS,PER,WELDER,CRANE,VAN\nreslevel,0,1,1,1\n";

TEST_F(IndependentAllocation, EachRequirementStartsWhenItsResourceIsFree) {
  struct Case {
    const char* options;
    Strings windows;
    std::vector<Window> x_requirements;  // welder, crane
  };
  const Case cases[] = {
      {"independentalloc", {"x:0-5", "y:0-2", "z:2-4"}, {{0, 3}, {2, 5}}},
      {"", {"x:2-5", "y:0-2", "z:2-4"}, {}},  // together: x waits for the crane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(schedule(kWelderAndCrane, kOneOfEach, c.options), EXIT_OK) << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("x").requirement_windows, c.x_requirements) << log();
    EXPECT_EQ(at("x").state, RCS_FINISHED);
  }
}

// Under a summary without requirements of its own (which holds nothing) the children are placed
// requirement by requirement all the same.
TEST_F(IndependentAllocation, ChildrenOfASummaryArePlacedTheSameWay) {
  put_file("acts.csv", "ACT,PAR,SUCC,DUR,WELDER,CRANE,VAN\nall,,,,,,\ny,all,z,2,,1,\nz,all,,2,,,\nx,all,,3,1,1,\n");
  put_file("avail.csv", kOneOfEach);
  ASSERT_EQ(run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur", "project par",
                                               "resource welder crane van / period=per obstype=obs independentalloc"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"all:0-5", "x:0-5", "y:0-2", "z:2-4"})) << log();
  EXPECT_EQ(at("x").requirement_windows, (std::vector<Window>{{0, 3}, {2, 5}})) << log();
}

// A spanning van (RESRCDUR 2) is held from x's first placement to its finish, in one window
// extended by each booking; w, which needs the van for a day, waits for it until day 5. When the
// van is gone at the time x must extend its hold, x cannot go on: the run is infeasible.
TEST_F(IndependentAllocation, ASpanningRequirementIsHeldWithoutABreak) {
  const std::string acts = "ACT,SUCC,DUR,WELDER,CRANE,VAN\ny,z,2,,1,\nz,,2,,,\nx,,3,1,1,1\nw,,1,,,1\n";
  const std::string spanning_van = "OBS,PER,WELDER,CRANE,VAN\nresrcdur,,,,2\n";
  ASSERT_EQ(schedule(acts, spanning_van + "reslevel,0,1,1,1\n", "independentalloc"), EXIT_OK) << log();
  EXPECT_EQ(windows(), (Strings{"w:5-6", "x:0-5", "y:0-2", "z:2-4"})) << log();
  EXPECT_EQ(at("x").requirement_windows, (std::vector<Window>{{0, 3}, {2, 5}, {0, 5}})) << log();

  ASSERT_EQ(schedule(acts, spanning_van + "reslevel,0,1,1,1\nreslevel,3,1,1,0\nreslevel,4,1,1,1\n",
                     "independentalloc"),
            EXIT_OK)
      << log();
  EXPECT_EQ(run_state_, RUN_RES_INFEASIBLE) << log();
  EXPECT_EQ(at("x").state, RCS_PARTLY_ALLOCATED) << log();
  EXPECT_EQ(messages(155).size(), 1u) << log();
  EXPECT_EQ(messages(330).back(), "2");  // where x had to extend its hold of the van
}

// The wing holds the van over the span of its children. When the truck has the van at 0, frame
// finds its welder free but the wing cannot hold the van for it: the welder frame was given is
// handed back (weld takes it at 0) and frame starts at 2 with the van, its welder then. The same
// holds when frame takes its requirements all together.
TEST_F(IndependentAllocation, AChildGivesBackItsPlacementsWhenItsSummaryCannotHold) {
  struct Case {
    const char* what;
    const char* truck;
    const char* options;
    Strings windows;
    std::vector<Window> frame_requirements;
  };
  const char* truck_with_van = "truck,,tail,2,,,1\ntail,,,5,,,\n";
  const Case cases[] = {
      {"the truck needs no van: frame starts at once and weld waits for the welder",
       "truck,,tail,2,,,\ntail,,,5,,,\n", "independentalloc",
       {"(root):0-7", "frame:0-3", "tail:2-7", "truck:0-2", "weld:3-4", "wing:0-3"}, {{0, 3}}},
      {"the truck has the van until 2", truck_with_van, "independentalloc",
       {"(root):0-7", "frame:2-5", "tail:2-7", "truck:0-2", "weld:0-1", "wing:2-5"}, {{2, 5}}},
      {"the truck has the van until 2, requirements together", truck_with_van, "",
       {"(root):0-7", "frame:2-5", "tail:2-7", "truck:0-2", "weld:0-1", "wing:2-5"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("acts.csv", std::string("ACT,PAR,SUCC,DUR,WELDER,CRANE,VAN\nwing,,,,,,1\nframe,wing,,3,1,,\n") +
                             c.truck + "weld,,,1,1,,\n");
    put_file("avail.csv", kOneOfEach);
    ASSERT_EQ(run("data=acts resourcein=avail",
                  {"activity act", "successor succ", "duration dur", "project par",
                   std::string("resource welder crane van / period=per obstype=obs ") + c.options}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("frame").requirement_windows, c.frame_requirements) << log();
  }
}

}  // namespace
}  // namespace zep::test

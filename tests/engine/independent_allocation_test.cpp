// Requirements allocated one by one (INDEPENDENTALLOC): an activity takes each resource as soon
// as that resource is free, in a window of its own, instead of waiting until all of them are
// free at once. One welder, one crane and one van; y holds the crane over days 0 to 2 and leads
// to z, so x (three days, late start 1) finds its welder free at 0 but its crane only at 2.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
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
    return run("data=acts resourcein=avail",
               {"activity act", "successor succ", "duration dur",
                "resource welder crane van / period=per obstype=obs " + resource_options});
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

  ASSERT_EQ(schedule(acts, spanning_van + "reslevel,0,1,1,1\nreslevel,3,1,1,0\nreslevel,4,1,1,1\n", "independentalloc"),
            EXIT_OK)
      << log();
  EXPECT_EQ(run_state_, RUN_RES_INFEASIBLE) << log();
  EXPECT_EQ(at("x").state, RCS_PARTLY_ALLOCATED) << log();
  EXPECT_EQ(messages(155).size(), 1u) << log();
  EXPECT_EQ(messages(330).back(), "2");  // where x had to extend its hold of the van
}

// The header and the rows of a data set in CSV, each row as long as the header.
struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

CsvTable read_csv(const std::string& csv) {
  auto cells_of = [](const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::istringstream in(line); std::getline(in, cell, ',');) cells.push_back(cell);
    return cells;
  };
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  CsvTable table{cells_of(line), {}};
  while (std::getline(in, line)) {
    table.rows.push_back(cells_of(line));
    table.rows.back().resize(table.header.size());
  }
  return table;
}

// ACT, S_START and S_FINISH of each row of a schedule data set, "name:start-finish".
Strings scheduled_dates(const std::string& csv) {
  CsvTable table = read_csv(csv);
  Strings dates;
  for (const std::vector<std::string>& row : table.rows) {
    std::string name, start, finish;
    for (size_t k = 0; k < table.header.size(); ++k) {
      if (table.header[k] == "act") name = row[k];
      if (table.header[k] == "S_START") start = row[k];
      if (table.header[k] == "S_FINISH") finish = row[k];
    }
    dates.push_back(name + ":" + start + "-" + finish);
  }
  return dates;
}

// The availability columns (A...) of a usage data set that go below zero: "date column".
Strings overdrawn(const std::string& csv) {
  CsvTable table = read_csv(csv);
  Strings found;
  for (const std::vector<std::string>& row : table.rows) {
    for (size_t k = 1; k < row.size(); ++k) {
      const std::string& column = table.header[k];
      if (!column.empty() && column[0] == 'A' && !row[k].empty() && row[k][0] == '-')
        found.push_back(row[0] + " " + column);
    }
  }
  return found;
}

// b holds the van (spanning, RESRCDUR 2) from its first placement with the welder on day 0, and
// waits for the crane, which a holds until day 5 and c (ahead of b) takes next. Its hold goes on
// without a break while it waits: others see the van taken, and its booking never has to start
// at a time the loop has already left; the same under a summary that holds resources for its
// children. Both ways of trying the candidates give the same result, and no level is overdrawn.
TEST_F(IndependentAllocation, AnActivityWaitingWithPartOfItsRequirementsKeepsHoldingItsSpanningResource) {
  struct Case {
    const char* what;
    const char* acts;
    const char* levels;  // RESLEVEL rows after the RESRCDUR row
    bool van_on_weekdays;
    bool tree;  // acts has a PAR column
    Strings dates;
  };
  const char* abc = "act,dur,welder,crane,van\na,5,,1,\nb,1,1,1,1\nc,3,,1,1\n";
  const char* abcd = "act,dur,welder,crane,van\na,5,,1,\nb,1,1,1,1\nc,3,,1,1\nd,2,1,1,1\n";
  const Case cases[] = {
      {"vans to spare: c takes one beside b's hold",
       abc,
       "reslevel,2027-03-01,5,1,5\n",
       false,
       false,
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-09", "c:2027-03-06-2027-03-08"}},
      {"one van: c waits until b, holding it, is done",
       abc,
       "reslevel,2027-03-01,5,1,1\n",
       false,
       false,
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-06", "c:2027-03-07-2027-03-09"}},
      {"two vans held by two waiting activities: c waits for the first of them",
       abcd,
       "reslevel,2027-03-01,5,1,2\n",
       false,
       false,
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-11", "c:2027-03-08-2027-03-10", "d:2027-03-01-2027-03-07"}},
      {"the van keeps weekdays only: b's hold goes on over the weekend",
       abc,
       "reslevel,2027-03-01,5,1,2\n",
       true,
       false,
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-09", "c:2027-03-06-2027-03-08"}},
      {"one van, under a summary that holds a welder for its children",
       "act,par,dur,welder,crane,van\nall,,,1,,\na,all,5,,1,\nb,all,1,1,1,1\nc,all,3,,1,1\n",
       "reslevel,2027-03-01,5,1,1\n",
       false,
       true,
       {"all:2027-03-01-2027-03-09", "a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-06", "c:2027-03-07-2027-03-09"}},
  };
  for (const Case& c : cases) {
    for (bool literal : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (literal ? ", literal loop" : ", candidate index"));
      put_file("acts.csv", c.acts);
      std::string calendar_row = c.van_on_weekdays ? "calendar,,,,1\n" : "";
      put_file("avail.csv", "obs,per,welder,crane,van\nresrcdur,,0,0,2\n" + calendar_row + c.levels);
      put_file("cals.csv", "_cal_,_sat_,_sun_\n1,holiday,holiday\n");
      Strings statements{"activity act", "duration dur",
                         "resource welder crane van / period=per obstype=obs independentalloc avl delay=100"};
      if (c.tree) statements.push_back("project par");
      ASSERT_EQ(run_to_output("data=acts out=sched resourcein=avail resourceout=usage calendar=cals "
                              "date='01MAR2027'd interval=day",
                              statements, literal),
                EXIT_OK)
          << log();
      EXPECT_EQ(scheduled_dates(work_file("sched.csv")), c.dates) << log();
      EXPECT_EQ(overdrawn(work_file("usage.csv")), Strings{}) << work_file("usage.csv");
    }
  }
}

// The van works on weekdays only: b's hold, booked up to b's finish of the moment, ends on
// Saturday 6 March when a frees the crane, and c (ahead of b) would find the van free from Monday
// on. But b keeps the van until it finishes, however long it waits: c must not take it beside
// b's hold, or b could not extend its hold over Monday and the run would end as infeasible
// although c can simply wait for b. The same with two vans kept by two waiting activities; with
// a van to spare, c takes it. When c, released by a, needs only the van, it is refused while b
// keeps it, but b gets the crane at the same time and is done that day: c is tried again then
// and starts at once. Both ways of trying the candidates.
TEST_F(IndependentAllocation, OthersLeaveAWaitingActivityTheUnitsItKeepsBeyondItsBookedHold) {
  struct Case {
    const char* what;
    const char* acts;
    const char* vans;  // the van's level
    Strings dates;
  };
  const Case cases[] = {
      {"one van: c waits until b, which kept it over the weekend, is done",
       "act,succ,dur,welder,crane,van\na,,5,,1,\nb,,1,1,1,1\nc,,3,,1,1\n",
       "1",
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-06", "c:2027-03-07-2027-03-09"}},
      {"two vans kept by b and d: c waits until b is done, then d for the crane",
       "act,succ,dur,welder,crane,van\na,,5,,1,\nb,,1,1,1,1\nc,,3,,1,1\nd,,1,1,1,1\n",
       "2",
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-06", "c:2027-03-07-2027-03-09", "d:2027-03-01-2027-03-10"}},
      {"three vans: c takes the one that nobody keeps",
       "act,succ,dur,welder,crane,van\na,,5,,1,\nb,,1,1,1,1\nc,,3,,1,1\nd,,1,1,1,1\n",
       "3",
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-09", "c:2027-03-06-2027-03-08", "d:2027-03-01-2027-03-10"}},
      {"one van, c needs nothing else: it starts as soon as b lets the van go",
       "act,succ,dur,welder,crane,van\na,c,5,,1,\nb,,1,1,1,1\nc,,3,,,1\n",
       "1",
       {"a:2027-03-01-2027-03-05", "b:2027-03-01-2027-03-06", "c:2027-03-06-2027-03-08"}},
  };
  for (const Case& c : cases) {
    for (bool literal : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (literal ? ", literal loop" : ", candidate index"));
      put_file("acts.csv", c.acts);
      put_file("avail.csv", std::string("obs,per,welder,crane,van\nresrcdur,,0,0,2\ncalendar,,,,1\n") +
                                "reslevel,2027-03-01,5,1," + c.vans + "\n");
      put_file("cals.csv", "_cal_,_sat_,_sun_\n1,holiday,holiday\n");
      ASSERT_EQ(run_to_output("data=acts out=sched resourcein=avail resourceout=usage calendar=cals "
                              "date='01MAR2027'd interval=day",
                              {"activity act", "successor succ", "duration dur",
                               "resource welder crane van / period=per obstype=obs independentalloc avl delay=100"},
                              literal),
                EXIT_OK)
          << log();
      EXPECT_EQ(run_state_, RUN_DONE) << log();
      EXPECT_EQ(scheduled_dates(work_file("sched.csv")), c.dates) << log();
      EXPECT_EQ(overdrawn(work_file("usage.csv")), Strings{}) << work_file("usage.csv");
    }
  }
}

// x is released when p starts on day 2, with a start-to-start lag of -2 that dates it back to
// day 0: tried from there, it takes its welder at once and must then wait among the candidates
// for the crane, which a frees on day 5. Both ways of trying the candidates.
TEST_F(IndependentAllocation, AnActivityReleasedBeforeTheLoopsTimeWaitsForTheRestOfItsRequirements) {
  put_file("acts.csv", "act,succ,lag,dur,welder,crane,van\na,,,5,,1,\nq,p,,2,,,\np,x,SS_-2,1,,,\nx,,,2,1,1,\n");
  put_file("avail.csv", "per,welder,crane,van\n2027-03-01,5,1,5\n");
  for (bool literal : {true, false}) {
    SCOPED_TRACE(literal ? "literal loop" : "candidate index");
    ASSERT_EQ(run_to_output("data=acts out=sched resourcein=avail resourceout=usage date='01MAR2027'd interval=day",
                            {"activity act", "successor succ / lag=(lag)", "duration dur",
                             "resource welder crane van / period=per independentalloc avl delay=100"},
                            literal),
              EXIT_OK)
        << log();
    EXPECT_EQ(scheduled_dates(work_file("sched.csv")), (Strings{"a:2027-03-01-2027-03-05", "q:2027-03-01-2027-03-02",
                                                                "p:2027-03-03-2027-03-03", "x:2027-03-01-2027-03-07"}))
        << log();
    EXPECT_EQ(overdrawn(work_file("usage.csv")), Strings{}) << work_file("usage.csv");
  }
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
       "truck,,tail,2,,,\ntail,,,5,,,\n",
       "independentalloc",
       {"(root):0-7", "frame:0-3", "tail:2-7", "truck:0-2", "weld:3-4", "wing:0-3"},
       {{0, 3}}},
      {"the truck has the van until 2",
       truck_with_van,
       "independentalloc",
       {"(root):0-7", "frame:2-5", "tail:2-7", "truck:0-2", "weld:0-1", "wing:2-5"},
       {{2, 5}}},
      {"the truck has the van until 2, requirements together",
       truck_with_van,
       "",
       {"(root):0-7", "frame:2-5", "tail:2-7", "truck:0-2", "weld:0-1", "wing:2-5"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_file("acts.csv", std::string("ACT,PAR,SUCC,DUR,WELDER,CRANE,VAN\nwing,,,,,,1\nframe,wing,,3,1,,\n") + c.truck +
                             "weld,,,1,1,,\n");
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

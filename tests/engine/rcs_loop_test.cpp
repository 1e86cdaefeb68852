// Hand networks of the resource-constrained scheduler, run from statements and CSV data sets:
// a capacity that delays an activity, priority rules and their tie breaks, availability that
// changes on a calendar, supplementary levels, alternates, consumable resources, splitting into
// segments, summary holdings and the finish milestones give their summaries, STOPDATE and
// infeasible runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "tests/engine/rcs_run.h"
#include "tests/input/network_run.h"

namespace zep::test {
namespace {

// Days since the epoch: 1 March 2027 is a Monday.
constexpr double kMon1Mar = 24531;

class RcsLoop : public RcsRun {
 protected:
  // Runs acts.csv against avail.csv with ACTIVITY, SUCCESSOR, DURATION and these statements.
  int32_t schedule(const std::string& acts, const std::string& avail, const Strings& statements,
                   const std::string& options = "") {
    put_file("acts.csv", acts);
    put_file("avail.csv", avail);
    Strings all{"activity act", "successor succ", "duration dur"};
    all.insert(all.end(), statements.begin(), statements.end());
    return run("data=acts resourcein=avail " + options, all);
  }
};

TEST_F(RcsLoop, CapacityDelaysTheSecondActivityUntilTheFirstFinishes) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,z,3,2\ny,z,2,1\nz,,1,0\n", "PER,A\n0,2\n", {"resource a / period=per"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"x:0-3", "y:3-5", "z:5-6"})) << log();
  EXPECT_EQ(at("y").delaying_resource, "A");
  EXPECT_EQ(at("x").delaying_resource, "");
  EXPECT_EQ(at("z").state, RCS_FINISHED);
  EXPECT_EQ(run_state_, RUN_STARTED);
  // the passed points were recycled: what is left is the level after both
  EXPECT_EQ(levels("A"), (std::vector<Level>{{5, 2}}));
}

// Three activities before a milestone compete for one unit: a (4 days, late start 0), b (2,
// late start 2) and c (3, late start 1). The rule decides the order; equal keys keep the
// order of the input.
TEST_F(RcsLoop, TheRuleOrdersTheCandidates) {
  struct Case {
    const char* rule;
    Strings windows;
  };
  const Case cases[] = {
      {"rule=lst", {"a:0-4", "b:7-9", "c:4-7", "end:9-9"}},
      {"rule=shortdur", {"a:5-9", "b:0-2", "c:2-5", "end:9-9"}},
      {"rule=actprty actprty=pr", {"a:5-9", "b:0-2", "c:2-5", "end:9-9"}},
      {"rule=lft", {"a:0-4", "b:4-6", "c:6-9", "end:9-9"}},
      {"rule=delaylst delay=100", {"a:0-4", "b:7-9", "c:4-7", "end:9-9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ASSERT_EQ(schedule("ACT,SUCC,DUR,A,PR\na,end,4,1,3\nb,end,2,1,1\nc,end,3,1,2\nend,,0,,\n", "PER,A\n0,1\n",
                       {std::string("resource a / period=per ") + c.rule}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
  }
}

// A level that rises on a Saturday lets the waiting activity start on the next work day,
// before the running one finishes.
TEST_F(RcsLoop, ALevelChangeOnTheCalendarStartsTheWaitingActivity) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,7,1\ny,end,2,1\nend,,0,\n", "PER,A\n2027-03-01,1\n2027-03-06,2\n",
                     {"resource a / period=per"}, "date='01MAR2027'd interval=weekday"),
            EXIT_OK)
      << log();
  EXPECT_EQ(at("x").start, kMon1Mar);
  EXPECT_EQ(at("y").start, kMon1Mar + 7) << log();  // Monday 8 March
  EXPECT_EQ(at("y").finish, kMon1Mar + 9);
}

// 1 - 0.3 - 0.6 - 0.1 is a little below 0 in floating point: the test lets the third activity
// in (its shortfall is below eps), and booking it takes that level as 0, not as a deficit.
TEST_F(RcsLoop, ALevelJustBelowZeroAfterBookingIsNoDeficit) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,3,0.3\ny,end,2,0.6\nz,end,1,0.1\nend,,0,\n", "PER,A\n0,1\n",
                     {"resource a / period=per"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:3-3", "x:0-3", "y:0-2", "z:0-1"})) << log();
}

TEST_F(RcsLoop, SupplementaryLevelsCarryWhatThePrimaryLevelCannot) {
  struct Case {
    const char* name;
    const char* avail;
    Strings windows;
    const char* supplementary;
  };
  const Case cases[] = {
      {"without", "OBS,PER,A\nRESLEVEL,0,1\n", {"end:5-5", "x:0-3", "y:3-5"}, ""},
      {"with", "OBS,PER,A\nRESLEVEL,0,1\nSUPLEVEL,,1\n", {"end:3-3", "x:0-3", "y:0-2"}, "A"},
      {"too small", "OBS,PER,A\nRESLEVEL,0,1\nSUPLEVEL,,0.5\n", {"end:5-5", "x:0-3", "y:3-5"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(
        schedule("ACT,SUCC,DUR,A\nx,end,3,1\ny,end,2,1\nend,,0,\n", c.avail, {"resource a / period=per obstype=obs"}),
        EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
    EXPECT_EQ(at("y").supplementary_resource, c.supplementary);
  }
}

// y may start 1 day after its late start (1): with AWAITDELAY the supplementary unit is drawn
// on only from day 2.
TEST_F(RcsLoop, AwaitdelayHoldsTheSupplementaryLevelBackUntilTheDelayLimit) {
  struct Case {
    const char* options;
    Strings windows;
  };
  const Case cases[] = {
      {"delay=1", {"end:3-3", "x:0-3", "y:0-2"}},
      {"delay=1 awaitdelay", {"end:4-4", "x:0-3", "y:2-4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,3,1\ny,end,2,1\nend,,0,\n", "OBS,PER,A\nRESLEVEL,0,1\nSUPLEVEL,,1\n",
                       {std::string("resource a / period=per obstype=obs ") + c.options}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
  }
}

TEST_F(RcsLoop, AnAlternateTakesOverWhenTheResourceIsBusy) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A,B\nx,end,3,1,\ny,end,2,1,\nend,,0,,\n",
                     "OBS,PER,RID,A,B\nALTPRTY,,A,,1\nRESLEVEL,0,,1,1\n",
                     {"resource a b / period=per obstype=obs resid=rid"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:3-3", "x:0-3", "y:0-2"})) << log();
  EXPECT_EQ(at("y").allocated, "B=1");  // y holds B, not A
  EXPECT_EQ(at("x").allocated, "");
}

TEST_F(RcsLoop, AnAlternateAtARateNeedsThatMuchMore) {
  // y needs 1 of A; B replaces it at rate 2, and only 1 of B is free: y waits for A
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A,B\nx,end,3,1,\ny,end,2,1,\nend,,0,,\n",
                     "OBS,PER,RID,A,B\nALTPRTY,,A,,1\nALTRATE,,A,,2\nRESLEVEL,0,,1,1\n",
                     {"resource a b / period=per obstype=obs resid=rid"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:5-5", "x:0-3", "y:3-5"})) << log();
  EXPECT_EQ(at("y").allocated, "");
}

// A splittable activity of 10 days (minimum segment 2) meets a gap in its resource from 4 to 6:
// it runs [0, 4], the rest [6, 12] as a second segment. Placed pieces that follow without a
// gap are merged into one record.
TEST_F(RcsLoop, ASplittableActivityRunsAroundAGap) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,10,1\nend,,0,\n", "PER,A\n0,1\n4,0\n6,1\n",
                     {"resource a / period=per splitflag"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:12-12", "x/2:6-12", "x:0-4"})) << log();
  EXPECT_EQ(at("x").segment_no, 1);
  EXPECT_EQ(at("x/2").segment_no, 2);
  EXPECT_EQ(at("x").duration_left, 4);
  EXPECT_EQ(at("x/2").duration_left, 6);
  EXPECT_NE(at("x").flags & ACT_SPLIT, 0u);
  EXPECT_NE(at("x/2").flags & ACT_CONTINUATION, 0u);
  EXPECT_EQ(at("x/2").state, RCS_FINISHED);
  // the successor follows the last segment
  EXPECT_EQ(at("end").start, 12);
  // merged continuations give their records back for the next split: x, end, the segment and
  // one record on the free list
  EXPECT_EQ(records_.size(), 4u);
}

// The splits an activity allows are as many as its minimum segment fits into its duration: a
// tiny minimum segment in a long activity allows more than the count holds, which is no limit.
// (x needs no resource, so it is placed whole rather than segment by segment.)
TEST_F(RcsLoop, SplitsAllowedBeyondTheirCountAreNoLimit) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A,MINSEG\nx,end,100000,,2e-5\ny,end,10,1,2\nend,,0,,\n", "PER,A\n0,2\n",
                     {"resource a / period=per splitflag minsegmtdur=minseg"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(at("x").splits_left, INT32_MAX);
  EXPECT_EQ(at("y").splits_left, 5);
  EXPECT_EQ(windows(), (Strings{"end:100000-100000", "x:0-100000", "y:0-10"})) << log();
}

TEST_F(RcsLoop, WithoutSplittingTheActivityWaitsForTheWholeWindow) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,10,1\nend,,0,\n", "PER,A\n0,1\n4,0\n6,1\n", {"resource a / period=per"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:16-16", "x:6-16"})) << log();
}

// A summary that requires a unit holds it over the span of its children, so with two units its
// two children cannot run side by side; without its own requirement they can.
TEST_F(RcsLoop, ASummaryHoldsItsResourcesOverItsChildren) {
  struct Case {
    const char* name;
    const char* parent_amount;
    Strings windows;
  };
  const Case cases[] = {
      {"holding", "1", {"c1:0-2", "c2:2-4", "end:4-4", "p:0-4"}},
      {"not holding", "", {"c1:0-2", "c2:0-2", "end:2-2", "p:0-2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string acts =
        std::string("ACT,PAR,SUCC,DUR,A\np,,end,,") + c.parent_amount + "\nc1,p,,2,1\nc2,p,,2,1\nend,,,0,\n";
    ASSERT_EQ(schedule(acts, "PER,A\n0,2\n", {"project par", "resource a / period=per"}), EXIT_OK) << log();
    Strings got;
    for (const std::string& w : windows())
      if (w.rfind("(root)", 0) != 0) got.push_back(w);
    EXPECT_EQ(got, c.windows) << log();
  }
}

// On a Monday-to-Friday calendar a milestone sits at the start of the work after it, Monday after
// a weekend; its summary holds only the work before it and ends on the Friday (finish Saturday
// 00:00, day 5). A summary of milestones only starts and ends with them, and a milestone in the
// middle leaves its summary to the work after it. Days count from Monday 1 March.
TEST_F(RcsLoop, AMilestoneGivesItsSummaryTheEndOfTheWorkBeforeIt) {
  struct Case {
    const char* name;
    const char* acts;  // ACT,PAR,SUCC,DUR,A
    Strings windows;   // start-finish in days after kMon1Mar
  };
  const Case cases[] = {
      {"milestone last after a weekend", "ph,,,,\nwork,ph,done,5,1\ndone,ph,,0,\n", {"done:7-7", "ph:0-5", "work:0-5"}},
      {"summary of milestones only after the weekend",
       "ph,,review,,\nwork,ph,done,5,1\ndone,ph,,0,\nreview,,,,\nsigned,review,,0,\nfiled,review,,0,\n",
       {"done:7-7", "filed:7-7", "ph:0-5", "review:7-7", "signed:7-7", "work:0-5"}},
      {"milestone in the middle", "p,,,,\na,p,m,5,1\nm,p,b,0,\nb,p,,3,1\n", {"a:0-5", "b:7-10", "m:7-7", "p:0-10"}},
      {"nested summaries",
       "outer,,,,\nph,outer,,,\nwork,ph,done,5,1\ndone,ph,,0,\n",
       {"done:7-7", "outer:0-5", "ph:0-5", "work:0-5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(schedule(std::string("ACT,PAR,SUCC,DUR,A\n") + c.acts, "PER,A\n2027-03-01,1\n",
                       {"project par", "resource a / period=per"}, "date='01MAR2027'd interval=weekday"),
              EXIT_OK)
        << log();
    auto day = [](double t) {
      std::ostringstream text;
      text << t - kMon1Mar;
      return text.str();
    };
    Strings got;
    for (const Scheduled& r : records_) {
      if (r.name.empty() || r.name.rfind("(root)", 0) == 0) continue;
      got.push_back(r.name + ":" + day(r.start) + "-" + day(r.finish));
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.windows) << log();
  }
}

// V5COMPATIBLE implies UPDTSCHED, which a project tree turns off: the key update cannot date
// summaries, so the tree is scheduled with the keys of the critical-path pass whatever the rule.
TEST_F(RcsLoop, V5compatibleSchedulesAProjectTreeWithoutKeyUpdates) {
  for (const char* rule : {"rule=lst", "rule=lft"}) {
    SCOPED_TRACE(rule);
    ASSERT_EQ(schedule("ACT,PAR,SUCC,DUR,A\np,,end,,1\nc1,p,,2,1\nc2,p,,2,1\nend,,,0,\n", "PER,A\n0,2\n",
                       {"project par", std::string("resource a / period=per ") + rule}, "v5compatible"),
              EXIT_OK)
        << log();
    EXPECT_EQ(run_state_, RUN_STARTED);
    Strings got;
    for (const std::string& w : windows())
      if (w.rfind("(root)", 0) != 0) got.push_back(w);
    EXPECT_EQ(got, (Strings{"c1:0-2", "c2:2-4", "end:4-4", "p:0-4"})) << log();
  }
}

// UNSCHEDMISS is the default; FILLUNSCHED keeps the partial dates and says so in message 181.
TEST_F(RcsLoop, ALevelNeverHighEnoughMakesTheRunInfeasible) {
  struct Case {
    const char* option;
    int32_t message;
  };
  for (const Case& c : {Case{"", 155}, Case{"fillunsched", 181}}) {
    SCOPED_TRACE(c.message);
    ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,3,1\ny,end,2,3\nend,,0,\n", "PER,A\n0,2\n",
                       {std::string("resource a / period=per ") + c.option}),
              EXIT_OK)
        << log();
    EXPECT_EQ(run_state_, RUN_RES_INFEASIBLE);
    EXPECT_EQ(messages(c.message).size(), 1u) << log();
    EXPECT_EQ(messages(330).back(), "3");    // the last time the loop reached
    EXPECT_TRUE(messages(99).empty());       // nothing stopped it: the schedule is infeasible
    EXPECT_EQ(messages(334).back(), "A|3");  // y needs 3 of A, never free
    EXPECT_EQ(at("x").state, RCS_FINISHED);
    EXPECT_EQ(at("y").state, RCS_UNPLACED);
    EXPECT_EQ(at("end").state, RCS_UNPLACED);
  }
}

// The lift never gets its three crews. FILLUNSCHED leaves the pour at its early start; with
// UPDTUNSCHED the activities left are moved behind what holds them in the partial schedule.
TEST_F(RcsLoop, UpdtunschedDatesTheActivitiesLeftFromThePartialSchedule) {
  struct Case {
    const char* option;
    double pour_start;
  };
  for (const Case& c : {Case{"fillunsched", 3}, Case{"updtunsched", 5}}) {
    SCOPED_TRACE(c.option);
    ASSERT_EQ(schedule("ACT,SUCC,DUR,A\ndig,pour,3,1\nlift,pour,2,3\npour,,2,1\n", "PER,A\n0,2\n",
                       {std::string("resource a / period=per ") + c.option}),
              EXIT_OK)
        << log();
    EXPECT_EQ(run_state_, RUN_RES_INFEASIBLE);
    EXPECT_EQ(at("lift").start, 3);  // moved to the last event the loop reached
    EXPECT_EQ(at("pour").start, c.pour_start) << log();
  }
}

TEST_F(RcsLoop, ConsumptionIsPermanent) {
  // 10 units, each activity consumes 6 at its start: the second never fits
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,1,6\ny,end,1,6\nend,,0,\n",
                     "OBS,PER,A\nRESTYPE,,2\nRESUSAGE,,1\nRESLEVEL,0,10\n", {"resource a / period=per obstype=obs"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(run_state_, RUN_RES_INFEASIBLE) << log();
  EXPECT_EQ(at("x").state, RCS_FINISHED);
  EXPECT_EQ(at("y").state, RCS_UNPLACED);
  EXPECT_EQ(levels("A"), (std::vector<Level>{{0, 4}}));
}

// Under SPLITFLAG every trial of a splittable activity places only its first segment. That
// segment draws what is used at the start, and the last segment what is used at the finish: 10
// units, each activity drawing 6, so the second activity never draws all of its 6. (A trial of a
// first segment once read as one of a continuation, which passes by what is drawn at the start,
// and a continuation's as one of a first segment: neither activity drew anything.)
TEST_F(RcsLoop, SplitActivitiesDrawTheirConsumptionOnce) {
  struct Case {
    const char* usage;  // RESUSAGE
    const char* left;   // the record of y that could not be placed
  };
  const Case cases[] = {{"1", "y"}, {"2", "y/2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("RESUSAGE ") + c.usage);
    ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,4,6\ny,end,4,6\nend,,0,\n",
                       std::string("OBS,PER,A\nRESTYPE,,2\nRESUSAGE,,") + c.usage + "\nRESLEVEL,0,10\n",
                       {"resource a / period=per obstype=obs splitflag"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(run_state_, RUN_RES_INFEASIBLE) << log();
    EXPECT_EQ(at("x").state, RCS_FINISHED);
    EXPECT_EQ(at("x").finish, 4);
    EXPECT_EQ(at(c.left).state, RCS_UNPLACED) << log();
    EXPECT_EQ(levels("A").back().level, 4) << log();
  }
}

TEST_F(RcsLoop, ARefillLetsTheConsumerGoOn) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,end,1,6\ny,end,1,6\nend,,0,\n",
                     "OBS,PER,A\nRESTYPE,,2\nRESUSAGE,,1\nRESLEVEL,0,10\nRESLEVEL,5,16\n",
                     {"resource a / period=per obstype=obs"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:6-6", "x:0-1", "y:5-6"})) << log();
}

TEST_F(RcsLoop, STOPDATEEndsTheLoopWithoutMakingTheRunInfeasible) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,z,3,2\ny,z,2,1\nz,,1,0\n", "PER,A\n2027-03-01,2\n",
                     {"resource a / period=per stopdate='03MAR2027'd fillunsched"}, "date='01MAR2027'd interval=day"),
            EXIT_OK)
      << log();
  // the activities left keep "the" dates of the partial schedule: a word, not a gap of blanks
  EXPECT_EQ(messages(179), Strings{"the"}) << log();
  // x finished on 3 March and the loop stopped at its next time, 4 March: the note names the
  // stop date the planner gave, not that time
  EXPECT_EQ(messages(99), Strings{"03MAR2027"});
  EXPECT_EQ(run_state_, RUN_STARTED);
  EXPECT_EQ(at("y").state, RCS_UNPLACED);  // y could start only after STOPDATE=
  EXPECT_EQ(at("z").state, RCS_UNPLACED);
}

// x takes the one unit of A on 1 March; y may not start later than 1 March, so the loop stops
// there and names y's latest start, its delay and the option that gave it, and what A lacked.
// A delay of two days lets y follow x; INFEASDIAGNOSTIC lets the level be exceeded instead.
TEST_F(RcsLoop, AStopAtADelayLimitNamesTheActivityTheDelayAndTheResource) {
  struct Case {
    const char* options;
    int32_t run_state;
    Strings stop;  // message 336
  };
  const Case cases[] = {
      {"delay=0", RUN_RES_INFEASIBLE, {"01MAR2027|0|DELAY=|A|1"}},
      {"actdelay=dly", RUN_RES_INFEASIBLE, {"01MAR2027|0|ACTDELAY=|A|1"}},
      {"delay=2", RUN_STARTED, {}},
      {"delay=0 infeasdiagnostic", RUN_STARTED, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const size_t stops_before = messages(336).size();  // the fixture's host keeps every run's
    const size_t never_before = messages(334).size();
    const size_t infeasible_after_before = messages(330).size();
    ASSERT_EQ(schedule("ACT,SUCC,DUR,A,DLY\nx,end,2,1,0\ny,end,2,1,0\nend,,0,,\n", "PER,A\n2027-03-01,1\n",
                       {std::string("resource a / period=per ") + c.options}, "date='01MAR2027'd interval=day"),
              EXIT_OK)
        << log();
    EXPECT_EQ(run_state_, c.run_state) << log();
    const Strings stops = messages(336);
    EXPECT_EQ(Strings(stops.begin() + static_cast<std::ptrdiff_t>(stops_before), stops.end()), c.stop) << log();
    EXPECT_EQ(messages(334).size(), never_before) << log();  // A is free enough later: the delay stopped y
    // the stop's own warning gives the reason; the note on where nothing more could be scheduled
    // once came before it and said less
    EXPECT_EQ(messages(330).size(), infeasible_after_before) << log();
  }
}

TEST_F(RcsLoop, ADelayLimitBeforeTheEarliestStartEndsTheRun) {
  // with FBDATE= before the natural finish the float is negative: y must start before it can
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nx,y,3,1\ny,,2,1\n", "PER,A\n2027-03-01,1\n", {"resource a / period=per delay=0"},
                     "date='01MAR2027'd fbdate='02MAR2027'd interval=day"),
            EXIT_UNKNOWN)
      << log();
  EXPECT_EQ(messages(152).size(), 1u);
}

TEST_F(RcsLoop, FixedActivitiesAreBookedFirstAndOverAllocationIsReported) {
  // both are fixed on 1 March; one unit: both are booked, and message 163 says so
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A,AD,AT\nx,end,2,1,2027-03-01,MS\ny,end,2,1,2027-03-01,MS\nend,,0,,,\n",
                     "PER,A\n2027-03-01,1\n", {"resource a / period=per", "aligndate ad", "aligntype at"},
                     "date='01MAR2027'd interval=day"),
            EXIT_OK)
      << log();
  EXPECT_EQ(at("x").start, kMon1Mar);
  EXPECT_EQ(at("y").start, kMon1Mar);
  EXPECT_EQ(messages(163).size(), 1u);
}

// A start-to-start successor is released when its predecessor starts, not when it finishes.
TEST_F(RcsLoop, AStartToStartSuccessorFollowsTheStart) {
  struct Case {
    const char* lag;
    Strings windows;
  };
  const Case cases[] = {
      {"ss_1", {"x:0-3", "y:1-3"}},
      {"fs_0", {"x:0-3", "y:3-5"}},
      {"ff_1", {"x:0-3", "y:2-4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lag);
    put_file("acts.csv", std::string("ACT,SUCC,DUR,A,LAG\nx,y,3,1,") + c.lag + "\ny,,2,1,\n");
    put_file("avail.csv", "PER,A\n0,2\n");
    ASSERT_EQ(run("data=acts resourcein=avail",
                  {"activity act", "successor succ / lag=lag", "duration dur", "resource a / period=per"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(windows(), c.windows) << log();
  }
}

// Equal keys: the activity inserted later is tried first, but never before a continuation
// segment already waiting (here both are ready at 2, when x's first segment ends).
TEST_F(RcsLoop, AContinuationKeepsItsPlaceAmongEqualKeys) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A\nw,y,2,0\nx,end,4,1\ny,end,2,1\nend,,0,\n", "PER,A\n0,1\n",
                     {"resource a / period=per splitflag rule=lft"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(windows(), (Strings{"end:6-6", "w:0-2", "x:0-4", "y:4-6"})) << log();
}

// A fixed activity before the first level of its resource (the level there is 0) is booked and
// reported as over-allocating; it used to be taken for an inconsistent profile (9999).
TEST_F(RcsLoop, AFixedActivityBeforeTheFirstLevelIsAnOverAllocation) {
  ASSERT_EQ(schedule("ACT,SUCC,DUR,A,AD,AT\nx,end,2,1,2027-03-01,MS\nend,,0,,,\n", "PER,A\n2027-03-03,1\n",
                     {"resource a / period=per", "aligndate ad", "aligntype at"}, "date='01MAR2027'd interval=day"),
            EXIT_OK)
      << log();
  EXPECT_EQ(at("x").start, kMon1Mar);
  EXPECT_EQ(at("x").state, RCS_FINISHED);
  EXPECT_EQ(messages(163).size(), 1u);
}

// The lift holds A while its parts run; A is gone from day 5. The second part is held up by B
// until day 3 and would need the holding until day 6: the holding cannot be extended, the
// summary is named and the run is infeasible.
TEST_F(RcsLoop, AHoldingThatCannotBeExtendedEndsTheRun) {
  ASSERT_EQ(schedule("ACT,PAR,SUCC,DUR,A,B\np,,,,1,\nc1,p,c2,2,,\nc2,p,,3,,1\nq,,,3,,1\n", "PER,A,B\n0,1,1\n5,0,1\n",
                     {"project par", "resource a b / period=per"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(messages(72).size(), 1u) << log();
  EXPECT_EQ(messages_of(host_, 573, 20), Strings{"p"});  // the summary, by its character id
  EXPECT_EQ(run_state_, RUN_RES_INFEASIBLE);
  EXPECT_EQ(at("c1").start, 0);
  EXPECT_EQ(at("q").start, 0);
}

}  // namespace
}  // namespace zep::test

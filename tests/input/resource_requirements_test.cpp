// The resource part of the activity observations: requirements in resource-priority order,
// repeated observations, priorities and delays, splitting limits, work-driven durations, the
// requirements implied on auxiliary resources, the duration kinds the network checks settle,
// the unit length, and the baseline dates.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "tests/input/resource_run.h"

namespace zep::test {
namespace {

using Requirements = std::vector<RequirementView>;
constexpr double M = kShownMissing;

class ResourceRequirements : public ResourceInput {
 protected:
  // Runs acts.csv against avail.csv with these statements after ACTIVITY, SUCCESSOR and
  // DURATION.
  int32_t run_with(const std::string& acts, const std::string& avail, const Strings& statements,
                   const std::string& proc_options = "") {
    put_file("acts.csv", acts);
    put_file("avail.csv", avail);
    Strings all{"activity act", "successor succ", "duration dur"};
    all.insert(all.end(), statements.begin(), statements.end());
    return run("data=acts resourcein=avail " + proc_options, all);
  }
};

TEST_F(ResourceRequirements, ListsFollowResourcePriorityThenIndex) {
  const std::string acts = "ACT,SUCC,DUR,A,B,C,D\nx,y,2,1,2,3,0\ny,,1,,,,\n";
  const std::string avail = "OBS,PER,A,B,C,D\nRESPRTY,,2,1,1,\nRESLEVEL,1,9,9,9,9\n";
  ASSERT_EQ(run_with(acts, avail, {"resource a b c d / obstype=obs period=per"}), EXIT_OK) << log();
  // a requirement of 0 is no requirement
  EXPECT_EQ(activity("x").requirements, (Requirements{{"B", 2, M, 0}, {"C", 3, M, 0}, {"A", 1, M, 0}}));
  EXPECT_EQ(activity("x").requirement_count, 3);
  EXPECT_TRUE(activity("y").requirements.empty());
  ASSERT_EQ(run_with(acts, avail, {"resource a b c d / obstype=obs period=per"}, "v5compatible"), EXIT_OK) << log();
  EXPECT_EQ(requirement_names("x"), (Strings{"B", "C", "A", "D"}));  // D has no priority: last
}

TEST_F(ResourceRequirements, ARepeatedObservationKeepsTheFirstAmounts) {
  ASSERT_EQ(run_with("ACT,SUCC,DUR,A,B\nx,y,2,1,2\ny,,1,4,\nx,,2,1,2\ny,,1,5,1\n", "PER,A,B\n1,9,9\n",
                     {"resource a b / period=per"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 1, M, 0}, {"B", 2, M, 0}}));
  EXPECT_EQ(activity("y").requirements, (Requirements{{"A", 4, M, 0}, {"B", 1, M, 0}}));
  EXPECT_EQ(messages(141), Strings{"4|A"});
}

TEST_F(ResourceRequirements, PriorityAndDelayKeepTheFirstValue) {
  const std::string acts = "ACT,SUCC,DUR,A,PR,DL\nx,y,2,1,3,4\ny,,1,1,,\nx,,2,1,5,4\nx,,2,1,3,6\n";
  const Strings statements{"resource a / period=per rule=actprty actprty=pr actdelay=dl"};
  ASSERT_EQ(run_with(acts, "PER,A\n1,9\n", statements), EXIT_OK) << log();
  EXPECT_EQ(activity("x").priority_key, 3);
  EXPECT_EQ(activity("x").allowed_delay, 4);
  EXPECT_EQ(activity("y").priority_key, DBL_MAX);
  EXPECT_EQ(messages(58), (Strings{"3|priority", "4|delay"}));
  host_.messages.clear();
  ASSERT_EQ(run_with(acts, "PER,A\n1,9\n", statements, "suppressobswarn"), EXIT_OK) << log();
  EXPECT_TRUE(messages(58).empty());
  EXPECT_EQ(messages(207), Strings{""});  // some warnings were not shown
}

TEST_F(ResourceRequirements, TheRESPRTYRuleTakesThePriorityOfTheFirstRequirement) {
  ASSERT_EQ(run_with("ACT,SUCC,DUR,A,B\nx,y,2,1,1\ny,z,1,1,\nz,,1,,\n", "OBS,PER,A,B\nRESPRTY,,7,3\nRESLEVEL,1,9,9\n",
                     {"resource a b / obstype=obs period=per rule=resprty"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("x").priority_key, 3);
  EXPECT_EQ(activity("y").priority_key, 7);
  EXPECT_EQ(activity("z").priority_key, DBL_MAX);  // no requirement: scheduled last among equals
}

TEST_F(ResourceRequirements, SplittingLimits) {
  const std::string acts =
      "ACT,SUCC,DUR,A,NSEG,MINSEG\n"
      "x,y,4,1,3,2\n"
      "x,,4,1,3,2\n"     // the same values again: no warning
      "y,z,3,1,0.5,9\n"  // below 1; longer than the activity
      "z,w,3,1,2,1\n"
      "z,,3,1,4,2\n"   // different values for z
      "w,,,1,,0.5\n";  // no duration: at most 1
  ASSERT_EQ(run_with(acts, "PER,A\n1,9\n", {"resource a / period=per splitflag maxnsegmt=nseg minsegmtdur=minseg"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("x").splits_left, 2);
  EXPECT_EQ(activity("x").min_segment, 2);
  EXPECT_EQ(activity("y").splits_left, -1);
  EXPECT_EQ(activity("y").min_segment, M);
  EXPECT_EQ(activity("z").splits_left, 1);
  EXPECT_EQ(activity("z").min_segment, 1);
  EXPECT_EQ(activity("w").min_segment, 0.5);
  EXPECT_EQ(messages(91), Strings{"3"});
  EXPECT_EQ(messages(89), Strings{"3"});
  EXPECT_EQ(messages(92), Strings{"5"});
  EXPECT_EQ(messages(90), Strings{"5"});
}

TEST_F(ResourceRequirements, WorkDrivesTheDurationsOfItsRequirements) {
  const std::string acts =
      "ACT,SUCC,DUR,A,B,WK\n"
      "x,y,3,2,1,10\n"  // A is driven by work: 10 / 2
      "y,z,3,1,,-1\n"   // negative work
      "z,,,1,3,6\n";    // no duration: every requirement is driven by work
  const std::string avail = "OBS,PER,A,B\nRESRCDUR,,1,0\nRESLEVEL,1,9,9\n";
  ASSERT_EQ(run_with(acts, avail, {"resource a b / obstype=obs period=per work=wk"}), EXIT_OK) << log();
  EXPECT_EQ(snapshot_.facts.req_schedules, 1);
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 2, 5, REQ_DRIVEN}, {"B", 1, 3, REQ_FIXED}}));
  EXPECT_EQ(activity("x").effective_duration, 5);
  EXPECT_NE(activity("x").flags & ACT_REQ_SCHEDULES, 0u);  // A's 5 differs from x's 3
  EXPECT_EQ(activity("y").requirements, (Requirements{{"A", 1, 3, REQ_FIXED}}));
  EXPECT_EQ(activity("y").flags & ACT_REQ_SCHEDULES, 0u);
  EXPECT_EQ(messages(252), Strings{"2"});
  EXPECT_EQ(activity("z").requirements, (Requirements{{"A", 1, 6, REQ_DRIVEN}, {"B", 3, 2, REQ_DRIVEN}}));
  EXPECT_EQ(activity("z").duration, 6);  // the longest requirement
}

// A WORK value too large for exact date arithmetic, or one that gives a requirement a duration
// that is (work / a small amount), is treated as missing: the requirement lasts the activity's
// duration. The limit itself is too large; a negative value has its own message.
TEST_F(ResourceRequirements, WorkTooLargeForDatesIsTreatedAsMissing) {
  struct Case {
    const char* what;
    const char* amount;
    const char* work;
    Requirements x;
    Strings too_large;     // message 50
    Strings too_long_for;  // message 51
    Strings negative;      // message 252
  };
  const Case cases[] = {
      {"far too large", "2", "1e200", {{"A", 2, 3, REQ_FIXED}}, {"1|WORK value|1e+200"}, {}, {}},
      {"at the limit", "1", "1e10", {{"A", 1, 3, REQ_FIXED}}, {"1|WORK value|10000000000"}, {}, {}},
      {"just below the limit", "1", "9999999999", {{"A", 1, 9999999999, REQ_DRIVEN}}, {}, {}, {}},
      {"below the limit, but a small amount makes the duration too large",
       "0.05",
       "1e9",
       {{"A", 0.05, 3, REQ_FIXED}},
       {},
       {"1|1000000000|A"},
       {}},
      {"an amount below 1 with a work that keeps the duration below the limit",
       "0.5",
       "4e9",
       {{"A", 0.5, 8e9, REQ_DRIVEN}},
       {},
       {},
       {}},
      {"negative and large", "1", "-1e200", {{"A", 1, 3, REQ_FIXED}}, {}, {}, {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_.messages.clear();
    const std::string acts = std::string("ACT,SUCC,DUR,A,WK\nx,y,3,") + c.amount + "," + c.work + "\ny,,1,,\n";
    ASSERT_EQ(run_with(acts, "OBS,PER,A\nRESRCDUR,,1\nRESLEVEL,1,9\n", {"resource a / obstype=obs period=per work=wk"}),
              EXIT_OK)
        << log();
    EXPECT_EQ(activity("x").requirements, c.x);
    EXPECT_EQ(messages(50), c.too_large);
    EXPECT_EQ(messages(51), c.too_long_for);
    EXPECT_EQ(messages(252), c.negative);
  }
}

// A negative amount (stock given back to a consumable resource) with a WORK value would last a
// negative time: it keeps the activity's duration, with a warning naming the observation and the
// resource (and SUPPRESSOBSWARN holds it back). A negative amount without WORK, or on a resource
// the work does not drive, is no concern.
TEST_F(ResourceRequirements, ANegativeAmountGetsNoDurationFromTheWork) {
  const std::string acts =
      "ACT,SUCC,DUR,A,B,WK\n"
      "x,y,3,-2,-1,10\n"  // A is driven by work, B is not
      "y,z,3,-2,,\n"      // no work
      "z,,,-1,,4\n";      // no duration: the work would drive it
  const std::string avail = "OBS,PER,A,B\nRESTYPE,,2,2\nRESRCDUR,,1,0\nRESLEVEL,1,9,9\n";
  for (const char* suppress : {"", " suppressobswarn"}) {
    SCOPED_TRACE(suppress);
    host_.messages.clear();
    ASSERT_EQ(run_with(acts, avail, {"resource a b / obstype=obs period=per work=wk"}, suppress), EXIT_OK) << log();
    EXPECT_EQ(activity("x").requirements, (Requirements{{"A", -2, 3, REQ_FIXED}, {"B", -1, 3, REQ_FIXED}}));
    EXPECT_EQ(activity("y").requirements, (Requirements{{"A", -2, 3, REQ_FIXED}}));
    EXPECT_EQ(activity("z").requirements, (Requirements{{"A", -1, 0, REQ_FIXED}}));  // a milestone
    EXPECT_EQ(messages(297), *suppress == '\0' ? (Strings{"1|A", "3|A"}) : Strings{});
  }
}

// A negative amount of a resource that is not consumable would raise its level over the
// activity's window for the others: it counts as zero (no requirement), with a warning naming
// the observation and the resource, whatever the resource's kind; a consumable keeps it.
TEST_F(ResourceRequirements, ANegativeAmountOfAResourceNotConsumableCountsAsZero) {
  const std::string acts = "ACT,SUCC,DUR,R,U,C\nx,y,3,-1,-2,-3\ny,,2,1,,\n";
  const std::string avail = "OBS,PER,R,U,C\nRESTYPE,,1,3,2\nRESLEVEL,1,1,,9\n";
  ASSERT_EQ(run_with(acts, avail, {"resource r u c / obstype=obs period=per"}), EXIT_OK) << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"C", -3, M, 0}}));
  EXPECT_EQ(activity("y").requirements, (Requirements{{"R", 1, M, 0}}));
  EXPECT_EQ(messages(299), (Strings{"1|R", "1|U"}));
}

// MINSEGMTDUR is never longer than the activity's duration, so one too large for exact date
// arithmetic is refused as too long.
TEST_F(ResourceRequirements, AMinimumSegmentTooLargeForDatesIsRefused) {
  ASSERT_EQ(run_with("ACT,SUCC,DUR,A,MINSEG\nx,y,3,1,1e200\ny,,1,,\n", "PER,A\n1,9\n",
                     {"resource a / period=per splitflag minsegmtdur=minseg"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("x").min_segment, M);
  EXPECT_EQ(messages(89), Strings{"1"});
}

TEST_F(ResourceRequirements, ADifferentWorkOnARepeatedObservation) {
  const std::string acts = "ACT,SUCC,DUR,A,WK\nx,y,3,2,10\nx,,3,2,12\ny,,1,,\n";
  ASSERT_EQ(run_with(acts, "OBS,PER,A\nRESRCDUR,,1\nRESLEVEL,1,9\n", {"resource a / obstype=obs period=per work=wk"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 2, 5, REQ_DRIVEN}}));
  EXPECT_EQ(messages(221), Strings{"2|A"});
}

TEST_F(ResourceRequirements, SpanningResources) {
  const std::string acts = "ACT,SUCC,DUR,A,B,WK\nx,y,3,1,2,4\ny,,1,,,\n";
  const std::string avail = "OBS,PER,A,B\nRESRCDUR,,2,1\nRESLEVEL,1,9,9\n";
  ASSERT_EQ(run_with(acts, avail, {"resource a b / obstype=obs period=per work=wk"}), EXIT_OK) << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 1, M, REQ_SPANNING}, {"B", 2, 2, REQ_DRIVEN}}));
  EXPECT_NE(activity("x").flags & ACT_HAS_SPANNING, 0u);
  EXPECT_TRUE(messages(230).empty());
  // a requirement driven by work on a resource held over the whole span becomes spanning
  after_input_ = [](ProjectContext* c) {
    const ActivityRecord* x = activity_at(c->activities, 1, RECORD_READ);
    RequirementNode* node = requirement_fetch(c, x->ressched_block.requested, RECORD_MODIFY);
    requirement_schedule(node)->duration = 4;
    requirement_schedule(node)->kind = REQ_DRIVEN;
  };
  ASSERT_EQ(run_with(acts, avail, {"resource a b / obstype=obs period=per work=wk"}), EXIT_OK) << log();
  EXPECT_EQ(activity("x").requirements[0], (RequirementView{"A", 1, M, REQ_SPANNING}));
  EXPECT_EQ(messages(230), Strings{"A"});
}

TEST_F(ResourceRequirements, SpanningNeedsRequirementSchedules) {
  ASSERT_EQ(run_with("ACT,SUCC,DUR,A\nx,y,3,1\ny,,1,\n", "OBS,PER,A\nRESRCDUR,,2\nRESLEVEL,1,9\n",
                     {"resource a / obstype=obs period=per"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(messages(220), Strings{""});
  EXPECT_EQ(resource("A").flags & RES_DUR_MASK, RES_DUR_FIXED);
}

TEST_F(ResourceRequirements, AuxiliaryRequirementsAddAndTakeAway) {
  const std::string acts = "ACT,SUCC,DUR,A,B\nx,y,2,2,\ny,,1,4,3\n";
  const std::string avail = "OBS,PER,RID,A,B\nAUXRES,,A,,0.5\nRESLEVEL,1,,9,9\n";
  const Strings statements{"resource a b / obstype=obs period=per resid=rid"};
  // added once more before the network checks add them: twice the amounts
  after_input_ = [](ProjectContext* c) {
    for (int32_t a = 1; a <= 2; ++a) {
      requirements_apply_auxiliary(c, activity_at(c->activities, a, RECORD_MODIFY), true, nullptr);
    }
  };
  ASSERT_EQ(run_with(acts, avail, statements), EXIT_OK) << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 2, M, 0}, {"B", 2, M, 0}}));
  EXPECT_EQ(activity("y").requirements, (Requirements{{"A", 4, M, 0}, {"B", 7, M, 0}}));
  // added and taken away: as before, and the node added for x stays with amount 0 until the
  // network checks add to it
  after_input_ = [](ProjectContext* c) {
    ActivityRecord* x = activity_at(c->activities, 1, RECORD_MODIFY);
    requirements_apply_auxiliary(c, x, true, nullptr);
    requirements_apply_auxiliary(c, x, false, nullptr);
  };
  ASSERT_EQ(run_with(acts, avail, statements), EXIT_OK) << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 2, M, 0}, {"B", 1, M, 0}}));
  EXPECT_EQ(activity("x").requirement_count, 2);
  // an excluded auxiliary is left alone
  after_input_ = [](ProjectContext* c) {
    const uint8_t excluded[3] = {0, 0, 1};
    requirements_apply_auxiliary(c, activity_at(c->activities, 1, RECORD_MODIFY), true, excluded);
  };
  ASSERT_EQ(run_with(acts, avail, statements), EXIT_OK) << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 2, M, 0}, {"B", 1, M, 0}}));
}

TEST_F(ResourceRequirements, AnAuxiliaryFollowsTheDurationKindOfItsResource) {
  const std::string acts = "ACT,SUCC,DUR,A,B,WK\nx,y,3,2,,8\ny,,1,,,\n";
  const std::string avail = "OBS,PER,RID,A,B\nRESRCDUR,,,1,1\nAUXRES,,A,,2\nRESLEVEL,1,,9,9\n";
  ASSERT_EQ(run_with(acts, avail, {"resource a b / obstype=obs period=per resid=rid work=wk"}), EXIT_OK) << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 2, 4, REQ_DRIVEN}, {"B", 4, 4, REQ_DRIVEN}}));
}

TEST_F(ResourceRequirements, ASummaryHasNoRequirementDurations) {
  const std::string acts = "ACT,SUCC,DUR,PAR,A,WK\nP,,,,2,6\nx,y,3,P,1,\ny,,1,P,,\n";
  ASSERT_EQ(run_with(acts, "OBS,PER,A\nRESRCDUR,,1\nRESLEVEL,1,9\n",
                     {"project par", "resource a / obstype=obs period=per work=wk"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("P").requirements, (Requirements{{"A", 2, M, 0}}));
  EXPECT_EQ(activity("P").effective_duration, M);
  EXPECT_EQ(activity("P").flags & ACT_REQ_SCHEDULES, 0u);
  EXPECT_EQ(messages(70), Strings{""});
}

TEST_F(ResourceRequirements, RequirementDurationsFollowTheUnitLength) {
  // a fractional duration makes weeks into days: durations and requirement durations times 7
  const std::string acts = "ACT,SUCC,DUR,A,WK\nx,y,1.5,2,10\ny,,1,,\n";
  ASSERT_EQ(run_with(acts, "OBS,PER,A\nRESRCDUR,,1\nRESLEVEL,1,9\n", {"resource a / obstype=obs period=per work=wk"},
                     "date='01mar2027'd interval=week"),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("x").requirements, (Requirements{{"A", 2, 35, REQ_DRIVEN}}));
  EXPECT_EQ(activity("x").duration, 10.5);
  EXPECT_EQ(activity("x").effective_duration, 35);
}

TEST_F(ResourceRequirements, BaselineDatesKeepTheFirstValue) {
  put_file("acts.csv",
           "ACT,SUCC,DUR,BS,BF\n"
           "x,y,2,2027-03-01,2027-03-02\n"
           "y,,1,,2027-03-05\n"
           "x,,2,2027-03-01,2027-03-04\n");
  ASSERT_EQ(run("data=acts", {"activity act", "successor succ", "duration dur", "baseline / b_start=bs b_finish=bf"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(activity("x").baseline_start, 24531);
  EXPECT_EQ(activity("x").baseline_finish, 24532);
  EXPECT_EQ(activity("y").baseline_start, M);
  EXPECT_EQ(activity("y").baseline_finish, 24535);
  EXPECT_EQ(messages(196), Strings{"3|finish"});
}

}  // namespace
}  // namespace zep::test

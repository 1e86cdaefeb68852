// The resource usage data set RESOURCEOUT=: the period grid and the pass modes, its variables
// and labels, the date limits and the output-calendar options, the available levels, the
// resource-constrained profile (placed by the tests between the usage stages) and the consumable
// resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "tests/output/usage_run.h"

namespace zep::test {
namespace {

// A case of a table of usage runs: the RESOURCE statement's options and RESOURCEOUT= as written.
struct UsageCase {
  const char* name;
  const char* options;
  const char* expected;
};

// Usage runs of one PROC statement and one set of statements, the last of which (RESOURCE) each
// run completes with its own options.
class UsageOutputRun : public UsageRun {
 protected:
  UsageOutputRun(std::string proc_options, Strings statements)
      : proc_options_(std::move(proc_options)), statements_(std::move(statements)) {}

  int32_t run_with(const std::string& resource_options) {
    Strings statements = statements_;
    statements.back() += resource_options;
    return run(proc_options_, statements);
  }

  // Runs each case and compares RESOURCEOUT= with what it expects.
  void expect_usage(const std::vector<UsageCase>& cases) {
    for (const UsageCase& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(run_with(c.options), EXIT_OK) << log();
      EXPECT_EQ(read("usage"), c.expected);
    }
  }

 private:
  std::string proc_options_;
  Strings statements_;
};

// One activity of five days from 10 March needing two welders, scheduled by day.
class UsageOutput : public UsageOutputRun {
 protected:
  UsageOutput()
      : UsageOutputRun("data=acts resourceout=usage date='10MAR2027'd interval=day",
                       {"activity act", "duration dur", "resource welder / "}) {
    put_file("acts.csv", "ACT,DUR,WELDER\nA,5,2\n");
  }
};

TEST_F(UsageOutput, GridAndPassModeDecideTheRows) {
  expect_usage({
      {"rates at each grid point: 2 while the activity runs, 0 at its finish", "ess",
       "_TIME_,EWELDER\n2027-03-10,2\n2027-03-11,2\n2027-03-12,2\n2027-03-13,2\n2027-03-14,2\n2027-03-15,0\n"},
      {"amounts: one row per period from its start, none for the first grid point", "ess intxrate",
       "_TIME_,EWELDER\n2027-03-10,2\n2027-03-11,2\n2027-03-12,2\n2027-03-13,2\n2027-03-14,2\n2027-03-15,0\n"},
      {"rates every second day", "ess stepsize=2", "_TIME_,EWELDER\n2027-03-10,2\n2027-03-12,2\n2027-03-14,2\n"},
      {"amounts of two-day periods, the last one holding a single day", "ess intxrate stepsize=2",
       "_TIME_,EWELDER\n2027-03-10,4\n2027-03-12,4\n2027-03-14,2\n"},
      {"MINDATE= and MAXDATE= bound the grid", "ess mindate='12MAR2027'd maxdate='13MAR2027'd",
       "_TIME_,EWELDER\n2027-03-12,2\n2027-03-13,2\n"},
      {"a datetime MINDATE= in a run in days is floored to its day", "ess mindate='12MAR2027:18:00'dt",
       "_TIME_,EWELDER\n2027-03-12,2\n2027-03-13,2\n2027-03-14,2\n2027-03-15,0\n"},
      {"early and late rates side by side", "ess lss maxdate='11MAR2027'd",
       "_TIME_,EWELDER,LWELDER\n2027-03-10,2,2\n2027-03-11,2,2\n"},
      {"APPENDUSAGE: the rates, then the amounts of the same grid", "ess appendusage mindate='13MAR2027'd",
       "_TIME_,OBS_TYPE,EWELDER\n2027-03-13,RES_RATE,2\n2027-03-14,RES_RATE,2\n2027-03-15,RES_RATE,0\n"
       "2027-03-13,RES_USED,2\n2027-03-14,RES_USED,2\n2027-03-15,RES_USED,0\n"},
  });
}

struct WarningCase {
  const char* name;
  const char* options;
  int32_t message;
  const char* argument;
  const char* first_row;  // the first row written: the option's effect (or its absence)
};

TEST_F(UsageOutput, OptionsThatDoNotFitAreDroppedWithAWarning) {
  const WarningCase cases[] = {
      {"a time-of-day MINDATE= in a run in days", "ess mindate='10:00't", 104, "MINDATE", "2027-03-10,2"},
      {"a MAXDATE= literal of no date kind", "ess maxdate=3", 104, "MAXDATE", "2027-03-10,2"},
      {"MINDATE= after MAXDATE= once both are in days", "ess mindate='14MAR2027:00:00'dt maxdate='12MAR2027'd", 117, "",
       "2027-03-10,2"},
      {"a character calendar id where ids are numeric", "ess aroutcal=night", 201, "AROUTCAL= ", "2027-03-10,2"},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    host_.messages.clear();
    ASSERT_EQ(run_with(c.options), EXIT_OK) << log();
    EXPECT_EQ(messages(c.message), Strings{c.argument});
    std::string text = read("usage");
    EXPECT_EQ(text.substr(text.find('\n') + 1, std::string(c.first_row).size()), c.first_row);
  }
}

TEST_F(UsageOutput, MorePeriodsThanMaxobsEndTheRunWithoutOutput) {
  EXPECT_EQ(run_with("ess maxobs=5"), EXIT_BAD_DATA);
  EXPECT_EQ(messages(162), Strings{"6"});
  EXPECT_EQ(read("usage"), "");
  EXPECT_EQ(run_with("ess maxobs=6"), EXIT_OK) << log();
}

// The count of periods is taken in double: a tiny step gives more periods than a 32-bit count
// holds, and the log shows how many. A step too small to move a date on at all would give the
// same grid point without end, whatever MAXOBS= allows.
TEST_F(UsageOutput, ATinyStepIsCountedWithoutOverflow) {
  EXPECT_EQ(run_with("ess maxobs=5 stepsize=1e-9"), EXIT_BAD_DATA);
  EXPECT_EQ(messages(162), Strings{"5000000001"});
  EXPECT_EQ(read("usage"), "");
  host_.messages.clear();
  EXPECT_EQ(run_with("ess maxobs=1e30 stepsize=1e-300"), EXIT_BAD_DATA);
  EXPECT_EQ(messages(298), Strings{"1e-300"});
  EXPECT_EQ(read("usage"), "");
  host_.messages.clear();
  EXPECT_EQ(run_with("ess maxobs=1e30 stepsize=0.5"), EXIT_OK) << log();
  EXPECT_EQ(messages(162), Strings{});
}

TEST_F(UsageOutput, ROUTNOBREAKGivesWayToAnOutputCalendar) {
  put_file("cals.csv", "_CAL_,_SAT_,_SUN_\n1,WORKDAY,WORKDAY\n");
  ASSERT_EQ(run("data=acts resourceout=usage date='10MAR2027'd interval=weekday calendar=cals",
                {"activity act", "duration dur", "calid _cal_", "resource welder / ess nroutcal=1 routnobreak"}),
            EXIT_OK)
      << log();
  EXPECT_EQ(messages(204), Strings{""});
  // The seven-day output calendar spaces the grid, so the weekend of 13 and 14 March has rows;
  // A (five weekdays to 16 March) is in progress there, so its rate stands.
  EXPECT_EQ(read("usage"),
            "_TIME_,EWELDER\n2027-03-10,2\n2027-03-11,2\n2027-03-12,2\n2027-03-13,2\n"
            "2027-03-14,2\n2027-03-15,2\n2027-03-16,2\n2027-03-17,0\n");
}

// A hundred staggered activities: many intervals and many of them active at once.
std::string staggered_network() {
  std::string text = "ACT,SUCC,DUR,WELDER\n";
  for (int i = 1; i <= 100; ++i) {
    std::string successor = i + 7 <= 100 ? "a" + std::to_string(i + 7) : "";
    text += "a" + std::to_string(i) + "," + successor + "," + std::to_string(1 + (i * 5) % 4) + "," +
            std::to_string(1 + i % 3) + "\n";
  }
  return text;
}

TEST_F(UsageOutput, RowsDoNotDependOnTheMemoryFigure) {
  put_file("acts.csv", staggered_network());
  for (const char* mode : {"", " intxrate"}) {
    SCOPED_TRACE(mode[0] == 0 ? "rates" : "amounts");
    const Strings statements{"activity act", "successor succ", "duration dur",
                             std::string("resource welder / ess lss") + mode};
    const char* proc_options = "data=acts resourceout=usage date='10MAR2027'd interval=day";
    memory_ = int64_t{1} << 30;
    ASSERT_EQ(run(proc_options, statements), EXIT_OK) << log();
    std::string roomy = read("usage");
    memory_ = 6000;  // windows of a few dozen intervals and entries: the lists spill
    ASSERT_EQ(run(proc_options, statements), EXIT_OK) << log();
    EXPECT_EQ(read("usage"), roomy);
    EXPECT_GT(std::count(roomy.begin(), roomy.end(), '\n'), 20);
  }
}

// ---- with RESOURCEIN= ----

// Usage runs from 1 March by day with the levels of avail.csv, read through its OBS and PER
// variables, for the resource variables `resources` of acts.csv.
class UsageWithLevels : public UsageOutputRun {
 protected:
  explicit UsageWithLevels(const std::string& resources)
      : UsageOutputRun("data=acts resourceout=usage resourcein=avail date='01MAR2027'd interval=day",
                       {"activity act", "successor succ", "duration dur",
                        "resource " + resources + " / obstype=obs period=per "}) {}
};

// WELDER is limited to 3 from 1 March; CRANE has no limit. A (three days from 1 March) needs 2
// welders and a crane, B (two days after A) one welder.
class ResourceUsage : public UsageWithLevels {
 protected:
  ResourceUsage() : UsageWithLevels("welder crane") {
    put_file("acts.csv", "ACT,SUCC,DUR,WELDER,CRANE\nA,B,3,2,1\nB,,2,1,\n");
    put_file("avail.csv", "OBS,PER,WELDER,CRANE\nRESTYPE,,1,3\nRESLEVEL,2027-03-01,3,1\n");
  }
};

TEST_F(ResourceUsage, VariablesAreNamedAndLabelledPerProfile) {
  between_stages_ = [](ProjectContext* c) { place_all(c, 0, RCS_FINISHED); };
  ASSERT_EQ(run_with("ess avl"), EXIT_OK) << log();
  EXPECT_EQ(labels("usage"),
            (Strings{"_TIME_|Period Identifier", "EWELDER|ESS Usage of  WELDER", "AWELDER|Available Level of WELDER",
                     "ECRANE|ESS Usage of  CRANE", "ACRANE|Available Level of CRANE"}));
}

TEST_F(ResourceUsage, AvailableLevelsFollowTheConstrainedSchedule) {
  between_stages_ = [](ProjectContext* c) { place_all(c, 1, RCS_FINISHED); };
  ASSERT_EQ(run_with("rcs avl"), EXIT_OK) << log();
  // Placed one day late: A on 2 to 4 March, B on 5 and 6 March. The crane has no limit.
  EXPECT_EQ(read("usage"),
            "_TIME_,RWELDER,AWELDER,RCRANE,ACRANE\n"
            "2027-03-02,2,1,1,\n2027-03-03,2,1,1,\n2027-03-04,2,1,1,\n"
            "2027-03-05,1,2,0,\n2027-03-06,1,2,0,\n2027-03-07,0,3,0,\n");
}

TEST_F(ResourceUsage, AvailableAmountsOfEachPeriod) {
  between_stages_ = [](ProjectContext* c) { place_all(c, 0, RCS_FINISHED); };
  ASSERT_EQ(run_with("avl intxrate stepsize=2"), EXIT_OK) << log();
  // Two-day periods hold 6 welder-days: A takes 4 of the first; A 2 and B 1 of the second; B 1
  // of the third.
  EXPECT_EQ(read("usage"), "_TIME_,AWELDER,ACRANE\n2027-03-01,2,\n2027-03-03,3,\n2027-03-05,5,\n");
}

TEST_F(ResourceUsage, ALevelChangeWithinAPeriodWeighsEachStretch) {
  put_file("avail.csv", "OBS,PER,WELDER,CRANE\nRESTYPE,,1,3\nRESLEVEL,2027-03-01,3,1\nRESLEVEL,2027-03-04,5,1\n");
  between_stages_ = [](ProjectContext* c) { place_all(c, 0, RCS_FINISHED); };
  expect_usage({
      {"rates: the level in force less the usage", "avl",
       "_TIME_,AWELDER,ACRANE\n2027-03-01,1,\n2027-03-02,1,\n2027-03-03,1,\n2027-03-04,4,\n2027-03-05,4,\n"
       "2027-03-06,5,\n"},
      // The second period holds 3 welder-days before the change and 5 after it.
      {"amounts: each stretch of a period at its own level", "avl intxrate stepsize=2",
       "_TIME_,AWELDER,ACRANE\n2027-03-01,2,\n2027-03-03,5,\n2027-03-05,9,\n"},
  });
}

TEST_F(ResourceUsage, UnplacedActivitiesCountOnlyWithINCLUNSCHED) {
  between_stages_ = [](ProjectContext* c) { place_all(c, 0, RCS_UNPLACED); };
  ASSERT_EQ(run_with("rcs maxdate='02MAR2027'd exclunsched"), EXIT_OK) << log();
  EXPECT_EQ(read("usage"), "_TIME_,RWELDER,RCRANE\n2027-03-01,0,0\n2027-03-02,0,0\n");
  ASSERT_EQ(run_with("rcs maxdate='02MAR2027'd"), EXIT_OK) << log();
  EXPECT_EQ(read("usage"), "_TIME_,RWELDER,RCRANE\n2027-03-01,2,1\n2027-03-02,2,1\n");
}

// PAINT is consumable: A uses 2 litres per day, B 1 litre per day.
class ConsumableUsage : public UsageWithLevels {
 protected:
  ConsumableUsage() : UsageWithLevels("paint welder") {
    put_file("acts.csv", "ACT,SUCC,DUR,PAINT,WELDER\nA,B,3,2,1\nB,,2,1,1\n");
    put_file("avail.csv", "OBS,PER,PAINT,WELDER\nRESTYPE,,2,1\nRESLEVEL,2027-03-01,20,2\n");
  }
};

TEST_F(ConsumableUsage, CUMUSAGEAddsUpConsumablesAndKeepsRatesOfTheOthers) {
  between_stages_ = [](ProjectContext* c) { place_all(c, 0, RCS_FINISHED); };
  ASSERT_EQ(run_with("rcs cumusage"), EXIT_OK) << log();
  EXPECT_EQ(read("usage"),
            "_TIME_,RPAINT,RWELDER\n2027-03-01,0,1\n2027-03-02,2,1\n2027-03-03,4,1\n"
            "2027-03-04,6,1\n2027-03-05,7,1\n2027-03-06,8,0\n");
}

TEST_F(ConsumableUsage, AvailableConsumableIsTheLevelLessWhatWasUsed) {
  between_stages_ = [](ProjectContext* c) { place_all(c, 0, RCS_FINISHED); };
  ASSERT_EQ(run_with("avl intxrate"), EXIT_OK) << log();
  // Amount rows: the paint left of the 20 litres when the period starts, the welder-days left
  // of the period's 2 once the activities' are taken.
  EXPECT_EQ(read("usage"),
            "_TIME_,APAINT,AWELDER\n2027-03-01,20,1\n2027-03-02,18,1\n2027-03-03,16,1\n"
            "2027-03-04,14,1\n2027-03-05,13,1\n2027-03-06,12,2\n");
}

TEST_F(ConsumableUsage, AMilestoneUsesItsConsumablesOnlyWithMILESTONERESOURCE) {
  // M, a milestone between A and B on 4 March, needs 5 litres of paint.
  put_file("acts.csv", "ACT,SUCC,DUR,PAINT,WELDER\nA,M,3,2,1\nM,B,0,5,\nB,,2,1,1\n");
  between_stages_ = [](ProjectContext* c) { place_all(c, 0, RCS_FINISHED); };
  expect_usage({
      {"counted at its start, in the period after it", "rcs cumusage milestoneresource",
       "_TIME_,RPAINT,RWELDER\n2027-03-01,0,1\n2027-03-02,2,1\n2027-03-03,4,1\n2027-03-04,6,1\n"
       "2027-03-05,12,1\n2027-03-06,13,0\n"},
      {"a milestone without MILESTONERESOURCE uses nothing", "rcs cumusage",
       "_TIME_,RPAINT,RWELDER\n2027-03-01,0,1\n2027-03-02,2,1\n2027-03-03,4,1\n2027-03-04,6,1\n"
       "2027-03-05,7,1\n2027-03-06,8,0\n"},
  });
}

}  // namespace
}  // namespace zep::test

// The resource data set RESOURCEIN=: availability profiles, attribute rows, the settling of
// types and duration kinds, alternates, auxiliary resources, resource calendars, the dates of
// the profiles in the run's unit, and results that do not depend on the memory figure.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "base/exit_codes.h"
#include "base/value_kind.h"
#include "input/project_context.h"
#include "input/resource_records.h"
#include "input/resource_statement.h"
#include "tests/input/resource_run.h"

namespace zep::test {
namespace {

using Steps = std::vector<Step>;

// Fixture for RESOURCEIN= input. Each test writes the availability data set, then reads back the
// settled resources, the activity requirements and the run facts through resource(), activity(),
// messages() and snapshot_.
class ResourceData : public ResourceInput {
 protected:
  ResourceData() {
    // The shared activities: x (2 days) needs 2 of A and precedes y (3 days), which needs 2 of A
    // and 3 of B. The C and D columns stay empty, so those resources are only declared. Tests that
    // need other activities write acts.csv again after this.
    put_file("acts.csv",
             "ACT,SUCC,DUR,A,B,C,D\n"
             "x,y,2,2,,,\n"
             "y,,3,2,3,,\n");
  }

  // Runs the activities against avail.csv with RESOURCE A B C D and these options.
  int32_t run_with(const std::string& avail, const std::string& resource_options,
                   const std::string& proc_options = "") {
    // avail.csv is rewritten on every call, so each case in a loop runs against its own data set
    // only.
    put_file("avail.csv", avail);
    // RESOURCE always lists a b c d, so D exists as a resource even when avail.csv has no D
    // column; the later checks on D's calendar and supplementary levels rely on that.
    return run("data=acts resourcein=avail " + proc_options,
               {"activity act", "successor succ", "duration dur", "resource a b c d / " + resource_options});
  }
};

// ---- availability ----

TEST_F(ResourceData, ProfilesGainAPointWhereTheLevelChanges) {
  ASSERT_EQ(run_with("OBS,PER,A,B\n"
                     "RESLEVEL,1,2,5\n"
                     "RESLEVEL,3,2,\n"   // A unchanged, B not given
                     "RESLEVEL,3,9,7\n"  // same PERIOD: message 134; the first value for a date wins
                     "RESLEVEL,3,4,1\n"
                     "level,6,1,\n"    // "LEVEL" matches over its five characters
                     "levels,8,1,\n",  // so does a longer text: A unchanged
                     "obstype=obs period=per"),
            EXIT_OK);
  // Trace for A: period 1 gives 2. The first row at 3 repeats 2 and adds no point, the next gives
  // 9, and the 4 that follows at the same period is dropped. The LEVEL row sets 1 at 6, and the
  // LEVELS row's 1 at 8 changes nothing. B likewise takes 5, then 7 at 3, and ignores the later 1.
  EXPECT_EQ(resource("A").levels, (Steps{{1, 2}, {3, 9}, {6, 1}}));
  EXPECT_EQ(resource("B").levels, (Steps{{1, 5}, {3, 7}}));
  EXPECT_TRUE(resource("C").levels.empty());
  // One entry for each extra row at period 3, each carrying the period.
  EXPECT_EQ(messages(134), (Strings{"3", "3"}));
  // With OBSTYPE given, message 108 is not raised; the next test shows the case where it is.
  EXPECT_EQ(messages(108), Strings{});
}

TEST_F(ResourceData, EveryRowIsAnAvailabilityRowWithoutOBSTYPE) {
  // Both rows become points, since with no type column no row is skipped.
  ASSERT_EQ(run_with("PER,A\n1,2\n4,3\n", "period=per"), EXIT_OK);
  EXPECT_EQ(resource("A").levels, (Steps{{1, 2}, {4, 3}}));
  // Message 108 is raised once, with no arguments, when OBSTYPE is absent.
  EXPECT_EQ(messages(108), Strings{""});
}

TEST_F(ResourceData, AConsumableLevelThatStepsDownIsKept) {
  // RESTYPE 2 makes A consumable. Its drop from 5 to 3 stays in the profile, and message 234
  // reports A with the new level 3.
  ASSERT_EQ(run_with("OBS,PER,A\nRESTYPE,,2\nRESLEVEL,1,5\nRESLEVEL,2,3\n", "obstype=obs period=per"), EXIT_OK);
  EXPECT_EQ(resource("A").levels, (Steps{{1, 5}, {2, 3}}));
  EXPECT_EQ(messages(234), Strings{"A|3"});
}

TEST_F(ResourceData, ANegativeLevelIsKeptAndNamedWithItsResourceAndPeriod) {
  ASSERT_EQ(run_with("OBS,PER,A,B\n"
                     "RESLEVEL,1,2,-1\n"
                     "RESLEVEL,3,-4,-1\n"  // B unchanged: no second note
                     "RESLEVEL,3,-5,\n"    // the first value for a date wins: not noted
                     "RESLEVEL,6,2,0\n",
                     "obstype=obs period=per"),
            EXIT_OK);
  // B's -1 at period 3 matches its level and adds no point. The 0 at 6 is not negative and is not
  // reported.
  EXPECT_EQ(resource("A").levels, (Steps{{1, 2}, {3, -4}, {6, 2}}));
  EXPECT_EQ(resource("B").levels, (Steps{{1, -1}, {6, 0}}));
  // Each entry reads observation|resource|period: observation 1 gives B at 1, and observation 2
  // gives A at 3. Observation 3's -5 falls on a date that already has a value.
  EXPECT_EQ(messages(296), (Strings{"1|B|1", "2|A|3"}));
}

TEST_F(ResourceData, RowsThatEndTheRun) {
  struct Case {
    const char* name;
    const char* avail;
    const char* options;
    int32_t code;
    int32_t message;
    const char* args;
  };
  // In every case the message argument begins with the number of the offending observation. A
  // blank type is only reported, while an unknown type, a missing or absent period and a period
  // that goes backwards end the run with EXIT_BAD_DATA.
  const Case cases[] = {
      {"unknown type", "OBS,PER,A\nRESLEVEL,1,2\nFOO,2,3\n", "obstype=obs period=per", EXIT_BAD_DATA, 131, "2|FOO"},
      {"blank type is a level", "OBS,PER,A\nRESLEVEL,1,2\n,2,3\n", "obstype=obs period=per", EXIT_OK, 130, "2"},
      {"missing period", "OBS,PER,A\nRESLEVEL,1,2\nRESLEVEL,,3\n", "obstype=obs period=per", EXIT_BAD_DATA, 132, "2"},
      {"no period variable", "OBS,A\nRESLEVEL,2\n", "obstype=obs", EXIT_BAD_DATA, 109, "1"},
      {"decreasing period", "OBS,PER,A\nRESLEVEL,5,2\nRESLEVEL,4,3\n", "obstype=obs period=per", EXIT_BAD_DATA, 133,
       "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that each case sees only the messages of its own run.
    host_.messages.clear();
    EXPECT_EQ(run_with(c.avail, c.options), c.code);
    // Comparing with a one-element list also checks that the message appears exactly once.
    EXPECT_EQ(messages(c.message), Strings{c.args});
  }
}

// ---- attributes and their settling ----

TEST_F(ResourceData, AttributesKeepTheFirstValueGiven) {
  // Trace: A keeps type 2 over TYPE's 1, and priority 5 over RESPRTY's 1. B's 7 is not a type
  // (message 264 carries the 7), so B takes TYPE's 3. C keeps priority 2 from the PRTY row.
  ASSERT_EQ(run_with("OBS,PER,A,B,C\n"
                     "RESTYPE,,2,7,\n"  // B: no such type
                     "TYPE,,1,3,\n"     // A keeps 2; B takes 3
                     "PRTY,,5,,2\n"
                     "RESPRTY,,1,1,1\n"
                     "RESRCDUR,,0,1,9\n"
                     "RESRCDUR,,1,0,0\n"
                     "RESUSAGE,,1,,3\n"
                     "MINARATE,,0.5,,\n"
                     "RESLEVEL,1,4,4,4\n",
                     "obstype=obs period=per"),
            EXIT_OK);
  // All three end with a fixed duration kind. B's resource-driven 1 has no WORK variable to drive
  // it, and C's 9 on observation 5 draws message 218.
  EXPECT_EQ(resource("A").flags, RES_IN_RESOURCEIN | RES_CONSUMABLE | RES_DUR_FIXED | RES_USE_AT_START);
  EXPECT_EQ(resource("B").flags, RES_IN_RESOURCEIN | RES_REPLENISHABLE_UNLIMITED | RES_USAGE_OPEN | RES_DUR_FIXED);
  EXPECT_EQ(resource("C").flags, RES_IN_RESOURCEIN | RES_REPLENISHABLE | RES_USAGE_OPEN | RES_DUR_FIXED);
  EXPECT_EQ(resource("A").priority, 5);
  EXPECT_EQ(resource("B").priority, 1);
  EXPECT_EQ(resource("C").priority, 2);
  EXPECT_EQ(resource("A").min_alt_rate, 0.5);
  EXPECT_EQ(messages(140), Strings{"1"});
  EXPECT_EQ(messages(218), Strings{"5"});
  EXPECT_EQ(messages(264), Strings{"7"});
  EXPECT_EQ(messages(136), (Strings{"TYPE", "PRIORITY"}));
  EXPECT_EQ(messages(215), Strings{""});
  EXPECT_EQ(messages(219), Strings{""});   // B is resource-driven, but there is no WORK variable
  EXPECT_EQ(messages(217), Strings{"B"});  // unlimited, yet given levels
  // Two constrained resources, A and C, since type 3 makes B unlimited.
  EXPECT_EQ(snapshot_.facts.constrained_resource_count, 2);
  EXPECT_EQ(snapshot_.facts.consumable_usage, 1);
  EXPECT_EQ(snapshot_.facts.work_driven, 0);
}

TEST_F(ResourceData, AReplenishableResourceIsNotUsedAtAPoint) {
  // A is typed 1 (replenishable), so its RESUSAGE 2 is not kept and message 265 names A. B,
  // untyped, takes RESUSAGE 1 and ends consumable and used at start.
  ASSERT_EQ(run_with("OBS,PER,A,B\nRESTYPE,,1,\nRESUSAGE,,2,1\nRESLEVEL,1,4,4\n", "obstype=obs period=per"), EXIT_OK);
  EXPECT_EQ(resource("A").flags, RES_IN_RESOURCEIN | RES_REPLENISHABLE | RES_DUR_FIXED);
  EXPECT_EQ(resource("B").flags, RES_IN_RESOURCEIN | RES_CONSUMABLE | RES_USE_AT_START | RES_DUR_FIXED);
  EXPECT_EQ(messages(265), Strings{"A"});
}

TEST_F(ResourceData, WithoutALimitedResourceThereIsNoResourceSchedule) {
  put_file("avail.csv", "OBS,PER,A\nRESTYPE,,3\nRESLEVEL,1,4\n");
  // Only A is named, and RESTYPE 3 makes it unlimited. So RCS, RULE=LFT, RESOURCEOUT= and BASELINE
  // SET=RESOURCE all fall away, as the facts below show.
  ASSERT_EQ(run("data=acts resourcein=avail resourceout=usage",
                {"activity act", "successor succ", "duration dur", "baseline / set=resource",
                 "resource a / obstype=obs period=per rule=lft rcs"}),
            EXIT_OK);
  EXPECT_EQ(messages(228), Strings{""});
  EXPECT_EQ(messages(217), Strings{"A"});
  // Message 187 carries "SET=" for the baseline set that cannot be served, which falls back to the
  // early schedule.
  EXPECT_EQ(messages(187), Strings{"SET="});
  EXPECT_EQ(messages(229), Strings{""});
  const ResourceFacts& f = snapshot_.facts;
  EXPECT_EQ(f.resource_scheduling, 0);
  EXPECT_EQ(f.rule, RULE_NONE);
  EXPECT_EQ(f.usage_output, 0);
  EXPECT_EQ(f.baseline_set, BASELINE_EARLY);
}

TEST_F(ResourceData, RulesThatTheRowsCannotServe) {
  // No row gives resource priorities, so RULE=RESPRTY is reported under message 137 and replaced
  // by LST, while the second rule LFT stands.
  ASSERT_EQ(run_with("OBS,PER,A\nRESLEVEL,1,4\n", "obstype=obs period=per rule=resprty schedrule2=lft"), EXIT_OK);
  EXPECT_EQ(messages(137), Strings{"RULE"});
  EXPECT_EQ(snapshot_.facts.rule, RULE_LST);
  EXPECT_EQ(snapshot_.facts.rule2, RULE_LFT);
  host_.messages.clear();
  // Second part: an activity priority variable and a RESPRTY row are present. Even so, the second
  // rule RESPRTY ends as RULE_NONE and message 199 is raised once.
  put_file("acts.csv", "ACT,SUCC,DUR,A,PR\nx,y,2,2,1\ny,,3,2,2\n");
  put_file("avail.csv", "OBS,PER,A\nRESPRTY,,1\nRESLEVEL,1,4\n");
  ASSERT_EQ(run("data=acts resourcein=avail", {"activity act", "successor succ", "duration dur",
                                               "resource a / obstype=obs period=per rule=actprty "
                                               "schedrule2=resprty actprty=pr"}),
            EXIT_OK);
  EXPECT_EQ(messages(199), Strings{""});
  EXPECT_EQ(snapshot_.facts.rule, RULE_ACTPRTY);
  EXPECT_EQ(snapshot_.facts.rule2, RULE_NONE);
}

TEST_F(ResourceData, SupplementaryLevels) {
  // A takes 2 from SUPLEVEL and keeps it over SUPPLEV's 5, while B takes 6. Each is stored as a
  // single step from -DBL_MAX, so the period 4 on the first row does not become the step's date.
  ASSERT_EQ(run_with("OBS,PER,A,B\nSUPLEVEL,4,2,\nSUPPLEV,,5,6\nRESLEVEL,1,4,4\n", "obstype=obs period=per"), EXIT_OK);
  EXPECT_EQ(resource("A").supplementary, (Steps{{-DBL_MAX, 2}}));
  EXPECT_EQ(resource("B").supplementary, (Steps{{-DBL_MAX, 6}}));
  EXPECT_EQ(messages(135), Strings{"1"});
  EXPECT_EQ(messages(139), Strings{""});
  host_.messages.clear();
  // with INFEASDIAGNOSTIC every resource that can be limited may exceed its level without bound
  ASSERT_EQ(run_with("OBS,PER,A,B,C\nSUPLEVEL,,2,,\nRESTYPE,,,3,\nRESLEVEL,1,4,4,4\n",
                     "obstype=obs period=per infeasdiagnostic"),
            EXIT_OK);
  // INFEASDIAGNOSTIC replaces A's given 2 with DBL_MAX, and gives C, which had no supplementary
  // row, the same level.
  EXPECT_EQ(messages(138), Strings{""});
  EXPECT_EQ(resource("A").supplementary, (Steps{{-DBL_MAX, DBL_MAX}}));
  EXPECT_TRUE(resource("B").supplementary.empty());  // unlimited
  EXPECT_EQ(resource("C").supplementary, (Steps{{-DBL_MAX, DBL_MAX}}));
  EXPECT_TRUE(resource("D").supplementary.empty());  // not in RESOURCEIN=: never limited
  EXPECT_EQ(messages(217), Strings{"B"});
}

TEST_F(ResourceData, OptionsThatCannotGoTogether) {
  struct Case {
    const char* name;
    const char* avail;
    const char* options;
    const char* proc_options;
    int32_t message;
    uint8_t independentalloc;  // what remains of INDEPENDENTALLOC
  };
  // Written once before the loop, for the third case's CALENDAR=cals.
  put_file("cals.csv", "_CAL_,_SAT_\n1,WORKDAY\n");
  // Two limited resources, with B listed as an alternate of A at priority 1.
  const char* two_limited = "OBS,PER,RID,A,B\nALTPRTY,,A,,1\nRESLEVEL,1,Q,4,4\n";
  const Case cases[] = {
      {"one limited resource", "OBS,PER,A\nRESLEVEL,1,4\n", "obstype=obs period=per independentalloc", "", 237, 0},
      {"alternates", two_limited, "obstype=obs period=per resid=rid independentalloc", "", 240, 1},
      {"calendars and splitting", "OBS,PER,RID,A,B\nALTPRTY,,A,,1\nCALENDAR,,,1,\nRESLEVEL,1,Q,4,4\n",
       "obstype=obs period=per resid=rid splitflag", "calendar=cals date='01mar2027'd interval=day", 241, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.messages.clear();
    ASSERT_EQ(run_with(c.avail, c.options, c.proc_options), EXIT_OK) << log();
    EXPECT_EQ(messages(c.message), Strings{""});
    // INDEPENDENTALLOC survives only in the alternates case; the third case never asks for it.
    EXPECT_EQ(snapshot_.facts.independentalloc, c.independentalloc);
    // No case keeps alternates, including the two whose rows list B for A.
    EXPECT_EQ(snapshot_.facts.res_alternates, 0);
  }
}

// ---- alternates ----

TEST_F(ResourceData, AlternatesAreSortedByPriorityThenRate) {
  // Trace: A, B and C are typed 1, and D is typed 2. A's relation rows, found by RID A and a, give
  // B priority 2 with rate 0.5, and C priority 1 with rate 2; D's priority 1 is dropped because D
  // is consumable, so C comes first. The RID-blank MINARATE row gives A 0.3.
  ASSERT_EQ(run_with("OBS,PER,RID,A,B,C,D\n"
                     "RESTYPE,,,1,1,1,2\n"  // D is consumable: not an alternate of the others
                     "ALTPRTY,,A,,2,1,1\n"
                     "ALTRATE,,a,,0.5,2,\n"  // RESID matches without regard to case
                     "ALTPRTY,,B,,5,,\n"     // B's only candidate is B itself
                     "ALTRATE,,C,,,,\n"
                     "MINARATE,,,0.3,,,\n"
                     "RESLEVEL,1,,1,1,1,1\n",
                     "obstype=obs period=per resid=rid"),
            EXIT_OK);
  EXPECT_EQ(resource("A").alternates, (std::vector<AlternateView>{{"C", 1, 2}, {"B", 2, 0.5}}));
  EXPECT_TRUE(resource("B").alternates.empty());
  EXPECT_TRUE(resource("C").alternates.empty());
  EXPECT_EQ(resource("A").flags & RES_MULTALT, RES_MULTALT);  // a least rate lets alternates combine
  EXPECT_EQ(resource("A").min_alt_rate, 0.3);
  // A is the one resource that ends with alternates.
  EXPECT_EQ(snapshot_.facts.res_alternates, 1);
}

TEST_F(ResourceData, AResourceWhoseOnlyAlternateIsItselfHasNone) {
  // The MULTALT row sets a flag on A, but each ALTPRTY row names only its own resource, so neither
  // A nor B keeps an alternate.
  ASSERT_EQ(run_with("OBS,PER,RID,A,B\nMULTALT,,,1,\nALTPRTY,,A,1,\nALTPRTY,,B,,2\nRESLEVEL,1,,1,1\n",
                     "obstype=obs period=per resid=rid altbeforesup"),
            EXIT_OK);
  EXPECT_TRUE(resource("A").alternates.empty());
  // A's MULTALT flag ends cleared and ALTBEFORESUP ends off, with messages 212 and 213 raised once
  // each.
  EXPECT_EQ(resource("A").flags & RES_MULTALT, 0u);
  EXPECT_EQ(messages(212), Strings{""});
  EXPECT_EQ(messages(213), Strings{""});
  EXPECT_EQ(snapshot_.facts.res_alternates, 0);
  EXPECT_EQ(snapshot_.facts.altbeforesup, 0);
}

TEST_F(ResourceData, RelationRowsThatAreIgnored) {
  struct Case {
    const char* name;
    const char* avail;
    const char* options;
    int32_t message;
    const char* args;
  };
  const char* with_resid = "obstype=obs period=per resid=rid";
  // Each row is skipped with a message naming its observation, and the blank-RID alternate cases
  // add whether priorities or rates were given. In the unlimited case the ALTPRTY row is
  // observation 2, after the RESTYPE row. An unknown RID raises 211 for alternates and auxiliaries
  // alike.
  const Case cases[] = {
      {"alternates without RESID", "OBS,PER,A\nALTPRTY,,1\nRESLEVEL,1,1\n", "obstype=obs period=per", 208,
       "1|priorities"},
      {"alternates with a blank RESID", "OBS,PER,RID,A\nALTRATE,,,1\nRESLEVEL,1,Q,1\n", with_resid, 209, "1|rates"},
      {"alternates of an unknown resource", "OBS,PER,RID,A\nALTPRTY,,Z,1\nRESLEVEL,1,,1\n", with_resid, 211, "1"},
      {"alternates of an unlimited resource", "OBS,PER,RID,A\nRESTYPE,,,3\nALTPRTY,,A,1\nRESLEVEL,1,,1\n", with_resid,
       210, "2"},
      {"auxiliaries without RESID", "OBS,PER,A\nAUXRES,,1\nRESLEVEL,1,1\n", "obstype=obs period=per", 254, "1"},
      {"auxiliaries with a blank RESID", "OBS,PER,RID,A\nAUXRES,,,1\nRESLEVEL,1,Q,1\n", with_resid, 255, "1"},
      {"auxiliaries of an unknown resource", "OBS,PER,RID,A\nAUXRES,,Z,1\nRESLEVEL,1,,1\n", with_resid, 211, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.messages.clear();
    ASSERT_EQ(run_with(c.avail, c.options), EXIT_OK) << log();
    EXPECT_EQ(messages(c.message), Strings{c.args});
    // A ends with neither alternates nor auxiliaries, whichever relation row was skipped.
    EXPECT_TRUE(resource("A").alternates.empty());
    EXPECT_TRUE(resource("A").auxiliaries.empty());
  }
}

// ---- auxiliary resources ----

TEST_F(ResourceData, AuxiliaryResourcesAndTheRequirementsTheyImply) {
  // Trace by observation: observation 1 makes B, at 0.5, A's auxiliary. Observation 2 would make A
  // its own auxiliary (258 cites 2). Observation 3 gives B the auxiliary C. Observation 4 is
  // refused because B already has C (256 cites 4). At the end B, itself an auxiliary, loses C (257
  // names B).
  ASSERT_EQ(run_with("OBS,PER,RID,A,B,C\n"
                     "AUXRES,,A,,0.5,\n"
                     "AUXRES,,A,1,,\n"  // A cannot be its own auxiliary
                     "AUXRES,,B,,,2\n"  // B, an auxiliary of A, gets one of its own: dropped at the end
                     "AUXRES,,C,,1,\n"  // B has an auxiliary of its own by now
                     "RESLEVEL,1,,9,9,9\n",
                     "obstype=obs period=per resid=rid"),
            EXIT_OK);
  EXPECT_EQ(resource("A").auxiliaries, (std::vector<AuxiliaryView>{{"B", 0.5}}));
  EXPECT_TRUE(resource("B").auxiliaries.empty());
  EXPECT_TRUE(resource("C").auxiliaries.empty());
  EXPECT_EQ(messages(258), Strings{"2"});
  EXPECT_EQ(messages(256), Strings{"4"});
  EXPECT_EQ(messages(257), Strings{"B"});
  EXPECT_EQ(snapshot_.facts.res_auxiliaries, 1);
  // x requires 2 of A, so 1 of B; y requires 2 of A and 3 of B, so 4 of B
  EXPECT_EQ(activity("x").requirements,
            (std::vector<RequirementView>{{"A", 2, kShownMissing, 0}, {"B", 1, kShownMissing, 0}}));
  EXPECT_EQ(activity("y").requirements,
            (std::vector<RequirementView>{{"A", 2, kShownMissing, 0}, {"B", 4, kShownMissing, 0}}));
  // x carries two requirements: its own A and the added B.
  EXPECT_EQ(activity("x").requirement_count, 2);
}

// ---- calendars ----

TEST_F(ResourceData, ResourceCalendars) {
  // One calendar, id 1, with Saturdays as workdays; the CALENDAR rows refer to this id.
  put_file("cals.csv", "_CAL_,_SAT_\n1,WORKDAY\n");
  ASSERT_EQ(run_with("OBS,PER,A,B,C\nCALENDAR,,1,5,\nCALENDAR,,0,1,1\nRESLEVEL,1,1,1,1\n", "obstype=obs period=per",
                     "calendar=cals date='01mar2027'd interval=day"),
            EXIT_OK)
      << log();
  // A keeps 1 from the first row. B's first value, 5, names no calendar and settles on DEFAULT,
  // index 0, rather than taking 1 from the second row. C takes 1, and D, absent from avail.csv,
  // has none (-1).
  EXPECT_EQ(resource("A").calendar_index, 1);
  EXPECT_EQ(resource("B").calendar_index, 0);  // no calendar 5: DEFAULT
  EXPECT_EQ(resource("C").calendar_index, 1);
  EXPECT_EQ(resource("D").calendar_index, -1);
  // The arguments are observation 1 and the unknown calendar 5; the repeated CALENDAR row is
  // reported under 136.
  EXPECT_EQ(messages(42, 187), Strings{"1|5"});
  EXPECT_EQ(messages(136), Strings{"CALENDAR"});
  EXPECT_EQ(snapshot_.facts.res_calendars, 1);
  EXPECT_EQ(snapshot_.facts.req_schedules, 1);  // two calendars in use
  host_.messages.clear();
  // Second run: the calendar's id is now the text NIGHT, so the numeric 1 on the CALENDAR row
  // draws message 216 and A keeps no calendar.
  put_file("cals.csv", "_CAL_,_SAT_\nNIGHT,WORKDAY\n");
  ASSERT_EQ(run_with("OBS,PER,A\nCALENDAR,,1\nRESLEVEL,1,1\n", "obstype=obs period=per",
                     "calendar=cals date='01mar2027'd interval=day"),
            EXIT_OK);
  EXPECT_EQ(messages(216), Strings{"1"});
  EXPECT_EQ(resource("A").calendar_index, -1);
  EXPECT_EQ(snapshot_.facts.res_calendars, 0);
}

// ---- dates in the run's unit ----

TEST_F(ResourceData, PeriodDatesFollowARunInSeconds) {
  // The datetime DATE= puts the run in seconds. The dates 2027-03-01 and 2027-03-04 therefore
  // become day numbers 24531 and 24534 times 86400, and message 151 gives the run's kind, then the
  // kind found.
  ASSERT_EQ(run_with("PER,A\n2027-03-01,2\n2027-03-04,3\n", "period=per", "date='01mar2027:08:00'dt"), EXIT_OK);
  EXPECT_EQ(resource("A").levels, (Steps{{24531 * 86400.0, 2}, {24534 * 86400.0, 3}}));
  EXPECT_EQ(messages(151), Strings{"datetime|date"});
  EXPECT_EQ(snapshot_.facts.period_kind, VALUE_KIND_DATETIME);
}

TEST_F(ResourceData, PeriodDatetimesFollowARunInDays) {
  // plain numbers beyond the range of dates are taken for datetimes
  ASSERT_EQ(run_with("PER,A\n2119478400,2\n", "period=per", "date='01mar2027'd"), EXIT_OK);
  // 2119478400 is 24531 × 86400, so read as a datetime it lands on day 24531 of the day-based run.
  EXPECT_EQ(resource("A").levels, (Steps{{24531, 2}}));
  EXPECT_EQ(messages(151), Strings{"date|datetime"});
  EXPECT_EQ(snapshot_.facts.period_kind, VALUE_KIND_DATE);
}

// ---- the memory figure ----

// Sixteen resources with alternates and auxiliaries, thirty availability rows and twenty
// activities: enough for every resource-side array to spill when memory is short.
std::string big_resourcein() {
  // The header is OBS, PER, RID and then R0 to R15.
  std::string text = "OBS,PER,RID";
  for (int r = 0; r < 16; ++r) text += ",R" + std::to_string(r);
  text += "\n";
  // Appends head, then sixteen comma-separated values from value(r). Heads carry the OBS, PER and
  // RID fields; for example, "RESPRTY,," leaves PER and RID blank.
  auto row = [&text](const std::string& head, auto value) {
    text += head;
    for (int r = 0; r < 16; ++r) text += "," + value(r);
    text += "\n";
  };
  // Priorities cycle 16, 15, 14, 13, 12 across the columns, so several resources share a priority.
  row("RESPRTY,,", [](int r) { return std::to_string(16 - r % 5); });
  // R0's alternates are every third resource (R0, R3, … R15) at priority r % 4, e.g. R3 at 3 and
  // R6 at 2. R0's own column names itself.
  row("ALTPRTY,,R0", [](int r) { return r % 3 == 0 ? std::to_string(r % 4) : ""; });
  // Only R7 is an auxiliary of R1, at 0.5.
  row("AUXRES,,R1", [](int r) { return std::string(r == 7 ? "0.5" : ""); });
  for (int p = 1; p <= 30; ++p) {
    // Levels cycle through 1 to 7; for period 1, R0 gets 3 % 7 + 1 = 4.
    row("RESLEVEL," + std::to_string(p) + ",", [p](int r) { return std::to_string((p * (r + 3)) % 7 + 1); });
  }
  return text;
}

std::string big_activities() {
  std::string text = "ACT,SUCC,DUR";
  for (int r = 0; r < 16; ++r) text += ",R" + std::to_string(r);
  text += "\n";
  for (int a = 0; a < 20; ++a) {
    // A chain a0 to a19, each succeeded by the next and a19 by none, with durations 1 to 4.
    text += "a" + std::to_string(a) + "," + (a + 1 < 20 ? "a" + std::to_string(a + 1) : "") + "," +
            std::to_string(a % 4 + 1);
    // Activity a needs r + 1 of Rr when (a + r) % 3 == 0; for example, a0 needs 1 of R0, 4 of R3
    // and so on.
    for (int r = 0; r < 16; ++r) text += "," + ((a + r) % 3 == 0 ? std::to_string(r + 1) : "");
    text += "\n";
  }
  return text;
}

TEST_F(ResourceData, ResultsDoNotDependOnTheMemoryFigure) {
  put_file("acts.csv", big_activities());
  put_file("avail.csv", big_resourcein());
  std::string resources = "resource";
  for (int r = 0; r < 16; ++r) resources += " r" + std::to_string(r);
  Strings statements{"activity act", "successor succ", "duration dur",
                     resources + " / obstype=obs period=per resid=rid"};
  // The first run uses the default memory figure and must not spill; its snapshot is the
  // reference.
  ASSERT_EQ(run("data=acts resourcein=avail", statements), EXIT_OK) << log();
  EXPECT_FALSE(spilled_.resources);
  ResourceSnapshot plenty = snapshot_;
  ASSERT_EQ(plenty.resources.size(), 16u);
  // Confirms the generated relation rows took effect: R0 has alternates and R1 has auxiliaries.
  EXPECT_FALSE(plenty.resources[0].alternates.empty());
  EXPECT_FALSE(plenty.resources[1].auxiliaries.empty());
  for (int64_t memory : {int64_t{6000}, int64_t{4500}}) {
    SCOPED_TRACE(memory);
    // Smaller figures must make the resources, points and requirements spill, yet leave the
    // snapshot equal to the reference.
    memory_ = memory;
    ASSERT_EQ(run("data=acts resourcein=avail", statements), EXIT_OK) << log();
    EXPECT_TRUE(spilled_.resources && spilled_.points && spilled_.requirements);
    EXPECT_EQ(snapshot_, plenty);
  }
}

}  // namespace
}  // namespace zep::test

// The forward pass the loop keeps up between time steps under UPDTSCHED on two calendars
// (engine/start_propagation.h) against the literal loop, which runs the whole key update at
// every event: small projects, each made to move a start in one of the ways the pass must see
// (a link's release raising a successor that is not ready yet, a candidate moved or retimed
// while overdue, the activity reaching the latest finish placed or finished, a delay past its
// limit noted by the pass alone, a stop in the middle of the run), run both ways, must give byte
// for byte the same OUT= and RESOURCESCHED= data sets and the same completion code.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

struct Case {
  const char* what;
  const char* tasks;             // act,succ,lag,dur,r1,r2,cal
  const char* resource_options;  // beside "period=per updtsched"
  const char* statements;        // more statements, "" none
};

class StartPropagation : public RcsRun {
 protected:
  struct Outputs {
    int32_t code;
    std::string sched, rsched, log;
  };

  Outputs run_once(const Case& c, bool literal) {
    Strings statements = {"activity act", "successor succ / lag=(lag)", "duration dur", "calid cal",
                          std::string("resource r1 r2 / period=per updtsched ") + c.resource_options};
    if (*c.statements != '\0') statements.push_back(c.statements);
    Outputs out;
    out.code = run_to_output(
        "data=tasks out=sched resourcein=avail resourcesched=rsched date='01MAR2027'd interval=day calendar=cals",
        statements, literal);
    out.sched = work_file("sched.csv");
    out.rsched = work_file("rsched.csv");
    out.log = log();
    return out;
  }
};

// One unit of r1 and r2 all along; DAYS has weekends off, MON Mondays too (March 1st, 2027 is a Monday).
// In each project an activity on MON keeps the key updates from settling.
TEST_F(StartPropagation, SmallProjectsGetTheDataSetsOfTheLiteralLoop) {
  const Case cases[] = {
      // X's start releases its finish-to-finish link to P, whose start lies days back: P is
      // overdue and placed in the past as soon as r1 is free there (day 4, after B), and its
      // start-to-start link, released then, moves Y, which still waits on Q's link (Q waits for
      // r1 behind P): Y is on none of the loop's lists, and the latest finish, Z's, must follow
      // it. It falls on a Thursday, where C2 takes r2 after U before C1 (Mondays off); where
      // Y's start before the release puts it, on a Monday, C1 would go first
      {"a release after a placement in the past moves an activity not yet ready",
       "B,,,4,1,0,ALL\nW,X,,5,0,0,ALL\nX,P,FF_0,2,0,0,ALL\nP,Y,SS_0,20,1,0,ALL\nU,,,8,0,1,ALL\n"
       "V,Q,,6,0,0,ALL\nQ,Y,FF_0,2,1,0,ALL\nY,Z,,40,0,0,ALL\nZ,,,2,0,0,ALL\nC1,,,1,0,1,MON\nC2,,,2,0,1,ALL\n",
       "", ""},
      // P's and Q's finish-to-finish links to Y, released one by one as they start, and the
      // run stopped while Y waits, or by a delay limit that R exceeds
      {"links released one by one",
       "H,,,3,1,0,DAYS\nP,Y,FF_0,1,1,0,DAYS\nQ,Y,FF_0,1,1,0,DAYS\nY,Z,,10,0,0,DAYS\nZ,,,5,0,0,MON\n", "", ""},
      {"the same, stopped while Y waits",
       "H,,,3,1,0,DAYS\nP,Y,FF_0,1,1,0,DAYS\nQ,Y,FF_0,1,1,0,DAYS\nY,Z,,10,0,0,DAYS\nZ,,,5,0,0,MON\n",
       "stopdate='04MAR2027'd", ""},
      {"the same, stopped by a delay limit",
       "H,,,3,1,0,DAYS\nP,Y,FF_0,1,1,0,DAYS\nQ,Y,FF_0,1,1,0,DAYS\nY,Z,,10,0,0,DAYS\nZ,,,5,0,0,MON\nR,,,1,1,0,DAYS\n",
       "delay=1", ""},
      // L, without resources, reaches the latest finish until the chain behind r1 passes it; at
      // L's finish the pass must find the latest finish among the others again
      {"the activity reaching the latest finish finishes",
       "L,,,9,0,0,DAYS\nA,B,,2,1,0,DAYS\nB,C,,2,1,0,MON\nC,,,2,1,0,DAYS\nD,,,3,1,0,DAYS\n", "", ""},
      // candidates fail on r1 and move at every event; their successors follow over lags of
      // every kind
      {"candidates moved with lagged successors",
       "A,C,SS_2,3,1,0,DAYS\nB,D,SF_4,3,1,0,MON\nC,E,FF_1,2,1,0,DAYS\nD,E,,2,0,0,DAYS\nE,,,1,1,0,MON\nF,,,4,1,0,DAYS\n",
       "", ""},
      {"the same under REORDER and LFT",
       "A,C,SS_2,3,1,0,DAYS\nB,D,SF_4,3,1,0,MON\nC,E,FF_1,2,1,0,DAYS\nD,E,,2,0,0,DAYS\nE,,,1,1,0,MON\nF,,,4,1,0,DAYS\n",
       "reorder rule=lft", ""},
      // activities under way at TIMENOW: placed before the loop, those after them overdue
      {"progress at TIMENOW", "A,B,,3,1,0,DAYS\nB,C,,2,1,0,MON\nC,,,2,0,0,DAYS\nD,C,SS_1,4,1,0,DAYS\nE,,,2,1,0,MON\n",
       "", "actual / a_start=as a_finish=af timenow='03MAR2027'd"},
  };
  put_file("avail.csv", "per,r1,r2\n2027-03-01,1,1\n");
  put_file("cals.csv", "cal,_sat_,_sun_,_mon_\nALL,,,\nDAYS,holiday,holiday,\nMON,holiday,holiday,holiday\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tasks = std::string("act,succ,lag,dur,r1,r2,cal") + (*c.statements != '\0' ? ",as,af\n" : "\n");
    if (*c.statements == '\0') {
      tasks += c.tasks;
    } else {
      // the first activity finished, the second under way
      int row = 0;
      for (const char* p = c.tasks; *p != '\0'; ++p) {
        if (*p != '\n') {
          tasks += *p;
          continue;
        }
        tasks += row == 0 ? ",2027-03-01,2027-03-02\n" : row == 1 ? ",2027-03-02,\n" : ",,\n";
        ++row;
      }
    }
    put_file("tasks.csv", tasks);
    Outputs literal = run_once(c, true);
    Outputs kept_up = run_once(c, false);
    EXPECT_EQ(literal.code, kept_up.code) << literal.log;
    EXPECT_EQ(literal.sched, kept_up.sched);
    EXPECT_EQ(literal.rsched, kept_up.rsched);
    EXPECT_FALSE(literal.sched.empty()) << literal.log;
  }
}

}  // namespace
}  // namespace zep::test

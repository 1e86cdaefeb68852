// UPDTSCHED on calendars with days off. When every priority key is the latest finish less a whole
// number of work days on one calendar (durations and lags whole and counted on that calendar,
// which the day index serves), a later key update would move every key by the same count of
// work days and keep the candidates' order, so the scheduler stops updating after the first and
// hands the candidates to its index. Seeded random layered projects on a weekday calendar with
// holidays, with milestones and lags of every kind, under LST and LFT, run both ways (the literal
// loop updates the keys at every event) must give byte for byte the same data sets. So must the
// projects that rule leaves to the update at every event: a second calendar, a lag counted on
// another calendar, LFT with milestones beside longer activities. Half-day durations turn the
// interval into one that counts seconds of work, where the keys settle as well; delay limits
// settle too, and a tight one ends some runs early. On two calendars the loop keeps the forward
// pass up between time steps and counts the keys again only where the latest finish moves
// (engine/start_propagation.h): with milestones, progress, runs stopped early and delay limits
// beside them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

struct Shape {
  const char* what;
  const char* calendar;  // of every activity and lag: DAYS (weekends and holidays off) or ALL
  bool milestones;       // some zero durations
  int lag_kinds;         // lags of the first 0 to 4 kinds of FS, SS, SF, FF, on the activities' calendar
  bool second_calendar;  // some activities on a second calendar
  bool lag_calendar;     // some lags counted on the second calendar
  bool fractional;       // some durations of half a day
  const char* rule;
  const char* rule2;           // "" none
  bool finish_bound;           // FBDATE=
  bool ends_early;             // STOPDATE= with UPDTUNSCHED
  int progress = 0;            // actual dates at TIMENOW: 1 in sequence, 2 also one started before its predecessors
  const char* second = "SIX";  // the second calendar: SIX works six days, MON has Mondays off too
  const char* limits = "";     // more RESOURCE options, such as a delay limit
};

// The actual dates of activity i: a0 finished, a1 started, and with progress out of sequence a8
// started too (its predecessors are not).
std::string actual_dates(int i, int progress) {
  if (progress == 0) return "";
  if (i == 0) return ",2027-03-01,2027-03-02";
  if (i == 1 || (i == 8 && progress == 2)) return ",2027-03-03,";
  return ",,";
}

std::string name(int i) { return "a" + std::to_string(i); }

// A layered network: every activity links to one to three activities of the next ten, so that a
// delay at the front moves the projected finish of most of the rest.
std::string tasks_of(std::mt19937& random, int n, const Shape& s) {
  std::uniform_int_distribution<int> duration(1, 6), need(0, 3), other(0, 2), links(1, 3), ahead(1, 10), lag(0, 3),
      die(0, 5);
  std::uniform_int_distribution<int> kind(0, std::max(0, s.lag_kinds - 1));
  const char* kinds[] = {"FS", "SS", "SF", "FF"};
  std::string text = std::string("act,succ,lag,dur,r1,r2,cal") + (s.progress > 0 ? ",as,af\n" : "\n");
  for (int i = 0; i < n; ++i) {
    std::string dur = std::to_string(duration(random));
    if (s.milestones && die(random) == 0) dur = "0";
    if (s.fractional && die(random) == 0) dur += ".5";
    if (s.progress == 2 && i == 8) dur = "40";  // its finish key lies among the others
    std::string cal = s.second_calendar && die(random) == 0 ? s.second : s.calendar;
    std::string rest = "," + dur + "," + std::to_string(need(random)) + "," + std::to_string(other(random)) + "," +
                       cal + actual_dates(i, s.progress) + "\n";
    int count = i + 1 < n ? links(random) : 0;
    std::vector<std::string> rows;
    for (int k = 0; k < count; ++k) {
      std::string link_lag;
      if (s.lag_kinds > 0 && die(random) < 3) {
        link_lag = std::string(kinds[kind(random)]) + "_" + std::to_string(lag(random));
        if (s.lag_calendar && die(random) == 0) link_lag += std::string("_") + s.second;
      }
      rows.push_back(name(i) + "," + name(std::min(n - 1, i + ahead(random))) + "," + link_lag + rest);
    }
    // out of sequence: activities not started finish with the one started, whose finish key is fixed
    if (s.progress == 2 && i >= 2 && i < 8) rows.push_back(name(i) + "," + name(8) + ",FF_0" + rest);
    if (rows.empty()) rows.push_back(name(i) + ",," + rest);
    for (const std::string& row : rows) text += row;
  }
  return text;
}

std::string levels_of(std::mt19937& random) {
  std::uniform_int_distribution<int> r1(3, 5), r2(2, 4), gap(3, 9);
  // level rows on dates spread over the first four months
  const char* months[] = {"03", "04", "05", "06"};
  std::string text = "per,r1,r2\n";
  for (int t = 0; t < 112; t += gap(random)) {
    char date[16];
    std::snprintf(date, sizeof date, "2027-%s-%02d", months[t / 28], 1 + t % 28);
    text += std::string(date) + "," + std::to_string(r1(random)) + "," + std::to_string(r2(random)) + "\n";
  }
  return text;
}

class RcsWorkDayKeys : public RcsRun {
 protected:
  struct Outputs {
    int32_t code;
    std::string sched, rsched, log;
  };

  Outputs run_once(const std::string& options, const Strings& statements, bool literal) {
    Outputs out;
    out.code = run_to_output(options, statements, literal);
    out.sched = work_file("sched.csv");
    out.rsched = work_file("rsched.csv");
    out.log = log();
    return out;
  }

  // Runs one project both ways; true when it went through to its data sets.
  bool expect_same(std::mt19937& random, int n, const Shape& s) {
    std::string tasks = tasks_of(random, n, s);
    put_file("tasks.csv", tasks);
    put_file("avail.csv", levels_of(random));
    put_file("cals.csv",
             "cal,_sat_,_sun_,_mon_\nDAYS,holiday,holiday,\nSIX,,holiday,\nALL,,,\n"
             "MON,holiday,holiday,holiday\n");
    put_file("hols.csv",
             "hstart,hfinish,cal\n2027-03-10,2027-03-10,DAYS\n2027-03-29,2027-03-30,DAYS\n2027-05-03,2027-05-07,DAYS\n"
             "2027-04-05,2027-04-06,SIX\n");
    std::string options =
        "data=tasks out=sched resourcein=avail resourcesched=rsched date='01MAR2027'd interval=day calendar=cals "
        "holidata=hols";
    if (s.finish_bound) options += " fbdate='30JUN2027'd";
    std::string resource = std::string("resource r1 r2 / period=per updtsched rule=") + s.rule;
    if (*s.rule2 != '\0') resource += std::string(" schedrule2=") + s.rule2;
    if (s.ends_early) resource += " stopdate='15APR2027'd updtunsched";
    if (*s.limits != '\0') resource += std::string(" ") + s.limits;
    Strings statements = {"activity act",
                          "successor succ / lag=(lag) alagcal=" + std::string(s.calendar),
                          "duration dur",
                          "calid cal",
                          "holiday hstart / holifin=hfinish",
                          resource};
    if (s.progress > 0) statements.push_back("actual / a_start=as a_finish=af timenow='08MAR2027'd");
    SCOPED_TRACE(testing::Message() << options << "\n" << tasks);
    Outputs literal = run_once(options, statements, true);
    Outputs indexed = run_once(options, statements, false);
    EXPECT_EQ(literal.code, indexed.code) << literal.log;
    EXPECT_EQ(literal.sched, indexed.sched);
    EXPECT_EQ(literal.rsched, indexed.rsched);
    return literal.code == EXIT_OK && !literal.sched.empty();
  }
};

TEST_F(RcsWorkDayKeys, LayeredProjectsOnCalendarsWithDaysOffGetTheSameDataSetsBothWays) {
  const Shape shapes[] = {
      {"whole days", "DAYS", false, 0, false, false, false, "lst", "", false, false},
      {"milestones under LST", "DAYS", true, 0, false, false, false, "lst", "lft", false, false},
      {"start lags", "DAYS", false, 2, false, false, false, "lst", "", false, false},
      {"start lags and milestones under LFT", "DAYS", true, 2, false, false, false, "lft", "", false, false},
      {"start lags under LFT", "DAYS", false, 2, false, false, false, "lft", "shortdur", false, false},
      {"lags of every kind", "DAYS", true, 4, false, false, false, "lst", "", false, false},
      {"lags of every kind under LFT", "DAYS", false, 4, false, false, false, "lft", "lst", false, false},
      {"seven-day calendar with lags of every kind", "ALL", false, 4, false, false, false, "lst", "", false, true},
      {"stopped early", "DAYS", true, 2, false, false, false, "lst", "", false, true},
      {"finish bound", "DAYS", true, 2, false, false, true, "lft", "", true, false},
      {"second calendar", "DAYS", false, 2, true, false, false, "lst", "", false, false},
      {"lag on another calendar", "DAYS", false, 2, false, true, false, "lst", "", false, false},
      {"fractional durations", "DAYS", false, 0, false, false, true, "lst", "", false, false},
      {"seven-day calendar with start lags", "ALL", true, 2, false, false, false, "lft", "", false, false},
      {"progress", "DAYS", false, 2, false, false, false, "lst", "", false, false, 1},
      {"progress under LFT on seven days", "ALL", true, 4, false, false, false, "lft", "", false, false, 1},
      {"progress out of sequence", "DAYS", false, 2, false, false, false, "lst", "", false, false, 2},
      {"half days with lags of every kind", "DAYS", false, 4, false, false, true, "lst", "", false, false},
      {"half days and milestones with start lags", "DAYS", true, 2, false, false, true, "lst", "lft", false, false},
      {"half days under LFT", "DAYS", false, 4, false, false, true, "lft", "", false, false},
      {"half days and milestones under LFT", "DAYS", true, 2, false, false, true, "lft", "", false, false},
      {"half days on seven days", "ALL", true, 4, false, false, true, "lst", "", false, false},
      {"half days stopped early", "DAYS", false, 4, false, false, true, "lst", "", false, true},
      {"delay limits", "DAYS", true, 4, false, false, false, "lst", "", false, false, 0, "SIX", "delay=20"},
      {"delay limits with half days under LFT", "DAYS", false, 2, false, false, true, "lft", "", false, false, 0, "SIX",
       "delay=15"},
      {"tight delay limits", "DAYS", false, 4, false, false, false, "lst", "", false, false, 0, "SIX", "delay=4"},
      {"second calendar with Mondays off", "DAYS", false, 4, true, false, false, "lst", "", false, false, 0, "MON"},
      {"lags on the calendar with Mondays off", "DAYS", false, 4, false, true, false, "lst", "", false, false, 0,
       "MON"},
      {"half days beside a calendar with Mondays off", "DAYS", false, 2, true, false, true, "lft", "", false, false, 0,
       "MON"},
      {"delay limits beside a calendar with Mondays off", "DAYS", false, 2, true, true, false, "lst", "", false, false,
       0, "MON", "delay=20"},
      {"milestones beside a calendar with Mondays off under LFT", "DAYS", true, 4, true, false, false, "lft", "", false,
       false, 0, "MON"},
      {"lags on the calendar with Mondays off beside it, stopped early", "DAYS", false, 4, true, true, false, "lst",
       "lft", false, true, 0, "MON"},
      {"progress beside a calendar with Mondays off", "DAYS", false, 2, true, true, false, "lst", "", false, false, 1,
       "MON"},
      {"lags on the six-day calendar beside it under LFT", "DAYS", true, 4, true, true, false, "lft", "shortdur", false,
       false, 0, "SIX"},
      {"tight delay limits beside a calendar with Mondays off", "DAYS", false, 4, true, true, false, "lst", "", false,
       false, 0, "MON", "delay=4"},
  };
  std::mt19937 random(20261215);
  int through = 0, rounds = 0;
  for (const Shape& s : shapes) {
    for (int k = 0; k < 4; ++k, ++rounds) {
      SCOPED_TRACE(testing::Message() << s.what << ", round " << k);
      if (expect_same(random, 40 + k * 30, s)) ++through;
    }
  }
  EXPECT_GE(through, rounds * 3 / 4);
}

}  // namespace
}  // namespace zep::test

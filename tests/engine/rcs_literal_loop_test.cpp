// The scheduler's candidate index (ordered trees, and candidates parked until their resource may
// carry them) against its literal loop, which tries every candidate at every time and walks the
// list for each insertion: seeded random projects, each run both ways through every phase, must
// give byte for byte the same OUT=, RESOURCESCHED= and RESOURCEOUT= data sets. The first projects
// mix lags of every kind, calendars with weekends, alternates, supplementary levels, splitting,
// progress at TIMENOW and a project tree (most of which keep the literal loop); the wide ones are
// made for the index: few links, so that many candidates wait on levels that rise and fall, on
// several calendars, under delay limits, and some runs end early with candidates left.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

// What one round's project uses besides two renewable resources.
struct Features {
  bool calendars = false;
  bool alternates = false;
  bool supplementary = false;
  bool splitting = false;
  bool progress = false;
  bool tree = false;
  bool priorities = false;  // RULE=ACTPRTY, some priorities equal and some a hair apart
  const char* rule = "lst";
};

struct Project {
  std::string tasks;
  std::string avail;
  std::string calendars;
  std::string holidays;
  Strings statements;
  std::string proc_options;
};

std::string name(int i) { return "a" + std::to_string(i); }

std::string day(int offset) {
  // March 2027 has 31 days and April 30; offsets stay within them
  int d = 1 + offset;
  char text[32];
  if (d <= 31) {
    std::snprintf(text, sizeof text, "2027-03-%02d", d);
  } else {
    std::snprintf(text, sizeof text, "2027-04-%02d", d - 31);
  }
  return text;
}

std::string tasks_of(std::mt19937& random, int n, const Features& f) {
  std::uniform_int_distribution<int> duration(1, 6), r1(0, 3), r2(0, 2), coin(0, 9), kind(0, 3), lag(0, 3), pick(0, 3);
  const char* kinds[] = {"FS", "SS", "SF", "FF"};
  std::string text = "act,succ,lag,dur,r1,r2";
  if (f.alternates) text += ",r3";
  if (f.calendars) text += ",cal";
  if (f.progress) text += ",as,af";
  if (f.tree) text += ",parent";
  if (f.priorities) text += ",prio";
  text += "\n";
  const char* priorities[] = {"1", "1.000000001", "2", "2", "3.0000003"};
  for (int i = 0; i < n; ++i) {
    int dur = duration(random);
    std::string rest = "," + std::to_string(dur) + "," + std::to_string(r1(random)) + "," + std::to_string(r2(random));
    if (f.alternates) rest += ",";
    if (f.calendars) rest += pick(random) == 0 ? ",DAYS" : ",";
    if (f.progress) rest += i == 0 ? "," + day(0) + "," + day(dur - 1) : i == 1 ? "," + day(1) + "," : ",,";
    if (f.tree) rest += i % 3 == 0 ? ",P" + std::to_string(i % 4) : ",";
    if (f.priorities) rest += std::string(",") + priorities[pick(random) + (i % 2)];
    rest += "\n";
    std::vector<std::string> rows;
    for (int j = i + 1; j < n && j < i + 12; ++j) {
      if (coin(random) > 1) continue;
      std::string link_lag = kinds[kind(random)] + std::string("_") + std::to_string(lag(random));
      rows.push_back(name(i) + "," + name(j) + "," + link_lag + rest);
    }
    if (rows.empty()) rows.push_back(name(i) + ",," + rest);
    for (const std::string& row : rows) text += row;
  }
  return text;
}

std::string avail_of(std::mt19937& random, const Features& f) {
  std::uniform_int_distribution<int> level(3, 6), gap(2, 6);
  std::string text = "obstype,per,r1,r2";
  if (f.alternates) text += ",r3,rid";
  text += "\n";
  for (int t = 0; t < 50; t += gap(random)) {
    text += "reslevel," + day(t) + "," + std::to_string(level(random)) + "," + std::to_string(level(random) - 1);
    if (f.alternates) text += ",2,";
    text += "\n";
  }
  if (f.supplementary) text += std::string("suplevel,,,1") + (f.alternates ? ",," : "") + "\n";
  if (f.alternates) text += "altprty,,,,1,r1\n";
  return text;
}

Project project_of(std::mt19937& random, int n, const Features& f) {
  Project p;
  p.tasks = tasks_of(random, n, f);
  p.avail = avail_of(random, f);
  p.calendars = "cal,_sat_,_sun_\nDAYS,holiday,holiday\n";
  p.proc_options =
      "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd "
      "interval=day";
  if (f.calendars) p.proc_options += " calendar=cals";
  std::string resources = f.alternates ? "r1 r2 r3" : "r1 r2";
  std::string options = std::string(" / obstype=obstype period=per rcs avl rule=") + f.rule;
  if (f.alternates) options += " resid=rid";
  if (f.splitting) options += " splitflag";
  if (f.priorities) options += " actprty=prio";
  p.statements = {"activity act", "successor succ / lag=(lag)", "duration dur", "resource " + resources + options};
  if (f.calendars) p.statements.push_back("calid cal");
  if (f.progress) p.statements.push_back("actual / a_start=as a_finish=af timenow='04MAR2027'd");
  if (f.tree) p.statements.push_back("project parent");
  return p;
}

class RcsLiteralLoop : public RcsRun {
 protected:
  RunOutputs run_once(const Project& p, bool literal) { return run_outputs(p.proc_options, p.statements, literal); }

  // Runs the project both ways; true when the run went through (so that it counts). Notes in
  // compared_output_ whether the runs wrote their data sets, through or not.
  bool expect_same(const Project& p) {
    put_file("tasks.csv", p.tasks);
    put_file("avail.csv", p.avail);
    put_file("cals.csv", p.calendars);
    put_file("hols.csv", p.holidays);
    SCOPED_TRACE(testing::Message() << p.proc_options << "\n" << p.tasks << p.avail);
    RunOutputs literal = run_once(p, true);
    RunOutputs indexed = run_once(p, false);
    EXPECT_EQ(literal.code, indexed.code) << literal.log;
    // a check of the loop that failed (an internal error) is a fault even where both ways fail
    EXPECT_NE(indexed.code, EXIT_INTERNAL) << indexed.log;
    EXPECT_EQ(literal.sched, indexed.sched);
    EXPECT_EQ(literal.rsched, indexed.rsched);
    EXPECT_EQ(literal.usage, indexed.usage);
    compared_output_ = !literal.sched.empty() && !literal.usage.empty();
    return literal.code == EXIT_OK && compared_output_;
  }

  bool compared_output_ = false;
};

TEST_F(RcsLiteralLoop, RandomProjectsGetTheSameDataSetsBothWays) {
  std::mt19937 random(20271215);
  const char* rules[] = {"lst", "lft", "shortdur"};
  int through = 0;
  const int rounds = 48;
  for (int round = 0; round < rounds; ++round) {
    Features f;
    f.calendars = round % 2 == 1;
    f.splitting = round % 3 == 1;
    f.progress = round % 4 == 2;
    f.tree = round % 5 == 3;
    f.supplementary = round % 6 == 4;
    f.alternates = round % 8 == 5;
    f.priorities = round % 7 == 6;
    f.rule = f.priorities ? "actprty" : rules[round % 3];
    SCOPED_TRACE(testing::Message() << "round " << round);
    if (expect_same(project_of(random, 30 + round % 4 * 10, f))) ++through;
  }
  // the comparison means something only when the runs get through
  EXPECT_GE(through, rounds * 3 / 4);
}

// A wide project: most activities are free to start at once and wait on three resources.
struct Wide {
  bool calendars = false;
  bool progress = false;
  int under_way = 1;  // with progress: activities 1 to this one started on day 1, not finished
  bool second_rule = false;
  bool ends_early = false;  // STOPDATE= or an activity no level can carry
  int delay = 0;            // DELAY= in days, 0 none
  bool activity_delays = false;
  bool awaitdelay = false;
  bool plain_links = false;          // successors without their lags
  bool finish_bound = false;         // FBDATE=
  bool tree = false;                 // a project tree over some activities
  int groups = 0;                    // with a tree: every run of this many activities under a summary of its own
  bool summary_needs = false;        // with groups: some summaries ask for a resource of their own
  int need_every = 3;                // with summary_needs: every this many groups' summary asks for r1
  bool top_needs = false;            // with groups: the top summaries T0 and T1 ask for r2
  bool own_resource = false;         // with summary_needs: the summaries ask for r3 instead, which no activity takes
  std::string summary_amount = "1";  // what such a summary asks for
  int r3_low = 2;                    // r3's levels are drawn from [r3_low, r3_high]
  int r3_high = 4;
  std::string project_options;  // options of the PROJECT statement
  bool consumable = false;      // r3 is consumable, refilled at every level row
  bool at_start = false;        // with consumable: drawn at the start, else over the work
  bool auxiliary = false;       // r4 stands beside r1, and r2 may stand in for r1
  bool driven = false;          // r1 is driven by work: requirement schedules
  bool spanning = false;        // r3 is held over the whole span of each activity (with requirement schedules)
  bool res_calendar = false;    // r1 works Monday to Friday on calendar 1 (the calendars get numbers)
  bool weekly_levels = false;   // the levels change on Mondays only, r1's often too low for some
  bool holidays = false;        // the calendars get numbers and holidays (HOLIDATA=), some of all calendars
  bool lag_calendars = false;   // with lags: some count on calendar 1 or 2
  std::string options;          // more options of the RESOURCE statement
  const char* rule = "lst";
  bool half_days = false;         // every other activity takes half a day more
  const char* second = "SIX";     // with calendars: the third calendar drawn, SIX or MON (Mondays off too)
  const char* lag_calendar = "";  // the calendar the lags are counted on, "" the default

  bool attributes() const { return consumable || auxiliary || driven || spanning || res_calendar; }
  bool numbered_calendars() const { return res_calendar || holidays; }
  bool any_calendars() const { return calendars || numbered_calendars(); }
};

// The summaries of a grouped tree: two levels (the groups under summaries T0 and T1), some
// groups linked to a later activity (with a lag or without), some asking for r1 themselves.
std::string group_rows(std::mt19937& random, int n, const Wide& w) {
  std::uniform_int_distribution<int> ahead(1, n - 1), lag(0, 2), coin(0, 3);
  std::string text;
  for (int g = 0; g * w.groups < n; ++g) {
    std::string row = "G" + std::to_string(g) + ",";
    int successor = std::min(n - 1, g * w.groups + ahead(random));
    bool linked = coin(random) == 0 && successor >= (g + 1) * w.groups;
    row += linked ? name(successor) + ",FS_" + std::to_string(lag(random)) : ",";
    std::string need = w.summary_needs && g % w.need_every == 0 ? w.summary_amount : "";
    row += w.own_resource ? ",,,," + need : ",," + need + ",,";
    if (w.calendars) row += ",";
    if (w.progress) row += ",,";
    if (w.activity_delays) row += ",";
    row += ",T" + std::to_string(g % 2);
    if (w.auxiliary) row += ",";
    if (w.driven) row += ",";
    text += row + "\n";
  }
  if (w.top_needs) {
    std::string rest = std::string(",,,,,1,") + (w.calendars ? "," : "") + (w.progress ? ",," : "") +
                       (w.activity_delays ? "," : "") + "," + (w.auxiliary ? "," : "") + (w.driven ? "," : "");
    text += "T0" + rest + "\nT1" + rest + "\n";
  }
  return text;
}

std::string wide_tasks(std::mt19937& random, int n, const Wide& w) {
  std::uniform_int_distribution<int> duration(1, 6), need(1, 3), other(0, 2), coin(0, 4), kind(0, 3), lag(0, 3),
      ahead(1, 30), pick(0, 2);
  const char* kinds[] = {"FS", "SS", "SF", "FF"};
  const char* named[] = {"", "DAYS", w.second};
  const char* numbered[] = {"", "1", "2"};
  const char* const* calendars = w.numbered_calendars() ? numbered : named;
  std::string text = "act,succ,lag,dur,r1,r2,r3";
  if (w.calendars) text += ",cal";
  if (w.progress) text += ",as,af";
  if (w.activity_delays) text += ",adelay";
  if (w.tree) text += ",parent";
  if (w.auxiliary) text += ",r4";
  if (w.driven) text += ",work";
  text += "\n";
  std::uniform_int_distribution<int> own_delay(0, 90), work(1, 12);
  for (int i = 0; i < n; ++i) {
    int dur = duration(random);
    int r1 = w.ends_early && i == n / 2 ? 9 : need(random);
    std::string row = name(i) + ",";
    if (coin(random) == 0 && i + 1 < n) {
      row += name(std::min(n - 1, i + ahead(random))) + "," + kinds[kind(random)] + "_" + std::to_string(lag(random));
      const char* lag_calendar = w.lag_calendars ? numbered[pick(random)] : "";
      if (*lag_calendar != '\0') row += std::string("_") + lag_calendar;
    } else {
      row += ",";
    }
    row += "," + std::to_string(dur) + (w.half_days && i % 2 == 1 ? ".5" : "") + "," + std::to_string(r1) + "," +
           std::to_string(other(random)) + "," + std::to_string(w.own_resource ? 0 : other(random));
    if (w.calendars) row += std::string(",") + calendars[pick(random)];
    if (w.progress)
      row += i == 0 ? "," + day(0) + "," + day(dur - 1) : i >= 1 && i <= w.under_way ? "," + day(1) + "," : ",,";
    if (w.activity_delays) row += i % 3 == 0 ? "," : "," + std::to_string(own_delay(random));
    if (w.tree && w.groups > 0) {
      row += ",G" + std::to_string(i / w.groups);
    } else if (w.tree) {
      row += i % 4 == 0 ? ",P" + std::to_string(i % 3) : ",";
    }
    if (w.auxiliary) row += ",";
    if (w.driven) row += i % 3 == 1 ? "," : "," + std::to_string(work(random));
    text += row + "\n";
  }
  if (w.tree && w.groups > 0) text += group_rows(random, n, w);
  return text;
}

// The level rows; with consumable, auxiliary or driven resources an OBSTYPE column and the
// attribute rows first, and a consumable r3 refilled at every row (its level is what came in all).
std::string wide_levels(std::mt19937& random, const Wide& w) {
  std::uniform_int_distribution<int> r1(3, 6), r2(2, 5), r3(w.r3_low, w.r3_high), gap(2, 6),
      refill(w.at_start ? 2 : 6, w.at_start ? 8 : 30);
  if (!w.attributes()) {
    std::string text = "per,r1,r2,r3\n";
    for (int t = 0; t < 60; t += gap(random))
      text += day(t) + "," + std::to_string(r1(random)) + "," + std::to_string(r2(random)) + "," +
              std::to_string(r3(random)) + "\n";
    return text;
  }
  const std::string rid = w.auxiliary ? "," : "";
  std::string text =
      "obstype,per" + std::string(w.auxiliary ? ",rid" : "") + ",r1,r2,r3" + (w.auxiliary ? ",r4" : "") + "\n";
  if (w.consumable) text += "restype," + rid + ",1,1,2" + (w.auxiliary ? ",1" : "") + "\n";
  if (w.consumable && w.at_start) text += "resusage," + rid + ",,,1" + (w.auxiliary ? "," : "") + "\n";
  if (w.driven || w.spanning)
    text += "resrcdur," + rid + (w.driven ? ",1" : ",0") + ",0" + (w.spanning ? ",2" : ",0") +
            (w.auxiliary ? ",0" : "") + "\n";
  if (w.res_calendar) text += "calendar," + rid + ",1,," + (w.auxiliary ? "," : "") + "\n";
  if (w.auxiliary) text += "altprty,,r1,,1,,\nauxres,,r1,,,,1\n";
  int stock = 0;
  std::uniform_int_distribution<int> scarce(1, 4);
  for (int t = 0; t < 60; t += w.weekly_levels ? 7 : gap(random)) {
    stock += refill(random);
    text += "reslevel," + day(t) + rid + "," + std::to_string(w.weekly_levels ? scarce(random) : r1(random)) + "," +
            std::to_string(r2(random)) + "," + std::to_string(w.consumable ? stock : r3(random));
    if (w.auxiliary) text += "," + std::to_string(r1(random));
    text += "\n";
  }
  return text;
}

Project wide_project(std::mt19937& random, int n, const Wide& w) {
  Project p;
  p.tasks = wide_tasks(random, n, w);
  p.avail = wide_levels(random, w);
  p.calendars = w.numbered_calendars() ? "cal,_sat_,_sun_\n1,holiday,holiday\n2,,holiday\n"
                                       : "cal,_sat_,_sun_,_mon_\nDAYS,holiday,holiday,\nSIX,,holiday,\n"
                                         "MON,holiday,holiday,holiday\n";
  // holidays of one calendar, of the other, and of all, some on a weekend's edge
  if (w.holidays)
    p.holidays =
        "hs,he,cal\n2027-03-05,2027-03-05,1\n2027-03-09,2027-03-10,2\n2027-03-15,2027-03-15,\n"
        "2027-03-19,2027-03-22,1\n2027-04-02,2027-04-02,2\n";
  p.proc_options =
      "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd "
      "interval=day";
  if (w.any_calendars() || *w.lag_calendar != '\0') p.proc_options += " calendar=cals";
  if (w.holidays) p.proc_options += " holidata=hols";
  if (w.finish_bound) p.proc_options += " fbdate='30APR2027'd";
  std::string options = std::string(" / period=per avl rule=") + w.rule;
  if (w.attributes()) options += " obstype=obstype";
  if (w.auxiliary) options += " resid=rid";
  if (w.driven) options += " work=work";
  if (w.second_rule) options += " schedrule2=shortdur";
  if (w.ends_early) options += n % 2 == 0 ? " stopdate='20MAR2027'd updtunsched" : " updtunsched";
  if (w.delay > 0) options += " delay=" + std::to_string(w.delay);
  if (w.activity_delays) options += " actdelay=adelay";
  if (w.awaitdelay) options += " awaitdelay";
  if (!w.options.empty()) options += " " + w.options;
  std::string successors = w.plain_links ? "successor succ" : "successor succ / lag=(lag)";
  if (!w.plain_links && *w.lag_calendar != '\0') successors += std::string(" alagcal=") + w.lag_calendar;
  std::string resources = w.auxiliary ? "resource r1 r2 r3 r4" : "resource r1 r2 r3";
  p.statements = {"activity act", successors, "duration dur", resources + options};
  if (w.any_calendars()) p.statements.push_back("calid cal");
  if (w.holidays) p.statements.push_back("holiday hs / holifin=he");
  if (w.progress) p.statements.push_back("actual / a_start=as a_finish=af timenow='04MAR2027'd");
  if (w.tree) p.statements.push_back("project parent" + (w.project_options.empty() ? "" : " / " + w.project_options));
  return p;
}

TEST_F(RcsLiteralLoop, WideProjectsWithManyWaitingCandidatesGetTheSameDataSetsBothWays) {
  std::mt19937 random(20261215);
  const char* rules[] = {"lst", "lft", "shortdur", "delaylst"};
  int through = 0;
  const int rounds = 40;
  for (int round = 0; round < rounds; ++round) {
    Wide w;
    w.calendars = round % 2 == 1;
    w.progress = round % 5 == 2;
    w.second_rule = round % 3 == 1;
    w.ends_early = round % 7 == 3;
    w.rule = rules[round % 4];
    w.delay = round % 4 == 1 ? 200 : round % 4 == 3 ? 30 : 0;
    w.activity_delays = round % 6 == 5;
    w.awaitdelay = round % 8 == 7;
    SCOPED_TRACE(testing::Message() << "wide round " << round);
    if (expect_same(wide_project(random, 60 + round % 5 * 20, w))) ++through;
  }
  // short delay limits end some runs as infeasible: those still compare, but count less
  EXPECT_GE(through, rounds / 2);
}

// The options under which the loop reorders or updates its candidates, splits, or follows a
// project tree, alone and in pairs, on wide projects: with links without lags and on calendars
// without holidays the key updates settle after the first and the index takes over, with lags,
// weekend calendars, progress or delay limits they go on at every event.
TEST_F(RcsLiteralLoop, WideProjectsUnderEachSchedulingOptionGetTheSameDataSetsBothWays) {
  std::mt19937 random(20270105);
  const char* option_sets[] = {"updtsched",           "reorder",           "updtsched reorder",    "splitflag",
                               "updtsched splitflag", "reorder splitflag", "updtsched updtunsched"};
  const char* rules[] = {"lst", "lft", "lst", "lft", "delaylst"};
  int through = 0;
  int rounds = 0;
  for (const char* options : option_sets) {
    for (int k = 0; k < 10; ++k, ++rounds) {
      Wide w;
      w.options = options;
      w.plain_links = k % 2 == 0;
      w.calendars = k % 5 == 3;
      w.second_rule = k % 3 == 1;
      w.finish_bound = k % 4 == 2;
      w.progress = k == 7;
      w.ends_early = k == 4 || k == 9;
      w.delay = k == 5 ? 200 : 0;
      w.tree = k == 6;
      w.rule = rules[k % 5];
      SCOPED_TRACE(testing::Message() << "options " << options << ", round " << k);
      if (expect_same(wide_project(random, 60 + k % 3 * 30, w))) ++through;
    }
  }
  EXPECT_GE(through, rounds / 2);
}

// UPDTSCHED on the shapes of planners' projects: half-day durations, a calendar with Mondays off
// beside the default and the weekday one, lags counted on it, and delay limits, alone and
// together, with REORDER and splitting in some rounds. Half days on one calendar and delay
// limits let the key updates settle; the other calendars keep them at every event.
TEST_F(RcsLiteralLoop, WideProjectsShapedLikePlannersProjectsUnderUpdtschedGetTheSameDataSetsBothWays) {
  std::mt19937 random(20261216);
  struct Case {
    bool half_days;
    bool calendars;
    const char* lag_calendar;
    int delay;
    const char* options;
  };
  const Case cases[] = {{true, false, "", 0, "updtsched"},
                        {true, false, "", 30, "updtsched"},
                        {false, false, "", 200, "updtsched"},
                        {true, false, "", 0, "updtsched reorder"},
                        {true, true, "", 0, "updtsched"},
                        {false, true, "MON", 0, "updtsched"},
                        {false, false, "MON", 30, "updtsched"},
                        {true, true, "MON", 200, "updtsched reorder"},
                        {true, false, "", 0, "updtsched splitflag reorder"}};
  const char* rules[] = {"lst", "lft"};
  int through = 0;
  int rounds = 0;
  for (const Case& c : cases) {
    for (int k = 0; k < 6; ++k, ++rounds) {
      Wide w;
      w.half_days = c.half_days;
      w.calendars = c.calendars;
      w.second = "MON";
      w.lag_calendar = c.lag_calendar;
      w.delay = c.delay;
      w.options = c.options;
      w.rule = rules[k % 2];
      w.second_rule = k % 3 == 1;
      w.ends_early = k == 4;
      SCOPED_TRACE(testing::Message() << c.options << (c.half_days ? ", half days" : "")
                                      << (c.calendars ? ", calendars" : "") << ", lags on '" << c.lag_calendar
                                      << "', delay " << c.delay << ", round " << k);
      if (expect_same(wide_project(random, 60 + k % 3 * 30, w))) ++through;
    }
  }
  EXPECT_GE(through, rounds / 2);
}

// UPDTSCHED on two calendars, and with lags counted on a calendar other than the activities',
// on projects large enough that the latest finish stays put over many events between its moves:
// the loop keeps the forward pass up and counts the keys again only where it moves
// (engine/start_propagation.h). With holidays, progress, REORDER, runs stopped early and delay
// limits that stop some runs.
TEST_F(RcsLiteralLoop, WideProjectsOnTwoCalendarsUnderUpdtschedGetTheSameDataSetsBothWays) {
  std::mt19937 random(20261217);
  struct Case {
    bool calendars;            // the activities on three calendars: the default, weekdays, Mondays off too
    const char* lag_calendar;  // the calendar the lags are counted on, "" the default
    bool holidays;             // numbered calendars (weekdays, six days) with holidays instead, lags on each
    bool progress;
    int delay;
    const char* options;
  };
  const Case cases[] = {
      {true, "", false, false, 0, "updtsched"},     {true, "MON", false, false, 0, "updtsched"},
      {false, "MON", false, false, 0, "updtsched"}, {true, "MON", false, false, 0, "updtsched reorder"},
      {true, "", false, false, 30, "updtsched"},    {true, "MON", false, true, 0, "updtsched"},
      {true, "", true, false, 0, "updtsched"},      {true, "", true, true, 0, "updtsched reorder"}};
  const char* rules[] = {"lst", "lft"};
  int through = 0;
  int rounds = 0;
  for (const Case& c : cases) {
    for (int k = 0; k < 4; ++k, ++rounds) {
      Wide w;
      w.calendars = c.calendars;
      w.second = "MON";
      w.lag_calendar = c.lag_calendar;
      w.holidays = c.holidays;
      w.lag_calendars = c.holidays;
      w.progress = c.progress;
      w.delay = c.delay;
      w.options = c.options;
      w.rule = rules[k % 2];
      w.second_rule = k % 3 == 1;
      w.ends_early = k == 3;
      SCOPED_TRACE(testing::Message() << c.options << (c.calendars ? ", calendars" : "") << ", lags on '"
                                      << c.lag_calendar << "'" << (c.holidays ? ", holidays" : "")
                                      << (c.progress ? ", progress" : "") << ", delay " << c.delay << ", round " << k);
      if (expect_same(wide_project(random, 150 + k * 100, w))) ++through;
    }
  }
  EXPECT_GE(through, rounds / 2);
}

// Project trees (summaries over groups of activities, two levels, some linked, some asking for
// resources of their own) and splitting, each alone and with REORDER or UPDTSCHED, and the
// trees under both ways of treating the summaries' resources: runs that end early and runs
// under delay limits among them, so that parked children and resting summaries are left when
// the loop stops.
TEST_F(RcsLiteralLoop, WideTreesAndSplittingUnderEachOptionGetTheSameDataSetsBothWays) {
  std::mt19937 random(20261216);
  struct Case {
    bool tree;
    const char* options;
    const char* project_options;
  };
  const Case cases[] = {{true, "", ""},
                        {true, "reorder", ""},
                        {true, "updtsched", ""},
                        {true, "splitflag", ""},
                        {true, "", "ignoreparentres"},
                        {true, "reorder", "aggregateparentres"},
                        {false, "splitflag", ""},
                        {false, "splitflag reorder", ""},
                        {false, "splitflag updtsched", ""}};
  const char* rules[] = {"lst", "lft", "shortdur", "delaylst"};
  int through = 0;
  int rounds = 0;
  for (const Case& c : cases) {
    int case_through = 0;
    for (int k = 0; k < 8; ++k, ++rounds) {
      Wide w;
      w.tree = c.tree;
      w.groups = 3 + k % 3 * 3;
      w.summary_needs = k == 5;
      w.options = c.options;
      w.project_options = c.project_options;
      w.plain_links = k % 2 == 0;
      w.calendars = k % 3 == 1;
      w.second_rule = k % 4 == 3;
      w.ends_early = k == 2 || k == 6;
      w.delay = k == 4 ? 30 : k == 7 ? 200 : 0;
      w.progress = k == 3;
      w.rule = rules[k % 4];
      SCOPED_TRACE(testing::Message() << "tree " << c.tree << ", options " << c.options << " / " << c.project_options
                                      << ", round " << k);
      if (expect_same(wide_project(random, 60 + k % 3 * 30, w))) ++case_through;
    }
    EXPECT_GT(case_through, 0) << c.options << " / " << c.project_options;  // the options are taken
    through += case_through;
  }
  EXPECT_GE(through, rounds / 2);
}

// The resources and options that make a failed trial less certain or a walk over the candidates
// at every event: consumables (drawn at the start or over the work, refilled), auxiliaries beside
// a resource with an alternate, requirement schedules (driven by work), INDEPENDENTALLOC (also
// with a spanning resource) and IGNOREHOLUNAVAIL, alone and in pairs, on wide projects.
TEST_F(RcsLiteralLoop, WideProjectsUnderEachResourceOptionGetTheSameDataSetsBothWays) {
  struct Set {
    const char* what;
    bool consumable, at_start, auxiliary, driven;
    const char* options;
    bool spanning = false;
  };
  const Set sets[] = {
      {"consumable over the work", true, false, false, false, ""},
      {"consumable at the start", true, true, false, false, ""},
      {"auxiliaries", false, false, true, false, ""},
      {"requirement schedules", false, false, false, true, ""},
      {"independentalloc", false, false, false, false, "independentalloc"},
      {"ignoreholunavail", false, false, false, false, "ignoreholunavail"},
      {"consumable and auxiliaries", true, true, true, false, ""},
      {"consumable and requirement schedules", true, false, false, true, ""},
      {"consumable and independentalloc", true, true, false, false, "independentalloc"},
      {"auxiliaries and requirement schedules", false, false, true, true, ""},
      {"requirement schedules and independentalloc", false, false, false, true, "independentalloc"},
      {"consumable and updtsched", true, true, false, false, "updtsched"},
      {"auxiliaries and reorder", false, false, true, false, "reorder"},
      {"requirement schedules and ignoreholunavail", false, false, false, true, "ignoreholunavail"},
      {"spanning and independentalloc", false, false, false, true, "independentalloc", true},
  };
  std::mt19937 random(20261216);
  const char* rules[] = {"lst", "lft", "shortdur", "delaylst"};
  int through = 0;
  int rounds = 0;
  for (const Set& set : sets) {
    int set_through = 0;
    for (int k = 0; k < 8; ++k, ++rounds) {
      Wide w;
      w.consumable = set.consumable;
      w.at_start = set.at_start;
      w.auxiliary = set.auxiliary;
      w.driven = set.driven;
      w.spanning = set.spanning;
      w.options = set.options;
      w.calendars = k % 2 == 1;
      w.second_rule = k % 3 == 1;
      w.plain_links = k % 4 == 0;
      w.delay = k == 5 ? 200 : 0;
      w.ends_early = k == 6;
      w.progress = k == 7;
      w.rule = rules[k % 4];
      SCOPED_TRACE(testing::Message() << set.what << ", round " << k);
      if (expect_same(wide_project(random, 60 + k % 3 * 30, w))) ++set_through;
    }
    EXPECT_GT(set_through, 0) << set.what;  // the set's resources are scheduled
    through += set_through;
  }
  EXPECT_GE(through, rounds / 2);
}

// Trees whose summaries hold resources of their own over their children (some groups' summaries
// r1, which their children need too; in some rounds the top summaries r2 as well): the index
// wakes, at each event, the first parked child under each running summary that a failed trial
// extends. Holdings on a resource the children take run short, so most runs stop as infeasible
// in the middle of a scan, after the trials before the stop changed their summaries: those runs
// still write their data sets, and they compare too. Alone and with the options that keep the
// index (UPDTSCHED, delay limits, runs that end early, calendars, progress) and some that do not
// (REORDER, lags, MILESTONERESOURCE).
TEST_F(RcsLiteralLoop, WideTreesWhoseSummariesHoldResourcesGetTheSameDataSetsBothWays) {
  std::mt19937 random(20261217);
  const char* option_sets[] = {"", "updtsched", "reorder", "milestoneresource"};
  const char* rules[] = {"lst", "lft", "shortdur", "delaylst"};
  int through = 0;
  int compared = 0;
  int rounds = 0;
  for (const char* options : option_sets) {
    for (int k = 0; k < 10; ++k, ++rounds) {
      Wide w;
      w.tree = true;
      w.groups = 3 + k % 3 * 2;
      w.summary_needs = true;
      w.need_every = k == 0 ? 1 : 3 + k % 3 * 2;  // every group at first: holdings run short
      w.top_needs = k % 4 == 1;
      w.options = options;
      w.plain_links = k % 5 != 4;
      w.calendars = k % 3 == 1;
      w.second_rule = k % 4 == 3;
      w.ends_early = k == 2 || k == 8;
      w.delay = k == 6 ? 30 : k == 7 ? 200 : 0;
      w.progress = k == 9;
      w.rule = rules[k % 4];
      SCOPED_TRACE(testing::Message() << "holders, options " << options << ", round " << k);
      if (expect_same(wide_project(random, 60 + k % 3 * 30, w))) ++through;
      if (compared_output_) ++compared;
    }
  }
  EXPECT_GE(through, 4);
  EXPECT_GE(compared, rounds * 3 / 4);
}

// Summaries that hold a resource of their own (r3, which no activity takes), at levels around
// the number of them: the index brings the running ones up to the loop's time together, one
// walk per resource, and where the levels over their past windows cannot carry a batch it wakes
// their first due children instead, so that a run stops at the trial where the list's extension
// fails. Whole amounts and amounts of a half (which the batches leave to the trials); in some
// rounds the top summaries ask for r2, which the activities take.
TEST_F(RcsLiteralLoop, SummariesHoldingAResourceOfTheirOwnGetTheSameDataSetsBothWays) {
  std::mt19937 random(20261216);
  const char* rules[] = {"lst", "lft", "shortdur", "delaylst"};
  int through = 0;
  int compared = 0;
  const int rounds = 24;
  for (int k = 0; k < rounds; ++k) {
    Wide w;
    w.tree = true;
    w.groups = 3 + k % 3;
    w.summary_needs = true;
    w.own_resource = true;
    w.need_every = 1 + k % 2;
    w.summary_amount = k % 6 == 5 ? "1.5" : k % 4 == 3 ? "2" : "1";
    int n = 60 + k % 4 * 20;
    int holders = (n / w.groups + 1) / w.need_every;
    w.r3_low = k % 3 == 0 ? holders / 2 : holders;  // short in some periods, or never
    w.r3_high = holders + 2;
    w.top_needs = k % 5 == 2;
    w.plain_links = k % 6 != 4;
    w.options = k % 4 == 1 ? "updtsched" : "";
    w.calendars = k % 3 == 2;
    w.ends_early = k % 8 == 6;
    w.delay = k % 7 == 3 ? 30 : 0;
    w.rule = rules[k % 4];
    SCOPED_TRACE(testing::Message() << "own resource, round " << k);
    if (expect_same(wide_project(random, n, w))) ++through;
    if (compared_output_) ++compared;
  }
  EXPECT_GE(through, rounds / 4);
  EXPECT_GE(compared, rounds * 3 / 4);
}

// INDEPENDENTALLOC with a spanning r3 at levels that the activities asking for it often find
// short: a candidate whose spanning requirement fails for certain parks on it alone, whatever its
// other requirements do, while the activities that hold part of their requirements extend their
// holds at every event. Alone, with requirement schedules driven by work (REQSCHED's words), with
// r1 on a Monday-to-Friday calendar of its own (at a weekend the trial moves the start to Monday,
// which a parked candidate still short there on r3 takes without the trial), also with levels
// that change on Mondays only, so that r1 and r3 may be short at the weekend and fit on Monday,
// with calendars, lags, UPDTSCHED, delay limits and runs that end early; where r3's level falls
// below what a waiting holder keeps, its hold cannot be extended and the run stops at that
// holder's turn, which the data sets show.
TEST_F(RcsLiteralLoop, IndependentAllocationWithSpanningResourcesGetsTheSameDataSetsBothWays) {
  std::mt19937 random(20261218);
  struct Set {
    const char* what;
    bool driven, res_calendar, weekly_levels;
    const char* options;
  };
  const Set sets[] = {
      {"spanning", false, false, false, "independentalloc"},
      {"spanning, requirement schedules", true, false, false, "independentalloc"},
      {"spanning, resource calendar", false, true, false, "independentalloc"},
      {"spanning, requirement schedules, resource calendar", true, true, false, "independentalloc"},
      {"spanning, resource calendar, levels changing on Mondays", false, true, true, "independentalloc"},
      {"spanning, updtsched", false, false, false, "independentalloc updtsched"}};
  const char* rules[] = {"lst", "lft", "shortdur", "delaylst"};
  int through = 0, stopped = 0, rounds = 0;
  for (const Set& set : sets) {
    for (int k = 0; k < 8; ++k, ++rounds) {
      Wide w;
      w.spanning = true;
      w.driven = set.driven;
      w.res_calendar = set.res_calendar;
      w.weekly_levels = set.weekly_levels;
      w.options = set.options;
      // r3's level: low periods, where holds cannot be extended; changing; or one level throughout
      w.r3_low = k % 3 == 0 ? 1 : k % 3 == 1 ? 3 : 5;
      w.r3_high = k % 3 == 0 ? 4 : k % 3 == 1 ? 6 : 5;
      w.calendars = k % 2 == 1;
      w.second_rule = k % 3 == 1;
      w.plain_links = k % 4 == 0;
      w.delay = k == 5 ? 200 : 0;
      w.ends_early = k == 6;
      w.rule = rules[k % 4];
      SCOPED_TRACE(testing::Message() << set.what << ", round " << k);
      if (expect_same(wide_project(random, 60 + k % 3 * 30, w))) {
        ++through;
      } else if (compared_output_) {
        ++stopped;
      }
    }
  }
  // most runs stop where a waiting holder's hold cannot be extended; their data sets compare too
  EXPECT_GE(through, rounds / 5);
  EXPECT_GE(stopped, rounds / 2);
}

// A candidate that holds part of its requirements (INDEPENDENTALLOC) keeps its start, and the
// windows of those still open move to the first work time of its calendar after each event: at
// an event where its calendar rests (C's Sunday) the trial places r2 from Monday on, before A,
// which works Sundays, is tried.
TEST_F(RcsLiteralLoop, AHolderOfPartOfItsRequirementsIsTriedWhereItsCalendarRests) {
  Project p;
  p.tasks = "job,dur,s1,r2,r3,_cal_\nA,3,E,3,0,2\nB,6,E,3,0,2\nF,1,,0,0,2\nC,5,,2,1,1\nD,6,,2,0,1\nE,6,,0,0,2\n";
  p.calendars =
      "_cal_,_sun_,_mon_,_tue_,_wed_,_thu_,_fri_,_sat_\n"
      "1,holiday,workday,workday,workday,workday,workday,holiday\n"
      "2,workday,workday,workday,workday,workday,workday,workday\n";
  p.holidays = "hs,he,_cal_\n2027-01-13,2027-01-14,1\n";
  p.avail = "per,r2,r3\n2027-01-04,6,10\n";
  p.proc_options =
      "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='04JAN2027'd "
      "calendar=cals holidata=hols";
  p.statements = {"activity job", "successor s1", "duration dur", "holiday hs / holifin=he",
                  "resource r2 r3 / period=per independentalloc"};
  EXPECT_TRUE(expect_same(p));
}

// Every pair of the scheduling options on small wide projects with two calendars (Monday to
// Friday and Monday to Saturday) that have holidays of their own and shared ones, and lags of
// every kind, some counted on either calendar: the options' pairs make the candidate index park,
// wake, reorder, split and hold in ways no option alone does.
TEST_F(RcsLiteralLoop, EveryPairOfSchedulingOptionsOnCalendarsWithHolidaysGetsTheSameDataSetsBothWays) {
  struct Option {
    const char* what;
    void (*apply)(Wide*);
  };
  const Option options[] = {
      {"tree", [](Wide* w) { w->tree = true, w->groups = 4; }},
      {"reorder", [](Wide* w) { w->options += " reorder"; }},
      {"updtsched", [](Wide* w) { w->options += " updtsched"; }},
      {"splitflag", [](Wide* w) { w->options += " splitflag"; }},
      {"independentalloc", [](Wide* w) { w->options += " independentalloc"; }},
      {"consumable", [](Wide* w) { w->consumable = w->at_start = true; }},
      {"requirement schedules", [](Wide* w) { w->driven = true; }},
      {"auxiliaries", [](Wide* w) { w->auxiliary = true; }},
      {"spanning", [](Wide* w) { w->spanning = true; }},
      {"resource calendar", [](Wide* w) { w->res_calendar = true; }},
      {"delay limits", [](Wide* w) { w->delay = 20, w->activity_delays = true; }},
      {"progress", [](Wide* w) { w->progress = true; }},
  };
  const char* rules[] = {"lst", "lft", "shortdur", "delaylst"};
  std::mt19937 random(20270316);
  const int seeds = 3;
  int through = 0, rounds = 0;
  const int count = static_cast<int>(std::size(options));
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      int compared = 0;
      for (int k = 0; k < seeds; ++k, ++rounds) {
        Wide w;
        w.calendars = w.holidays = w.lag_calendars = true;
        w.second_rule = k == 1;
        w.rule = rules[(i + j + k) % 4];
        options[i].apply(&w);
        options[j].apply(&w);
        SCOPED_TRACE(testing::Message() << options[i].what << " and " << options[j].what << ", round " << k);
        if (expect_same(wide_project(random, 30 + k * 10, w))) ++through;
        if (compared_output_) ++compared;
      }
      EXPECT_GT(compared, 0) << options[i].what << " and " << options[j].what;  // the pair is scheduled
    }
  }
  EXPECT_GE(through, rounds / 2);
}

// The lags of layered links: 30 % of them get one of 0 to 3 days, of the kinds given.
enum class LayerLags { none, start_to_start, finish_kinds, every_kind };

std::string layer_lag(std::mt19937& random, LayerLags lags) {
  std::uniform_int_distribution<int> tenth(0, 9), days(0, 3), kind(0, 3);
  const char* kinds[] = {"FS", "SS", "FF", "SF"};
  if (lags == LayerLags::start_to_start) return tenth(random) < 3 ? ",SS_" + std::to_string(days(random)) : ",";
  if (tenth(random) >= 3) return ",";
  int k = kind(random);
  if (lags == LayerLags::finish_kinds) k = k % 2 == 0 ? 0 : 2;
  return std::string(",") + kinds[k] + "_" + std::to_string(days(random));
}

// Layers of `layer` activities, each linked to one to three of the next layer, every ten under a
// summary of their own, asking for one to three units of r1, r2 and r3 at fixed levels; with
// `lags`, lags on 30 % of the links (a LAG= variable lag); with `half_days` every other activity
// takes half a day more.
std::string layered_tasks(std::mt19937& random, int n, LayerLags lags = LayerLags::none, bool half_days = false,
                          int layer = 50) {
  std::uniform_int_distribution<int> duration(1, 8), count(1, 3), which(0, 2), more(0, 2), amount(1, 3),
      place(0, layer - 1);
  bool lagged = lags != LayerLags::none;
  std::string text = lagged ? "act,succ,lag,dur,r1,r2,r3,parent\n" : "act,succ,dur,r1,r2,r3,parent\n";
  for (int i = 0; i < n; ++i) {
    int needs[3] = {0, 0, 0};
    needs[which(random)] = amount(random);
    for (int& need : needs)
      if (need == 0 && more(random) == 0) need = 1 + more(random) % 2;
    std::string rest = "," + std::to_string(duration(random)) + (half_days && i % 2 == 1 ? ".5" : "");
    for (int need : needs) rest += need == 0 ? "," : "," + std::to_string(need);
    rest += ",S" + std::to_string(i / 10) + "\n";
    int next_layer = (i / layer + 1) * layer;
    int links = next_layer < n ? count(random) : 0;
    if (links == 0) text += name(i) + (lagged ? ",," : ",") + rest;
    for (int k = 0; k < links; ++k) {
      text += name(i) + "," + name(std::min(n - 1, next_layer + place(random)));
      if (lagged) text += layer_lag(random, lags);
      text += rest;
    }
  }
  return text;
}

// A project of `tasks` (layered_tasks) on a weekday calendar with three holidays and three
// resources at `levels` ("12,10,8"), writing all three data sets; `resource_options` and
// `proc_options` are added to the RESOURCE and PROC statements.
Project weekday_layered_project(std::string tasks, const std::string& levels, LayerLags lags,
                                const std::string& resource_options, const std::string& proc_options = "") {
  Project p;
  p.tasks = std::move(tasks);
  p.avail = "per,r1,r2,r3\n" + day(0) + "," + levels + "\n";
  p.holidays = "hs,he\n2027-03-10,2027-03-10\n2027-03-19,2027-03-22\n2027-04-02,2027-04-02\n";
  p.proc_options =
      "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage "
      "date='01MAR2027'd interval=weekday holidata=hols" +
      proc_options;
  p.statements = {"activity act", lags == LayerLags::none ? "successor succ" : "successor succ / lag=(lag)",
                  "duration dur", "holiday hs / holifin=he", "resource r1 r2 r3 / period=per " + resource_options};
  return p;
}

// INDEPENDENTALLOC under a project tree over layered activities: summaries start while
// candidates hold part of their requirements, placing a summary ends the time step before the
// candidates move, and the loop's time goes back to the start such a candidate keeps, where it
// is tried again with the windows of the move before.
TEST_F(RcsLiteralLoop, IndependentAllocationUnderATreeOfLayersGetsTheSameDataSetsBothWays) {
  std::mt19937 random(20270317);
  const char* rules[] = {"lst", "lft"};
  for (int k = 0; k < 4; ++k) {
    Project p;
    p.tasks = layered_tasks(random, 300);
    p.avail = "per,r1,r2,r3\n" + day(0) + ",30,25,20\n";
    p.proc_options =
        "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage "
        "date='01MAR2027'd interval=day";
    p.statements = {"activity act", "successor succ", "duration dur", "project parent",
                    std::string("resource r1 r2 r3 / period=per independentalloc rule=") + rules[k % 2] +
                        (k == 3 ? " reorder" : "")};
    SCOPED_TRACE(testing::Message() << "layers, round " << k);
    EXPECT_TRUE(expect_same(p));
  }
}

// Start-to-start lags on a weekday calendar with holidays release successors between two
// events, so that the loop's next event can lie before the one the candidates moved to last: the
// index retimes at once what it parked since then, and stays in use. Plain, under a tree, with
// REORDER and with INDEPENDENTALLOC, at levels that keep many candidates parked.
TEST_F(RcsLiteralLoop, StartToStartLagsOnAWeekdayCalendarGetTheSameDataSetsBothWays) {
  std::mt19937 random(20270318);
  const char* options[] = {"", "reorder", "independentalloc", "rule=lft"};
  for (int k = 0; k < 8; ++k) {
    Project p = weekday_layered_project(layered_tasks(random, 200, LayerLags::start_to_start),
                                        k % 2 == 0 ? "12,10,8" : "30,25,20", LayerLags::start_to_start, options[k % 4]);
    if (k >= 4) p.statements.push_back("project parent");
    SCOPED_TRACE(testing::Message() << "start-to-start lags, round " << k);
    EXPECT_TRUE(expect_same(p));
  }
}

// Layered projects on a weekday calendar with holidays, shaped like planners' projects. Lags of
// every kind make the list of activities released before the loop's time, which are tried from
// their own start on: the availability lists keep their points then, and the cursors go back
// through them. Splitting under UPDTSCHED (with REORDER or LFT in some cases, half days in
// others) lets the key updates settle, with start-to-start or start-to-finish links out of
// splittable activities too, and with a finish bound.
TEST_F(RcsLiteralLoop, LayeredWeekdayProjectsWithLagsHalfDaysAndSplittingGetTheSameDataSetsBothWays) {
  std::mt19937 random(20270319);
  struct Case {
    LayerLags lags;
    bool half_days;
    const char* options;
    const char* proc_options;
  };
  const Case cases[] = {{LayerLags::every_kind, false, "", ""},
                        {LayerLags::every_kind, true, "reorder", ""},
                        {LayerLags::every_kind, false, "updtsched rule=lft", ""},
                        {LayerLags::none, false, "updtsched splitflag", ""},
                        {LayerLags::none, false, "updtsched splitflag reorder", ""},
                        {LayerLags::none, true, "updtsched splitflag reorder", ""},
                        {LayerLags::finish_kinds, false, "updtsched splitflag reorder rule=lft", ""},
                        {LayerLags::finish_kinds, true, "updtsched splitflag", ""},
                        {LayerLags::every_kind, false, "updtsched splitflag reorder", ""},
                        {LayerLags::every_kind, false, "updtsched splitflag", " fbdate='30JUN2027'd"},
                        {LayerLags::none, false, "updtsched splitflag reorder", " fbdate='30JUN2027'd"}};
  int round = 0;
  for (const Case& c : cases) {
    for (int k = 0; k < 2; ++k, ++round) {
      Project p = weekday_layered_project(layered_tasks(random, 200, c.lags, c.half_days),
                                          k == 0 ? "12,10,8" : "30,25,20", c.lags, c.options, c.proc_options);
      SCOPED_TRACE(testing::Message() << "case " << round / 2 << " (" << c.options << c.proc_options << "), round "
                                      << k);
      EXPECT_TRUE(expect_same(p));
    }
  }
}

// Splitting under UPDTSCHED with lags of every kind, at levels that keep candidates waiting: a
// continuation made while the key updates are skipped keeps its origin's keys until the next
// key update the literal loop runs, and is read with them before it where its origin was placed
// before the loop's time (the time step then ends before its update); at that update its keys
// come from its own successors, the start-to-start and start-to-finish links staying with the
// origin. Giving it those keys at the split already ordered such a continuation after others it
// goes before in the first two rounds. When a ready one's keys change the candidates are sorted
// again; the last four projects have the index do it in place, past tens to a hundred candidates,
// with REORDER's turn and half days among them.
TEST_F(RcsLiteralLoop, ContinuationsSplitOffBetweenKeyUpdatesGetTheSameDataSetsBothWays) {
  struct Case {
    uint32_t seed;
    int tasks;
    bool half_days;
    const char* options;
  };
  const Case cases[] = {
      {23, 200, false, "updtsched splitflag"},
      {26, 200, false, "updtsched splitflag"},
      {23, 200, false, "updtsched splitflag reorder"},
      {26, 200, true, "updtsched splitflag"},
      {23, 200, false, "updtsched splitflag rule=lft"},
      {106, 1000, false, "updtsched splitflag reorder"},
      {108, 1000, true, "updtsched splitflag reorder"},
      {110, 1000, false, "updtsched splitflag"},
      {109, 1000, false, "updtsched splitflag rule=lft"},
  };
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    Project p = weekday_layered_project(layered_tasks(random, c.tasks, LayerLags::every_kind, c.half_days), "12,10,8",
                                        LayerLags::every_kind, c.options);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.tasks << " tasks"
                                    << (c.half_days ? ", half days" : "") << " (" << c.options << ")");
    EXPECT_TRUE(expect_same(p));
  }
}

// Layered tasks with an ACTDELAY= column `adelay`: `days` on the one-day tasks, which SPLITFLAG
// cannot split (a segment lasts a day at least), none on the others.
std::string with_short_task_delays(const std::string& tasks, int days) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < tasks.size();) {
    size_t end = tasks.find('\n', at);
    lines.push_back(tasks.substr(at, end - at));
    at = end + 1;
  }
  auto field = [](const std::string& line, size_t k) {
    size_t from = 0;
    for (size_t i = 0; i < k; ++i) from = line.find(',', from) + 1;
    return line.substr(from, line.find(',', from) - from);
  };
  size_t dur = 0;
  while (field(lines[0], dur) != "dur") ++dur;
  std::string text = lines[0] + ",adelay\n";
  for (size_t i = 1; i < lines.size(); ++i)
    text += lines[i] + (field(lines[i], dur) == "1" ? "," + std::to_string(days) : ",") + "\n";
  return text;
}

// Splitting under UPDTSCHED with delay limits, on layered projects on a weekday calendar. A
// continuation's delay key is a date counted from its origin's LF key at the split: with a finish
// bound that key never moves and the key updates settle, the delay watch then taking in the
// continuations split off since; without one the updates go on at every event (settled, the first
// four cases stop at other times or write other data sets), unless only tasks that cannot split
// have limits (the last two). Short limits stop most runs.
TEST_F(RcsLiteralLoop, SplittingWithDelayLimitsUnderUpdtschedGetsTheSameDataSetsBothWays) {
  struct Case {
    uint32_t seed;
    LayerLags lags;
    bool half_days;
    bool tight;  // levels that keep candidates waiting
    const char* options;
    const char* proc_options;
    int short_task_delay = 0;  // ACTDELAY= on the one-day tasks only
  };
  const char* bound = " fbdate='30APR2027'd";
  const Case cases[] = {
      {45, LayerLags::every_kind, true, true, "updtsched splitflag delay=8", ""},
      {43, LayerLags::every_kind, false, false, "updtsched splitflag reorder delay=20", ""},
      {47, LayerLags::every_kind, false, false, "updtsched splitflag rule=lft delay=12", ""},
      {48, LayerLags::none, true, true, "updtsched splitflag delay=5", ""},
      {31, LayerLags::every_kind, false, true, "updtsched splitflag delay=3", bound},
      {32, LayerLags::every_kind, false, false, "updtsched splitflag reorder delay=6", bound},
      {33, LayerLags::every_kind, true, true, "updtsched splitflag rule=lft delay=10", bound},
      {34, LayerLags::none, false, true, "updtsched splitflag delay=400", bound},
      {35, LayerLags::every_kind, false, false, "updtsched splitflag reorder rule=delaylst delay=8", bound},
      {49, LayerLags::every_kind, false, true, "updtsched splitflag actdelay=adelay", "", 2},
      {50, LayerLags::none, false, false, "updtsched splitflag reorder actdelay=adelay", "", 30},
  };
  int stopped = 0;
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string tasks = layered_tasks(random, 300, c.lags, c.half_days);
    if (c.short_task_delay > 0) tasks = with_short_task_delays(tasks, c.short_task_delay);
    Project p = weekday_layered_project(tasks, c.tight ? "12,10,8" : "20,16,12", c.lags, c.options, c.proc_options);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " (" << c.options << c.proc_options << ")");
    if (!expect_same(p)) ++stopped;
  }
  EXPECT_GT(stopped, 0);  // some runs end at a delay limit
}

// Splitting under UPDTSCHED with delay limits and no finish bound: the key updates settle, and a
// continuation split off while they are skipped counts its delay key from its origin's LF key
// moved by as much work as the latest finish moved since the last update that ran
// (latest_finish_shift.h). Layered projects of 20 to 300 tasks on a weekday calendar with
// holidays, lags of each kind or none, half days, REORDER and LFT, limits of 5 to 30 days, which
// stop most runs at some time, and limits no run reaches; then wide projects on two calendars
// (which keep the updates), with ACTDELAY= values beside DELAY=, half days and lags.
TEST_F(RcsLiteralLoop, SplittingWithDelayLimitsAndNoFinishBoundGetsTheSameDataSetsBothWays) {
  const LayerLags lags[] = {LayerLags::none, LayerLags::start_to_start, LayerLags::finish_kinds, LayerLags::every_kind};
  const int sizes[] = {20, 60, 120, 200, 300};
  const int limits[] = {5, 8, 12, 20, 30, 100000};
  const char* options[] = {"updtsched splitflag", "updtsched splitflag reorder", "updtsched splitflag rule=lft"};
  int stopped = 0, through = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    std::mt19937 random(600 + seed);
    LayerLags l = lags[seed % 4];
    int limit = limits[seed % 6];
    std::string resource_options = std::string(options[seed % 3]) + " delay=" + std::to_string(limit);
    Project p = weekday_layered_project(layered_tasks(random, sizes[seed % 5], l, seed % 3 == 0),
                                        seed % 2 == 0 ? "12,10,8" : "20,16,12", l, resource_options);
    SCOPED_TRACE(testing::Message() << "layered, seed " << seed << " (" << resource_options << ")");
    if (expect_same(p)) {
      ++through;
    } else {
      ++stopped;
    }
  }
  EXPECT_GT(stopped, 3);  // most short limits are reached
  EXPECT_GT(through, 3);
  std::mt19937 random(20261218);
  for (int k = 0; k < 6; ++k) {
    Wide w;
    w.calendars = k % 3 == 0;
    w.second = "MON";
    w.half_days = k % 3 == 1;
    w.plain_links = k % 2 == 0;
    w.delay = 10 + 10 * k;
    w.activity_delays = k >= 3;
    w.rule = k % 2 == 0 ? "lst" : "lft";
    w.options = k % 4 == 1 ? "updtsched splitflag reorder" : "updtsched splitflag";
    SCOPED_TRACE(testing::Message() << "wide, round " << k << " (" << w.options << ", delay " << w.delay << ")");
    expect_same(wide_project(random, 150, w));
  }
}

// Activities the schedule puts before TIMENOW are under way there and split under SPLITFLAG; the
// continuations count as started, and their LS key is the actual start of the activity they
// continue. A missing one compared neither before nor after the others, the key update's reorder
// then dropped a candidate from the list, and the next update stopped the run with an internal
// error (9999) both ways.
TEST_F(RcsLiteralLoop, AContinuationOfAnActivityUnderWayAtTimenowKeepsTheCandidatesInOrder) {
  Project p;
  p.tasks =
      "act,succ,dur,r1,r2,r3,as,af\na97,a105,5,3,0,0,,\na105,,2,2,2,1,,\na109,,6,1,2,2,,\na113,,5,1,2,2,,\n"
      "a114,a119,3,1,2,2,,\na118,,5,1,0,2,,\na119,,5,2,2,1,,\n";
  p.avail = "per,r1,r2,r3\n" + day(0) + ",4,4,2\n";
  p.proc_options =
      "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd "
      "interval=day";
  p.statements = {"activity act", "successor succ", "duration dur",
                  "resource r1 r2 r3 / period=per avl rule=lst updtsched splitflag",
                  "actual / a_start=as a_finish=af timenow='04MAR2027'd"};
  EXPECT_TRUE(expect_same(p));
}

// Splitting under UPDTSCHED with progress: activities under way at TIMENOW split there, and
// their continuations keep keys of their own window, which move with their starts; the key
// updates settle once they are placed. Wide projects with several activities under way, with
// REORDER, LFT, delay limits under a finish bound and without.
TEST_F(RcsLiteralLoop, SplittingWithProgressUnderUpdtschedGetsTheSameDataSetsBothWays) {
  std::mt19937 random(20261217);
  const char* rules[] = {"lst", "lft", "delaylst"};
  int through = 0;
  for (int k = 0; k < 12; ++k) {
    Wide w;
    w.progress = true;
    w.under_way = 2 + k % 4 * 2;
    w.options = k % 3 == 1 ? "updtsched splitflag reorder" : "updtsched splitflag";
    w.plain_links = k % 2 == 0;
    w.delay = k % 4 == 3 ? 60 : 0;
    w.finish_bound = k % 8 == 3;
    w.rule = rules[k % 3];
    SCOPED_TRACE(testing::Message() << "progress, " << w.under_way << " under way (" << w.options << ", rule " << w.rule
                                    << ", delay " << w.delay << (w.finish_bound ? ", finish bound" : "") << "), round "
                                    << k);
    if (expect_same(wide_project(random, 120, w))) ++through;
  }
  EXPECT_GE(through, 8);
}

// Whether layered task `i` (with_progress) is under way at TIMENOW out of sequence: every
// seventh of the second layer and every eleventh of the third.
bool out_of_sequence(int i) { return (i >= 50 && i < 100 && i % 7 == 0) || (i >= 100 && i < 150 && i % 11 == 0); }

// Layered tasks (layered_tasks) with progress at TIMENOW ('11MAR2027'd) given by actual starts
// and remaining durations: every fifth task of the first layer under way and the next one
// finished, and the tasks out_of_sequence under way for a long time yet while their
// predecessors may not have started. The keys of those predecessors are bounded by actual
// dates: with lags, their links to such tasks are finish-to-finish or start-to-finish, which
// bound them by the tasks' finishes, far after the keys the latest finish gives them at first.
// With `calendars`, every other task works on calendar 2, which has Mondays off too. With
// `early_bounds` the links keep the lags they have and the tasks out of sequence finish within
// days: the keys they bound lie below those the latest finish gives the others, or near them.
std::string with_progress(const std::string& tasks, bool calendars, bool early_bounds = false) {
  std::string text;
  for (size_t at = 0; at < tasks.size();) {
    size_t end = tasks.find('\n', at);
    std::string line = tasks.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("act,")) {
      text += line + ",as,rdur" + (calendars ? ",cal" : "") + "\n";
      continue;
    }
    size_t succ = line.find(',') + 1, lag = line.find(',', succ) + 1;
    int i = std::stoi(line.substr(1, succ - 2));
    bool lagged = tasks.starts_with("act,succ,lag,");
    if (!early_bounds && lagged && lag < line.size() && line[succ] == 'a' &&
        out_of_sequence(std::stoi(line.substr(succ + 1)))) {
      size_t lag_end = line.find(',', lag);
      line = line.substr(0, lag) + (i % 2 == 0 ? "FF_" : "SF_") + std::to_string(i % 3) + line.substr(lag_end);
    }
    std::string progress = ",,";
    if (i < 50 && i % 5 == 0) progress = "," + day(i % 4) + "," + std::to_string(1 + i % 3);
    if (i < 50 && i % 5 == 1) progress = "," + day(1) + ",0";
    if (out_of_sequence(i))
      progress = "," + day(3 + i % 5) + "," + std::to_string(early_bounds ? 1 + i % 4 : 10 + i % 25);
    text += line + progress + (calendars ? (i % 2 == 1 ? ",2" : ",") : "") + "\n";
  }
  return text;
}

// The ACTUAL statement of a project whose tasks with_progress gave, TIMENOW 11 March 2027, with
// `actual_options`; with `calendars` the second calendar those tasks name, Mondays off.
void add_progress(Project& p, const std::string& actual_options, bool calendars) {
  p.statements.push_back("actual / a_start=as remdur=rdur timenow='11MAR2027'd" + actual_options);
  if (!calendars) return;
  p.calendars = "cal,_sat_,_sun_,_mon_\n2,holiday,holiday,holiday\n";
  p.statements.push_back("calid cal");
}

// UPDTSCHED with progress out of sequence: a task not yet started whose successor is under way
// or finished at TIMENOW gets keys bounded by that successor's actual dates, which do not move
// with the latest finish, so the key updates settle only once every such task (and any
// continuation split off one) is placed. Layered projects on a weekday calendar with holidays,
// with lags of every kind, on one calendar and on two (lags counted on the second in some),
// with SPLITFLAG, TIMENOWSPLT, REORDER, LFT, delay limits with and without a finish bound, with
// and without the automatic update of tasks the schedule puts before TIMENOW. Settling before
// those tasks are placed parts from the literal loop.
TEST_F(RcsLiteralLoop, ProgressOutOfSequenceUnderUpdtschedGetsTheSameDataSetsBothWays) {
  struct Case {
    uint32_t seed;
    LayerLags lags;
    bool calendars;
    bool tight;  // levels that keep candidates waiting
    const char* options;
    const char* actual_options;
    const char* proc_options = "";
    const char* lag_calendar = "";
  };
  const Case cases[] = {
      {61, LayerLags::every_kind, false, true, "updtsched", ""},
      {62, LayerLags::every_kind, false, false, "updtsched reorder", " noautoupdt"},
      {63, LayerLags::every_kind, false, true, "updtsched splitflag", " noautoupdt"},
      {64, LayerLags::every_kind, false, true, "updtsched splitflag reorder rule=lft", ""},
      {65, LayerLags::finish_kinds, false, true, "updtsched", " noautoupdt"},
      {66, LayerLags::every_kind, false, true, "updtsched", " timenowsplt"},
      {67, LayerLags::every_kind, false, false, "updtsched reorder", " timenowsplt noautoupdt"},
      {68, LayerLags::every_kind, false, true, "updtsched rule=lft", " timenowsplt"},
      {69, LayerLags::every_kind, false, true, "updtsched splitflag delay=40", " noautoupdt", " fbdate='30JUN2027'd"},
      {70, LayerLags::every_kind, false, true, "updtsched delay=15", " noautoupdt"},
      {71, LayerLags::every_kind, true, true, "updtsched", " noautoupdt"},
      {72, LayerLags::every_kind, true, false, "updtsched reorder", "", "", "2"},
      {73, LayerLags::every_kind, true, true, "updtsched splitflag", " noautoupdt", "", "2"},
      {74, LayerLags::every_kind, true, true, "updtsched", " timenowsplt noautoupdt"},
      {75, LayerLags::none, false, true, "updtsched splitflag reorder", " noautoupdt"},
      {76, LayerLags::every_kind, false, true, "updtsched", " showfloat noautoupdt"},
  };
  int through = 0;
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string tasks = with_progress(layered_tasks(random, 200, c.lags), c.calendars);
    std::string proc_options = std::string(c.proc_options) + (c.calendars ? " calendar=cals" : "");
    Project p = weekday_layered_project(tasks, c.tight ? "12,10,8" : "20,16,12", c.lags, c.options, proc_options);
    add_progress(p, c.actual_options, c.calendars);
    if (*c.lag_calendar != '\0') p.statements[1] += std::string(" alagcal=") + c.lag_calendar;
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " (" << c.options << ";" << c.actual_options
                                    << c.proc_options << (c.calendars ? ", two calendars" : "") << ")");
    if (expect_same(p)) ++through;
  }
  EXPECT_GE(through, 12);
}

// A layered project of 200 tasks with lags of every kind under UPDTSCHED and progress out of
// sequence with SHOWFLOAT, drawn from `seed`: on two calendars or one, tight or loose levels, the
// tasks under way bounded early or late, and the ACTUAL statement's options.
struct ShowfloatCase {
  uint32_t seed;
  bool calendars;
  bool tight;
  bool early_bounds;
  const char* actual_options;
};

Project showfloat_layered_project(const ShowfloatCase& c) {
  std::mt19937 random(c.seed);
  std::string tasks = with_progress(layered_tasks(random, 200, LayerLags::every_kind), c.calendars, c.early_bounds);
  Project p = weekday_layered_project(tasks, c.tight ? "12,10,8" : "20,16,12", LayerLags::every_kind, "updtsched",
                                      c.calendars ? " calendar=cals" : "");
  add_progress(p, c.actual_options, c.calendars);
  return p;
}

// SHOWFLOAT with progress out of sequence under UPDTSCHED: a task under way at TIMENOW takes its
// keys from its successors until it finishes and its own window then, and so does every placed
// task, so a finish changes keys that the predecessors not yet placed read (directly, or through a
// task under way whose successor finished) while the latest finish stays where it was. On two
// calendars the kept-up forward pass counted the keys again only when the latest finish moved and
// parted from the literal loop in all the two-calendar rows; on one calendar key updates that left
// the keys where the latest finish stayed parted likewise, also when they counted them again at
// each finish of a task under way (the last two rows). Layered projects with lags of every kind,
// tasks out of sequence finishing within days or weeks, tight and loose levels.
TEST_F(RcsLiteralLoop, ShowfloatWithProgressOutOfSequenceCountsKeysAgainWhenATaskUnderWayFinishes) {
  const ShowfloatCase cases[] = {
      {300, true, true, true, " showfloat noautoupdt"},
      {301, true, false, true, " showfloat"},
      {305, true, false, true, " showfloat"},
      {306, true, true, false, " showfloat noautoupdt"},
      {310, true, true, false, " showfloat"},
      {311, true, false, false, " showfloat"},
      {108, false, true, true, " showfloat"},
      {302, false, true, false, " showfloat noautoupdt"},
      {1202, false, true, false, " showfloat noautoupdt"},
      {1402, false, true, false, " showfloat noautoupdt"},
  };
  for (const ShowfloatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << (c.calendars ? ", two calendars" : ""));
    EXPECT_TRUE(expect_same(showfloat_layered_project(c)));
  }
}

// SHOWFLOAT with progress out of sequence under UPDTSCHED, where the loop counts the keys again
// only when a key update from the same latest finish would change keys that tasks not yet placed
// read (key_change_watch.h): a placed task reads also successors over links its start released,
// which the backward pass may reach after it, so its keys lag a pass behind theirs and a pass
// from the same latest finish moves them, and through it the keys of a task not yet placed before
// it, directly or through more placed tasks; and the order of that pass decides which keys such a
// task reads, so the kept-up forward pass of two-calendar runs hands over to the full one before
// the keys are counted. Leaving out the check of the placed tasks, or walking from them only to
// their direct predecessors, parts from the literal loop in every row but the fourth (and in the
// last two rows of the test above); counting the keys in the order of the kept-up pass, in the
// first and the fourth; not counting them again after a finish, in the rows on two calendars and
// the third.
TEST_F(RcsLiteralLoop, ShowfloatWithProgressOutOfSequenceCountsKeysAgainWhereAPassFromTheSameLatestFinishMovesThem) {
  const ShowfloatCase cases[] = {
      {143, true, false, false, " showfloat"},
      {177, true, true, true, " showfloat"},
      {662, false, true, false, " showfloat noautoupdt"},
      {551, true, false, false, " showfloat noautoupdt"},
      {107, true, false, true, " showfloat"},
      {112, false, false, false, " showfloat"},
  };
  for (const ShowfloatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << (c.calendars ? ", two calendars" : ""));
    EXPECT_TRUE(expect_same(showfloat_layered_project(c)));
  }
}

// Splitting under UPDTSCHED with progress at TIMENOW and delay limits, no finish bound: the key
// updates settle once the continuations of the tasks under way and the tasks with a successor
// placed before them are placed, and from then on a continuation split off counts its delay key
// from its origin's LF key moved as far as the latest finish moved since the last update that ran
// (latest_finish_shift.h). Layered projects (with_progress), most with start-to-start lags, the
// others with lags of each kind or none, half days, REORDER, LFT, TIMENOWSPLT beside SPLITFLAG
// and INDEPENDENTALLOC (which splitting turns off), limits of 20 to 50 days and one no run
// reaches. Counting the delay keys in the frame of the last update that ran, or a day short of
// the shift, or a day past it, parts from the literal loop; leaving a term out is caught by the
// loop's own check of the shift, where it runs a forward pass before a stop may come.
TEST_F(RcsLiteralLoop, SplittingWithProgressAndDelayLimitsWithoutFinishBoundGetsTheSameDataSetsBothWays) {
  const LayerLags lags[] = {LayerLags::none, LayerLags::start_to_start, LayerLags::finish_kinds, LayerLags::every_kind};
  const int limits[] = {20, 25, 30, 30, 100000, 35, 40, 50};
  const char* options[] = {"updtsched splitflag", "updtsched splitflag reorder", "updtsched splitflag rule=lft",
                           "updtsched splitflag independentalloc"};
  const char* actual_options[] = {"", " noautoupdt", " timenowsplt", " timenowsplt noautoupdt"};
  int through = 0, stopped = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    std::mt19937 random(80 + seed);
    LayerLags l = seed % 2 == 0 ? LayerLags::start_to_start : lags[seed / 2 % 4];
    std::string resource_options = std::string(options[seed / 3 % 4]) + " delay=" + std::to_string(limits[seed % 8]);
    const char* actual = actual_options[seed / 4 % 4];
    std::string tasks = with_progress(layered_tasks(random, 250 + 50 * (seed % 3), l, seed % 5 == 0), false);
    Project p = weekday_layered_project(tasks, seed % 3 == 0 ? "12,10,8" : "20,16,12", l, resource_options);
    add_progress(p, actual, false);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (" << resource_options << ";" << actual << ")");
    if (expect_same(p)) {
      ++through;
    } else if (compared_output_) {
      ++stopped;
    }
  }
  EXPECT_GE(through, 3);
  EXPECT_GE(stopped, 12);  // most runs end at a delay limit, about half of them after the updates settled
}

// Splitting under UPDTSCHED with progress and a finish bound before the tasks left can finish:
// the continuations of the tasks under way keep their actual starts as LS keys, and the keys that
// follow the latest finish lie below some of them at first. The key updates settle before those
// continuations are placed only once every such fixed key lies strictly below the others
// (own_window_keys.h); settling while one of them does not parts from the literal loop in the
// first four projects.
TEST_F(RcsLiteralLoop, SplittingWithProgressUnderAnEarlyFinishBoundGetsTheSameDataSetsBothWays) {
  struct Case {
    uint32_t seed;
    LayerLags lags;
    const char* options;
    const char* bound;
    const char* actual_options;
  };
  const Case cases[] = {
      {320, LayerLags::none, "updtsched splitflag", " fbdate='15MAR2027'd", ""},
      {322, LayerLags::finish_kinds, "updtsched splitflag", " fbdate='01APR2027'd", " noautoupdt"},
      {344, LayerLags::none, "updtsched splitflag", " fbdate='15MAR2027'd", ""},
      {346, LayerLags::finish_kinds, "updtsched splitflag", " fbdate='01APR2027'd", " noautoupdt"},
      {330, LayerLags::finish_kinds, "updtsched splitflag reorder", " fbdate='20MAR2027'd", ""},
      {336, LayerLags::none, "updtsched splitflag reorder rule=lft", " fbdate='20MAR2027'd", " noautoupdt"},
  };
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string tasks = with_progress(layered_tasks(random, 200, c.lags, c.seed % 5 == 0), false);
    Project p = weekday_layered_project(tasks, c.seed % 4 < 2 ? "12,10,8" : "20,16,12", c.lags, c.options, c.bound);
    add_progress(p, c.actual_options, false);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " (" << c.options << c.bound << ";" << c.actual_options
                                    << ")");
    EXPECT_TRUE(expect_same(p));
  }
}

// UPDTSCHED with progress out of sequence where the keys the tasks under way bound lie early: the
// key updates settle before those tasks' predecessors are all placed, once each key that reads a
// placed task is its fixed date and all of them lie strictly below the keys that move with the
// latest finish. Layered projects as above with the lags kept and short remaining durations, so
// that some of those keys are fixed and others still move, some at first just below the fixed
// ones or tied with keys of other tasks: settling while one of them still moves, or with a tie
// across the two kinds, parts from the literal loop.
TEST_F(RcsLiteralLoop, ProgressOutOfSequenceBoundedEarlyUnderUpdtschedGetsTheSameDataSetsBothWays) {
  struct Case {
    uint32_t seed;
    LayerLags lags;
    bool calendars;
    bool tight;
    const char* options;
    const char* actual_options;
  };
  const Case cases[] = {
      {81, LayerLags::every_kind, false, true, "updtsched", ""},
      {82, LayerLags::every_kind, false, false, "updtsched reorder", " noautoupdt"},
      {83, LayerLags::none, false, true, "updtsched", " noautoupdt"},
      {84, LayerLags::finish_kinds, false, true, "updtsched rule=lft", ""},
      {85, LayerLags::every_kind, false, true, "updtsched delay=15", " noautoupdt"},
      {86, LayerLags::every_kind, true, true, "updtsched", " noautoupdt"},
      {87, LayerLags::none, true, false, "updtsched reorder rule=lft", ""},
      {88, LayerLags::every_kind, false, true, "updtsched", " showfloat noautoupdt"},
      {89, LayerLags::start_to_start, false, true, "updtsched", ""},
      {90, LayerLags::every_kind, false, true, "updtsched rule=lft rule2=lst", " noautoupdt"},
      {91, LayerLags::none, false, true, "updtsched rule=lst rule2=lft", ""},
      {92, LayerLags::every_kind, false, true, "updtsched", " timenowsplt"},
  };
  int through = 0;
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string tasks = with_progress(layered_tasks(random, 200, c.lags), c.calendars, true);
    Project p = weekday_layered_project(tasks, c.tight ? "12,10,8" : "20,16,12", c.lags, c.options,
                                        c.calendars ? " calendar=cals" : "");
    add_progress(p, c.actual_options, c.calendars);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " (" << c.options << ";" << c.actual_options
                                    << (c.calendars ? ", two calendars" : "") << ")");
    if (expect_same(p)) ++through;
  }
  EXPECT_GE(through, 10);
}

// Progress out of sequence under UPDTSCHED with half days: the keys the tasks under way bound are
// fixed dates from the first key update on, while a key that moves with the latest finish still
// lies below the highest of them and passes it updates later. Once they are found fixed, each
// later update looks only at their order, and the updates settle at the first one where they
// lie strictly below every key that moves, not at the next of the spaced full checks. Settling
// while a moving key lies below or level with a fixed one parts from the literal loop. The
// updates before find the same latest finish for many time steps and leave the keys as they
// are, but under SHOWFLOAT, where a task under way that finishes changes the keys its
// predecessors read. Layered projects with every other task half a day longer, lags of every
// kind, finish kinds or none, tight and loose levels, LST and LFT, REORDER, delay limits,
// SHOWFLOAT.
TEST_F(RcsLiteralLoop, ProgressOutOfSequenceWithHalfDaysSettlesWhereTheFixedKeysComeFirst) {
  struct Case {
    uint32_t seed;
    LayerLags lags;
    bool early_bounds;
    const char* levels;
    const char* options;
    const char* actual_options;
  };
  const Case cases[] = {
      {611, LayerLags::every_kind, true, "12,10,8", "updtsched", ""},
      {851, LayerLags::every_kind, true, "12,10,8", "updtsched", ""},
      {111, LayerLags::every_kind, true, "12,10,8", "updtsched", ""},
      {332, LayerLags::every_kind, false, "12,10,8", "updtsched", ""},
      {643, LayerLags::every_kind, true, "9,8,7", "updtsched", " noautoupdt"},
      {1133, LayerLags::every_kind, true, "9,8,7", "updtsched", " noautoupdt"},
      {1006, LayerLags::every_kind, true, "12,10,8", "updtsched delay=20", " noautoupdt"},
      {409, LayerLags::every_kind, false, "9,8,7", "updtsched rule=lst rule2=lft", ""},
      {509, LayerLags::every_kind, false, "9,8,7", "updtsched rule=lst rule2=lft", ""},
      {104, LayerLags::finish_kinds, true, "12,10,8", "updtsched rule=lft", ""},
      {105, LayerLags::none, true, "9,8,7", "updtsched reorder", ""},
      {107, LayerLags::start_to_start, true, "20,16,12", "updtsched", ""},
      {108, LayerLags::every_kind, true, "12,10,8", "updtsched", " showfloat"},
  };
  int through = 0;
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string tasks = with_progress(layered_tasks(random, 250, c.lags, true), false, c.early_bounds);
    Project p = weekday_layered_project(tasks, c.levels, c.lags, c.options);
    add_progress(p, c.actual_options, false);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " (" << c.options << ";" << c.actual_options << ")");
    if (expect_same(p)) ++through;
  }
  EXPECT_GE(through, 10);
}

// SPLITFLAG and TIMENOWSPLT with progress out of sequence under UPDTSCHED: the rests of the tasks
// under way at TIMENOW keep their actual start as LS key, and the key updates settle while rests
// and tasks bounded by tasks under way are left, once all those keys lie below every key that
// moves with the latest finish. A rest's LF key moves with its start, so under LFT, or LST with
// LFT second, or where a rest has a delay limit, the updates wait for the rests; a bounded task
// that splits gives its rests keys from the links they keep, which must be fixed and below the
// others too; and a task under way whose rest may still merge into it moves the keys its
// finish-to-finish and start-to-finish links give. Layered projects as above, with long and short
// remaining durations, lags of every kind or none, LST and LFT, both orders of the two, REORDER,
// delay limits, two calendars.
TEST_F(RcsLiteralLoop, ProgressWithSplittingSettlesBeforeRestsAndBoundedTasksArePlaced) {
  struct Case {
    LayerLags lags;
    bool early_bounds;
    bool calendars;
    const char* options;
    const char* actual_options;
  };
  const Case cases[] = {
      {LayerLags::every_kind, true, false, "updtsched splitflag", ""},
      {LayerLags::finish_kinds, true, false, "updtsched splitflag reorder", " noautoupdt"},
      {LayerLags::none, true, false, "updtsched splitflag", " noautoupdt"},
      {LayerLags::finish_kinds, false, false, "updtsched splitflag", ""},
      {LayerLags::every_kind, true, false, "updtsched", " timenowsplt"},
      {LayerLags::finish_kinds, true, false, "updtsched reorder", " timenowsplt noautoupdt"},
      {LayerLags::every_kind, true, false, "updtsched splitflag rule=lft", ""},
      {LayerLags::every_kind, true, false, "updtsched splitflag rule=lst rule2=lft", " noautoupdt"},
      {LayerLags::every_kind, true, false, "updtsched rule=lft rule2=lst", " timenowsplt"},
      {LayerLags::every_kind, true, false, "updtsched rule=lst rule2=lft", " timenowsplt"},
      {LayerLags::every_kind, true, false, "updtsched splitflag delay=20", ""},
      {LayerLags::finish_kinds, true, false, "updtsched delay=10", " timenowsplt noautoupdt"},
      {LayerLags::every_kind, true, true, "updtsched splitflag", " noautoupdt"},
      {LayerLags::finish_kinds, true, false, "updtsched splitflag", " timenowsplt"},
  };
  int through = 0;
  for (uint32_t seed = 101; seed < 107; ++seed) {
    for (const Case& c : cases) {
      std::mt19937 random(seed);
      std::string tasks = with_progress(layered_tasks(random, 200, c.lags), c.calendars, c.early_bounds);
      Project p = weekday_layered_project(tasks, seed % 2 == 0 ? "12,10,8" : "20,16,12", c.lags, c.options,
                                          c.calendars ? " calendar=cals" : "");
      add_progress(p, c.actual_options, c.calendars);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " (" << c.options << ";" << c.actual_options
                                      << (c.early_bounds ? ", early bounds" : "")
                                      << (c.calendars ? ", two calendars" : "") << ")");
      if (expect_same(p)) ++through;
    }
  }
  EXPECT_GE(through, 70);
}

// As above on projects of 400 tasks, where the cases the checks keep apart come up: a rest whose
// key meets that of a task before it on the list (its actual start; the candidate index would
// put the rest first), a task under way whose rest starts where it ends and merges into it while
// tasks not yet placed read its finish over finish-to-finish or start-to-finish lags, and ties
// of rests' start keys broken by LFT second.
TEST_F(RcsLiteralLoop, ProgressWithSplittingOnLargerProjectsSettlesWhereTheOrderStays) {
  struct Case {
    uint32_t seed;
    LayerLags lags;
    bool early_bounds;
    const char* options;
    const char* actual_options;
    const char* levels;
  };
  const Case cases[] = {
      {204, LayerLags::every_kind, true, "updtsched splitflag", "", "12,10,8"},
      {201, LayerLags::none, false, "updtsched splitflag", "", "20,16,12"},
      {204, LayerLags::every_kind, true, "updtsched", " timenowsplt", "12,10,8"},
      {200, LayerLags::every_kind, false, "updtsched splitflag", "", "12,10,8"},
      {201, LayerLags::finish_kinds, false, "updtsched splitflag reorder", " noautoupdt", "20,16,12"},
      {202, LayerLags::none, false, "updtsched splitflag rule=lst rule2=lft", " noautoupdt", "12,10,8"},
  };
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string tasks = with_progress(layered_tasks(random, 400, c.lags), false, c.early_bounds);
    Project p = weekday_layered_project(tasks, c.levels, c.lags, c.options);
    add_progress(p, c.actual_options, false);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " (" << c.options << ";" << c.actual_options
                                    << (c.early_bounds ? ", early bounds" : "") << ")");
    EXPECT_TRUE(expect_same(p));
  }
}

// SPLITFLAG with delay limits and progress out of sequence under UPDTSCHED, no finish bound: the
// key updates settle while the rests of the tasks under way (with delay limits of their own) and
// the tasks whose keys read a task under way are left, once those keys are fixed dates below every
// key that moves. From then on the delay keys of the splits follow the latest finish's shift
// (latest_finish_shift.h): a fixed task, a continuation split off one and a rest whose successors
// are fixed measure their terms against their moving part, and a fixed task's LF key, from which
// its split counts the delay key, stays where it is. Layered projects in layers of 50 and 125,
// tight and loose levels, without lags, with start-to-start lags and with lags of every kind,
// half days, REORDER, limits that stop the run and one no run reaches. Shifting the fixed LF
// keys, measuring the fixed tasks' terms against their own LS keys, or the rests' against their
// successors' fixed keys, parts from the literal loop or trips the loop's check of the shift.
TEST_F(RcsLiteralLoop, SplittingWithDelayLimitsSettlesWhileTasksOutOfSequenceAndRestsAreLeft) {
  struct Case {
    uint32_t seed;
    int tasks;
    int layer;
    LayerLags lags;
    bool half_days;
    bool early_bounds;
    const char* levels;
    const char* options;
    const char* actual_options;
  };
  const Case cases[] = {
      {701, 250, 50, LayerLags::none, false, false, "12,10,8", "updtsched splitflag delay=100000", ""},
      {702, 250, 125, LayerLags::none, false, true, "20,16,12", "updtsched splitflag delay=100000", ""},
      {703, 250, 50, LayerLags::none, false, false, "12,10,8", "updtsched splitflag delay=30", " noautoupdt"},
      {704, 250, 125, LayerLags::none, false, false, "20,16,12", "updtsched splitflag delay=25", ""},
      {705, 300, 50, LayerLags::start_to_start, false, false, "12,10,8", "updtsched splitflag delay=40", ""},
      {706, 300, 125, LayerLags::start_to_start, false, true, "20,16,12", "updtsched splitflag delay=20",
       " noautoupdt"},
      {707, 250, 50, LayerLags::every_kind, false, false, "12,10,8", "updtsched splitflag delay=35", " timenowsplt"},
      {708, 250, 125, LayerLags::every_kind, true, false, "20,16,12", "updtsched splitflag delay=30", ""},
      {709, 300, 50, LayerLags::finish_kinds, true, false, "12,10,8", "updtsched splitflag reorder delay=50", ""},
      {710, 250, 125, LayerLags::none, true, true, "12,10,8", "updtsched splitflag delay=45", " noautoupdt"},
      {711, 250, 50, LayerLags::start_to_start, false, false, "20,16,12", "updtsched splitflag delay=35",
       " noautoupdt"},
      {712, 250, 125, LayerLags::start_to_start, false, false, "12,10,8", "updtsched splitflag delay=30",
       " timenowsplt"},
      {713, 300, 50, LayerLags::every_kind, true, false, "20,16,12", "updtsched splitflag delay=20", " noautoupdt"},
      {714, 250, 125, LayerLags::finish_kinds, false, false, "12,10,8", "updtsched splitflag delay=40", " noautoupdt"},
      {715, 300, 50, LayerLags::none, false, false, "20,16,12", "updtsched splitflag delay=25", " timenowsplt"},
      {716, 250, 125, LayerLags::every_kind, false, false, "12,10,8", "updtsched splitflag delay=50", ""},
  };
  int through = 0, stopped = 0;
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    std::string tasks =
        with_progress(layered_tasks(random, c.tasks, c.lags, c.half_days, c.layer), false, c.early_bounds);
    Project p = weekday_layered_project(tasks, c.levels, c.lags, c.options);
    add_progress(p, c.actual_options, false);
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " (" << c.options << ";" << c.actual_options
                                    << ", layers of " << c.layer << ")");
    if (expect_same(p)) {
      ++through;
    } else if (compared_output_) {
      ++stopped;
    }
  }
  EXPECT_GE(through, 3);
  EXPECT_GE(stopped, 2);
}

// Settling the key updates early, while tasks bounded by tasks under way out of sequence are
// left: two small projects where it would part from the literal loop. Wire (crew) finishes with
// paint, under way until 14 April: its keys are fixed (latest start 13 April). Lift and hoist,
// bounded by plaster (under way until 29 April), share the crane: hoist, after dig, waits for
// lift and pushes the latest finish from 29 April out to 13 June after the first update, before
// frame finishes (20 March) and the crew's tasks after it compete.
//  - A key that still moves: tile also finishes with plaster, and 20 days before trim, which
//    follows the latest finish. At the first update tile's latest start is 8 April, below wire's
//    and above none of the others'; once hoist waits it is 18 April: wire goes first. Settling at
//    the first update, while tile's key still moves, would put tile first.
//  - A tie with a key that moves: sand, listed before wire, finishes 15 days before trim, its
//    latest start tied with wire's at the first update, where every key bounded by a task under
//    way is fixed; once hoist waits sand's is in late May: wire goes first. Settling with the tie
//    would keep the order of the list, sand first.
//  - Finish keys apart, start keys not: mast, after dig too and bounded by plaster, takes 55 days
//    of the crane: it holds the latest finish at 4 May at first and pushes it to 14 May. Sand,
//    with no predecessor, takes 25 days of the crew after frame and finishes 3 days before trim:
//    its latest finish (1 May) lies after every fixed one (29 April), its latest start (7 April)
//    before wire's. The rule reads the start keys, so the updates wait, and wire goes first once
//    sand's key has moved.
TEST_F(RcsLiteralLoop, EarlySettlingWaitsForKeysThatStillMoveAndForTies) {
  const std::string common = "act,succ,lag,dur,crew,crane,as\nplaster,,,60,,," + day(0) + "\npaint,,,45,,," + day(0) +
                             "\nlift,plaster,FF_0,50,,1,\ndig,hoist,,5,,,\nhoist,plaster,FF_0,50,,1,\n";
  struct Case {
    const char* name;
    std::string tasks;
  };
  const Case cases[] = {
      {"a key that still moves",
       "frame,wire,,15,1,,\nframe,tile,,15,1,,\nwire,paint,FF_0,2,1,,\ntile,plaster,FF_0,2,1,,\n"
       "tile,trim,FF_20,2,1,,\ntrim,,,1,,,\n"},
      {"a tie with a key that moves",
       "frame,sand,,15,1,,\nframe,wire,,15,1,,\nsand,trim,FF_15,2,1,,\nwire,paint,FF_0,2,1,,\ntrim,,,1,,,\n"},
      {"finish keys apart, start keys not",
       "dig,mast,,5,,,\nmast,plaster,FF_0,55,,1,\nframe,wire,,15,1,,\nsand,trim,FF_3,25,1,,\nwire,paint,FF_0,2,1,,\n"
       "trim,,,1,,,\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    p.tasks = common + c.tasks;
    p.avail = "per,crew,crane\n" + day(0) + ",1,1\n";
    p.proc_options =
        "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd "
        "interval=day";
    p.statements = {"activity act", "successor succ / lag=(lag)", "duration dur",
                    "resource crew crane / period=per avl updtsched",
                    "actual / a_start=as timenow='06MAR2027'd noautoupdt"};
    EXPECT_TRUE(expect_same(p));
    std::string sched = work_file("sched.csv");
    EXPECT_NE(sched.find("wire,paint,2,Pending,,1,,,,2027-03-21,2027-03-22"), std::string::npos) << sched;
  }
}

// A key update counts the keys of a task not yet started from those the same update gives its
// successors, and so reaches a task under way out of sequence before that task's predecessors:
// seal, not started, finishes with walls, under way. The forward pass took the tasks under way
// in the order they started, and reached seal through pour, started after walls: walls came
// first, and its keys were read before the update gave them, its late finish of the
// critical-path pass (23 March, not the 25th the update gives it with SHOWFLOAT). Seal then went
// before drain, both ways.
TEST_F(RcsLiteralLoop, AKeyUpdateGivesATaskUnderWayOutOfSequenceItsKeysBeforeItsPredecessors) {
  Project p;
  p.tasks = "act,succ,lag,dur,crew,crane,as\nwalls,,,20,,," + day(0) + "\npour,seal,,6,1,," + day(1) +
            "\nscaffold,,,5,,1," + day(2) + "\nseal,walls,FF_0,2,1,,\nroof,,,18,,1,\ndrain,fill,,2,1,,\nfill,,,1,,,\n";
  p.avail = "per,crew,crane\n" + day(0) + ",1,1\n";
  p.proc_options =
      "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd "
      "interval=day";
  p.statements = {"activity act", "successor succ / lag=(lag)", "duration dur",
                  "resource crew crane / period=per avl updtsched",
                  "actual / a_start=as timenow='06MAR2027'd showfloat noautoupdt"};
  EXPECT_TRUE(expect_same(p));
  std::string sched = work_file("sched.csv");
  EXPECT_NE(sched.find("drain,fill,2,Pending,,1,,,," + day(7) + "," + day(8)), std::string::npos) << sched;
  EXPECT_NE(sched.find("seal,walls,2,Pending,,1,,,," + day(9) + "," + day(10)), std::string::npos) << sched;
}

// TIMENOWSPLT under UPDTSCHED: the activities under way at TIMENOW split there, once, before the
// loop's main phase, and their rests keep keys of their own window (SHOWFLOAT off), whose finish
// moves with their starts and not with the latest finish: the key updates settle once the rests
// are placed. Wide projects with several activities under way, under LFT (where a rest's LF key
// is its finish) and LST, with REORDER, lags and delay limits.
TEST_F(RcsLiteralLoop, TimenowSplitUnderUpdtschedGetsTheSameDataSetsBothWays) {
  std::mt19937 random(20261218);
  const char* rules[] = {"lft", "lft", "lst"};
  int through = 0;
  for (int k = 0; k < 40; ++k) {
    Wide w;
    w.progress = true;
    w.under_way = 4 + k % 3 * 3;
    w.options = k % 4 == 1 ? "updtsched reorder" : "updtsched";
    w.plain_links = k % 2 == 0;
    w.delay = k % 5 == 4 ? 60 : 0;
    w.rule = rules[k % 3];
    Project p = wide_project(random, 120, w);
    p.statements.back() += " timenowsplt";
    SCOPED_TRACE(testing::Message() << "TIMENOWSPLT, " << w.under_way << " under way (" << w.options << ", rule "
                                    << w.rule << ", delay " << w.delay << "), round " << k);
    if (expect_same(p)) ++through;
  }
  EXPECT_GE(through, 8);
}

// Runs on two calendars under UPDTSCHED that end with activities left, stopped at dates spread
// over the run, by a delay limit or by an activity no level can carry: the kept-up forward pass
// leaves raises of activities not yet ready aside where they stay under their caps (and, until a
// delay is noted, under their delay keys), and the data sets must show the starts the literal
// loop's last key update left them, with the releases made since; a complete run under delay
// limits must note a delay exactly when the literal loop does.
TEST_F(RcsLiteralLoop, TwoCalendarRunsEndingWithActivitiesLeftGetTheSameDataSetsBothWays) {
  std::mt19937 random(20261216);
  struct Case {
    const char* lag_calendar;
    const char* stopdate;  // "" none
    bool no_level;         // an activity no level can carry ends the run
    int delay;             // DELAY= in days, 0 none
    const char* options;
  };
  const Case cases[] = {{"", "'20MAR2027'd", false, 0, "updtsched"},
                        {"MON", "'10APR2027'd", false, 0, "updtsched"},
                        {"", "'01MAY2027'd", false, 0, "updtsched"},
                        {"MON", "'22MAY2027'd", false, 0, "updtsched reorder"},
                        {"", "", true, 0, "updtsched"},
                        {"MON", "", true, 0, "updtsched reorder"},
                        {"MON", "'15APR2027'd", false, 0, "updtsched updtunsched"},
                        {"", "", true, 0, "updtsched updtunsched"},
                        {"", "", false, 4, "updtsched"},
                        {"MON", "", false, 12, "updtsched"},
                        {"MON", "", false, 40, "updtsched reorder"},
                        {"", "'01MAY2027'd", false, 60, "updtsched"}};
  int compared = 0;
  for (const Case& c : cases) {
    for (int k = 0; k < 6; ++k) {
      Wide w;
      w.calendars = true;
      w.second = "MON";
      w.lag_calendar = c.lag_calendar;
      w.rule = k % 2 == 0 ? "lst" : "lft";
      w.ends_early = c.no_level;
      w.delay = c.delay;
      w.options = c.options;
      if (*c.stopdate != '\0') w.options += std::string(" stopdate=") + c.stopdate;
      int n = 201 + 100 * k;  // odd: ends_early gives an activity no level can carry
      SCOPED_TRACE(testing::Message() << c.options << ", lags on '" << c.lag_calendar << "', stop " << c.stopdate
                                      << ", delay " << c.delay << ", round " << k);
      expect_same(wide_project(random, n, w));
      if (compared_output_) ++compared;
    }
  }
  EXPECT_GE(compared, 36);
}

}  // namespace

}  // namespace zep::test

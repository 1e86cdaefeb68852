// The scheduler's fast paths against its literal loop on small random projects that mix what the
// generated shapes of rcs_literal_loop_test.cpp keep apart: each seed draws a project of 5 to 60
// activities and, at random, its rule and a second one, UPDTSCHED, UPDTUNSCHED, REORDER,
// splitting, delay limits, progress at TIMENOW in and out of sequence, a project tree whose
// summaries ask for resources, milestones, lags of every kind with amounts and calendars of their
// own, two calendars with holidays and resource calendars, half days, levels that change,
// consumables, requirement schedules, alternates, auxiliaries, finish bounds, alignment targets
// and RESOURCEOUT= ranges. Each project runs both ways and must give the same completion code,
// messages and data sets.
//
// A mismatch prints the project as a qor program with its data sets, and the seed. The
// environment variable QOR_RCS_DIFF_SEEDS="FIRST-LAST" runs those seeds instead of the test's own
// (scripts/rcs-differential-campaign.sh runs thousands in a Release build); with
// QOR_RCS_DIFF_MINIMISE set, each mismatch found is also cut down, row by row, statement by
// statement and option by option, to a project that still parts the two ways, and printed again;
// QOR_RCS_DIFF_CASE=FOLDER runs the printed case in FOLDER both ways instead; QOR_RCS_DIFF_PRINT
// prints every project before its runs (for a seed whose runs do not end).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "host/runtime/session.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

// One project: its data sets (CSV text, "" when it has none) and the step's text.
struct Project {
  std::string tasks, avail, calendars, holidays;
  std::string proc_options;
  Strings statements;
};

std::string day(int offset) {
  // 1 March 2027 is a Monday; offsets stay within March to May
  static const int lengths[] = {31, 30, 31};
  int month = 0;
  int d = offset;
  while (month < 2 && d >= lengths[month]) d -= lengths[month++];
  char text[32];
  std::snprintf(text, sizeof text, "2027-%02d-%02d", 3 + month, d + 1);
  return text;
}

std::string sas_day(int offset) {
  static const char* months[] = {"MAR", "APR", "MAY"};
  std::string iso = day(offset);
  int month = std::stoi(iso.substr(5, 2)) - 3;
  return "'" + iso.substr(8, 2) + months[month] + "2027'd";
}

// The draws of one seed. Every choice is made here, in a fixed order, so that a seed names its
// project.
class ProjectDraw {
 public:
  explicit ProjectDraw(uint32_t seed) : random_(seed) {}

  Project project() {
    choose_features();
    Project p;
    p.tasks = tasks();
    p.avail = levels();
    p.calendars = "cal,_sat_,_sun_\n1,holiday,holiday\n2,,holiday\n";
    if (holidays_)
      p.holidays =
          "hs,he,cal\n2027-03-05,2027-03-05,1\n2027-03-09,2027-03-10,2\n2027-03-15,2027-03-15,\n"
          "2027-03-19,2027-03-22,1\n";
    p.proc_options = proc_options();
    p.statements = statements();
    return p;
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }
  template <size_t N>
  const char* pick(const char* const (&names)[N]) {
    return names[below(static_cast<int>(N))];
  }

  void choose_features() {
    n_ = 5 + below(56);
    static const char* const rules[] = {"lst", "lft", "shortdur", "actprty", "resprty", "delaylst"};
    rule_ = pick(rules);
    rule2_ = chance(40) ? pick(rules) : "";
    updtsched_ = chance(50);
    updtunsched_ = chance(20);
    reorder_ = chance(30);
    splitflag_ = chance(30);
    delay_ = chance(25) ? below(30) : -1;
    actdelay_ = chance(20);
    awaitdelay_ = (delay_ >= 0 || actdelay_) && chance(40);
    supplementary_ = chance(30);
    progress_ = chance(35);
    timenow_ = 3 + below(10);
    timenowsplt_ = progress_ && chance(35);
    tree_ = chance(30);
    milestones_ = chance(30);
    calendars_ = chance(40);
    holidays_ = calendars_ && chance(40);
    lag_calendars_ = calendars_ && chance(30);
    res_calendar_ = chance(20);
    half_days_ = chance(30);
    consumable_ = chance(20);
    at_start_ = consumable_ && chance(50);
    work_driven_ = chance(20);
    spanning_ = chance(15);
    independent_ = (work_driven_ || spanning_ || res_calendar_) && chance(40);
    alternates_ = chance(20);
    auxiliary_ = chance(15);
    finish_bound_ = chance(20);
    maxdate_ = chance(20);
    align_ = chance(30);
    stopdate_ = chance(10);
    milestone_resource_ = milestones_ && chance(30);
    plain_links_ = chance(15);
  }

  bool numbered_calendars() const { return calendars_ || holidays_ || res_calendar_ || lag_calendars_; }
  bool obstypes() const {
    return supplementary_ || consumable_ || work_driven_ || spanning_ || res_calendar_ || alternates_ || auxiliary_ ||
           std::string(rule_) == "resprty" || std::string(rule2_) == "resprty";
  }
  bool uses(const char* rule) const { return std::string(rule_) == rule || std::string(rule2_) == rule; }
  bool resid() const { return alternates_ || auxiliary_; }

  std::string lag_text() {
    static const char* const kinds[] = {"FS", "SS", "SF", "FF"};
    std::string text = std::string(pick(kinds)) + "_" + std::to_string(below(5) - (chance(15) ? 2 : 0));
    if (chance(20)) text += ".5";
    if (lag_calendars_ && chance(50)) text += chance(50) ? "_1" : "_2";
    return text;
  }

  std::string duration_text(int i) {
    if (milestones_ && chance(15)) return "0";
    std::string text = std::to_string(1 + below(6));
    if (half_days_ && i % 2 == 1) text += ".5";
    return text;
  }

  // One activity's columns after act, succ and lag.
  std::string activity_columns(const std::string& dur, int summaries) {
    std::string row =
        "," + dur + "," + std::to_string(below(4)) + "," + std::to_string(below(3)) + "," + std::to_string(below(3));
    if (auxiliary_) row += ",";
    if (calendars_) {
      static const char* const calendars[] = {"", "1", "2"};
      row += std::string(",") + pick(calendars);
    }
    if (progress_) row += progress_columns(dur);
    if (actdelay_) row += chance(60) ? "," + std::to_string(below(20)) : ",";
    if (tree_) row += summaries > 0 && chance(70) ? ",P" + std::to_string(below(summaries)) : ",";
    if (uses("actprty")) {
      static const char* const priorities[] = {"1", "2", "2", "3", "1.5", "4"};
      row += std::string(",") + pick(priorities);
    }
    if (work_driven_) row += chance(70) ? "," + std::to_string(1 + below(10)) : ",";
    if (align_) row += align_columns();
    return row;
  }

  // Started before TIMENOW (in or out of the links' order, as drawn), finished or not.
  std::string progress_columns(const std::string& dur) {
    if (!chance(30)) return ",,";
    int start = below(timenow_);
    std::string columns = "," + day(start) + ",";
    int length = std::max(0, static_cast<int>(std::stod(dur)) - 1);
    if (chance(50) && start + length < timenow_) columns += day(start + length);
    return columns;
  }

  std::string align_columns() {
    if (!chance(25)) return ",,";
    static const char* const types[] = {"SGE", "SEQ", "SLE", "FGE", "FEQ", "FLE", "MS", "MF", ""};
    return "," + day(below(25)) + "," + pick(types);
  }

  std::string tasks() {
    std::string text = "act,succ,lag,dur,r1,r2,r3";
    if (auxiliary_) text += ",r4";
    if (calendars_) text += ",cal";
    if (progress_) text += ",as,af";
    if (actdelay_) text += ",adelay";
    if (tree_) text += ",parent";
    if (uses("actprty")) text += ",prio";
    if (work_driven_) text += ",work";
    if (align_) text += ",target,ttype";
    text += "\n";
    int summaries = tree_ ? 1 + below(4) : 0;
    loose_ends_.clear();
    for (int i = 0; i < n_; ++i) {
      std::string rest = activity_columns(duration_text(i), summaries);
      std::vector<std::string> successors;
      for (int j = i + 1; j < n_ && j < i + 10; ++j) {
        if (chance(18)) successors.push_back("a" + std::to_string(j));
      }
      if (successors.empty() && rest.find(",P") == std::string::npos) loose_ends_.push_back(i);
      if (successors.empty()) successors.push_back("");
      for (const std::string& s : successors) {
        std::string lag = s.empty() || plain_links_ ? "" : lag_text();
        text += "a" + std::to_string(i) + "," + s + "," + lag + rest + "\n";
      }
    }
    text += summary_rows(summaries);
    return text;
  }

  // The summaries: a second level over the first in some projects, some asking for resources,
  // some linked to an activity, some with several milestones of their own.
  std::string summary_rows(int summaries) {
    std::string text;
    for (int k = 0; k < summaries; ++k) {
      std::string name = "P" + std::to_string(k);
      // only an activity outside the tree without successors can follow a summary without a cycle
      std::string successor =
          !loose_ends_.empty() && chance(25)
              ? "a" + std::to_string(loose_ends_[static_cast<size_t>(below(static_cast<int>(loose_ends_.size())))])
              : "";
      std::string lag = successor.empty() || plain_links_ ? "" : lag_text();
      std::string needs = chance(40) ? (chance(50) ? "1,0,0" : "0,1,0") : ",,";
      std::string row = "," + successor + "," + lag + ",," + needs;
      if (auxiliary_) row += ",";
      if (calendars_) row += ",";
      if (progress_) row += ",,";
      if (actdelay_) row += ",";
      row += k > 0 && chance(30) ? ",P0" : ",";
      if (uses("actprty")) row += ",";
      if (work_driven_) row += ",";
      if (align_) row += ",,";
      text += name + row + "\n";
      if (milestones_ && chance(40)) text += milestone_children(name);
    }
    return text;
  }

  std::string milestone_children(const std::string& summary) {
    std::string text;
    for (int m = 0, count = 1 + below(3); m < count; ++m) {
      std::string row = summary + "m" + std::to_string(m) + ",,,0," + std::to_string(below(2)) + ",0,0";
      if (auxiliary_) row += ",";
      if (calendars_) row += ",";
      if (progress_) row += ",,";
      if (actdelay_) row += ",";
      row += "," + summary;
      if (uses("actprty")) row += ",2";
      if (work_driven_) row += ",";
      if (align_) row += ",,";
      text += row + "\n";
    }
    return text;
  }

  std::string levels() {
    std::string text = obstypes() ? "obstype,per" : "per";
    if (obstypes() && resid()) text += ",rid";
    text += ",r1,r2,r3";
    if (auxiliary_) text += ",r4";
    text += "\n";
    const std::string lead = resid() ? ",,," : ",,";
    const std::string aux = auxiliary_ ? "," : "";
    if (consumable_) text += "restype" + lead + "1,1,2" + (auxiliary_ ? ",1" : "") + "\n";
    if (consumable_ && at_start_) text += "resusage" + lead + ",,1" + aux + "\n";
    if (work_driven_ || spanning_)
      text += "resrcdur" + lead + (work_driven_ ? "1" : "0") + ",0," + (spanning_ ? "2" : "0") +
              (auxiliary_ ? ",0" : "") + "\n";
    if (res_calendar_) text += "calendar" + lead + "1,," + aux + "\n";
    if (uses("resprty")) text += "resprty" + lead + "2,1,3" + (auxiliary_ ? ",1" : "") + "\n";
    if (supplementary_) text += "suplevel" + lead + "1,1," + aux + "\n";
    if (alternates_) text += "altprty,,r1,,1," + aux + "\n";
    if (auxiliary_) text += "auxres,,r1,,,,1\n";
    int stock = 0;
    int last = 0;
    for (int t = 0; t < 70; t += 1 + below(8)) {
      last = t;
      stock += 2 + below(10);
      std::string row = obstypes() ? "reslevel," : "";
      row += day(t) + (obstypes() && resid() ? "," : "") + "," + std::to_string(1 + below(5)) + "," +
             std::to_string(below(4) + 1) + "," + std::to_string(consumable_ ? stock : 1 + below(4));
      if (auxiliary_) row += "," + std::to_string(1 + below(4));
      text += row + "\n";
    }
    // most projects end on levels that carry every activity; the others may end infeasible
    if (chance(80)) {
      text += std::string(obstypes() ? "reslevel," : "") + day(last + 1) + (obstypes() && resid() ? "," : "") +
              ",4,3," + std::to_string(consumable_ ? stock + 100 : 3) + (auxiliary_ ? ",3" : "") + "\n";
    }
    return text;
  }

  std::string proc_options() {
    std::string text =
        "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd "
        "interval=day";
    if (numbered_calendars()) text += " calendar=cals";
    if (holidays_) text += " holidata=hols";
    if (finish_bound_) text += " fbdate=" + sas_day(20 + below(40));
    return text;
  }

  Strings statements() {
    Strings s = {"activity act", plain_links_ ? "successor succ" : "successor succ / lag=(lag)", "duration dur"};
    std::string resources = auxiliary_ ? "resource r1 r2 r3 r4" : "resource r1 r2 r3";
    std::string options = " / period=per rule=" + std::string(rule_);
    if (*rule2_ != '\0') options += " rule2=" + std::string(rule2_);
    if (obstypes()) options += " obstype=obstype";
    if (resid()) options += " resid=rid";
    if (work_driven_) options += " work=work";
    if (uses("actprty")) options += " actprty=prio";
    if (updtsched_) options += " updtsched";
    if (updtunsched_) options += " updtunsched";
    if (reorder_) options += " reorder";
    if (splitflag_) options += " splitflag";
    if (delay_ >= 0) options += " delay=" + std::to_string(delay_);
    if (actdelay_) options += " actdelay=adelay";
    if (awaitdelay_) options += " awaitdelay";
    if (independent_) options += " independentalloc";
    if (milestone_resource_) options += " milestoneresource";
    if (stopdate_) options += " stopdate=" + sas_day(5 + below(25));
    if (maxdate_) options += " maxdate=" + sas_day(10 + below(30));
    static const char* const profiles[] = {"", " avl", " rcs avl", " all", " rcs"};
    options += pick(profiles);
    s.push_back(resources + options);
    if (numbered_calendars()) s.push_back("calid cal");
    if (holidays_) s.push_back("holiday hs / holifin=he");
    if (progress_) {
      std::string actual = "actual / a_start=as a_finish=af timenow=" + sas_day(timenow_);
      if (timenowsplt_) actual += " timenowsplt";
      if (chance(30)) actual += " noautoupdt";
      if (chance(20)) actual += " showfloat";
      s.push_back(actual);
    }
    if (tree_) {
      static const char* const tree_options[] = {"", "", " / ignoreparentres", " / aggregateparentres"};
      s.push_back(std::string("project parent") + pick(tree_options));
    }
    if (align_) {
      s.push_back("aligndate target");
      s.push_back("aligntype ttype");
    }
    return s;
  }

  std::mt19937 random_;
  int n_ = 0;
  const char* rule_ = "lst";
  const char* rule2_ = "";
  bool updtsched_ = false, updtunsched_ = false, reorder_ = false, splitflag_ = false;
  int delay_ = -1;
  bool actdelay_ = false, awaitdelay_ = false, supplementary_ = false;
  bool progress_ = false, timenowsplt_ = false;
  int timenow_ = 5;
  bool tree_ = false, milestones_ = false, calendars_ = false, holidays_ = false, lag_calendars_ = false;
  bool res_calendar_ = false, half_days_ = false, consumable_ = false, at_start_ = false;
  bool work_driven_ = false, spanning_ = false, independent_ = false, alternates_ = false, auxiliary_ = false;
  bool finish_bound_ = false, maxdate_ = false, align_ = false, stopdate_ = false;
  bool milestone_resource_ = false, plain_links_ = false;
  std::vector<int> loose_ends_;  // activities with neither successors nor a summary
};

// The project as files and a program a developer can run through qor (the literal loop is a
// switch of the tests alone: the program shows what the fast paths give).
std::string program_text(const Project& p) {
  std::string text = "mkdir -p rcs_case && cd rcs_case\n";
  auto file = [&](const char* name, const std::string& body) {
    if (!body.empty()) text += std::string("cat > ") + name + " <<'EOF'\n" + body + "EOF\n";
  };
  file("tasks.csv", p.tasks);
  file("avail.csv", p.avail);
  if (p.proc_options.find("calendar=") != std::string::npos) file("cals.csv", p.calendars);
  if (p.proc_options.find("holidata=") != std::string::npos) file("hols.csv", p.holidays);
  std::string program = "proc zep " + p.proc_options + ";\n";
  for (const std::string& s : p.statements) program += "  " + s + ";\n";
  program += "run;\n%put &_QXZEP_;\n";
  file("program.qor", program);
  text += "qor --work . program.qor\n";
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A hand-made case: a project cut down from a mismatch the random draws found.
struct KnownCase {
  const char* what;
  Project project;
};

class RcsRandomDifferential : public RcsRun {
 protected:
  RunOutputs run_once(const Project& p, bool literal) {
    put_file("tasks.csv", p.tasks);
    put_file("avail.csv", p.avail);
    put_file("cals.csv", p.calendars);
    put_file("hols.csv", p.holidays);
    return run_outputs(p.proc_options, p.statements, literal);
  }

  // Whether the two ways part on this project (or the fast one fails a check of its own).
  bool parts(const Project& p, RunOutputs* literal, RunOutputs* indexed) {
    *literal = run_once(p, true);
    *indexed = run_once(p, false);
    return !(*literal == *indexed) || indexed->code == EXIT_INTERNAL;
  }

  // Cuts rows of DATA= and RESOURCEIN=, statements and options while the two ways still part.
  Project minimised(Project p) {
    RunOutputs literal, indexed;
    for (std::string Project::*text : {&Project::tasks, &Project::avail}) {
      std::vector<std::string> lines = lines_of(p.*text);
      for (size_t i = lines.size(); i-- > 1;) {
        std::vector<std::string> fewer = lines;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
        Project trial = p;
        trial.*text = joined(fewer);
        if (parts(trial, &literal, &indexed)) lines = fewer;
      }
      p.*text = joined(lines);
    }
    for (size_t i = p.statements.size(); i-- > 4;) {
      Project trial = p;
      trial.statements.erase(trial.statements.begin() + static_cast<std::ptrdiff_t>(i));
      if (parts(trial, &literal, &indexed)) p = trial;
    }
    for (std::string* text : {&p.proc_options, &p.statements[3]}) {
      for (size_t end = text->size(); end > 0;) {
        size_t space = text->rfind(' ', end - 1);
        if (space == std::string::npos) break;
        std::string word = text->substr(space + 1, end - space - 1);
        std::string kept = *text;
        if (word.find('=') != std::string::npos && word.rfind("period=", 0) != 0 && word.rfind("obstype=", 0) != 0 &&
            word.rfind("data=", 0) != 0 && word.rfind("date=", 0) != 0) {
          text->erase(space, end - space);
          if (!parts(p, &literal, &indexed)) *text = kept;
        } else if (word.find('=') == std::string::npos && word != "/" && word != "resource") {
          text->erase(space, end - space);
          if (!parts(p, &literal, &indexed)) *text = kept;
        }
        end = space;
      }
    }
    return p;
  }

  // Runs the project both ways; true when the runs wrote their data sets (also where they
  // stopped with activities left, which writes them too).
  bool expect_same(const Project& p, const std::string& what) {
    RunOutputs literal, indexed;
    bool parted = parts(p, &literal, &indexed);
    EXPECT_EQ(literal.code, indexed.code) << what;
    EXPECT_NE(indexed.code, EXIT_INTERNAL) << what << "\n" << indexed.log;
    EXPECT_EQ(literal.log, indexed.log) << what;
    EXPECT_EQ(literal.sched, indexed.sched) << what;
    EXPECT_EQ(literal.rsched, indexed.rsched) << what;
    EXPECT_EQ(literal.usage, indexed.usage) << what;
    if (parted) {
      ADD_FAILURE() << what << ": the fast paths part from the literal loop (codes " << literal.code << " and "
                    << indexed.code << ") on\n"
                    << program_text(p);
      if (std::getenv("QOR_RCS_DIFF_MINIMISE") != nullptr)
        ADD_FAILURE() << what << " cut down:\n" << program_text(minimised(p));
    }
    return !literal.sched.empty() && !literal.usage.empty();
  }
};

// A case printed by program_text, read back from its folder: the data sets and the program's
// PROC ZEP step.
Project project_in(const std::string& folder) {
  auto read = [&](const char* name) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  Project p{read("tasks.csv"), read("avail.csv"), read("cals.csv"), read("hols.csv"), "", {}};
  for (std::string line : lines_of(read("program.qor"))) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty() || line.back() != ';') continue;
    line.pop_back();
    if (line.rfind("proc zep ", 0) == 0) {
      p.proc_options = line.substr(9);
    } else if (line != "run" && line[0] != '%') {
      p.statements.push_back(line);
    }
  }
  return p;
}

// The seeds to run: the test's own, or the range QOR_RCS_DIFF_SEEDS names.
std::pair<uint32_t, uint32_t> seed_range() {
  const char* range = std::getenv("QOR_RCS_DIFF_SEEDS");
  if (range == nullptr) return {1, 300};
  unsigned first = 0, last = 0;
  if (std::sscanf(range, "%u-%u", &first, &last) != 2 || last < first) return {1, 300};
  return {first, last};
}

TEST_F(RcsRandomDifferential, SmallRandomProjectsGetTheSameResultsBothWays) {
  if (const char* folder = std::getenv("QOR_RCS_DIFF_CASE")) {
    expect_same(project_in(folder), folder);
    return;
  }
  auto [first, last] = seed_range();
  uint32_t through = 0;
  bool campaign = std::getenv("QOR_RCS_DIFF_SEEDS") != nullptr;
  for (uint32_t seed = first; seed <= last; ++seed) {
    if (campaign) std::fprintf(stderr, "running seed %u\n", seed);  // names the seed a run that hangs is on
    Project project = ProjectDraw(seed).project();
    if (std::getenv("QOR_RCS_DIFF_PRINT") != nullptr) std::fprintf(stderr, "%s", program_text(project).c_str());
    std::string what = "seed " + std::to_string(seed) + " (rerun: QOR_RCS_DIFF_SEEDS=" + std::to_string(seed) + "-" +
                       std::to_string(seed) + " engine_tests --gtest_filter=RcsRandomDifferential.*)";
    if (expect_same(project, what)) ++through;
  }
  // the comparison means something only when most runs get through
  EXPECT_GE(through, (last - first + 1) / 2);
}

// Projects cut down from mismatches the draws found, each with what parted the two ways.
TEST_F(RcsRandomDifferential, CasesCutDownFromMismatchesGetTheSameResultsBothWays) {
  const std::string calendars = "cal,_sat_,_sun_\n1,holiday,holiday\n2,,holiday\n";
  const KnownCase cases[] = {
      // a24 never gets r1 or r3 (spanning): parked on r3, it was not tried again when r1's
      // weekday calendar stopped working on Saturday 20 March, where a trial moves its start
      // to Monday the 22nd, the time the run is then found infeasible from
      {"a spanning requirement short while the own windows run on a resource's calendar",
       {"act,succ,lag,dur,r1,r2,r3,as,af,adelay,work,target,ttype\n"
        "a4,a9,FF_3,2,1,1,1,2027-03-01,,1,10,,\n"
        "a9,a10,FS_2,1,1,1,2,,,5,7,,\n"
        "a13,a15,FF_3,6,1,1,2,,,,,2027-03-09,MS\n"
        "a24,,,3,3,0,2,,,0,6,2027-03-15,FGE\n",
        "obstype,per,r1,r2,r3\nresrcdur,,1,0,2\ncalendar,,1,,\n",
        calendars,
        "",
        "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd "
        "calendar=cals",
        {"activity act", "successor succ / lag=(lag)", "duration dur", "resource r1 r3 / period=per obstype=obstype",
         "calid cal", "actual / a_start=as a_finish=af timenow='04MAR2027'd showfloat", "aligndate target",
         "aligntype ttype"}}},
      // r3 is consumable, drawn at the start (RESUSAGE without RESTYPE), and the rests split off
      // at TIMENOW do not draw it again: parked on r3 at 7 March, a rest was not tried on the
      // 8th, where r1 rises and it fits
      {"a rest split off at TIMENOW and a consumable drawn at the start",
       {"act,succ,lag,dur,r1,r2,r3,as,af,target,ttype\n"
        "a0,a8,SS_2,5,0,2,2,,,,\n"
        "a1,a3,SF_1,6,1,2,2,,,,\n"
        "a2,a8,SF_4,4,2,0,2,,,2027-03-09,SLE\n"
        "a3,a6,FS_1,2,1,0,2,2027-03-02,,,\n"
        "a4,a5,FS_0,6,2,2,1,,,,\n"
        "a5,a10,SS_2,5,1,1,1,,,2027-03-09,MF\n"
        "a6,a7,SS_3,5,2,1,2,,,,\n"
        "a9,a10,FF_0,1,3,2,2,2027-03-05,2027-03-05,2027-03-10,SGE\n"
        "a11,a12,FS_3,4,0,1,2,2027-03-03,,,\n"
        "a12,a13,SS_4,4,2,0,2,2027-03-05,,,\n"
        "a13,a14,FF_3,5,3,2,2,,,2027-03-02,SLE\n"
        "a18,,,3,1,2,2,2027-03-05,,,\n",
        "obstype,per,rid,r1,r2,r3\nresusage,,,,,1\nresprty,,,2,1,3\nsuplevel,,,1,1,\nreslevel,2027-03-08,,2,3,21\n",
        "",
        "",
        "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd",
        {"activity act", "successor succ / lag=(lag)", "duration dur", "resource r1 r3 / period=per obstype=obstype",
         "actual / a_start=as a_finish=af timenow='06MAR2027'd timenowsplt", "aligndate target", "aligntype ttype"}}},
      // a15 is released by a7's start behind the loop's time, and the trial that catches it up
      // stops the run at its delay limit: it was on no list then, and the key update of
      // UPDTUNSCHED ran out of activities (an internal error both ways)
      {"a run stopped while an overdue activity is tried",
       {"act,succ,lag,dur,r1,r2,r3,adelay,work\n"
        "a7,a15,SF_3,6,0,0,1,9,\n"
        "a15,a22,FS_3.5,5,3,0,2,1,\n"
        "a22,a23,SS_-1.5,1,2,1,0,,8\n",
        "obstype,per,r1,r2,r3\nreslevel,2027-03-01,2,1,2\n",
        "",
        "",
        "data=tasks out=sched resourcein=avail resourcesched=rsched resourceout=usage date='01MAR2027'd",
        {"activity act", "successor succ / lag=(lag)", "duration dur",
         "resource r1 / period=per obstype=obstype updtunsched actdelay=adelay"}}},
      // a15, under way at TIMENOW, waits for a7 and a13; under SHOWFLOAT it has keys of the
      // finish bound until it finishes, and then those of its window: the key updates had settled
      // under the bound, and a10, a11 and a13 went in another order
      {"progress out of sequence under SHOWFLOAT and a finish bound",
       {"act,succ,lag,dur,r1,r2,r3,cal,as,af,adelay\n"
        "a5,a6,FS_2,6.5,3,2,0,1,2027-03-05,,19\n"
        "a6,a7,FS_0,5,2,1,1,1,,,3\n"
        "a6,a11,SS_1,5,2,1,1,1,,,3\n"
        "a6,a13,SS_0,5,2,1,1,1,,,3\n"
        "a7,a10,SF_3,1.5,1,1,1,2,,,14\n"
        "a7,a15,FS_-2,1.5,1,1,1,2,,,14\n"
        "a10,,,2,2,2,2,2,,,\n"
        "a11,,,4.5,3,1,1,,,,12\n"
        "a13,a15,FF_3,1.5,2,2,2,2,,,11\n"
        "a15,,,6.5,0,0,0,2,2027-03-01,,\n"
        "a16,,,6,3,1,2,2,2027-03-01,,0\n",
        "obstype,per,r1,r2,r3\n"
        "reslevel,2027-03-12,2,1,3\n"
        "reslevel,2027-03-19,2,3,3\n"
        "reslevel,2027-03-26,4,3,3\n",
        "cal,_sat_,_sun_\n"
        "1,holiday,holiday\n"
        "2,,holiday\n",
        "",
        "data=tasks out=sched resourcein=avail date='01MAR2027'd calendar=cals fbdate='16APR2027'd",
        {"activity act", "successor succ / lag=(lag)", "duration dur",
         "resource r1 / period=per obstype=obstype updtsched",
         "actual / a_start=as a_finish=af timenow='06MAR2027'd showfloat"}}},
      // the same on half days and the holidays of two calendars: a9 and a10 went in another order
      {"progress out of sequence under SHOWFLOAT and a finish bound, half days",
       {"act,succ,lag,dur,r1,r2,r3,r4,cal,as,af\n"
        "a1,a3,SS_3,2.5,2,1,1,,2,,\n"
        "a3,a5,FS_4.5,6.5,0,1,0,,,,\n"
        "a5,a9,SS_1,3.5,0,0,1,,2,,\n"
        "a5,a10,SS_2,3.5,0,0,1,,2,,\n"
        "a8,a9,FF_4,6,3,2,0,,2,2027-03-03,\n"
        "a9,a13,FS_2,1.5,3,1,1,,2,,\n"
        "a10,a15,SS_2,3,3,1,0,,1,,\n"
        "a13,a18,SF_3,3.5,2,1,1,,2,2027-03-02,\n"
        "a14,,,5,2,2,2,,1,2027-03-03,\n"
        "a15,a16,FS_4,3.5,0,0,1,,,2027-03-04,\n"
        "a16,a24,SS_4,2,2,0,1,,1,2027-03-03,2027-03-04\n"
        "a18,a21,FS_1,3,0,2,0,,1,,\n"
        "a19,a23,FS_1,2.5,1,2,1,,1,,\n"
        "a21,a22,SF_2,6.5,2,0,2,,1,2027-03-04,\n"
        "a24,,,6,3,1,1,,,,\n",
        "obstype,per,rid,r1,r2,r3,r4\n"
        "suplevel,,,1,1,,\n"
        "reslevel,2027-03-16,,5,1,4,4\n"
        "reslevel,2027-03-19,,1,3,2,3\n"
        "reslevel,2027-03-29,,4,4,2,4\n",
        "",
        "hs,he,cal\n"
        "2027-03-05,2027-03-05,1\n"
        "2027-03-09,2027-03-10,2\n"
        "2027-03-15,2027-03-15,\n"
        "2027-03-19,2027-03-22,1\n",
        "data=tasks out=sched resourcein=avail date='01MAR2027'd holidata=hols fbdate='21APR2027'd",
        {"activity act", "successor succ / lag=(lag)", "duration dur",
         "resource r1 / period=per obstype=obstype updtsched", "calid cal", "holiday hs / holifin=he",
         "actual / a_start=as a_finish=af timenow='05MAR2027'd noautoupdt showfloat"}}},
      // the same without a finish bound, where the key updates followed the latest finish alone
      // (start_propagation.h): a14 went before its turn
      {"progress out of sequence under SHOWFLOAT",
       {"act,succ,lag,dur,r1,r2,r3,r4,cal,as,af\n"
        "a10,a12,SS_0_1,4,1,2,0,,2,2027-03-04,\n"
        "a14,a20,FS_3_1,6,1,2,2,,,,\n"
        "a20,a29,SF_0.5,3,1,0,1,,2,2027-03-02,\n"
        "a29,a33,SS_1,0,0,2,0,,1,,\n"
        "a33,a41,SS_0_2,1,0,1,0,,,2027-03-03,2027-03-03\n"
        "a34,a41,FF_3_1,4,0,1,2,,1,,\n"
        "a37,a40,FS_3_2,5,1,1,2,,2,,\n"
        "a40,,,5,3,2,1,,2,2027-03-02,\n"
        "a41,a43,FS_3,6,1,0,0,,2,,\n"
        "a47,,,5,2,1,1,,,,\n",
        "obstype,per,rid,r1,r2,r3,r4\n"
        "resusage,,,,,1,\n"
        "reslevel,2027-03-04,,1,1,10,3\n"
        "reslevel,2027-03-08,,1,3,25,2\n",
        "cal,_sat_,_sun_\n"
        "1,holiday,holiday\n"
        "2,,holiday\n",
        "",
        "data=tasks out=sched resourcein=avail date='01MAR2027'd calendar=cals",
        {"activity act", "successor succ / lag=(lag)", "duration dur",
         "resource r1 r2 / period=per obstype=obstype updtsched",
         "actual / a_start=as a_finish=af timenow='05MAR2027'd noautoupdt showfloat"}}},
  };
  for (const KnownCase& c : cases) expect_same(c.project, c.what);
}

}  // namespace
}  // namespace zep::test

// Generates a layered activity-on-node project with three renewable resources for the
// resource-constrained width benchmark: the activity data set, the resource levels and the
// program that schedules them with `qor`.
//
// Usage: rcs_network_gen N SHAPE DIRECTORY [SEED [OPTIONS]]
//   SHAPE    narrow: layers of 50 activities (N / 50 layers, the ready set stays small)
//            wide:   100 layers (each N / 100 wide, the ready set grows with N)
//   OPTIONS  words added to the RESOURCE statement's options (for example "updtsched",
//            "reorder", "independentalloc" or "splitflag", which makes every activity of two
//            days or more splittable), so that the same network runs under the scheduler's
//            options; these words change the data instead:
//              tree        a project tree: every run of 10 consecutive activities gets a
//                          summary task of its own (a `parent` column and a PROJECT statement)
//              consumable  r3 is consumable (drawn over each day of work) and refilled 20
//                          times over about 1.25 times the span its renewable resources allow,
//                          up to what the network needs in all
//              atstart     with consumable: r3 is drawn at each activity's start instead
//              atfinish    with consumable: r3 is drawn at each activity's finish instead
//              reqsched    r1 is driven by work (a WORK variable): its requirements get
//                          schedules of their own, of 1 to 5 days per unit
//              auxiliary   a fourth resource r4 (level 30) stands beside every unit of r1,
//                          and r2 may stand in for r1 (auxiliaries count only with alternates)
//              summaryres  with tree: every summary task asks for one unit of a resource rs of
//                          its own (level the number of summaries, so it never runs short),
//                          which it holds over the span of its children
//              rescal      r1 works Monday to Friday (calendar 1), the activities every day:
//                          r1's requirements get windows of their own on r1's days
//              spanning    r3 is a spanning resource (RESRCDUR 2), held from the activity's start
//                          to its finish; it counts only with requirement schedules (with
//                          independentalloc, reqsched or rescal)
//              weekdays    the activities work Monday to Friday (INTERVAL=WEEKDAY) and not on
//                          the holidays of hols.csv (about ten a year)
//              lags        three links in ten get a lag of 0 to 3 days, of the kinds FS, SS,
//                          FF and SF in turn (a `lag1`..`lag3` column beside each successor),
//                          counted on the default calendar
//              halfdays    every other activity takes half a day more (part-day durations)
//              twocal      every other activity works on calendar 2, which has Mondays off
//                          besides the default calendar's days off (a `_cal_` column)
//              lagcal      with lags: the lags are counted on calendar 2 (NLAGCAL=2)
//              sslags      30 % of the links are start-to-start, with lags of 0 to 3 days
//                          (SS_0..SS_3 in lag1..lag3), drawn apart from the network so that it
//                          stays the one of the same seed (in place of the mixed kinds of lags)
//              progress    progress at TIMENOW, 25 January 2027 (an ACTUAL statement, the columns
//                          `as` and `rdur`): in the first layer every fourth activity under way
//                          (an actual start in the first three days, 1 to 6 days left) and the
//                          one after it finished (an actual start on the first day, none left);
//                          in the fourth to sixth layers every thirteenth activity under way out
//                          of sequence (an actual start in the second week, 2 to 8 days left)
//                          while its predecessors have not started. The others are updated
//                          automatically (the schedule puts some of them before TIMENOW too)
//              insequence  with progress: none of the fourth to sixth layers is under way
//                          (progress only in sequence: every activity under way or finished
//                          has all its predecessors finished)
//              timenowsplt with progress: the activities under way at TIMENOW split there
//                          (TIMENOWSPLT on the ACTUAL statement)
//              showfloat   with progress: the floats of the activities under way or finished
//                          are counted as for the others (SHOWFLOAT on the ACTUAL statement)
//
// Writes into DIRECTORY:
//   network.csv  act, dur, succ1..succ3, r1..r3 (one row per activity), and r4, work, parent,
//                rs, lag1..lag3, _cal_, as and rdur with the words that need them (with
//                summaryres a row per summary)
//   levels.csv   per, r1..r3 (one level row from the start date), and rs; with any of the
//                other words an obstype column, the attribute rows and the refills
//   cals.csv     with rescal: calendar 1, Saturday and Sunday off; with twocal or lagcal:
//                calendar 2, Saturday, Sunday and Monday off
//   hols.csv     with weekdays: hstart, hfinish
//   schedule.qor PROC ZEP with RESOURCEIN=levels, OUT=, and RESOURCESCHED=
//
// Invariants:
//  (1) every activity outside the last layer has 1 to 3 distinct successors in the next layer,
//      the first at its own relative position there, so every activity outside the first
//      layer has a predecessor;
//  (2) links only go from a layer to the next, so the network has no cycle;
//  (3) every activity needs 1 to 3 units of at least one resource, never more than the level,
//      so every schedule exists;
//  (4) the output depends only on N, SHAPE, SEED and OPTIONS; the words that change only
//      lags, durations or calendars leave the links and requirements those of the same seed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "../layered_network.h"

namespace {

constexpr long kNarrowWidth = 50;
constexpr long kWideLayers = 100;
constexpr int kResources = 3;
constexpr long kLevels[kResources] = {30, 25, 20};
constexpr long kAuxiliaryLevel = 30;
constexpr int kRefills = 20;
constexpr long kGroupSize = 10;  // activities under one summary task with a tree

using bench::Layers;

// The words of OPTIONS that change the data, and the rest for the RESOURCE statement.
struct Variant {
  bool consumable = false;
  bool at_start = false;
  bool at_finish = false;
  bool driven = false;
  bool auxiliary = false;
  bool tree = false;
  bool summary_res = false;
  bool res_calendar = false;
  bool weekdays = false;
  bool spanning = false;
  bool lags = false;
  bool half_days = false;
  bool two_calendars = false;
  bool lag_calendar = false;
  bool ss_lags = false;
  bool progress = false;
  bool in_sequence = false;  // with progress: no activity under way out of sequence
  bool timenow_split = false;
  bool show_float = false;
  std::string statement_options;

  // whether the levels need an OBSTYPE column and attribute rows
  bool any() const { return consumable || driven || auxiliary || res_calendar || spanning; }
  bool drawn_once() const { return at_start || at_finish; }
  bool second_calendar() const { return two_calendars || lag_calendar; }
};

Variant variant_of(const char* options) {
  Variant v;
  std::istringstream words(options);
  for (std::string w; words >> w;) {
    if (w == "consumable") {
      v.consumable = true;
    } else if (w == "atstart") {
      v.at_start = true;
    } else if (w == "atfinish") {
      v.at_finish = true;
    } else if (w == "reqsched") {
      v.driven = true;
    } else if (w == "auxiliary") {
      v.auxiliary = true;
    } else if (w == "tree") {
      v.tree = true;
    } else if (w == "summaryres") {
      v.summary_res = true;
    } else if (w == "rescal") {
      v.res_calendar = true;
    } else if (w == "weekdays") {
      v.weekdays = true;
    } else if (w == "spanning") {
      v.spanning = true;
    } else if (w == "lags") {
      v.lags = true;
    } else if (w == "halfdays") {
      v.half_days = true;
    } else if (w == "twocal") {
      v.two_calendars = true;
    } else if (w == "lagcal") {
      v.lag_calendar = true;
    } else if (w == "sslags") {
      v.ss_lags = true;
    } else if (w == "progress") {
      v.progress = true;
    } else if (w == "insequence") {
      v.in_sequence = true;
    } else if (w == "timenowsplt") {
      v.timenow_split = true;
    } else if (w == "showfloat") {
      v.show_float = true;
    } else {
      v.statement_options += (v.statement_options.empty() ? "" : " ") + w;
    }
  }
  v.summary_res = v.summary_res && v.tree;
  v.lags = v.lags || v.ss_lags;
  v.lag_calendar = v.lag_calendar && v.lags;
  v.timenow_split = v.timenow_split && v.progress;
  v.show_float = v.show_float && v.progress;
  return v;
}

// What the network asks of its resources in all: unit-days of each, and what a consumable r3
// would use up.
struct Loads {
  double unit_days[kResources] = {0, 0, 0};
  double consumed = 0;
};

std::string name_of(long activity) {
  char text[24];
  std::snprintf(text, sizeof text, "T%07ld", activity);
  return text;
}

long summary_count(const Layers& layers) { return (layers.activities + kGroupSize - 1) / kGroupSize; }

// A row per summary task: duration 0 (its children give its span), no links or parent, one
// unit of rs.
void write_summaries(FILE* out, const Layers& layers, const Variant& v) {
  const char* empty = v.auxiliary ? (v.driven ? ",,," : ",,") : (v.driven ? ",," : ",");
  const char* lags = v.lags ? ",,," : "";
  const char* calendar = v.two_calendars ? "," : "";
  const char* progress = v.progress ? ",," : "";
  for (long s = 0; s < summary_count(layers); ++s)
    std::fprintf(out, "S%07ld,0,,,,,,%s,1%s%s%s\n", s, empty, lags, calendar, progress);
}

// The lag of each successor link with the word lags: three in ten get one, of the four kinds in
// turn. Drawn from a stream of its own, so that the network stays that of the same seed.
void write_lags(FILE* out, const long (&successors)[3], std::mt19937_64& g, long* kind) {
  static const char* const kKinds[] = {"FS", "SS", "FF", "SF"};
  for (long s : successors) {
    if (s < 0 || g() % 10 >= 3) {
      std::fputs(",", out);
      continue;
    }
    std::fprintf(out, ",%s_%ld", kKinds[*kind % 4], static_cast<long>(g() % 4));
    ++*kind;
  }
}

// The lag of each successor link with the word sslags: three in ten are start-to-start.
void write_ss_lags(FILE* out, const long (&successors)[3], std::mt19937_64& g) {
  for (long s : successors) {
    if (s < 0) {
      std::fputs(",", out);
      continue;
    }
    const bool start_to_start = g() % 10 < 3;
    const long days = static_cast<long>(g() % 4);
    start_to_start ? std::fprintf(out, ",SS_%ld", days) : std::fputs(",", out);
  }
}

// The duration of an activity: whole days from the random stream, and with halfdays half a day
// more for every other activity.
void write_duration(FILE* out, long duration, long activity, const Variant& v) {
  if (v.half_days && activity % 2 == 1) {
    std::fprintf(out, ",%ld.5", duration);
  } else {
    std::fprintf(out, ",%ld", duration);
  }
}

std::string day_after_start(long days) {
  using namespace std::chrono;
  const year_month_day d{sys_days{year{2027} / January / 4} + std::chrono::days{days}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return text;
}

// With progress: the actual start and remaining duration of an activity, from its index and
// layer alone (not the random stream, so that the network stays that of the same seed).
void write_progress(FILE* out, long activity, long layer, bool in_sequence) {
  if (layer == 0 && activity % 4 == 0) {
    std::fprintf(out, ",%s,%ld", day_after_start(activity % 3).c_str(), 1 + activity % 6);
  } else if (layer == 0 && activity % 4 == 1) {
    std::fprintf(out, ",%s,0", day_after_start(0).c_str());
  } else if (!in_sequence && layer >= 3 && layer <= 5 && activity % 13 == 0) {
    std::fprintf(out, ",%s,%ld", day_after_start(7 + activity % 5).c_str(), 2 + activity % 7);
  } else {
    std::fputs(",,", out);
  }
}

bool write_network(const std::filesystem::path& file, const Layers& layers, unsigned long seed, const Variant& v,
                   Loads* loads) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::mt19937_64 g(seed);
  std::mt19937_64 lag_stream(v.ss_lags ? seed ^ 0x5DEECE66DUL : seed ^ 0x5bd1e995UL);
  long lag_kind = 0;
  std::fputs("act,dur,succ1,succ2,succ3,r1,r2,r3", out);
  std::fputs(v.auxiliary ? ",r4" : "", out);
  std::fputs(v.driven ? ",work" : "", out);
  std::fputs(v.tree ? ",parent" : "", out);
  std::fputs(v.summary_res ? ",rs" : "", out);
  std::fputs(v.lags ? ",lag1,lag2,lag3" : "", out);
  std::fputs(v.two_calendars ? ",_cal_" : "", out);
  std::fputs(v.progress ? ",as,rdur\n" : "\n", out);
  for (long a = 0; a < layers.activities; ++a) {
    const long duration = 1 + static_cast<long>(g() % 8);
    long successors[3] = {-1, -1, -1};
    const long layer = layers.of(a);
    if (layer < layers.count - 1) {
      const long wanted = std::min(layers.size(layer + 1), 1 + static_cast<long>(g() % 3));
      bench::pick_successors(layers, a, layer, wanted, g, successors);
    }
    long needs[kResources] = {0, 0, 0};
    needs[g() % kResources] = 1 + static_cast<long>(g() % 3);
    for (int r = 0; r < kResources; ++r)
      if (needs[r] == 0 && g() % 3 == 0) needs[r] = 1 + static_cast<long>(g() % 2);
    std::fputs(name_of(a).c_str(), out);
    write_duration(out, duration, a, v);
    for (long s : successors) std::fprintf(out, ",%s", s < 0 ? "" : name_of(s).c_str());
    for (long n : needs) n == 0 ? std::fputs(",", out) : std::fprintf(out, ",%ld", n);
    if (v.auxiliary) std::fputs(",", out);
    // work drawn from the index, not the random stream, so the network stays that of the same seed
    const long work = needs[0] * (1 + a % 5);
    if (v.driven) needs[0] == 0 ? std::fputs(",", out) : std::fprintf(out, ",%ld", work);
    if (v.tree) std::fprintf(out, ",S%07ld", a / kGroupSize);
    std::fputs(v.summary_res ? "," : "", out);
    if (v.ss_lags) {
      write_ss_lags(out, successors, lag_stream);
    } else if (v.lags) {
      write_lags(out, successors, lag_stream, &lag_kind);
    }
    if (v.two_calendars) std::fputs(a % 2 == 1 ? ",2" : ",", out);
    if (v.progress) write_progress(out, a, layer, v.in_sequence);
    std::fputc('\n', out);
    for (int r = 0; r < kResources; ++r) loads->unit_days[r] += static_cast<double>(needs[r] * duration);
    loads->consumed += static_cast<double>(v.drawn_once() ? needs[2] : needs[2] * duration);
  }
  if (v.summary_res) write_summaries(out, layers, v);
  return std::fclose(out) == 0;
}

// One attribute or level row: OBSTYPE, PERIOD, RESID (with auxiliary) and the resources' cells
// (r4 with auxiliary, rs with summaryres), empty where the row says nothing.
void write_row(FILE* out, const Variant& v, const char* obstype, const std::string& period, const char* rid,
               const std::string (&cells)[5]) {
  std::fprintf(out, "%s,%s", obstype, period.c_str());
  if (v.auxiliary) std::fprintf(out, ",%s", rid);
  for (int k = 0; k < kResources; ++k) std::fprintf(out, ",%s", cells[k].c_str());
  if (v.auxiliary) std::fprintf(out, ",%s", cells[3].c_str());
  if (v.summary_res) std::fprintf(out, ",%s", cells[4].c_str());
  std::fputc('\n', out);
}

// One level row from the start date, or with the variant's words the attribute rows and a row
// per refill of the consumable (cumulative stock, the renewable levels repeated).
bool write_levels(const std::filesystem::path& file, const Variant& v, const Layers& layers, const Loads& loads) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  const std::string summary_level = v.summary_res ? std::to_string(summary_count(layers)) : "";
  if (!v.any()) {
    std::fprintf(out, "per,r1,r2,r3%s\n2027-01-04,%ld,%ld,%ld", v.summary_res ? ",rs" : "", kLevels[0], kLevels[1],
                 kLevels[2]);
    std::fputs(v.summary_res ? ("," + summary_level + "\n").c_str() : "\n", out);
    return std::fclose(out) == 0;
  }
  std::fprintf(out, "obstype,per%s,r1,r2,r3%s%s\n", v.auxiliary ? ",rid" : "", v.auxiliary ? ",r4" : "",
               v.summary_res ? ",rs" : "");
  if (v.consumable) write_row(out, v, "restype", "", "", {"1", "1", "2", "1", "1"});
  if (v.consumable && v.drawn_once()) write_row(out, v, "resusage", "", "", {"", "", v.at_start ? "1" : "2", "", ""});
  if (v.driven || v.spanning)
    write_row(out, v, "resrcdur", "", "", {v.driven ? "1" : "0", "0", v.spanning ? "2" : "0", "0", "0"});
  if (v.res_calendar) write_row(out, v, "calendar", "", "", {"1", "", "", "", ""});
  if (v.auxiliary) {
    write_row(out, v, "altprty", "", "r1", {"", "1", "", "", ""});
    write_row(out, v, "auxres", "", "r1", {"", "", "", "1", ""});
  }
  // the span the renewable resources alone would allow, a little stretched so that r3 binds
  const double span = 1.25 * std::max(loads.unit_days[0] / kLevels[0], loads.unit_days[1] / kLevels[1]);
  const int rows = v.consumable ? kRefills : 1;
  for (int k = 0; k < rows; ++k) {
    const long day = static_cast<long>(span * k / kRefills);
    const long stock = v.consumable ? static_cast<long>(std::ceil(loads.consumed * (k + 1) / kRefills)) : kLevels[2];
    write_row(out, v, "reslevel", day_after_start(day), "",
              {std::to_string(kLevels[0]), std::to_string(kLevels[1]), std::to_string(stock),
               std::to_string(kAuxiliaryLevel), summary_level});
  }
  return std::fclose(out) == 0;
}

// With rescal: calendar 1, off on Saturdays and Sundays; with twocal or lagcal: calendar 2, off
// on Mondays as well.
bool write_calendars(const std::filesystem::path& file, const Variant& v) {
  if (!v.res_calendar && !v.second_calendar()) return true;
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::fputs("_cal_,_sat_,_sun_,_mon_\n", out);
  if (v.res_calendar) std::fputs("1,holiday,holiday,\n", out);
  if (v.second_calendar()) std::fputs("2,holiday,holiday,holiday\n", out);
  return std::fclose(out) == 0;
}

// With weekdays: ten one-day holidays a year and a closure at the turn of each year, from 2027
// on, for longer than the longest schedule runs.
bool write_holidays(const std::filesystem::path& file, const Variant& v) {
  if (!v.weekdays) return true;
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  static const char* const kDays[] = {"01-18", "02-15", "04-02", "05-31", "06-18",
                                      "07-05", "09-06", "10-11", "11-11", "11-25"};
  std::fputs("hstart,hfinish\n", out);
  for (int year = 2027; year < 2227; ++year) {
    for (const char* day : kDays) std::fprintf(out, "%d-%s,%d-%s\n", year, day, year, day);
    std::fprintf(out, "%d-12-24,%d-01-01\n", year, year + 1);
  }
  return std::fclose(out) == 0;
}

bool write_program(const std::filesystem::path& file, const Variant& v) {
  FILE* out = std::fopen(file.c_str(), "w");
  if (out == nullptr) return false;
  std::string resources = v.auxiliary ? "r1 r2 r3 r4" : "r1 r2 r3";
  if (v.summary_res) resources += " rs";
  std::string options = v.any() ? "obstype=obstype " : "";
  if (v.auxiliary) options += "resid=rid ";
  if (v.driven) options += "work=work ";
  options += v.statement_options;
  std::string successors = "succ1 succ2 succ3";
  if (v.lags) successors += " / lag=(lag1 lag2 lag3)";
  if (v.lag_calendar) successors += " nlagcal=2";
  const bool calendars = v.res_calendar || v.second_calendar();
  std::string actual;
  if (v.progress)
    actual = std::string("  actual / a_start=as remdur=rdur timenow='25JAN2027'd") +
             (v.timenow_split ? " timenowsplt" : "") + (v.show_float ? " showfloat" : "") + ";\n";
  std::fprintf(out,
               "/* Width benchmark: a layered network with three resources. */\n"
               "proc zep data=network out=schedule resourcein=levels resourcesched=rsched "
               "date='04JAN2027'd interval=%s%s%s;\n"
               "  activity act;\n"
               "  duration dur;\n"
               "  successor %s;\n"
               "  resource %s / period=per %s;\n"
               "%s%s%s%s"
               "run;\n"
               "%%put &_QXZEP_;\n",
               v.weekdays ? "weekday" : "day", calendars ? " calendar=cals" : "", v.weekdays ? " holidata=hols" : "",
               successors.c_str(), resources.c_str(), options.c_str(), v.tree ? "  project parent;\n" : "",
               calendars ? "  calid _cal_;\n" : "", v.weekdays ? "  holiday hstart / holifin=hfinish;\n" : "",
               actual.c_str());
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[2], "narrow") != 0 && std::strcmp(argv[2], "wide") != 0)) {
    std::fprintf(stderr, "usage: rcs_network_gen N narrow|wide DIRECTORY [SEED [OPTIONS]]\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const bool wide = std::strcmp(argv[2], "wide") == 0;
  const std::filesystem::path dir = argv[3];
  const unsigned long seed = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1;
  const Variant variant = variant_of(argc > 5 ? argv[5] : "");
  if (count < 3 * kWideLayers || count > 9999999) {  // wide layers at least three activities
    std::fprintf(stderr, "rcs_network_gen: N must lie between %ld and 9999999\n", 3 * kWideLayers);
    return 2;
  }
  const Layers layers{count, wide ? kWideLayers : (count + kNarrowWidth - 1) / kNarrowWidth};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  Loads loads;
  if (!write_network(dir / "network.csv", layers, seed, variant, &loads) ||
      !write_levels(dir / "levels.csv", variant, layers, loads) || !write_calendars(dir / "cals.csv", variant) ||
      !write_holidays(dir / "hols.csv", variant) || !write_program(dir / "schedule.qor", variant)) {
    std::fprintf(stderr, "rcs_network_gen: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}

// Schedules of small random networks checked against what any resource-constrained schedule
// must satisfy, whatever the order the rules pick: every activity is placed for its whole
// duration, no successor starts before its predecessor finishes, and at no time do the running
// activities need more than the level. Lagged links (FS with a lag, SS, SF, FF) are kept with
// their own kind: the successor's start or finish follows the predecessor's start or finish by
// at least the lag. The networks come from a fixed seed, so a failure repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "tests/engine/rcs_run.h"

namespace zep::test {
namespace {

struct Link {
  int from;  // the lower index
  int to;
  std::string kind = "FS";  // FS, SS, SF or FF
  int lag = 0;
};

struct RandomNetwork {
  std::vector<int> duration;
  std::vector<int> amount;
  std::vector<Link> links;
  bool lagged = false;  // links carry LAG texts
};

RandomNetwork make_network(std::mt19937& random, int n, bool lagged) {
  RandomNetwork net;
  net.lagged = lagged;
  std::uniform_int_distribution<int> duration(1, 4), amount(0, 3), coin(0, 3), kind(0, 3), lag(0, 2);
  for (int i = 0; i < n; ++i) {
    net.duration.push_back(duration(random));
    net.amount.push_back(amount(random));
  }
  const char* kinds[] = {"FS", "SS", "SF", "FF"};
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      if (coin(random) != 0) continue;
      Link link{i, j};
      if (lagged) link = Link{i, j, kinds[kind(random)], lag(random)};
      net.links.push_back(link);
    }
  if (net.links.empty()) net.links.push_back({0, 1});  // an empty SUCCESSOR column would read as numeric
  if (lagged) net.links.front() = Link{net.links.front().from, net.links.front().to, "FS", 1};
  return net;
}

std::string name(int i) { return "a" + std::to_string(i); }

// One row per link (and one for an activity without successors), as DATA= describes them.
std::string data_of(const RandomNetwork& net) {
  std::string text = net.lagged ? "ACT,SUCC,LAG,DUR,R\n" : "ACT,SUCC,DUR,R\n";
  for (size_t i = 0; i < net.duration.size(); ++i) {
    std::string rest = "," + std::to_string(net.duration[i]) + "," + std::to_string(net.amount[i]) + "\n";
    bool any = false;
    for (const Link& link : net.links) {
      if (link.from != static_cast<int>(i)) continue;
      std::string lag = net.lagged ? "," + link.kind + "_" + std::to_string(link.lag) : "";
      text += name(link.from) + "," + name(link.to) + lag + rest;
      any = true;
    }
    if (!any) text += name(static_cast<int>(i)) + "," + (net.lagged ? "," : "") + rest;
  }
  return text;
}

// The level in force at t of a profile given as (from, level) steps.
int level_at(const std::vector<std::pair<int, int>>& profile, int t) {
  int level = 0;
  for (auto [from, value] : profile)
    if (from <= t) level = value;
  return level;
}

class RcsFeasibility : public RcsRun {
 protected:
  // Schedules `net` on the profile with the RESOURCE statement's `options` and checks the
  // schedule: every activity placed for its whole duration (its pieces, when split), every
  // link kept, and the level never exceeded.
  void expect_feasible(const RandomNetwork& net, const std::vector<std::pair<int, int>>& profile,
                       const std::string& options, const std::string& proc_options = "") {
    std::string avail = "PER,R\n";
    for (auto [from, value] : profile) avail += std::to_string(from) + "," + std::to_string(value) + "\n";
    put_file("acts.csv", data_of(net));
    put_file("avail.csv", avail);
    SCOPED_TRACE(testing::Message() << proc_options << " " << options << "\n" << data_of(net) << avail);
    std::string successor = net.lagged ? "successor succ / lag=(lag)" : "successor succ";
    ASSERT_EQ(run("data=acts resourcein=avail" + proc_options, {"activity act", successor, "duration dur", options}),
              EXIT_OK)
        << log();
    ASSERT_EQ(run_state_, RUN_STARTED) << log();
    std::vector<double> first_start(net.duration.size(), 1e9), last_finish(net.duration.size(), -1e9);
    std::vector<double> placed(net.duration.size(), 0);
    std::vector<int> used(80, 0);
    for (const Scheduled& r : records_) {
      if ((r.flags & ACT_SEGMENT) != 0) continue;
      size_t i = static_cast<size_t>(std::stoi(r.name.substr(1, r.name.find('/') - 1)));
      EXPECT_EQ(r.state, RCS_FINISHED) << r.name;
      first_start[i] = std::min(first_start[i], r.start);
      last_finish[i] = std::max(last_finish[i], r.finish);
      placed[i] += r.finish - r.start;
      for (int t = static_cast<int>(r.start); t < r.finish && t < 80; ++t)
        used[static_cast<size_t>(t)] += net.amount[i];
    }
    for (size_t i = 0; i < net.duration.size(); ++i) EXPECT_EQ(placed[i], net.duration[i]) << name(static_cast<int>(i));
    for (const Link& link : net.links) {
      auto from = static_cast<size_t>(link.from), to = static_cast<size_t>(link.to);
      double after = link.kind[0] == 'S' ? first_start[from] : last_finish[from];
      double follows = link.kind[1] == 'S' ? first_start[to] : last_finish[to];
      EXPECT_GE(follows, after + link.lag) << name(link.from) << " -> " << name(link.to) << " " << link.kind;
    }
    for (int t = 0; t < 80; ++t) EXPECT_LE(used[static_cast<size_t>(t)], level_at(profile, t)) << "at " << t;
  }
};

// Half of the rounds split activities (SPLITFLAG) around a level that drops for a while: the
// pieces of each activity then add up to its duration and the checks hold for every piece. A
// quarter recompute the priority keys at every step (UPDTSCHED).
TEST_F(RcsFeasibility, RandomNetworksGetFeasibleSchedules) {
  std::mt19937 random(20270301);
  const char* rules[] = {"lst", "lft", "shortdur"};
  for (int round = 0; round < 40; ++round) {
    RandomNetwork net = make_network(random, 5 + round % 6, false);
    const char* rule = rules[round % 3];
    bool split = round % 2 == 1;
    std::vector<std::pair<int, int>> profile{{0, 3}};
    if (split) profile = {{0, 3}, {4 + round % 3, 1}, {9, 3}};
    bool update = round % 4 >= 2;
    std::string options = std::string("resource r / period=per rule=") + rule + (split ? " splitflag" : "") +
                          (update ? " updtsched" : "");
    SCOPED_TRACE(testing::Message() << "round " << round);
    expect_feasible(net, profile, options);
  }
}

// Lagged links of every kind under the rules whose keys UPDTSCHED recomputes at every step
// (LST, LFT), with and without splitting; V5COMPATIBLE implies UPDTSCHED.
TEST_F(RcsFeasibility, RandomLaggedNetworksGetFeasibleSchedulesWithUpdatedKeys) {
  std::mt19937 random(20270315);
  const char* rules[] = {"lst", "lft"};
  struct Update {
    const char* resource_option;
    const char* proc_option;
  };
  const Update updates[] = {{" updtsched", ""}, {" updtsched", ""}, {"", " v5compatible"}, {"", ""}};
  for (int round = 0; round < 32; ++round) {
    RandomNetwork net = make_network(random, 4 + round % 5, true);
    bool split = round % 2 == 1;
    std::vector<std::pair<int, int>> profile{{0, 3}};
    if (split) profile = {{0, 3}, {4 + round % 3, 1}, {9, 3}};
    std::string options = std::string("resource r / period=per rule=") + rules[(round / 2) % 2] +
                          (split ? " splitflag" : "") + updates[(round / 4) % 4].resource_option;
    SCOPED_TRACE(testing::Message() << "round " << round);
    expect_feasible(net, profile, options, updates[(round / 4) % 4].proc_option);
  }
}

}  // namespace
}  // namespace zep::test

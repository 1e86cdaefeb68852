// Precedence cycles: small cycles reported by name in the order of the search, cycles through
// the project tree, and generated networks checked against an independent topological sort
// (Kahn's algorithm in the test): acyclic networks are never rejected and every reported cycle
// is a real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "input/cycle_search.h"
#include "input/project_context.h"
#include "tests/input/network_test.h"

namespace zep::test {
namespace {

constexpr char kCycleStatus[] = "STATUS=ERROR_EXIT REASON=CYCLE ";

// The messages of catalogue 573 from the cycle message on, as "number:arguments".
Strings cycle_report(const qor::test::FakeHost& host) {
  Strings lines;
  bool started = false;
  for (const qor::test::RecordedMessage& m : host.messages) {
    if (m.catalogue != 573) continue;
    started = started || m.number == 10;
    if (!started) continue;
    std::string line = std::to_string(m.number);
    for (size_t k = 0; k < m.args.size(); ++k) line += (k == 0 ? ":" : "|") + m.args[k];
    lines.push_back(line);
  }
  return lines;
}

using CycleSearchTest = NetworkRunTest;

TEST_F(CycleSearchTest, TwoActivityCycle) {
  NetworkRun run = node_run({{t("A"), 1.0, t("B"), t("")}, {t("B"), 1.0, t("A"), t("")}});
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(run.status, kCycleStatus);
  EXPECT_EQ(cycle_report(host), (Strings{"10", "13:A", "14:B|,", "14:A|."}));
}

TEST_F(CycleSearchTest, SelfLink) {
  NetworkRun run = node_run({{t("A"), 1.0, t("B"), t("")}, {t("B"), 1.0, t("B"), t("")}});
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(run.status, kCycleStatus);
  EXPECT_EQ(cycle_report(host), (Strings{"10", "13:B", "14:B|."}));
}

TEST_F(CycleSearchTest, NumericIdsAreReportedAsNumbers) {
  NetworkRun run = node_run({{1.0, 1.0, 2.0, kNone}, {2.0, 1.0, 3.0, kNone}, {3.0, 1.0, 1.0, 4.0}}, true);
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(cycle_report(host), (Strings{"10", "11:1", "12:2|,", "12:3|,", "12:1|."}));
}

TEST_F(CycleSearchTest, CycleAfterAnAcyclicPart) {
  // the search takes the newest link first: A -> B -> C, finishes D on the way, and closes at B
  NetworkRun run =
      node_run({{t("A"), 1.0, t("D"), t("B")}, {t("B"), 1.0, t("C"), t("")}, {t("C"), 1.0, t("B"), t("D")}});
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(cycle_report(host), (Strings{"10", "13:B", "14:C|,", "14:B|."}));
}

// Cycles through the project tree: the structural pass meets them, expands the summaries and
// has the search report them (these tests take its place after the input).
NetworkRun tree_run(std::vector<std::vector<Cell>> rows) {
  NetworkRun run;
  run.columns = {{"ACT", false, 8}, {"DUR", true, 8}, {"S1", false, 8}, {"PAR", false, 8}};
  run.activity = "ACT";
  run.successors = {"S1"};
  run.project = "PAR";
  run.rows = std::move(rows);
  run.after_input = [](ProjectContext* c) {
    int32_t rc = network_expand_summaries(&c->reader);
    if (rc == EXIT_OK) rc = network_find_cycle(&c->reader);
    return rc != EXIT_OK ? rc : (c->reader.cycle_found ? EXIT_BAD_DATA : EXIT_OK);
  };
  return run;
}

// S's finish precedes Y, Y precedes C, and C, a child of S, must finish before S does.
TEST_F(CycleSearchTest, CycleThroughTheFinishOfASummary) {
  NetworkRun run = tree_run({{t("S"), 1.0, t("Y"), t("")}, {t("C"), 1.0, t(""), t("S")}, {t("Y"), 1.0, t("C"), t("")}});
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(cycle_report(host), (Strings{"10", "13:Y", "14:C|,", "27:S", "14:Y|."}));
}

// C, a child of S, precedes P, which precedes S: C would have to finish before its parent starts.
TEST_F(CycleSearchTest, ChildPrecedingItsParentsPredecessor) {
  NetworkRun run = tree_run({{t("S"), 1.0, t(""), t("")}, {t("C"), 1.0, t("P"), t("S")}, {t("P"), 1.0, t("S"), t("")}});
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(cycle_report(host), (Strings{"10", "13:S", "31:C", "14:P|,", "14:S|."}));
}

TEST_F(CycleSearchTest, ProjectTreeWithoutACycle) {
  NetworkRun run = tree_run({{t("S"), 1.0, t("Y"), t("")},
                             {t("C"), 1.0, t("D"), t("S")},
                             {t("D"), 1.0, t(""), t("S")},
                             {t("Y"), 1.0, t(""), t("")}});
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_OK);
  EXPECT_TRUE(cycle_report(host).empty());
}

// ---- generated networks ----

using Graph = std::map<int, std::vector<int>>;  // activity -> successors

// Kahn's algorithm: true when the graph on 0..n-1 can be ordered.
bool orderable(int n, const Graph& graph) {
  std::vector<int> indegree(static_cast<size_t>(n), 0);
  for (const auto& [from, successors] : graph) {
    for (int to : successors) ++indegree[static_cast<size_t>(to)];
  }
  std::vector<int> ready;
  for (int a = 0; a < n; ++a) {
    if (indegree[static_cast<size_t>(a)] == 0) ready.push_back(a);
  }
  int ordered = 0;
  while (!ready.empty()) {
    int a = ready.back();
    ready.pop_back();
    ++ordered;
    auto it = graph.find(a);
    if (it == graph.end()) continue;
    for (int to : it->second) {
      if (--indegree[static_cast<size_t>(to)] == 0) ready.push_back(to);
    }
  }
  return ordered == n;
}

std::string id(int a) { return "N" + std::to_string(a); }

// Rows of at most two successors each; an activity with more takes several rows.
std::vector<std::vector<Cell>> rows_of(int n, const Graph& graph, std::mt19937& random) {
  std::vector<std::vector<Cell>> rows;
  std::vector<int> order(static_cast<size_t>(n));
  for (int a = 0; a < n; ++a) order[static_cast<size_t>(a)] = a;
  std::shuffle(order.begin(), order.end(), random);
  for (int a : order) {
    auto it = graph.find(a);
    std::vector<int> successors = it == graph.end() ? std::vector<int>{} : it->second;
    size_t k = 0;
    do {
      Cell first = k < successors.size() ? t(id(successors[k])) : t("");
      Cell second = k + 1 < successors.size() ? t(id(successors[k + 1])) : t("");
      rows.push_back({t(id(a)), static_cast<double>(a % 4), first, second});
      k += 2;
    } while (k < successors.size());
  }
  return rows;
}

// A random DAG along a random order, plus (when asked) one link against that order.
Graph generated(int n, bool back_link, std::mt19937& random) {
  std::vector<int> rank(static_cast<size_t>(n));
  for (int a = 0; a < n; ++a) rank[static_cast<size_t>(a)] = a;
  std::shuffle(rank.begin(), rank.end(), random);
  std::bernoulli_distribution link(3.0 / n);
  Graph graph;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (link(random)) graph[rank[static_cast<size_t>(i)]].push_back(rank[static_cast<size_t>(j)]);
    }
  }
  if (back_link) {
    std::uniform_int_distribution<int> pick(0, n - 1);
    int from = pick(random);
    int to = pick(random);
    if (rank[static_cast<size_t>(from)] < rank[static_cast<size_t>(to)]) std::swap(from, to);
    graph[from].push_back(to);
  }
  return graph;
}

bool has_link(const Graph& graph, const std::string& from, const std::string& to) {
  for (const auto& [a, successors] : graph) {
    if (id(a) != from) continue;
    for (int s : successors) {
      if (id(s) == to) return true;
    }
  }
  return false;
}

// The members named by the cycle report: first, further ones, and the last, which repeats the
// first.
Strings members_of(const Strings& report) {
  Strings members;
  for (const std::string& line : report) {
    if (line.rfind("13:", 0) == 0 || line.rfind("14:", 0) == 0) members.push_back(line.substr(3, line.find('|') - 3));
  }
  return members;
}

TEST_F(CycleSearchTest, GeneratedNetworksAgreeWithATopologicalSort) {
  std::mt19937 random(20270301);
  int cyclic = 0;
  for (int round = 0; round < 80; ++round) {
    std::uniform_int_distribution<int> size(1, 40);
    int n = size(random);
    Graph graph = generated(n, round % 2 == 1, random);
    bool acyclic = orderable(n, graph);
    SCOPED_TRACE("round " + std::to_string(round) + (acyclic ? " acyclic" : " cyclic"));
    host.messages.clear();
    NetworkRun run = node_run(rows_of(n, graph, random));
    run.memory = round % 3 == 0 ? 9000 : kPlentyOfMemory;
    run_network(host, run);
    if (acyclic) {
      ASSERT_EQ(run.code, EXIT_OK);
      ASSERT_EQ(run.activities.size(), static_cast<size_t>(n));
      continue;
    }
    ++cyclic;
    ASSERT_EQ(run.code, EXIT_BAD_DATA);
    ASSERT_EQ(run.status, kCycleStatus);
    Strings members = members_of(cycle_report(host));
    ASSERT_GE(members.size(), 2u);
    EXPECT_EQ(members.front(), members.back());
    std::set<std::string> distinct(members.begin(), members.end() - 1);
    EXPECT_EQ(distinct.size(), members.size() - 1);  // a simple cycle
    for (size_t k = 0; k + 1 < members.size(); ++k) {
      EXPECT_TRUE(has_link(graph, members[k], members[k + 1])) << members[k] << " -> " << members[k + 1];
    }
  }
  EXPECT_GT(cyclic, 10);
}

}  // namespace
}  // namespace zep::test

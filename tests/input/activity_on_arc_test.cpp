// Activity-on-arc networks read whole through the fake host: links from the node structure,
// parallel arcs, activities named or not, nodes that disagree, missing nodes and cycles named
// by their nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "input/activity_record.h"
#include "tests/input/network_test.h"

namespace zep::test {
namespace {

// TAIL and HEAD nodes (numeric), DUR, and an ACTIVITY variable when `named`.
NetworkRun arc_run(std::vector<std::vector<Cell>> rows, bool named) {
  // ACT is always a column of the rows. Only a `named` run makes it the activity variable, so
  // unnamed runs still carry empty text cells there.
  NetworkRun run;
  run.columns = {{"TAIL", true, 8}, {"HEAD", true, 8}, {"DUR", true, 8}, {"ACT", false, 8}};
  run.tail = "TAIL";
  run.head = "HEAD";
  if (named) run.activity = "ACT";
  run.rows = std::move(rows);
  return run;
}

using ActivityOnArcTest = NetworkRunTest;

TEST_F(ActivityOnArcTest, LinksFollowTheNodes) {
  // An arc's successors are the arcs that leave its head node. A ends at 2, which B and C leave. C
  // ends at 4, which no arc leaves. D's only predecessor is B, which ends at 3.
  NetworkRun run = arc_run(
      {{1.0, 2.0, 3.0, t("A")}, {2.0, 3.0, 1.0, t("B")}, {2.0, 4.0, 2.0, t("C")}, {3.0, 4.0, 1.0, t("D")}}, true);
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.names(), (Strings{"A", "B", "C", "D"}));
  EXPECT_EQ(successor_names(run["A"]), (Strings{"B", "C"}));
  EXPECT_EQ(successor_names(run["B"]), Strings{"D"});
  EXPECT_TRUE(run["C"].successors.empty());
  EXPECT_EQ(run["D"].predecessors, Strings{"B"});
  EXPECT_EQ(run["A"].duration, 3.0);
  // Node 1 is the only start and node 4 the only end, so no start or end message is given.
  for (int32_t m : {4, 5, 6}) EXPECT_FALSE(host.has_message(573, m));
}

TEST_F(ActivityOnArcTest, ParallelArcsShareTheirLinks) {
  // A and B both run from 1 to 2, so each links to C, and C waits for two predecessors.
  NetworkRun run = arc_run({{1.0, 2.0, 1.0, t("A")}, {1.0, 2.0, 2.0, t("B")}, {2.0, 3.0, 1.0, t("C")}}, true);
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(successor_names(run["A"]), Strings{"C"});
  EXPECT_EQ(successor_names(run["B"]), Strings{"C"});
  EXPECT_EQ(run["C"].pending_predecessors, 2);
}

TEST_F(ActivityOnArcTest, WithoutActivityIdsEveryObservationIsAnActivity) {
  // Without ids, each observation becomes its own activity named tail-head, so the two 1-2 rows
  // stay separate.
  NetworkRun run = arc_run({{1.0, 2.0, 1.0, t("")}, {1.0, 2.0, 1.0, t("")}, {2.0, 3.0, 1.0, t("")}}, false);
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(run.names(), (Strings{"1-2", "1-2", "2-3"}));
  EXPECT_EQ(run.activities[2].pending_predecessors, 2);
}

TEST_F(ActivityOnArcTest, SecondObservationFillsInTheMissingNode) {
  // A's first row lacks its head and its second lacks its tail, so together they make A 1 to 2.
  // Row 4 gives A a different head, 5, which is reported and not used.
  NetworkRun run = arc_run(
      {{1.0, kNone, 1.0, t("A")}, {kNone, 2.0, 1.0, t("A")}, {2.0, 3.0, 1.0, t("B")}, {2.0, 5.0, 1.0, t("A")}}, true);
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(successor_names(run["A"]), Strings{"B"});
  EXPECT_EQ(messages_of(host, 573, 23), Strings{"4"});  // A already ends at node 2
}

TEST_F(ActivityOnArcTest, MissingNodeWithoutActivityIdsEndsTheRun) {
  // Without ids, nothing can fill in a missing node. Observation 2, which lacks its tail, and
  // observation 3, which lacks its head, get different messages, and the run ends with bad data.
  NetworkRun run = arc_run({{1.0, 2.0, 1.0, t("")}, {kNone, 3.0, 1.0, t("")}, {2.0, kNone, 1.0, t("")}}, false);
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(messages_of(host, 224, 36), Strings{"2"});
  EXPECT_EQ(messages_of(host, 224, 39), Strings{"3"});
}

TEST_F(ActivityOnArcTest, SeveralStartAndEndNodes) {
  // Nodes 1 and 3 both start the network and nodes 2 and 4 both end it, so the single combined
  // message is given.
  NetworkRun run = arc_run({{1.0, 2.0, 1.0, t("")}, {3.0, 4.0, 1.0, t("")}}, false);
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(messages_of(host, 573, 4), Strings{"start and end nodes"});
}

TEST_F(ActivityOnArcTest, CycleIsNamedByItsNodes) {
  // The arcs 1-2 and 2-1 close a cycle. Message 16 lists its arcs as tail|head, with "," between
  // them and "." after the last.
  NetworkRun run = arc_run({{1.0, 2.0, 1.0, t("")}, {2.0, 1.0, 1.0, t("")}}, false);
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(run.status, "STATUS=ERROR_EXIT REASON=CYCLE ");
  EXPECT_EQ(messages_of(host, 573, 15), Strings{"1|2"});
  EXPECT_EQ(messages_of(host, 573, 16), (Strings{"2|1|,", "1|2|."}));
}

TEST_F(ActivityOnArcTest, CycleOfNamedArcsIsNamedByTheActivities) {
  // With named arcs, messages 13 and 14 name the cycle by its activities instead of its nodes.
  NetworkRun run = arc_run({{1.0, 2.0, 1.0, t("A")}, {2.0, 1.0, 1.0, t("B")}}, true);
  run_network(host, run);
  EXPECT_EQ(run.code, EXIT_BAD_DATA);
  EXPECT_EQ(messages_of(host, 573, 13), Strings{"A"});
  EXPECT_EQ(messages_of(host, 573, 14), (Strings{"B|,", "A|."}));
}

}  // namespace
}  // namespace zep::test

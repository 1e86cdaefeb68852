// The project tree after input and after scheduling: the single root (found or added), WBS codes
// and their widths, levels, the ordering values in both directions with ties and missing times,
// and what happens when the work pool has no room or the sort fails.
#include "input/project_tree.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "engine/network_checks.h"
#include "host/runtime/services.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "tests/input/network_test.h"

namespace zep::test {
namespace {

// One activity of the finished tree, by name ("(root)" for an added root).
struct TreeNode {
  // WBS code copied from the record's WBS block, left empty when the block has no text (for
  // example when WBS codes were switched off).
  std::string code;  // WBS code ("" none)
  // Depth in the tree: the root is 0, its children 1, grandchildren 2, as the tests below expect.
  int32_t level;
  // Ordering values copied from the record; the tests sort activities by these numbers to recover
  // the visiting order in each direction.
  double es_asc;
  double es_desc;
  // Name of the parent activity, or empty for the root, whose parent index is 0.
  std::string parent;
};

// Snapshot of the finished tree plus the context-wide results, filled inside the run so it can be
// checked after the run's memory is released.
struct TreeOutcome {
  std::map<std::string, TreeNode> nodes;
  // Every activity name, including "(root)", in the order of activity indexes 1 to activity_count.
  Strings order;  // names in index order
  // Set when no single top-level activity existed and the tree set-up appended a root record.
  bool root_added = false;
  std::string root;
  int32_t activity_count = 0;
  int32_t activity_record_count = 0;
  int32_t wbs_code_length = 0;
  int32_t max_level = 0;
  // The wbscode and esorder switches as they stand after both finish passes; a failed allocation
  // turns them off.
  bool wbscode = false;
  bool esorder = false;
};

// Activities beyond those named in the input are the added root.
std::string name_of(const ProjectContext* c, const Strings& names, int32_t a) {
  // The names list is indexed directly by activity number; any index above names_added belongs to
  // the appended root. With rows A, B, C, names_added is 3, so index 4 gives "(root)".
  return a <= c->reader.names_added ? names[static_cast<size_t>(a)] : "(root)";
}

// Walks activities 1 to activity_count, reading each record and copying its code, level, ordering
// values and parent name into the outcome, then copies the root and the counters from the context.
void tree_collect(ProjectContext* c, TreeOutcome* out) {
  Strings names = network_names(c);
  for (int32_t a = 1; a <= c->activity_count; ++a) {
    const ActivityRecord r = *activity_at(c->activities, a, RECORD_READ);
    std::string code;
    // The code is taken by its stored length, not up to a terminator.
    if (r.wbs_block.text != nullptr) code.assign(r.wbs_block.text, static_cast<size_t>(r.wbs_block.length));
    std::string parent = r.tree_block.parent != 0 ? name_of(c, names, r.tree_block.parent) : "";
    out->nodes[name_of(c, names, a)] =
        TreeNode{code, r.tree_block.level, r.order_values.es_asc, r.order_values.es_desc, parent};
    out->order.push_back(name_of(c, names, a));
    // Each tree walk must leave the work links zero, so a later walk starts clean.
    EXPECT_EQ(r.tree_block.work_link, 0) << "walks leave the work links clear";
  }
  // The root is named through name_of, so an appended root shows as "(root)".
  out->root_added = c->read_layout.root_added != 0;
  out->root = name_of(c, names, c->tree_root);
  out->activity_count = c->activity_count;
  out->activity_record_count = c->activity_record_count;
  out->wbs_code_length = c->wbs_code_length;
  out->max_level = c->max_project_level;
  out->wbscode = c->wbscode != 0;
  out->esorder = c->esorder != 0;
}

// Rows of (activity, parent) in input order.
NetworkRun tree_input(const std::vector<std::pair<std::string, std::string>>& rows) {
  // Builds input with a text activity column, a numeric duration column and a text parent column,
  // each of width 8. Every row gets duration 1.0, and an empty parent makes a top-level activity.
  NetworkRun run;
  run.columns = {{"ACT", false, 8}, {"DUR", true, 8}, {"PAR", false, 8}};
  run.activity = "ACT";
  run.project = "PAR";
  for (const auto& [activity, parent] : rows) run.rows.push_back({t(activity), 1.0, t(parent)});
  return run;
}

void early_starts(ProjectContext* c, const std::map<int32_t, double>& starts) {
  // Writes early starts straight into the records; keys are activity indexes, numbered by input
  // row from 1.
  for (const auto& [a, es] : starts) activity_at(c->activities, a, RECORD_MODIFY)->early_start = es;
}

// Runs a test input through the network fixture and finishes the project tree inside the run's
// after-input step.
class ProjectTreeTest : public NetworkRunTest {
 protected:
  // Reads `run`, classifies, finishes the tree after input, then `between` (early starts and
  // options), finishes it after scheduling and collects it.
  TreeOutcome finish(NetworkRun run, const std::function<void(ProjectContext*)>& between = nullptr) {
    TreeOutcome out;
    // The step runs inside run_network, so `out` is filled before finish returns. The network is
    // classified before the first pass; `between` runs between the passes, so early starts and
    // switches it sets reach the after-scheduling pass.
    run.after_input = [&](ProjectContext* c) {
      network_classify_activities(c);
      project_tree_finish(c, true);
      if (between) between(c);
      project_tree_finish(c, false);
      tree_collect(c, &out);
      return EXIT_OK;
    };
    run_network(host, run);
    // The exit code stays at -1 until a run has completed.
    code = run.code;
    return out;
  }

  int32_t code = -1;
};

// Codes start at 0 for the root and number children from 0 in input order, joined by dots. The
// longest code, "0.0.0", gives the width of 5.
TEST_F(ProjectTreeTest, SingleTopLevelActivityIsTheRoot) {
  NetworkRun run = tree_input({{"P", ""}, {"A", "P"}, {"B", "P"}, {"C", "A"}});
  run.configure = [](ProjectContext* c) { c->wbscode = 1; };
  TreeOutcome tree = finish(run);
  ASSERT_EQ(code, EXIT_OK);
  EXPECT_FALSE(tree.root_added);
  EXPECT_EQ(tree.root, "P");
  EXPECT_EQ(tree.activity_count, 4);
  EXPECT_EQ(tree.nodes["P"].code, "0");
  EXPECT_EQ(tree.nodes["A"].code, "0.0");
  EXPECT_EQ(tree.nodes["B"].code, "0.1");
  EXPECT_EQ(tree.nodes["C"].code, "0.0.0");
  EXPECT_EQ(tree.wbs_code_length, 5);
  EXPECT_EQ(tree.nodes["C"].level, 2);
  EXPECT_EQ(tree.max_level, 2);
}

// The appended root takes index 4, after the three named activities, and counts as a record too.
TEST_F(ProjectTreeTest, SeveralTopLevelActivitiesGetAnAddedRoot) {
  NetworkRun run = tree_input({{"A", ""}, {"B", ""}, {"C", ""}});
  run.configure = [](ProjectContext* c) { c->wbscode = 1; };
  TreeOutcome tree = finish(run);
  ASSERT_EQ(code, EXIT_OK);
  EXPECT_TRUE(tree.root_added);
  EXPECT_EQ(tree.root, "(root)");
  EXPECT_EQ(tree.order, (Strings{"A", "B", "C", "(root)"}));  // the root comes last
  EXPECT_EQ(tree.activity_count, 4);
  EXPECT_EQ(tree.activity_record_count, 4);
  EXPECT_EQ(tree.nodes["(root)"].code, "0");
  EXPECT_EQ(tree.nodes["A"].code, "0.0");
  EXPECT_EQ(tree.nodes["B"].code, "0.1");
  EXPECT_EQ(tree.nodes["C"].code, "0.2");
  EXPECT_EQ(tree.nodes["A"].parent, "(root)");
  EXPECT_EQ(tree.nodes["(root)"].level, 0);
  EXPECT_EQ(tree.nodes["C"].level, 1);
}

// The appended root's children are the top-level A and B only; X under A does not count. The root
// is a summary with neither predecessors nor successors.
TEST_F(ProjectTreeTest, AddedRootSpansTheTopLevelAndIsASummary) {
  NetworkRun run = tree_input({{"A", ""}, {"X", "A"}, {"B", ""}});
  TreeOutcome tree;
  uint32_t root_flags = 0;
  int32_t root_children = 0;
  int32_t max_children = 0;
  run.after_input = [&](ProjectContext* c) {
    network_classify_activities(c);
    project_tree_finish(c, true);
    const ActivityRecord* root = activity_at(c->activities, c->tree_root, RECORD_READ);
    root_flags = root->flags;
    root_children = root->tree_block.child_count;
    max_children = c->tree_max_children;
    return EXIT_OK;
  };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(root_children, 2);
  EXPECT_EQ(max_children, 2);
  EXPECT_NE(root_flags & ACT_SUMMARY, 0u);
  EXPECT_EQ(root_flags & (ACT_NO_PREDECESSORS | ACT_NO_SUCCESSORS), ACT_NO_PREDECESSORS | ACT_NO_SUCCESSORS);
}

// Twelve siblings need two digits, so every sibling's number is zero-padded to two places, making
// the longest code "0.00", 4 characters wide.
TEST_F(ProjectTreeTest, TwelveChildrenGetTwoDigitNumbers) {
  std::vector<std::pair<std::string, std::string>> rows{{"P", ""}};
  for (int i = 0; i < 12; ++i) rows.push_back({"C" + std::to_string(i), "P"});
  NetworkRun run = tree_input(rows);
  run.configure = [](ProjectContext* c) { c->wbscode = 1; };
  TreeOutcome tree = finish(run);
  ASSERT_EQ(code, EXIT_OK);
  EXPECT_EQ(tree.nodes["C0"].code, "0.00");
  EXPECT_EQ(tree.nodes["C9"].code, "0.09");
  EXPECT_EQ(tree.nodes["C11"].code, "0.11");
  EXPECT_EQ(tree.wbs_code_length, 4);
}

// R is the root; Q (with children q1 to q4) and A, B, C are its children, read in that order so
// that A, B and C are activities 7, 8 and 9.
NetworkRun ordering_input() {
  // Indexes: R 1, Q 2, q1 to q4 3 to 6, A 7, B 8, C 9.
  return tree_input(
      {{"R", ""}, {"Q", "R"}, {"q1", "Q"}, {"q2", "Q"}, {"q3", "Q"}, {"q4", "Q"}, {"A", "R"}, {"B", "R"}, {"C", "R"}});
}

// Q and its children start at 10, A at 5, B and C tie at 3. The descending switch makes the
// scheduling pass fill the descending values as well.
void ordering_starts(ProjectContext* c) {
  c->esorder = 1;
  c->descending = 1;
  early_starts(c, {{1, 0}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 5}, {8, 3}, {9, 3}});
}

// Keyed by the ordering value, so iteration runs in ascending number. Equal values would overwrite
// one another, so this only works while each activity has its own number.
std::map<double, std::string> by_number(const TreeOutcome& tree, double TreeNode::*value) {
  std::map<double, std::string> order;
  for (const auto& [name, node] : tree.nodes) order[node.*value] = name;
  return order;
}

Strings visiting_order(const TreeOutcome& tree, double TreeNode::*value) {
  Strings names;
  for (const auto& [number, name] : by_number(tree, value)) names.push_back(name);
  return names;
}

// Siblings are visited by early start, and a whole subtree follows its parent, so Q's children
// come right after Q.
TEST_F(ProjectTreeTest, AscendingOrderVisitsEarlyStartsThenIndexes) {
  TreeOutcome tree = finish(ordering_input(), ordering_starts);
  ASSERT_EQ(code, EXIT_OK);
  EXPECT_EQ(tree.nodes["R"].es_asc, 0.0);
  // B and C start together at 3: the lower index first; A at 5; then Q and its children.
  EXPECT_EQ(visiting_order(tree, &TreeNode::es_asc), (Strings{"R", "B", "C", "A", "Q", "q1", "q2", "q3", "q4"}));
}

// Siblings run from the latest start down (Q at 10, A at 5), Q's children run in reverse index
// order, and the B and C tie is reversed too, giving C before B.
TEST_F(ProjectTreeTest, DescendingOrderReversesSiblingsAndTies) {
  TreeOutcome tree = finish(ordering_input(), ordering_starts);
  ASSERT_EQ(code, EXIT_OK);
  EXPECT_EQ(visiting_order(tree, &TreeNode::es_desc), (Strings{"R", "Q", "q4", "q3", "q2", "q1", "A", "C", "B"}));
}

// C at -2 comes before B at 7, and A, whose start is missing, is visited after every real time.
TEST_F(ProjectTreeTest, MissingEarlyStartSortsLast) {
  TreeOutcome tree = finish(tree_input({{"R", ""}, {"A", "R"}, {"B", "R"}, {"C", "R"}}), [](ProjectContext* c) {
    c->esorder = 1;
    early_starts(c, {{1, 0}, {2, MISSING_VALUE}, {3, 7}, {4, -2}});
  });
  ASSERT_EQ(code, EXIT_OK);
  EXPECT_EQ(visiting_order(tree, &TreeNode::es_asc), (Strings{"R", "C", "B", "A"}));
}

TEST_F(ProjectTreeTest, NoRoomForWbsCodesSwitchesThemOff) {
  // Allocations fail only while the first finish pass runs. The run still succeeds: messages 224
  // and 225 are reported and WBS codes are turned off.
  bool armed = false;  // only the allocations of the tree set-up fail
  host.hooks.host_pool_allocate = [&armed](MemoryPool* pool, int64_t size, uint32_t flags) -> void* {
    if (armed) return nullptr;
    return qor::svc::host_pool_allocate(pool, size, flags);
  };
  NetworkRun run = tree_input({{"A", ""}, {"B", "A"}});
  run.configure = [](ProjectContext* c) { c->wbscode = 1; };
  bool wbscode = true;
  run.after_input = [&](ProjectContext* c) {
    network_classify_activities(c);
    armed = true;
    project_tree_finish(c, true);
    armed = false;
    wbscode = c->wbscode != 0;
    return EXIT_OK;
  };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 225));
  EXPECT_FALSE(wbscode);
}

TEST_F(ProjectTreeTest, NoRoomForOrderingSwitchesItOff) {
  // Only the after-scheduling pass meets failed allocations. The run succeeds, message 224 is
  // reported and the ordering switch is cleared.
  bool armed = false;  // only the allocations after scheduling fail
  host.hooks.host_pool_allocate = [&armed](MemoryPool* pool, int64_t size, uint32_t flags) -> void* {
    if (armed) return nullptr;
    return qor::svc::host_pool_allocate(pool, size, flags);
  };
  TreeOutcome tree = finish(tree_input({{"R", ""}, {"A", "R"}, {"B", "R"}, {"C", "R"}}), [&armed](ProjectContext* c) {
    c->esorder = c->lsorder = c->descending = 1;
    armed = true;
  });
  ASSERT_EQ(code, EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 224));
  EXPECT_FALSE(tree.esorder);
}

TEST_F(ProjectTreeTest, FailedSortEndsTheRun) {
  // A sort that reports -1 is treated as an internal failure of the whole run.
  host.hooks.host_sort_array = [](void*, int32_t, int32_t, int32_t, int32_t, int32_t (*)(const void*, const void*)) {
    return -1;
  };
  finish(tree_input({{"R", ""}, {"A", "R"}}), [](ProjectContext* c) { c->esorder = 1; });
  EXPECT_EQ(code, EXIT_INTERNAL);
}

// Called on its own (as the interactive task list does), the ordering finds room for itself.
TEST_F(ProjectTreeTest, OrderingWithoutRoomTakesItFromTheProcedurePool) {
  std::vector<double> numbers;
  NetworkRun run = tree_input({{"R", ""}, {"A", "R"}, {"B", "R"}});
  run.after_input = [&](ProjectContext* c) {
    network_classify_activities(c);
    project_tree_finish(c, true);
    early_starts(c, {{1, 0}, {2, 4}, {3, 1}});
    // The key is read from early_start and the rank is written into ls_desc. Starts R 0, A 4, B 1
    // give R rank 0, B rank 1 and A rank 2, so the values for indexes 1 to 3 are 0, 2, 1.
    project_tree_order(c, offsetof(ActivityRecord, early_start), offsetof(ActivityRecord, order_values.ls_desc), true);
    for (int32_t a = 1; a <= 3; ++a) {
      numbers.push_back(activity_at(c->activities, a, RECORD_READ)->order_values.ls_desc);
    }
    return EXIT_OK;
  };
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(numbers, (std::vector<double>{0, 2, 1}));
}

// The time decides first and the index breaks ties; the result is -1, 0 or 1. DBL_MAX is compared
// as an ordinary number, larger than 1e300.
TEST(SortPairCompare, TimeThenIndex) {
  struct Case {
    SortPair a;
    SortPair b;
    int32_t expected;
  };
  const Case cases[] = {
      {{1.0, 9}, {2.0, 1}, -1}, {{2.0, 1}, {1.0, 9}, 1}, {{3.0, 8}, {3.0, 9}, -1},
      {{3.0, 9}, {3.0, 8}, 1},  {{3.0, 8}, {3.0, 8}, 0}, {{DBL_MAX, 1}, {1e300, 2}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(sort_pair_compare(&c.a, &c.b), c.expected);
}

}  // namespace
}  // namespace zep::test

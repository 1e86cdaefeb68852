// The two ways of the critical-path pass: over compact nodes (records in memory, no project tree,
// no requirement schedules) and over the records themselves. Each option set runs on one network
// with lags of every kind, milestones, a weekday calendar, started, fixed and aligned activities,
// once with a window that holds every record (the compact way) and once with a window of two
// records (the record way); the records must come out byte for byte the same.
#include "engine/pass_nodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/exit_codes.h"
#include "base/windowed_array.h"
#include "calendar/interval_code.h"
#include "engine/critical_path_pass.h"
#include "input/precedence_links.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "tests/calendar/test_calendar.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

constexpr int32_t kAllInMemory = 64;
constexpr int32_t kSpilling = 2;
constexpr double kMonday = 3.0;  // day 0 is a Friday

struct Options {
  const char* name;
  bool setfinishmilestone;
  bool progress;   // progress mode with TIMENOW inside the schedule, activity 2 started
  bool alignment;  // alignment bounds, activity 6 fixed
  bool showfloat;
  bool fixfinish;
  bool finish_bound;
};

class PassNodes : public NetworkTest {
 protected:
  void SetUp() override {
    step.context.calendar.interval_code = INTERVAL_DAY;
    step.context.finish_offset = 1.0;
  }

  // 12 activities: chains and fans with FS, SS, SF and FF lags (also negative ones), three
  // milestones, half of them on the weekday calendar.
  TestNetwork network() const {
    const CalendarDefinition* w = &weekdays->definition;
    TestNetwork n;
    const double durations[] = {3, 0, 5, 2, 0, 4, 1, 6, 0, 2, 3, 1};
    for (int i = 0; i < 12; ++i) n.activities.push_back({durations[i], i % 2 == 0 ? w : nullptr});
    n.links = {{1, 2},
               {1, 3, LAG_SS, 1.0, w},
               {2, 4},
               {3, 4, LAG_FF, 2.0},
               {3, 5},
               {4, 6},
               {5, 6, LAG_FS, -1.0, w},
               {4, 7, LAG_SF, 3.0},
               {6, 8},
               {7, 8},
               {8, 9},
               {6, 10, LAG_SS, 2.0},
               {9, 11},
               {10, 11, LAG_FF, 1.0, w},
               {11, 12},
               {5, 12}};
    return n;
  }

  // Both passes as a dated run has them, on `window`; returns the records.
  std::vector<ActivityRecord> schedule(const Options& o, int32_t window) {
    ProjectContext& c = step.context;
    zep::run_options_edit(c).setfinishmilestone = o.setfinishmilestone ? 1 : 0;
    zep::run_options_edit(c).showfloat = o.showfloat ? 1 : 0;
    zep::run_options_edit(c).fixfinish = o.fixfinish ? 1 : 0;
    c.finish_bound_set = o.finish_bound ? 1 : 0;
    c.finish_bound = kMonday + 20;
    c.timenow = kMonday + 6;
    c.progress_mode = 0;
    if (o.progress) use_progress_blocks(&c);
    c.aligndate_var_count = o.alignment ? 1 : 0;
    if (o.alignment) use_alignment_blocks(&c);
    int32_t code = run(
        network(),
        [&o](ProjectContext* context) {
          schedule_critical_path_pass(context, true);
          seed_time_pass(context, kMonday);
          if (o.progress) {
            ActivityRecord* a = activity_at(context->activities, 2, RECORD_MODIFY);
            a->flags |= ACT_STARTED;
            a->progress_block.actual_start = kMonday + 1;
          }
          if (o.alignment) {
            ActivityRecord* a = activity_at(context->activities, 6, RECORD_MODIFY);
            a->flags |= ACT_FIXED_ALIGNMENT;
            a->align_block.start_bound = kMonday + 9;
            a->align_block.finish_bound = kMonday + 13;
            a = activity_at(context->activities, 8, RECORD_MODIFY);
            a->align_block.start_bound = kMonday + 15;
          }
          schedule_critical_path_pass(context, false);
        },
        window);
    EXPECT_EQ(code, EXIT_OK);
    return records;
  }

  // The structural pass, `change` to the network, and the time-constrained pass, on `window`;
  // returns the records.
  std::vector<ActivityRecord> schedule_changed(const std::function<void(ProjectContext*)>& change, int32_t window) {
    int32_t code = run(
        network(),
        [&change](ProjectContext* context) {
          schedule_critical_path_pass(context, true);
          change(context);
          seed_time_pass(context, kMonday);
          schedule_critical_path_pass(context, false);
        },
        window);
    EXPECT_EQ(code, EXIT_OK);
    return records;
  }

  std::unique_ptr<TestCalendar> weekdays = monday_to_friday_days();
};

// A link from `from` to `to` made as the input makes one: first in the successor list, or last.
void link_between(ProjectContext* c, int32_t from, int32_t to, bool first) {
  c->reader.current_activity = from;
  c->reader.current_successor = to;
  ASSERT_EQ(first ? network_add_link(&c->reader) : network_append_link(&c->reader), EXIT_OK);
}

// Takes the first link off the successor list of `from` (the link stays in the array).
void unlink_first(ProjectContext* c, int32_t from) {
  ActivityRecord* a = activity_at(c->activities, from, RECORD_MODIFY);
  int32_t first = a->first_successor_link;
  const PrecedenceLink* link = link_at(c->links, first, RECORD_READ);
  int32_t successor = link->successor;
  int32_t next = link->next_successor_link;
  a = activity_at(c->activities, from, RECORD_MODIFY);
  a->first_successor_link = next;
  activity_at(c->activities, successor, RECORD_MODIFY)->pending_predecessors -= 1;
}

TEST_F(PassNodes, CompactAndRecordWaysGiveTheSameRecords) {
  const Options cases[] = {
      {"plain", false, false, false, false, false, false},
      {"finish milestones", true, false, false, false, false, false},
      {"progress", true, true, false, false, false, false},
      {"progress with SHOWFLOAT", false, true, false, true, false, false},
      {"alignment", false, false, true, false, false, false},
      {"FIXFINISH and finish bound", true, false, false, false, true, true},
  };
  for (const Options& o : cases) {
    SCOPED_TRACE(o.name);
    std::vector<ActivityRecord> compact = schedule(o, kAllInMemory);
    std::vector<ActivityRecord> spilled = schedule(o, kSpilling);
    ASSERT_EQ(compact.size(), 13u);
    ASSERT_EQ(spilled.size(), compact.size());
    for (size_t i = 1; i < compact.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "activity " << i);
      EXPECT_DOUBLE_EQ(compact[i].late_finish, spilled[i].late_finish);  // a readable first hint
      EXPECT_EQ(std::memcmp(&compact[i], &spilled[i], sizeof(ActivityRecord)), 0);
    }
  }
}

// Which runs the compact way serves: records in memory, no project tree, no requirement
// schedules or spanning requirements.
TEST_F(PassNodes, CompactWayOnlyWhereItHoldsEveryField) {
  struct Case {
    const char* name;
    int32_t window;
    int32_t project_vars;
    uint32_t flag_of_activity_2;
    bool compact;
  };
  const Case cases[] = {
      {"records in memory", kAllInMemory, 0, 0, true},
      {"spilled records", kSpilling, 0, 0, false},
      {"project tree", kAllInMemory, 1, 0, false},
      {"requirement schedules", kAllInMemory, 0, ACT_REQ_SCHEDULES, false},
      {"spanning requirements", kAllInMemory, 0, ACT_HAS_SPANNING, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bool compact = false;
    double duration_of_3 = 0.0;
    ASSERT_EQ(run(
                  network(),
                  [&](ProjectContext* c) {
                    c->project_var_count = k.project_vars;
                    activity_at(c->activities, 2, RECORD_MODIFY)->flags |= k.flag_of_activity_2;
                    PassNodeArray array = pass_nodes_gather(c);
                    compact = array.block != nullptr;
                    if (compact) {
                      duration_of_3 = array.nodes[3].duration;
                      pass_nodes_write_back(c, array, false);
                    }
                    c->project_var_count = 0;
                  },
                  k.window),
              EXIT_OK);
    EXPECT_EQ(compact, k.compact);
    if (compact) {
      EXPECT_DOUBLE_EQ(duration_of_3, 5.0);
    }
  }
}

// A run with resources that does not schedule them (no resource has a level) keeps records that
// end before the alignment block, and takes the compact way: the nodes must not read the next
// record's base block as alignment bounds (activity i + 1's durations lie where activity i's
// bounds would be).
TEST_F(PassNodes, RecordsWithoutTheAlignmentBlockGiveNodesWithoutBounds) {
  std::vector<double> bounds;
  ASSERT_EQ(run(network(),
                [&](ProjectContext* c) {
                  WindowedArray* whole = c->activities;
                  WindowedArray* cut = nullptr;
                  int64_t budget = int64_t{kAllInMemory} * ACT_TREE_BLOCK;
                  ASSERT_EQ(windowed_array_create(&cut, &budget, ACT_TREE_BLOCK), EXIT_OK);
                  for (int32_t i = 0; i <= c->activity_count; ++i) {
                    void* element = windowed_array_append(cut, WA_READ | WA_MODIFY);
                    ASSERT_NE(element, nullptr);
                    std::memcpy(element, activity_at(whole, i, RECORD_READ), ACT_TREE_BLOCK);
                  }
                  c->activities = cut;
                  PassNodeArray array = pass_nodes_gather(c);
                  if (array.block != nullptr) {
                    for (int32_t i = 1; i <= c->activity_count; ++i) {
                      bounds.push_back(array.nodes[i].align_block.start_bound);
                      bounds.push_back(array.nodes[i].align_block.finish_bound);
                    }
                    pass_nodes_write_back(c, array, false);
                  }
                  c->activities = whole;
                  EXPECT_EQ(windowed_array_destroy(&cut), EXIT_OK);
                }),
            EXIT_OK);
  ASSERT_EQ(bounds.size(), 24u);  // the compact way was taken
  for (double bound : bounds) EXPECT_EQ(bound, 0.0);
}

// A batch run's structural pass leaves its nodes for the time-constrained pass, which takes
// them; the interactive procedure, a spilled run and a time-constrained pass keep none.
TEST_F(PassNodes, StructuralPassKeepsItsNodesForTheNextPassOfABatchRun) {
  struct Case {
    const char* name;
    int32_t window;
    bool embedded;
    bool kept;
  };
  const Case cases[] = {
      {"batch", kAllInMemory, false, true},
      {"interactive", kAllInMemory, true, false},
      {"spilled records", kSpilling, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bool kept_after_structural = false;
    bool kept_after_constrained = true;
    ASSERT_EQ(run(
                  network(),
                  [&](ProjectContext* c) {
                    zep::run_options_edit(*c).embedded_mode = k.embedded ? 1 : 0;
                    schedule_critical_path_pass(c, true);
                    kept_after_structural = c->kept_pass_nodes != nullptr;
                    seed_time_pass(c, kMonday);
                    schedule_critical_path_pass(c, false);
                    kept_after_constrained = c->kept_pass_nodes != nullptr;
                    zep::run_options_edit(*c).embedded_mode = 0;
                  },
                  k.window),
              EXIT_OK);
    EXPECT_EQ(kept_after_structural, k.kept);
    EXPECT_FALSE(kept_after_constrained);
  }
}

TEST_F(PassNodes, KeptNodesAreReleasedOnRequest) {
  bool kept = false;
  ASSERT_EQ(run(network(),
                [&](ProjectContext* c) {
                  schedule_critical_path_pass(c, true);
                  kept = c->kept_pass_nodes != nullptr;
                  pass_nodes_release_kept(c);
                  EXPECT_EQ(c->kept_pass_nodes, nullptr);
                  pass_nodes_release_kept(c);  // nothing kept: nothing to do
                }),
            EXIT_OK);
  EXPECT_TRUE(kept);
}

// The kept nodes hold successor lists taken in the structural pass. When the lists change before
// the time-constrained pass (whether the head of a list moves or not), that pass must see the
// new ones: its records must be those of the record way, which reads the lists afresh.
TEST_F(PassNodes, ChangedSuccessorListsAreTakenAgain) {
  struct Case {
    const char* name;
    std::function<void(ProjectContext*)> change;
    bool later_start_of_10;  // the change delays activity 10 (so a stale list would show)
  };
  const Case cases[] = {
      {"nothing changed", [](ProjectContext*) {}, false},
      {"link put first in a list", [](ProjectContext* c) { link_between(c, 9, 10, true); }, true},
      {"link added at the end of a list", [](ProjectContext* c) { link_between(c, 8, 10, false); }, true},
      {"link taken off a list", [](ProjectContext* c) { unlink_first(c, 5); }, false},
  };
  const double unchanged_start_of_10 = schedule_changed([](ProjectContext*) {}, kAllInMemory).at(10).early_start;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<ActivityRecord> compact = schedule_changed(k.change, kAllInMemory);
    std::vector<ActivityRecord> spilled = schedule_changed(k.change, kSpilling);
    ASSERT_EQ(compact.size(), 13u);
    ASSERT_EQ(spilled.size(), compact.size());
    EXPECT_EQ(compact[10].early_start > unchanged_start_of_10, k.later_start_of_10);
    for (size_t i = 1; i < compact.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "activity " << i);
      EXPECT_DOUBLE_EQ(compact[i].early_start, spilled[i].early_start);  // a readable first hint
      EXPECT_EQ(std::memcmp(&compact[i], &spilled[i], sizeof(ActivityRecord)), 0);
    }
  }
}

}  // namespace
}  // namespace zep::test

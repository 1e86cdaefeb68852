// Putting the candidate list back in key order (rcs_reorder_candidates) against the list's walk
// (rcs_reorder_by_insertion), which takes out each candidate out of order and inserts it again
// from the head: on seeded random lists whose keys tie exactly, lie a tolerance or less apart,
// or just more, with continuations, with and without REORDER and a second rule, both must give
// the same list and the same earliest try. Milestone children that go behind every candidate
// are each appended once, in the order they are taken out, and the reorder ends.
#include "engine/candidate_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "base/exit_codes.h"
#include "base/windowed_array.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/resource_statement.h"
#include "input/run_options_edit.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

constexpr double kTol = 1e-5;

// How the keys of one random list are drawn: `values` distinct levels `step` apart (so that
// candidates share keys), each moved by up to `jitter` (so that some tie only within the
// tolerance).
struct KeyShape {
  const char* name;
  double step;
  double jitter;
};

struct Drawn {
  std::vector<double> first;
  std::vector<double> second;
  std::vector<bool> continues;
  std::vector<double> start;
  std::vector<int32_t> order;  // the list before the reorder, activities 1..n
};

Drawn draw(std::mt19937& random, int n, const KeyShape& shape) {
  std::uniform_int_distribution<int> level(0, 4), coin(0, 3);
  std::uniform_real_distribution<double> jitter(-shape.jitter, shape.jitter), start(0.0, 10.0);
  Drawn d;
  for (int i = 0; i < n; ++i) {
    d.first.push_back(level(random) * shape.step + (coin(random) == 0 ? jitter(random) : 0.0));
    d.second.push_back(level(random) * shape.step + (coin(random) == 0 ? jitter(random) : 0.0));
    d.continues.push_back(coin(random) == 0);
    d.start.push_back(start(random));
    d.order.push_back(i + 1);
  }
  std::shuffle(d.order.begin(), d.order.end(), random);
  return d;
}

struct Result {
  std::vector<int32_t> list;
  double earliest_candidate;
};

// Lays out `d` as the candidate list of `c`, reorders it with `reorder`, and reads the list back.
Result reordered(ProjectContext* c, const Drawn& d, bool reorder_option,
                 void (*reorder)(ProjectContext*, SchedulerState*)) {
  for (size_t i = 0; i < d.first.size(); ++i) {
    ActivityRecord* a = activity_get(c, static_cast<int32_t>(i + 1), RECORD_MODIFY);
    a->ressched_block.ls_key = d.first[i];
    a->ressched_block.lf_key = d.second[i];
    a->ressched_block.rcs_start = d.start[i];
    a->flags = d.continues[i] ? (a->flags | ACT_CONTINUATION) : (a->flags & ~ACT_CONTINUATION);
  }
  SchedulerState state{};
  state.tol = kTol;
  state.reorder = reorder_option ? 1 : 0;
  state.now = 20.0;
  state.earliest_candidate = DBL_MAX;
  for (size_t i = d.order.size(); i-- > 0;) {
    activity_get(c, d.order[i], RECORD_MODIFY)->ressched_block.list_link = state.candidates;
    state.candidates = d.order[i];
  }
  reorder(c, &state);
  Result r{{}, state.earliest_candidate};
  for (int32_t e = state.candidates; e != 0; e = activity_get(c, e, RECORD_READ)->ressched_block.list_link)
    r.list.push_back(e);
  return r;
}

const KeyShape kShapes[] = {
    {"exact ties a day apart", 1.0, 0.0},
    {"ties a day apart, some within the tolerance", 1.0, kTol},
    {"ties a day apart, some a hair more than the tolerance", 1.0, 1.5 * kTol},
    {"levels one tolerance apart", kTol, 0.0},
    {"levels half a tolerance apart", 0.5 * kTol, 0.0},
    {"levels just over a tolerance apart", 1.01 * kTol, 0.0},
};
constexpr int kCandidates = 24;
constexpr int kRounds = 40;

// Each shape, without a second rule and with LFT, without and with REORDER: kRounds random lists.
void compare_on_random_lists(ProjectContext* c) {
  std::mt19937 random(20261216);
  c->rule = RULE_LST;
  for (const KeyShape& shape : kShapes) {
    for (int32_t rule2 : {RULE_NONE, RULE_LFT}) {
      c->rule2 = rule2;
      for (bool reorder_option : {false, true}) {
        for (int round = 0; round < kRounds; ++round) {
          Drawn d = draw(random, kCandidates, shape);
          Result walk = reordered(c, d, reorder_option, rcs_reorder_by_insertion);
          Result sorted = reordered(c, d, reorder_option, rcs_reorder_candidates);
          SCOPED_TRACE(testing::Message()
                       << shape.name << ", rule2 " << rule2 << ", reorder " << reorder_option << ", round " << round);
          ASSERT_EQ(sorted.list, walk.list);
          ASSERT_EQ(sorted.earliest_candidate, walk.earliest_candidate);
        }
      }
    }
  }
}

class CandidateList : public NetworkTest {};

TEST_F(CandidateList, ReorderGivesTheWalksOrderOnRandomListsWithKeysNearTheTolerance) {
  TestNetwork network;
  network.activities.resize(kCandidates, TestActivity{1.0, nullptr});
  EXPECT_EQ(run(network, compare_on_random_lists), EXIT_OK);
}

// Ends the test program with a failure when the code it guards has not returned long after it
// should have: a walk that never ends would otherwise hang the test instead of failing it.
class HangGuard {
 public:
  explicit HangGuard(const char* what)
      : watcher_([this, what] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; })) {
            std::fprintf(stderr, "%s never ended\n", what);
            std::_Exit(EXIT_FAILURE);
          }
        }) {}
  ~HangGuard() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    watcher_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;
};

// The activities of the milestone cases: the summary, whose first requirement is on the one
// resource, its two milestone children, and three plain candidates.
enum MilestoneActivity : int32_t {
  kSummary = 1,
  kPlain,
  kFirstMilestone,
  kSecondMilestone,
  kEarly,  // goes before kPlain
  kLate,   // stays behind kPlain
};
struct KeyedActivity {
  double duration;
  double ls_key;
};
constexpr KeyedActivity kMilestoneNetwork[] = {{1.0, 0.0}, {1.0, 5.0}, {0.0, 1.0}, {0.0, 2.0}, {1.0, 0.0}, {1.0, 6.0}};

struct MilestoneCase {
  const char* name;
  uint32_t resource_flags;
  bool milestoneresource;
  std::vector<int32_t> before;  // the candidate list before the reorder
  std::vector<int32_t> after;
};

const MilestoneCase kMilestoneCases[] = {
    {"two on a replenishable resource behind a plain one",
     RES_REPLENISHABLE,
     false,
     {kPlain, kFirstMilestone, kSecondMilestone},
     {kPlain, kFirstMilestone, kSecondMilestone}},
    {"two the other way round",
     RES_REPLENISHABLE,
     false,
     {kPlain, kSecondMilestone, kFirstMilestone},
     {kPlain, kSecondMilestone, kFirstMilestone}},
    {"two on a replenishable resource with MILESTONERESOURCE",
     RES_REPLENISHABLE,
     true,
     {kPlain, kFirstMilestone, kSecondMilestone},
     {kPlain, kFirstMilestone, kSecondMilestone}},
    {"two around a plain one that goes first",
     RES_REPLENISHABLE,
     false,
     {kPlain, kFirstMilestone, kEarly, kSecondMilestone},
     {kEarly, kPlain, kFirstMilestone, kSecondMilestone}},
    {"two on a consumable resource without MILESTONERESOURCE",
     RES_CONSUMABLE,
     false,
     {kPlain, kSecondMilestone, kFirstMilestone},
     {kPlain, kSecondMilestone, kFirstMilestone}},
    {"one before a plain one that stays",
     RES_REPLENISHABLE,
     false,
     {kPlain, kFirstMilestone, kLate},
     {kPlain, kLate, kFirstMilestone}},
    {"two on a consumable resource with MILESTONERESOURCE keep to their keys",
     RES_CONSUMABLE,
     true,
     {kPlain, kSecondMilestone, kFirstMilestone},
     {kFirstMilestone, kSecondMilestone, kPlain}},
};

WindowedArray* records_of(int32_t element_size) {
  WindowedArray* array = nullptr;
  int64_t budget = 4LL * element_size;
  EXPECT_EQ(windowed_array_create(&array, &budget, element_size), 0);
  EXPECT_NE(windowed_array_append(array, WA_READ | WA_MODIFY), nullptr);  // element 0 is reserved
  return array;
}

// Gives the summary its one requirement, on a resource with `flags`.
void require_one_resource(ProjectContext* c, uint32_t flags) {
  c->resources = records_of(RESOURCE_RECORD_SIZE);
  static_cast<ResourceRecord*>(windowed_array_append(c->resources, WA_READ | WA_MODIFY))->flags = flags;
  c->requirements = records_of(REQUIREMENT_NODE_SIZE);
  auto* node = static_cast<RequirementNode*>(windowed_array_append(c->requirements, WA_READ | WA_MODIFY));
  *node = RequirementNode{1.0, 1, -1};
  activity_get(c, kSummary, RECORD_MODIFY)->ressched_block.requested = 1;
}

std::vector<int32_t> reorder_milestones(ProjectContext* c, const MilestoneCase& m,
                                        void (*reorder)(ProjectContext*, SchedulerState*)) {
  run_options_edit(*c).milestoneresource = m.milestoneresource ? 1 : 0;
  SchedulerState state{};
  state.tol = kTol;
  state.reorder = 1;
  state.earliest_candidate = DBL_MAX;
  for (size_t i = m.before.size(); i-- > 0;) {
    activity_get(c, m.before[i], RECORD_MODIFY)->ressched_block.list_link = state.candidates;
    state.candidates = m.before[i];
  }
  {
    HangGuard guard("the candidate list's reorder");
    reorder(c, &state);
  }
  std::vector<int32_t> list;
  for (int32_t e = state.candidates; e != 0; e = activity_get(c, e, RECORD_READ)->ressched_block.list_link)
    list.push_back(e);
  return list;
}

TEST_F(CandidateList, ReorderAppendsMilestoneChildrenThatGoLastOnceEach) {
  TestNetwork network;
  for (const KeyedActivity& a : kMilestoneNetwork) network.activities.push_back(TestActivity{a.duration});
  for (const MilestoneCase& m : kMilestoneCases) {
    for (auto reorder : {rcs_reorder_by_insertion, rcs_reorder_candidates}) {
      SCOPED_TRACE(testing::Message() << m.name << (reorder == rcs_reorder_by_insertion ? ", the walk" : ", sorted"));
      std::vector<int32_t> after;
      EXPECT_EQ(run(network,
                    [&](ProjectContext* c) {
                      c->rule = RULE_LST;
                      c->rule2 = RULE_NONE;
                      for (int32_t a = kSummary; a <= kLate; ++a)
                        activity_get(c, a, RECORD_MODIFY)->ressched_block.ls_key = kMilestoneNetwork[a - 1].ls_key;
                      tree_link(c, kFirstMilestone, kSummary);
                      tree_link(c, kSecondMilestone, kSummary);
                      require_one_resource(c, m.resource_flags);
                      after = reorder_milestones(c, m, reorder);
                    }),
                EXIT_OK);
      EXPECT_EQ(after, m.after);
    }
  }
}

}  // namespace
}  // namespace zep::test

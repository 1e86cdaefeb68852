// Putting the candidate list back in key order (rcs_reorder_candidates) against the list's walk
// (rcs_reorder_by_insertion), which takes out each candidate out of order and inserts it again
// from the head: on seeded random lists whose keys tie exactly, lie a tolerance or less apart,
// or just more, with continuations, with and without REORDER and a second rule, both must give
// the same list and the same earliest try.
#include "engine/candidate_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <random>
#include <vector>

#include "base/exit_codes.h"
#include "engine/scheduler_state.h"
#include "input/pass_records.h"
#include "input/resource_statement.h"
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

}  // namespace
}  // namespace zep::test

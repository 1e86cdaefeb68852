// The order check of a network: its answer against what the forward sweep of the structural pass
// does on the same network (every activity released, or stuck), and the records left alone, on
// resident and on spilled arrays.
#include "engine/network_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "input/record_access.h"
#include "tests/engine/network_fixture.h"

namespace zep::test {
namespace {

struct OrderCase {
  const char* name;
  TestNetwork network;
  uint32_t flags_of_2_set;      // given to activity 2 before the check
  uint32_t flags_of_2_cleared;  // taken from activity 2 before the check
  bool ordered;
};

std::vector<OrderCase> order_cases() {
  const TestNetwork diamond{{{2.0}, {5.0}, {3.0}, {1.0}}, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}};
  return {
      {"one activity", {{{1.0}}, {}}, 0, 0, true},
      {"diamond", diamond, 0, 0, true},
      {"links named in reverse order", {{{1.0}, {1.0}, {1.0}}, {{3, 2}, {2, 1}}}, 0, 0, true},
      {"a link given twice", {{{1.0}, {1.0}}, {{1, 2}, {1, 2}}}, 0, 0, true},
      {"more successors than a node holds",
       {{{1.0}, {1.0}, {1.0}, {1.0}, {1.0}, {1.0}, {1.0}, {1.0}},
        {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {2, 8}}},
       0,
       0,
       true},
      {"a cycle after the start", {{{1.0}, {1.0}, {1.0}, {1.0}}, {{1, 2}, {2, 3}, {3, 4}, {3, 2}}}, 0, 0, false},
      {"a cycle beside an ordered part", {{{1.0}, {1.0}, {1.0}, {1.0}}, {{1, 2}, {3, 4}, {4, 3}}}, 0, 0, false},
      {"an activity its own successor", {{{1.0}, {1.0}}, {{1, 2}, {2, 2}}}, 0, 0, false},
      {"an activity not eligible", diamond, 0, ACT_ELIGIBLE, false},
      {"a summary", diamond, ACT_SUMMARY, 0, false},
  };
}

class NetworkOrder : public NetworkTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NetworkOrder, AnswersAsTheSweepEndsAndLeavesTheRecords) {
  for (const OrderCase& k : order_cases()) {
    SCOPED_TRACE(k.name);
    bool ordered = !k.ordered;
    std::vector<ActivityRecord> before;
    ASSERT_EQ(run(
                  k.network,
                  [&](ProjectContext* c) {
                    if (c->activity_count >= 2) {
                      ActivityRecord* a = activity_at(c->activities, 2, RECORD_MODIFY);
                      a->flags = (a->flags | k.flags_of_2_set) & ~k.flags_of_2_cleared;
                    }
                    before = network_records(c);
                    ordered = network_known_ordered(c);
                  },
                  GetParam()),
              EXIT_OK);
    EXPECT_EQ(ordered, k.ordered);
    ASSERT_EQ(records.size(), before.size());
    for (size_t i = 1; i < records.size(); ++i) {
      EXPECT_EQ(std::memcmp(&records[i], &before[i], sizeof(ActivityRecord)), 0) << "activity " << i;
    }
  }
}

// Windows of one record (the arrays spill) and of the whole network.
INSTANTIATE_TEST_SUITE_P(Windows, NetworkOrder, ::testing::Values(1, 64));

}  // namespace
}  // namespace zep::test

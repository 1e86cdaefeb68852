// The order check of a network: its answer against what the forward sweep of the structural pass
// does on the same network (every activity released, or stuck), and the records left alone, on
// resident and on spilled arrays.
#include "engine/network_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "engine/network_checks.h"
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
      // links given in precedence order but for the last, which closes a cycle
      {"a cycle closed by the last link", {{{1.0}, {1.0}, {1.0}}, {{1, 2}, {2, 3}, {3, 1}}}, 0, 0, false},
      // no cycle, but a link given after its successor's own links
      {"links out of precedence order", {{{1.0}, {1.0}, {1.0}}, {{2, 3}, {1, 2}}}, 0, 0, true},
      {"an activity not eligible", diamond, 0, ACT_ELIGIBLE, false},
      {"a summary", diamond, ACT_SUMMARY, 0, false},
  };
}

class NetworkOrder : public NetworkTest, public ::testing::WithParamInterface<int32_t> {};

// The flags the case gives activity 2, where there is one.
void set_flags_of_2(ProjectContext* c, const OrderCase& k) {
  if (c->activity_count < 2) return;
  ActivityRecord* a = activity_at(c->activities, 2, RECORD_MODIFY);
  a->flags = (a->flags | k.flags_of_2_set) & ~k.flags_of_2_cleared;
}

TEST_P(NetworkOrder, AnswersAsTheSweepEndsAndLeavesTheRecords) {
  for (const OrderCase& k : order_cases()) {
    SCOPED_TRACE(k.name);
    bool ordered = !k.ordered;
    std::vector<ActivityRecord> before;
    ASSERT_EQ(run(
                  k.network,
                  [&](ProjectContext* c) {
                    set_flags_of_2(c, k);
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

// The classification takes the copies as it goes when the structural pass is only the check; the
// answer from those copies is the check's own, for every case above.
TEST_P(NetworkOrder, CopiesTakenByTheClassificationAnswerAsTheCheck) {
  for (const OrderCase& k : order_cases()) {
    SCOPED_TRACE(k.name);
    bool ordered = !k.ordered;
    ASSERT_EQ(run(
                  k.network,
                  [&](ProjectContext* c) {
                    set_flags_of_2(c, k);
                    OrderCopies copies;
                    ASSERT_TRUE(order_copies_reserve(&copies, c->activity_count));
                    network_classify_activities(c, &copies);
                    ordered = network_known_ordered(c, &copies);
                  },
                  GetParam()),
              EXIT_OK);
    EXPECT_EQ(ordered, k.ordered);
  }
}

// Copies that do not cover the network as it stands give no answer: never reserved, some
// activity not taken, or taken out of activity order.
TEST_P(NetworkOrder, CopiesOfPartOfTheNetworkDoNotAnswer) {
  const TestNetwork chain{{{1.0}, {1.0}, {1.0}}, {{1, 2}, {2, 3}}};
  struct Partial {
    const char* name;
    bool reserve;
    std::vector<int32_t> taken;
  };
  const std::vector<Partial> partials = {
      {"never reserved", false, {1, 2, 3}},
      {"the last activity not taken", true, {1, 2}},
      {"an activity skipped", true, {1, 3}},
      {"taken out of order", true, {2, 1, 3}},
  };
  for (const Partial& k : partials) {
    SCOPED_TRACE(k.name);
    bool ordered = true;
    ASSERT_EQ(run(
                  chain,
                  [&](ProjectContext* c) {
                    OrderCopies copies;
                    if (k.reserve) {
                      ASSERT_TRUE(order_copies_reserve(&copies, c->activity_count));
                    }
                    for (int32_t a : k.taken)
                      order_copies_take(&copies, a, *activity_at(c->activities, a, RECORD_READ));
                    ordered = network_known_ordered(c, &copies);
                  },
                  GetParam()),
              EXIT_OK);
    EXPECT_FALSE(ordered);
  }
}

// Windows of one record (the arrays spill) and of the whole network.
INSTANTIATE_TEST_SUITE_P(Windows, NetworkOrder, ::testing::Values(1, 64));

}  // namespace
}  // namespace zep::test

// Networks for the engine tests: activity and link arrays built straight from a description
// (no data set is read), inside a procedure step of the recording fake host, so that code which
// ends the run through zep_exit can be tested like code that returns.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "calendar/calendar_context.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "tests/calendar/module_step.h"
#include "tests/support/fake_host.h"

namespace zep::test {

struct TestActivity {
  double duration = 0.0;                         // interval units
  const CalendarDefinition* calendar = nullptr;  // null: plain arithmetic
};

struct TestLink {
  int32_t from = 0;                              // predecessor, 1-based
  int32_t to = 0;                                // successor, 1-based
  int32_t kind = 0;                              // 0 plain, else LAG_FS, LAG_SS, LAG_SF or LAG_FF
  double lag = 0.0;                              // interval units
  const CalendarDefinition* calendar = nullptr;  // lag calendar
};

struct TestNetwork {
  std::vector<TestActivity> activities;  // activity i is activities[i - 1]
  std::vector<TestLink> links;
};

// Builds the activity and link arrays of `context` for `network` (windows of `window` records,
// so that small windows make the arrays spill), sets the flags ACT_NO_PREDECESSORS and
// ACT_NO_SUCCESSORS, and points the network reader at the arrays.
void network_build(ProjectContext* context, const TestNetwork& network, int32_t window);

// Copies of activity records 0..activity_count.
std::vector<ActivityRecord> network_records(ProjectContext* context);

// Seeds as the date preparation leaves them without alignment: activities without predecessors
// start at `start`, the others are unbounded; late finishes are open.
void seed_time_pass(ProjectContext* context, double start);

// Names activities 1..activity_count by the numeric ids 10, 20, 30, ... for the messages that
// list them.
void name_activities(ProjectContext* context);

// Puts activity `child` first among the children of `parent`, as the input links them (newest
// child first), and flags both as the classification does (ACT_SUMMARY, ACT_HAS_PARENT).
void tree_link(ProjectContext* context, int32_t child, int32_t parent);

// Templates of the alignment and progress blocks as the input sets them up, so that new
// activities get them.
void use_alignment_blocks(ProjectContext* context);
void use_progress_blocks(ProjectContext* context);

// A test that runs module code on a network inside a step.
class NetworkTest : public ::testing::Test {
 protected:
  // Builds `network`, runs `body`, and keeps the records the body left in `records` (empty when
  // the body ended the run). Returns the completion code.
  int32_t run(const TestNetwork& network, const std::function<void(ProjectContext*)>& body, int32_t window = 64);

  // Runs the structural pass, the date preparation and the time-constrained pass on `network`
  // as the driver does, after `setup` has given the activities their input values.
  int32_t schedule(const TestNetwork& network, const std::function<void(ProjectContext*)>& setup);

  // Messages (224, number) recorded, in order.
  int count_messages(int32_t catalogue, int32_t number) const;

  ActivityRecord& at(int32_t index) { return records.at(static_cast<size_t>(index)); }

  // Checks activity i's early and late times after a pass, and that its independent bounds
  // follow them (ind_early_start is the early start, ind_late_finish the late finish).
  void expect_times(int32_t i, double es, double ef, double ls, double lf);

  qor::test::FakeHost host;
  ModuleStep step{host};
  std::vector<ActivityRecord> records;
};

}  // namespace zep::test

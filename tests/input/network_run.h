// A whole activity input for the tests: a table DATA=, the variable roles that the statements
// would bind, and a procedure entry that runs the work-storage set-up, network_read_input and
// network_finish_input as the driver does (work storage, network input, network checks), then snapshots the network and
// ends through zep_exit (a test may put its own step in the place of network_finish_input). Runs ending early (bad
// data, a cycle, a read error) leave only the completion code, the status and the messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/project_context.h"
#include "tests/input/table_data_set.h"
#include "tests/support/fake_host.h"

namespace zep::test {

inline constexpr int64_t kPlentyOfMemory = int64_t{1} << 30;

struct LinkView {
  std::string successor;
  int32_t lag_flags;
  double lag;
  int32_t lag_calendar_index;
  bool operator==(const LinkView&) const = default;
};

struct ActivityView {
  std::string name;
  double duration;
  double duration_given;
  uint32_t flags;
  int32_t calendar_index;
  int32_t pending_predecessors;
  int32_t successor_count;
  std::string parent;
  int32_t child_count;
  std::vector<LinkView> successors;       // in successor-list order
  std::vector<std::string> predecessors;  // in predecessor-list order
  bool operator==(const ActivityView&) const = default;
};

struct NetworkRun {
  // ---- the input ----
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
  std::string activity;                 // ACTIVITY variable ("" none)
  std::vector<std::string> successors;  // SUCCESSOR variables
  std::vector<std::string> lags;        // LAG variables
  std::string duration = "DUR";         // DURATION variable ("" none)
  std::string project;                  // PROJECT variable
  std::string tail, head;               // TAILNODE, HEADNODE (activity-on-arc form)
  std::string calid;                    // calendar-id variable
  int64_t memory = kPlentyOfMemory;     // what the host says is available and free
  int32_t read_error_at_row = 0;
  bool count_known = true;
  std::function<void(ProjectContext*)> configure;  // options beyond the variables
  // When set, runs after the input instead of network_finish_input; a nonzero result is the
  // code the run ends with, else the network is taken as the step left it.
  std::function<int32_t(ProjectContext*)> after_input;

  // ---- the outcome ----
  int32_t code = -1;
  std::string status;
  std::vector<ActivityView> activities;  // activity i at [i - 1]
  int32_t records_per_page = 0;          // of the name store that sized the pages, all its slots
  int32_t anchor_index = 0;
  uint8_t has_backward_lags = 0;
  uint8_t fractional_durations = 0;
  bool snapshot_taken = false;

  // The names of the activities, in index order.
  std::vector<std::string> names() const;
  const ActivityView& operator[](const std::string& name) const;
};

// Runs the input of `run` on `host` and fills its outcome.
void run_network(qor::test::FakeHost& host, NetworkRun& run);

// The names of activities 1..n as the name stores give them (index 0 is ""): ids, or
// "tail-head" for an activity-on-arc network without activity ids.
// REQUIRES: the input has been read and the name stores are still open.
std::vector<std::string> network_names(ProjectContext* context);

// Activities 1..n as the arrays hold them, named by `names`.
std::vector<ActivityView> network_activities(ProjectContext* context, const std::vector<std::string>& names);

// The names of an activity's successors, in list order.
std::vector<std::string> successor_names(const ActivityView& activity);

// The messages (catalogue, number) of `host`, in order, with their arguments joined by "|".
std::vector<std::string> messages_of(const qor::test::FakeHost& host, int32_t catalogue, int32_t number);

}  // namespace zep::test

// Naming activities in messages: every kind with its message and arguments, the message group
// of a pair, and the failures to reach a name.
#include "input/activity_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "input/project_context.h"
#include "tests/input/network_test.h"

namespace zep::test {
namespace {

// Results of the reports made after the input.
std::vector<int32_t> g_results;

// Activities "  A1" -> "  A2" -> ...; `reports` runs after the input and gives the code the
// run ends with.
NetworkRun reported_run(int activities, std::function<int32_t(NetworkReader*)> reports) {
  NetworkRun run;
  run.columns = {{"ACT", false, 8}, {"DUR", true, 8}, {"S1", false, 8}};
  run.activity = "ACT";
  run.successors = {"S1"};
  for (int i = 1; i <= activities; ++i) {
    run.rows.push_back({t("  A" + std::to_string(i)), 1.0, i < activities ? t("  A" + std::to_string(i + 1)) : t("")});
  }
  run.after_input = [reports](ProjectContext* c) { return reports(&c->reader); };
  return run;
}

class ActivityReportTest : public NetworkRunTest {
 protected:
  void SetUp() override { g_results.clear(); }
};

TEST_F(ActivityReportTest, EveryKindIssuesItsMessage) {
  NetworkRun run = reported_run(2, [](NetworkReader* r) {
    for (int32_t kind : std::initializer_list<int32_t>{REPORT_CYCLE_FIRST, REPORT_CYCLE_NEXT, REPORT_CYCLE_LAST,
                                                       REPORT_LISTED, REPORT_SUMMARY_FINISH, REPORT_CHILD, 0, 8}) {
      g_results.push_back(network_report_activity(r, 2, 0, kind));
    }
    g_results.push_back(network_report_activity(r, 1, 2, REPORT_PAIR));
    return EXIT_OK;
  });
  run_network(host, run);
  ASSERT_EQ(run.code, EXIT_OK);
  EXPECT_EQ(g_results, std::vector<int32_t>(9, EXIT_OK));
  std::vector<std::string> lines;
  for (const qor::test::RecordedMessage& m : host.messages) {
    if (m.catalogue != 573 || m.number < 10) continue;
    std::string line = std::to_string(m.number) + (m.grouped ? "g" : "");
    for (const std::string& a : m.args) line += ":" + a;
    lines.push_back(line);
  }
  // ids are left-justified: "  A2" is named "A2"
  EXPECT_EQ(lines, (Strings{"13:A2", "14:A2:,", "14:A2:.", "20:A2", "27:A2", "31:A2", "36g:A1", "37g:A2"}));
}

TEST_F(ActivityReportTest, ActivityWithoutNameRecord) {
  NetworkRun run = reported_run(2, [](NetworkReader* r) {
    g_results.push_back(network_report_activity(r, 3, 0, REPORT_LISTED));
    return g_results.back();
  });
  run_network(host, run);
  EXPECT_EQ(g_results, std::vector<int32_t>{EXIT_INTERNAL});
  EXPECT_TRUE(host.has_message(573, 8));
}

TEST_F(ActivityReportTest, NameStoreFileFailure) {
  NetworkRun run = reported_run(40, [](NetworkReader* r) {
    qor::test::FakeHost::current().hooks.host_util_read = [](QorUtilFile*, int64_t, void*, int64_t) { return -2; };
    g_results.push_back(network_report_activity(r, 1, 0, REPORT_LISTED));  // on a page in the spill file
    return g_results.back();
  });
  run.memory = 6000;
  run_network(host, run);
  EXPECT_EQ(g_results, std::vector<int32_t>{EXIT_IO});
  EXPECT_TRUE(host.has_message(573, 7));
}

}  // namespace
}  // namespace zep::test

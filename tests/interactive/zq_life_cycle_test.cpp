// Tests of the interactive procedure's whole run through its entry (the host's real parser and
// data library, a CSV project in a fresh WORK directory): the display decision, the output path
// and the macro variables the exit leaves.
#include "interactive/zq_life_cycle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/exit_codes.h"
#include "host/data/data_library_resolver.h"
#include "host/runtime/session.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"

namespace zq {
namespace {

class ZqEntryTest : public ::testing::Test {
 protected:
  ZqEntryTest() {
    qor::data::install_data_library_resolver();
    qor::runtime::session().work_directory = work_.path().string();
    std::ofstream(work_.path() / "acts.csv") << "ACT,SUCC,DUR\nA,B,3\nB,,2\n";
  }

  int32_t run(const std::string& options, const std::string& successor = "successor succ") {
    qor::runtime::StepSource step{"ZQ",
                                  {{"PROC ZQ data=acts out=sched " + options, 1, 1},
                                   {"activity act", 2, 1},
                                   {successor, 3, 1},
                                   {"duration dur", 4, 1}}};
    return host_.run(&zq_entry, step);
  }

  std::string written(const std::string& member) const {
    std::ifstream in(work_.path() / (member + ".csv"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  qor::test::FakeHost host_;
  qor::data::TempDirectory work_;
};

TEST_F(ZqEntryTest, WithoutADisplayTheScheduleIsWrittenAtOnce) {
  struct Case {
    const char* options;
    bool display_notice;  // 443/56: no display could be found
  };
  // The fake host has no window system, so a run that looks for a display finds none.
  const Case cases[] = {{"nodisplay", false}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    host_.messages.clear();
    EXPECT_EQ(run(c.options), zep::EXIT_OK);
    EXPECT_EQ(host_.has_message(443, 56), c.display_notice);
    EXPECT_EQ(written("sched"),
              "OBS_TYPE,ACTID,SUCCID,DUR,ACT,SUCC,LAG,ALGNDATE,ALGNTYPE,E_START,E_FINISH,L_START,L_FINISH,"
              "T_FLOAT,F_FLOAT\n"
              "SCHEDULE,1,,3,A,,,,,0,3,0,3,0,0\n"
              "SCHEDULE,2,,2,B,,,,,3,5,3,5,0,0\n"
              "LOGIC,1,2,3,A,B,,,,,,,,,\n");
    EXPECT_EQ(host_.macro("_QXZEP_"), "STATUS=SUCCESSFUL ");
    EXPECT_EQ(host_.macro("TIMENOW"), "");
  }
}

// The note on nonstandard precedences speaks of lags that the data gives links, as in a batch
// run: a project without lag variables does not get it. A saved project's LAG column counts.
TEST_F(ZqEntryTest, NonstandardPrecedencesAreNotedOnlyWithLagVariables) {
  struct Case {
    const char* data;
    const char* successor;
    bool noted;
  } cases[] = {{"ACT,SUCC,DUR\nA,B,3\nB,,2\n", "successor succ", false},
               {"ACT,SUCC,DUR,LAG\nA,B,3,SS\nB,,2,\n", "successor succ", true},
               {"ACT,SUCC,DUR,L\nA,B,3,SS\nB,,2,\n", "successor succ / lag=l", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    std::ofstream(work_.path() / "acts.csv") << c.data;
    host_.messages.clear();
    EXPECT_EQ(run("nodisplay", c.successor), zep::EXIT_OK);
    EXPECT_EQ(host_.has_message(224, 62), c.noted);
  }
}

// The parser session takes the first allocation; then come the main context, the registry and
// the prototypes and class records of the classes.
TEST_F(ZqEntryTest, NoMemoryBeforeTheProjectEndsTheStepWithoutOutput) {
  for (int successes = 1; successes <= 8; ++successes) {
    SCOPED_TRACE(successes);
    host_.allocations_before_failure = successes;
    EXPECT_EQ(run("nodisplay"), zep::EXIT_NO_MEMORY);
    EXPECT_FALSE(std::filesystem::exists(work_.path() / "sched.csv"));
    EXPECT_EQ(host_.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ");
  }
}

}  // namespace
}  // namespace zq

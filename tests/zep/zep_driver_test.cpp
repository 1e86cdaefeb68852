// The batch driver's first phases: the statements of a PROC ZEP step through the host's real
// parser (syntax errors, a missing DATA=), the honest end of a run whose statements bind, and a
// run that cannot have the memory it needs.
#include "zep/zep_driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "base/exit_codes.h"
#include "host/data/data_library_resolver.h"
#include "host/runtime/session.h"
#include "tests/host/data/temp_directory.h"
#include "tests/support/fake_host.h"
#include "tests/zep/bind_fixture.h"

namespace zep::test {
namespace {

using qor::runtime::StepSource;

TEST(ZepDriver, ASyntaxErrorEndsTheStepWithTheSyntaxCode) {
  qor::test::FakeHost host;
  StepSource step{"ZEP", {{"PROC ZEP", 1, 1}, {"LAG x", 2, 1}}};
  EXPECT_EQ(host.run(&zep_entry, step), EXIT_SYNTAX);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=SYNTAX_ERROR ");
}

TEST(ZepDriver, ActualOptionsWithoutTheSlashAreASyntaxError) {
  qor::test::FakeHost host;
  StepSource step{"ZEP", {{"PROC ZEP", 1, 1}, {"ACTUAL TIMENOW=5", 2, 1}}};
  EXPECT_EQ(host.run(&zep_entry, step), EXIT_SYNTAX);
}

TEST(ZepDriver, NoDataSetEndsWithBadDataAndMessage1) {
  qor::test::FakeHost host;
  EXPECT_EQ(host.run(&zep_entry), EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 1));
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=BADDATA_ERROR ");
}

// A run on a small network in a fresh WORK directory, its statements bound by the real parser.
class ZepDriverRun : public ::testing::Test {
 protected:
  ZepDriverRun() {
    qor::data::install_data_library_resolver();
    qor::runtime::session().work_directory = work_.path().string();
    std::ofstream(work_.path() / "acts.csv") << "ACT,SUCC,DUR\nA,B,2\nB,,3\n";
  }

  int32_t run() {
    return host.run(&zep_entry,
                    qor::test::step_source("ZEP", "data=acts", {"ACTIVITY act", "SUCCESSOR succ", "DURATION dur"}));
  }

  qor::data::TempDirectory work_;
  qor::test::FakeHost host;
};

// Memory the system refused (here while DATA= is read) used to leave the procedure as an
// exception: code 9999 and no status.
TEST_F(ZepDriverRun, MemoryTheSystemRefusesEndsWith1016AndTheStatus) {
  host.hooks.host_ds_read = [](QorDataSet*) -> int32_t { throw std::bad_alloc(); };
  EXPECT_EQ(run(), EXIT_NO_MEMORY);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ");
  EXPECT_TRUE(host.has_message(224, 341));
  EXPECT_TRUE(host.has_message(224, 340));
}

// Any other exception used to leave _QXZEP_ as an earlier step had set it.
TEST_F(ZepDriverRun, AnyOtherExceptionEndsWith9999AndTheStatus) {
  host.hooks.host_ds_read = [](QorDataSet*) -> int32_t { throw std::runtime_error("disk on fire"); };
  EXPECT_EQ(run(), EXIT_INTERNAL);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=ZEP_BUG ");
  EXPECT_TRUE(host.has_message(224, 343));
}

// A memory figure used up before the work arrays (as --memsize 1K leaves it) used to end the run
// with only the closing note.
TEST_F(ZepDriverRun, AMemoryFigureTooSmallIsAnError) {
  host.hooks.host_memory_available = [](MemoryPool*) -> int64_t { return 0; };
  EXPECT_EQ(run(), EXIT_NO_MEMORY);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=ERROR_EXIT REASON=MEMORY_ERROR ");
  ASSERT_TRUE(host.has_message(224, 340));
}

TEST_F(ZepDriverRun, ASmallNetworkRunsToTheEnd) {
  EXPECT_EQ(run(), EXIT_OK);
  EXPECT_EQ(host.macro("_QXZEP_"), "STATUS=SUCCESSFUL ");
  EXPECT_FALSE(host.has_message(224, 340));
}

}  // namespace
}  // namespace zep::test

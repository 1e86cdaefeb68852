// The batch driver's first phases: the statements of a PROC ZEP step through the host's real
// parser (syntax errors, a missing DATA=), and the honest end of a run whose statements bind.
#include "frame/zep_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/exit_codes.h"
#include "tests/frame/bind_fixture.h"
#include "tests/support/fake_host.h"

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

}  // namespace
}  // namespace zep::test

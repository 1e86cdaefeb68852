// Tests of the TIMENOW value that the interactive exit publishes: empty without progress or
// without a time-now, else the time-now as a literal of the run's time unit.
#include "interactive/core/zq_exit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/missing_value.h"
#include "input/project_context.h"
#include "tests/support/fake_host.h"
#include "zep/time_units.h"

namespace zq {
namespace {

TEST(TimenowMacroText, FollowsTheTimeUnit) {
  qor::test::FakeHost host;
  struct Case {
    const char* name;
    uint8_t progress_mode;
    int32_t time_unit_kind;
    double timenow;
    const char* expected;
  };
  const double jan_1_2021 = 22281;                         // days since the epoch
  const double jan_1_2021_0830 = 22281.0 * 86400 + 30600;  // seconds since the epoch
  const Case cases[] = {
      {"no progress", 0, zep::TIME_UNIT_DAYS, jan_1_2021, ""},
      {"no time-now", 1, zep::TIME_UNIT_DAYS, zep::MISSING_VALUE, ""},
      {"days", 1, zep::TIME_UNIT_DAYS, jan_1_2021, "'01JAN2021'D"},
      {"datetimes", 1, zep::TIME_UNIT_SECONDS, jan_1_2021_0830, "'01JAN2021:08:30:00'DT"},
      {"times of day", 1, zep::TIME_UNIT_TIMES, 30600, "'8:30:00'T"},
      {"plain units", 1, 0, 12, "12"},
  };
  auto context = std::make_unique<zep::ProjectContext>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context->progress_mode = c.progress_mode;
    context->time_unit_kind = c.time_unit_kind;
    context->timenow = c.timenow;
    std::string text = "stale";
    EXPECT_TRUE(timenow_macro_text(context.get(), &text));
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
}  // namespace zq

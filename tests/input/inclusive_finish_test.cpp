// Tests the inclusive finish written beside its start: work shorter than the finish offset in a
// run counted in seconds or times of day finishes at its start, never before it, while whole
// seconds of work, runs counted in days and missing values are written as before.
#include "input/inclusive_finish.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/missing_value.h"
#include "calendar/time_kinds.h"
#include "input/project_context.h"

namespace zep::test {
namespace {

TEST(FinishInclusiveAfter, NeverBeforeItsStart) {
  struct Case {
    const char* name;
    int32_t unit;
    double offset, start, exclusive, expected;
  };
  const Case cases[] = {
      {"0.36 s from a whole second", TIME_UNIT_SECONDS, 1, 100, 100.36, 100},
      {"0.36 s up to a whole second", TIME_UNIT_SECONDS, 1, 99.64, 100, 99.64},
      {"one whole second", TIME_UNIT_SECONDS, 1, 100, 101, 100},
      {"0.99 hours", TIME_UNIT_SECONDS, 1, 100, 3664, 3663},
      {"half an hour between seconds", TIME_UNIT_SECONDS, 1, 100.36, 1900.36, 1899.36},
      {"a ten-thousandth of a second", TIME_UNIT_SECONDS, 0.01, 10.99, 10.9901, 10.99},
      {"a quarter of a second", TIME_UNIT_SECONDS, 0.01, 5.5, 5.75, 5.74},
      {"0.36 s of a clock", TIME_UNIT_TIMES, 1, 36000, 36000.36, 36000},
      {"half a day ending at midnight", TIME_UNIT_DAYS, 1, 9.5, 10, 9},
      {"no start", TIME_UNIT_SECONDS, 1, MISSING_VALUE, 100.36, 99.36},
      {"no work between them", TIME_UNIT_SECONDS, 1, 100, 100, 99},
  };
  auto c = std::make_unique<ProjectContext>();
  c->tolerance = TIME_TOLERANCE;
  for (const Case& k : cases) {
    c->time_unit_kind = k.unit;
    c->finish_offset = k.offset;
    EXPECT_DOUBLE_EQ(finish_inclusive_after(c.get(), k.start, k.exclusive), k.expected) << k.name;
  }
  EXPECT_TRUE(is_missing(finish_inclusive_after(c.get(), 100, MISSING_VALUE)));
}

}  // namespace
}  // namespace zep::test

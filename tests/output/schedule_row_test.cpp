// Tests the alignment date the saved project writes when a run counted in days writes its dates as
// datetimes: read back as a datetime, each must give the bounds the day gave.
#include "output/schedule_row.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"
#include "input/project_context.h"

namespace zep::test {
namespace {

constexpr double kDay = 86400;

// A start date is the first second of its day; a finish date of a task that takes time is the
// midnight after its day, the instant by which a datetime target says the work ends (not the
// last second of the day, which read back would end the work a second earlier); a milestone
// finishes where it starts; a part-day finish is already the instant.
TEST(AlignDateInSeconds, TheInstantTheDateStandsFor) {
  struct Case {
    const char* name;
    int32_t type;
    double duration, date, expected;
  };
  const Case cases[] = {
      {"start", ALIGN_SGE, 2, 10, 10 * kDay},
      {"finish not after", ALIGN_FLE, 2, 10, 11 * kDay},
      {"finish on", ALIGN_FEQ, 2, 10, 11 * kDay},
      {"finish not before", ALIGN_FGE, 1, 10, 11 * kDay},
      {"fixed finish", ALIGN_MF, 1, 10, 11 * kDay},
      {"finish milestone", ALIGN_FLE, 0, 10, 10 * kDay},
      {"part-day finish", ALIGN_FEQ, 1.5, 10.5, 10.5 * kDay},
  };
  auto c = std::make_unique<ProjectContext>();
  c->calendar.interval_code = INTERVAL_DAY;
  c->time_unit_kind = TIME_UNIT_DAYS;
  c->finish_offset = 1;
  c->tolerance = TIME_TOLERANCE;
  for (const Case& k : cases) {
    ActivityRecord a{};
    a.align_block.align_type = k.type;
    a.effective_duration = k.duration;
    c->out_algndate = k.date;
    EXPECT_EQ(align_date_in_seconds(c.get(), a), k.expected) << k.name;
  }
  c->out_algndate = MISSING_VALUE;
  EXPECT_TRUE(is_missing(align_date_in_seconds(c.get(), ActivityRecord{})));
}

}  // namespace
}  // namespace zep::test

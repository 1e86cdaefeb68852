// Tests the alignment date the saved project writes when a run counted in days writes its dates as
// datetimes: read back as a datetime, each must give the bounds the day gave; and the finishes
// made inclusive in a row, never before their starts unless moved with them.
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

// In a run counted in seconds, 0.36 seconds of work finishes at its start in every pair of the row
// (early, late, independent, resource-constrained); a finish milestone, whose start moves with its
// finish, moves both by the offset.
TEST(RowFinishesInclusive, AFinishMovedAloneStaysAtItsStart) {
  auto c = std::make_unique<ProjectContext>();
  c->calendar.interval_code = INTERVAL_DTHOUR;
  c->time_unit_kind = TIME_UNIT_SECONDS;
  c->finish_offset = 1;
  c->tolerance = TIME_TOLERANCE;
  for (int32_t slot = kES; slot < kRowDateSlots; slot += 2) {
    *row_date(c.get(), slot) = 100;
    *row_date(c.get(), slot + 1) = 100.36;
  }
  uint32_t finishes = kCpmFinishes | slot_bit(kSF);
  row_finishes_inclusive(c.get(), finishes);
  for (int32_t slot = kEF; slot < kRowDateSlots; slot += 2) EXPECT_EQ(*row_date(c.get(), slot), 100) << slot;
  *row_date(c.get(), kES) = *row_date(c.get(), kEF) = 100;
  row_finishes_inclusive(c.get(), slot_bit(kES) | slot_bit(kEF));
  EXPECT_EQ(*row_date(c.get(), kES), 99);
  EXPECT_EQ(*row_date(c.get(), kEF), 99);
}

}  // namespace
}  // namespace zep::test

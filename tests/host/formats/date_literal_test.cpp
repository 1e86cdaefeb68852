// Tests date, time and datetime literals of program text.
#include "host/formats/date_literal.h"

#include <gtest/gtest.h>

#include <string>

#include "host/data/missing_value.h"
#include "host/formats/date_services.h"

namespace qor::formats {
namespace {

struct LiteralCase {
  const char* contents;
  const char* suffix;
  ReadStatus status;
  double expected;
};

// Dates count days from 01JAN1960 (day 0, so 31DEC1959 is -1), times count seconds from midnight,
// and datetimes count seconds from the same start: 08:30 is 8*3600 + 30*60 = 30600, and
// 01JAN2027:08:30 is jan1*86400 + 30600.
TEST(DateLiteral, Values) {
  const double jan1 = date_make(1, 1, 2027);
  const LiteralCase cases[] = {
      {"01JAN2027", "d", ReadStatus::kOk, jan1},
      {"01jan27", "D", ReadStatus::kOk, jan1},
      {"1JAN2027", "d", ReadStatus::kOk, jan1},
      {"01JAN1960", "d", ReadStatus::kOk, 0},
      {"31DEC1959", "d", ReadStatus::kOk, -1},
      {"08:30", "t", ReadStatus::kOk, 30600},
      {"8:30:15", "T", ReadStatus::kOk, 30615},
      {"01JAN2027:08:30", "dt", ReadStatus::kOk, jan1 * 86400 + 30600},
      {"01JAN2027:08:30:00", "DT", ReadStatus::kOk, jan1 * 86400 + 30600},
      {"", "d", ReadStatus::kInvalid, 0},
      {".", "d", ReadStatus::kInvalid, 0},
      {" ", "t", ReadStatus::kInvalid, 0},
      {"01JAN2027", "t", ReadStatus::kInvalid, 0},
      {"08:30", "dt", ReadStatus::kInvalid, 0},
      {"01JAN2027:08:30", "d", ReadStatus::kInvalid, 0},
      {"31FEB2027", "d", ReadStatus::kOutOfRange, 0},
      {"25:99", "t", ReadStatus::kOutOfRange, 0},
  };
  for (const LiteralCase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.contents + "'" + c.suffix);
    LiteralKind kind;
    ASSERT_TRUE(literal_kind_of_suffix(c.suffix, &kind));
    double value = 0;
    // The status must match exactly, and on any status but kOk the value must be a missing value
    // rather than the 0 it started as.
    ASSERT_EQ(read_time_literal(c.contents, kind, &value), c.status);
    if (c.status == ReadStatus::kOk) {
      EXPECT_EQ(value, c.expected);
    } else {
      EXPECT_TRUE(data::is_missing(value));
    }
  }
}

// Suffix case does not matter, so dT reads as a datetime; an empty, unknown or over-long suffix is
// refused.
TEST(DateLiteral, Suffixes) {
  LiteralKind kind;
  ASSERT_TRUE(literal_kind_of_suffix("dT", &kind));
  EXPECT_EQ(kind, LiteralKind::kDatetime);
  EXPECT_FALSE(literal_kind_of_suffix("x", &kind));
  EXPECT_FALSE(literal_kind_of_suffix("", &kind));
  EXPECT_FALSE(literal_kind_of_suffix("dtt", &kind));
}

}  // namespace
}  // namespace qor::formats

// Tests which format names the data library treats as dates, datetimes and times.
#include "host/data/format_family.h"

#include <gtest/gtest.h>

namespace qor::data {
namespace {

// Each row pairs a format name with the kind the lookup must give: "DATE" and "date" show that
// letter case is ignored, while "YYMMDDX" and "DATES" add a letter to a date name and still expect
// none, so whole names are matched, not prefixes.
TEST(FormatFamily, KindsOfNames) {
  struct Case {
    const char* name;
    TimeKind kind;
  };
  const Case cases[] = {
      {"DATE", TimeKind::date},       {"date", TimeKind::date},     {"MONYY", TimeKind::date},
      {"YYQ", TimeKind::date},        {"YYMMDD", TimeKind::date},   {"YYMMDDN", TimeKind::date},
      {"DDMMYYS", TimeKind::date},    {"WEEKDATE", TimeKind::date}, {"DATETIME", TimeKind::datetime},
      {"DTDATE", TimeKind::datetime}, {"TIME", TimeKind::time},     {"HHMM", TimeKind::time},
      {"BEST", TimeKind::none},       {"", TimeKind::none},         {"$", TimeKind::none},
      {"YYMMDDX", TimeKind::none},    {"DATES", TimeKind::none},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the name in any failure, since one test checks every row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(time_kind_of_format(c.name), c.kind);
  }
}

}  // namespace
}  // namespace qor::data

// Tests of the interval-code table.
#include "calendar/interval_code.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_host.h"

namespace zep {
namespace {

// Names are eight characters, padded with blanks. These cases expect lower case to be read
// ("weekday " gives 9), and expect leading blanks, plurals and unknown names to give -1.
TEST(IntervalCode, NamesAndCodes) {
  qor::test::FakeHost host;
  struct Case {
    const char* name;
    int32_t code;
  };
  const Case cases[] = {
      {"        ", 0},  {"SECOND  ", 1},  {"DAY     ", 4},  {"weekday ", 9},  {"WORKDAY ", 10},
      {"dtday   ", 14}, {"DTWRKDAY", 19}, {"DAYS    ", -1}, {"  DAY   ", -1}, {"FORTNITE", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(interval_code(c.name), c.code) << c.name;
}

TEST(IntervalCode, EveryNameReadsBackAsItsCode) {
  qor::test::FakeHost host;
  // Reading the name of each code from 0 up to INTERVAL_CODE_COUNT - 1 must give back that code.
  for (int32_t code = 0; code < INTERVAL_CODE_COUNT; ++code) EXPECT_EQ(interval_code(interval_name(code)), code);
  EXPECT_EQ(std::string(interval_name(25), 8), "        ");
}

}  // namespace
}  // namespace zep

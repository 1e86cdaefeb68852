// Tests of the lag texts held in place (saved_lag_text_held): over a table of lags of each kind,
// whole, fractional, missing, too large for plain digits, with and without a lag calendar, on
// projects whose calendars have character ids, numeric ids or none, each text equals the one
// the general path (saved_lag_text) gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "input/link_lags.h"
#include "input/record_access.h"
#include "interactive/core/saved_lag_text.h"
#include "tests/interactive/core/zq_step_fixture.h"

namespace zq {
namespace {

struct ProjectCase {
  const char* name;
  const char* calendars;  // CSV of the CALENDAR= data set, or "" for none
  const char* options;
};

class SavedLagTextTest : public test::ZqStep, public ::testing::WithParamInterface<ProjectCase> {};

constexpr int32_t kTypes[] = {zep::LAG_FS, zep::LAG_SS, zep::LAG_SF, zep::LAG_FF};

// Lags in duration units as the data give them (before INTPER= and the unit length).
const double kLags[] = {0.0,
                        1e-12,
                        1.0,
                        3.0,
                        -3.0,
                        2.5,
                        -12.75,
                        0.3333333,
                        1.000000001,
                        1e-9,
                        123456.125,
                        999999999999999.0,
                        -999999999999999.0,
                        1e15,
                        -1e15,
                        1e20,
                        zep::MISSING_VALUE};

// The lag of a link as it is kept: in working intervals.
zep::LagSpec lag_of(const zep::ProjectContext* c, double lag, int32_t calendar_index) {
  zep::LagSpec spec{};
  spec.lag = zep::is_missing(lag) ? lag : lag * c->options->intper * c->unit_length;
  spec.calendar_index = calendar_index;
  return spec;
}

void expect_same_texts(const zep::ProjectContext* c) {
  const SavedLagCalendars calendars = saved_lag_calendars(c);
  std::vector<int32_t> calendar_indexes{-1};
  for (int32_t i = 0; i < static_cast<int32_t>(calendars.ids.size()); ++i) calendar_indexes.push_back(i);
  calendar_indexes.push_back(static_cast<int32_t>(calendars.ids.size()));  // beyond the table: no calendar
  for (int32_t type : kTypes) {
    for (double lag : kLags) {
      for (int32_t index : calendar_indexes) {
        for (int32_t flags : {type | zep::LAG_PRESENT, type}) {
          SCOPED_TRACE(testing::Message() << "flags " << flags << " lag " << lag << " calendar " << index);
          zep::PrecedenceLink link{};
          link.lag_flags = flags;
          const zep::LagSpec spec = lag_of(c, lag, index);
          SavedLagText held = saved_lag_text_held(calendars, c, link, spec);
          EXPECT_EQ(std::string(held.text, static_cast<size_t>(held.length)), saved_lag_text(c, link, spec));
        }
      }
    }
  }
}

TEST_P(SavedLagTextTest, HeldTextsEqualTheGeneralOnes) {
  const ProjectCase& project = GetParam();
  write_data("acts", "ACT,SUCC,LAG,DUR\nA,B,SS_2.5,3\nB,,,1\n");
  std::string options = std::string("data=acts out=sched nodisplay ") + project.options;
  if (*project.calendars != '\0') {
    write_data("cals", project.calendars);
    options += " calendar=cals";
  }
  bool ran = false;
  int32_t code = run(options, {"activity act", "successor succ / lag=lag", "duration dur"}, [&](ProjectDocument* d) {
    expect_same_texts(d->context);
    ran = true;
  });
  ASSERT_EQ(code, zep::EXIT_OK);
  EXPECT_TRUE(ran);
}

// A fractional lag is written with the digits that read back to the lag itself, not merely to a
// value within the tolerance of time comparisons (0.33333 for 0.3333333333 moved every date
// after the link by a third of a second), as far as 16 columns hold them.
class SavedLagTextDigits : public test::ZqStep {};

TEST_F(SavedLagTextDigits, FractionalLagsReadBackToThemselves) {
  const double lags[] = {0.1, 2.5, 1.25, 0.3333333333, -0.3333333333, 1.0 / 3, 7.0 / 3, 1234567.123456, 0.000123};
  write_data("acts", "ACT,SUCC,LAG,DUR\nA,B,SS_2.5,3\nB,,,1\n");
  bool ran = false;
  int32_t code = run("data=acts out=sched nodisplay", {"activity act", "successor succ / lag=lag", "duration dur"},
                     [&](ProjectDocument* d) {
                       zep::PrecedenceLink link{};
                       link.lag_flags = zep::LAG_PRESENT | zep::LAG_SS;
                       for (double lag : lags) {
                         SCOPED_TRACE(testing::Message() << "lag " << lag);
                         std::string text = saved_lag_text(d->context, link, lag_of(d->context, lag, -1));
                         ASSERT_EQ(text.substr(0, 3), "SS_");
                         EXPECT_LE(text.size(), 3u + 16u);
                         EXPECT_NEAR(std::stod(text.substr(3)), lag, 1e-13 * std::max(1.0, std::fabs(lag))) << text;
                       }
                       ran = true;
                     });
  ASSERT_EQ(code, zep::EXIT_OK);
  EXPECT_TRUE(ran);
}

// A whole lag over a fractional INTPER= comes back from the division a unit in the last place
// off; it is written whole all the same: FS_3_0 (on the DEFAULT calendar), not FS_3.00_0.
TEST_F(SavedLagTextDigits, WholeLagsOverAFractionalPeriodAreWrittenWhole) {
  write_data("acts", "ACT,SUCC,LAG,DUR\nA,B,FS_3,10\nB,,,1\n");
  bool ran = false;
  int32_t code = run("data=acts out=sched nodisplay date='01MAR2027'd interval=weekday intper=0.1",
                     {"activity act", "successor succ / lag=lag", "duration dur"}, [&](ProjectDocument* d) {
                       const zep::PrecedenceLink* read = zep::link_at(d->context->links, 1, zep::RECORD_READ);
                       ASSERT_NE(read, nullptr);
                       EXPECT_EQ(saved_lag_text(d->context, *read, zep::link_lag(d->context, *read)), "FS_3_0");
                       ran = true;
                     });
  ASSERT_EQ(code, zep::EXIT_OK);
  EXPECT_TRUE(ran);
}

// A numeric calendar id is written with the digits that read back to it: 1.5 rounded to 2
// named another calendar, and the lag counted on it once the project was read back.
TEST_F(SavedLagTextDigits, NumericCalendarIdsKeepTheirDigits) {
  write_data("acts", "ACT,SUCC,LAG,DUR\nA,B,FS_1_1.5,3\nB,,,1\n");
  write_data("cals", "_CAL_,_SUN_,_SAT_\n1.5,workday,workday\n2,holiday,holiday\n-3,workday,workday\n");
  bool ran = false;
  int32_t code = run("data=acts out=sched nodisplay calendar=cals date='01MAR2027'd interval=day",
                     {"activity act", "successor succ / lag=lag", "duration dur"}, [&](ProjectDocument* d) {
                       const SavedLagCalendars calendars = saved_lag_calendars(d->context);
                       EXPECT_NE(std::find(calendars.ids.begin(), calendars.ids.end(), "1.50"), calendars.ids.end());
                       EXPECT_NE(std::find(calendars.ids.begin(), calendars.ids.end(), "2"), calendars.ids.end());
                       EXPECT_NE(std::find(calendars.ids.begin(), calendars.ids.end(), "-3"), calendars.ids.end());
                       const zep::PrecedenceLink* read = zep::link_at(d->context->links, 1, zep::RECORD_READ);
                       ASSERT_NE(read, nullptr);
                       EXPECT_EQ(saved_lag_text(d->context, *read, zep::link_lag(d->context, *read)), "FS_1_1.50");
                       ran = true;
                     });
  ASSERT_EQ(code, zep::EXIT_OK);
  EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(
    Projects, SavedLagTextTest,
    ::testing::Values(ProjectCase{"CalendarsByName",
                                  "_CAL_,_SUN_,_SAT_\nNIGHT,workday,workday\nOVERTIME,workday,workday\n",
                                  "date='01MAR2027'd interval=weekday"},
                      ProjectCase{"CalendarsByNumber", "_CAL_,_SUN_,_SAT_\n7,workday,workday\n12,workday,workday\n",
                                  "date='01MAR2027'd interval=weekday"},
                      ProjectCase{"WeekdaysWithoutCalendarData", "", "date='01MAR2027'd interval=weekday"},
                      ProjectCase{"PlainDays", "", ""},
                      ProjectCase{"ThreeWeekdaysPerUnit", "_CAL_,_SUN_,_SAT_\nNIGHT,workday,workday\n",
                                  "date='01MAR2027'd interval=weekday intper=3"},
                      ProjectCase{"HalfAPeriodPerUnit", "", "intper=0.5"}),
    [](const ::testing::TestParamInfo<ProjectCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zq

// Tests of the time units of a run: date kinds of formats, the set-up from the literals and the
// variables' formats, the reconciliation of the unit, and the finalisation after the input.
#include "zep/time_units.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/format_value_kind.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "calendar/interval_code.h"
#include "input/link_lags.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "tests/calendar/module_step.h"

namespace zep::test {
namespace {

// Seconds in a day: the factor that date values in days are multiplied by when a run counts in
// seconds.
constexpr double kDay = 86400.0;

// Fills the whole format name field with blanks before copying the name in, and keeps the real
// length in name_length alongside it.
QorVariableAttributes with_format(const std::string& name) {
  QorVariableAttributes a{};
  std::memset(a.format.name, ' ', sizeof a.format.name);
  std::memcpy(a.format.name, name.data(), name.size());
  a.format.name_length = static_cast<int32_t>(name.size());
  return a;
}

TEST(DateKindOfFormat, Table) {
  struct Case {
    const char* format;
    int32_t kind;
  };
  // Only a whole format name from this table gives a date kind. A name with a width digit such as
  // DATE9, or a shortened one such as DAT, gives VALUE_KIND_NONE, and so does the empty name.
  const Case cases[] = {
      {"YYQ", VALUE_KIND_DATE},      {"DATE", VALUE_KIND_DATE},         {"TIME", VALUE_KIND_TIME},
      {"HHMM", VALUE_KIND_TIME},     {"HOUR", VALUE_KIND_TIME},         {"MMSS", VALUE_KIND_TIME},
      {"NENGO", VALUE_KIND_DATE},    {"MONYY", VALUE_KIND_DATE},        {"MINGUO", VALUE_KIND_DATE},
      {"JULIAN", VALUE_KIND_DATE},   {"MMDDYY", VALUE_KIND_DATE},       {"DDMMYY", VALUE_KIND_DATE},
      {"YYMMDD", VALUE_KIND_DATE},   {"JULDATE", VALUE_KIND_DATE},      {"WEEKDATE", VALUE_KIND_DATE},
      {"WORDDATX", VALUE_KIND_DATE}, {"DATETIME", VALUE_KIND_DATETIME}, {"DEUDFDT", VALUE_KIND_DATETIME},
      {"FRADFDD", VALUE_KIND_DATE},  {"ENGDFMY", VALUE_KIND_DATE},      {"SVEDFWDX", VALUE_KIND_DATE},
      {"XXXDFDT", VALUE_KIND_NONE},  {"DEUDFWDY", VALUE_KIND_NONE},     {"BEST", VALUE_KIND_NONE},
      {"", VALUE_KIND_NONE},         {"DATE9", VALUE_KIND_NONE},        {"DAT", VALUE_KIND_NONE},
  };
  for (const Case& c : cases) {
    QorVariableAttributes a = with_format(c.format);
    EXPECT_EQ(date_kind_of_format(&a), c.kind) << c.format;
  }
}

// A context as the binding leaves it: INTPER=1, no DAYLENGTH= or DAYSTART=, INTERVAL= `code`.
void prepare(ProjectContext& c, int32_t code) {
  // With INTPER=1, and with DAYLENGTH= and DAYSTART= missing, each day rule starts from its
  // default unless a test sets it.
  zep::run_options_edit(c).intper = 1.0;
  c.interval_option_code = code;
  std::memcpy(c.interval_text, interval_name(code), 8);
  c.calendar.day_length = MISSING_VALUE;
  c.calendar.day_start = MISSING_VALUE;
}

// Setup, reconcile and finalise in the order a run needs them. The table tests pass this function
// to step.run as a plain function pointer.
void all_three(ProjectContext* c) {
  time_unit_setup(c);
  time_unit_reconcile(c);
  time_unit_finalise(c);
}

// A run on DATA= with the variables the test names, INTERVAL= given or not.
class TimeUnits : public ::testing::Test {
 protected:
  // Every fixture run starts with a blank INTERVAL= and DATA= on the fake data set with handle 1,
  // where variable() adds its variables.
  TimeUnits() : step(host), variables(host) {
    prepare(step.context, INTERVAL_BLANK);
    step.context.data_ds = FakeVariables::handle(1);
  }

  void interval(int32_t code) {
    step.context.interval_option_code = code;
    std::memcpy(step.context.interval_text, interval_name(code), 8);
  }
  // Sets DATE= the way binding leaves it: the value in the literal's own unit, its kind, and the
  // date_given flag in the run options.
  void date(double value, int32_t kind) {
    step.context.project_start = value;
    step.context.date_literal_kind = kind;
    zep::run_options_edit(step.context).date_given = 1;
  }
  void fbdate(double value, int32_t kind) {
    step.context.finish_before_date = value;
    step.context.fbdate_literal_kind = kind;
    zep::run_options_edit(step.context).fbdate_given = 1;
  }
  // A variable of DATA= with a display format, put in `list` (count 1).
  void variable(int32_t number, const char* name, const char* format, int32_t** list, int32_t* count) {
    variables.add(FakeVariables::handle(1), number, name, format);
    numbers.push_back(number);
    *list = &numbers.back();
    *count = 1;
  }
  int32_t setup() {
    // Runs setup alone, so the tests see the interval and day rules before reconcile changes the
    // unit of the dates.
    return step.run([](ProjectContext* c) { time_unit_setup(c); });
  }
  int32_t setup_and_reconcile() {
    return step.run([](ProjectContext* c) {
      time_unit_setup(c);
      time_unit_reconcile(c);
    });
  }
  // Keeps only catalogue 224 messages, in the order they were issued, so a test can check the
  // exact sequence of notes.
  std::vector<int32_t> messages_224() const {
    std::vector<int32_t> n;
    for (const auto& m : host.messages)
      if (m.catalogue == 224) n.push_back(m.number);
    return n;
  }
  // Returns the arguments of the first message with this number, or an empty list when there is
  // none.
  std::vector<std::string> args(int32_t number) const {
    for (const auto& m : host.messages)
      if (m.catalogue == 224 && m.number == number) return m.args;
    return {};
  }

  qor::test::FakeHost host;
  ModuleStep step;
  FakeVariables variables;
  std::deque<int32_t> numbers;
};

// A HOUR interval with a date literal becomes DTHOUR. Reconcile then counts in seconds, so DATE=10
// (days) becomes 10 × 86400 = 864000.
TEST_F(TimeUnits, HourWithADateLiteralBecomesDthour) {
  interval(INTERVAL_HOUR);
  date(10, VALUE_KIND_DATE);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(args(101), (std::vector<std::string>{"DATE=", "HOUR", "DTHOUR", "a date"}));
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_DTHOUR);
  EXPECT_EQ(step.result.interval_kind, VALUE_KIND_DATETIME);
  EXPECT_EQ(step.result.time_unit_kind, TIME_UNIT_SECONDS);
  EXPECT_EQ(step.result.project_start, 10 * kDay);
  EXPECT_EQ(step.result.calendar.interval_code, INTERVAL_DTHOUR);
}

// The warning called a datetime literal a date.
TEST_F(TimeUnits, HourWithADatetimeLiteralSaysItIsADatetime) {
  interval(INTERVAL_HOUR);
  date(10 * kDay + 3600, VALUE_KIND_DATETIME);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(args(101), (std::vector<std::string>{"DATE=", "HOUR", "DTHOUR", "a datetime"}));
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_DTHOUR);
}

// With no INTERVAL=, the literal's time of day, 8.5 × 3600 = 30600 s (08:30), becomes the day
// start. A full 86400-second day wraps back round, so its end is 30600 again.
TEST_F(TimeUnits, DatetimeLiteralWithoutIntervalGivesDtdayStartingAtItsTime) {
  date(10 * kDay + 8.5 * 3600, VALUE_KIND_DATETIME);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_DTDAY);
  EXPECT_EQ(std::string(step.result.interval_text, 8), "DTDAY   ");
  EXPECT_EQ(step.result.calendar.day_start, 8.5 * 3600);
  EXPECT_EQ(step.result.calendar.day_length, kDay);
  EXPECT_EQ(step.result.calendar.day_end, 8.5 * 3600);
  EXPECT_EQ(step.result.time_unit_kind, TIME_UNIT_SECONDS);
}

// A WORKDAY with no day options gets a length of 28800 s (8 h) and a start of 32400 s (9 h). The
// end is start plus length, 61200 s (17 h). Messages 25 and 27 report the defaults in hours.
TEST_F(TimeUnits, WorkdayDefaultsToEightHoursFromNine) {
  interval(INTERVAL_WORKDAY);
  date(10 * kDay, VALUE_KIND_DATETIME);
  ASSERT_EQ(setup(), EXIT_OK);
  EXPECT_EQ(step.result.calendar.day_length, 28800);
  EXPECT_EQ(step.result.calendar.day_start, 32400);
  EXPECT_EQ(step.result.calendar.day_end, 61200);
  EXPECT_EQ(messages_224(), (std::vector<int32_t>{21, 22, 25, 27}));
  EXPECT_EQ(args(25), std::vector<std::string>{"8"});
  EXPECT_EQ(args(27), std::vector<std::string>{"9"});
}

// DAYLENGTH= and DAYSTART= mean nothing under WEEK: message 100 names the option and the value it
// falls back to, a full day starting at 0.
TEST_F(TimeUnits, DayOptionsOutsideDayIntervals) {
  interval(INTERVAL_WEEK);
  date(10, VALUE_KIND_DATE);
  step.context.calendar.day_length = 7200;
  step.context.calendar.day_start = 3600;
  ASSERT_EQ(setup(), EXIT_OK);
  EXPECT_EQ(args(100), (std::vector<std::string>{"DAYLENGTH=", "86400"}));
  EXPECT_EQ(step.result.calendar.day_length, kDay);
  EXPECT_EQ(step.result.calendar.day_start, 0);
}

TEST(TimeUnitsTable, BadWorkDaysEndTheRun) {
  struct Case {
    double length, start;
    int32_t message;
  };
  // A length of zero or less gives message 13, a length over a day (90000 > 86400) gives 14, and a
  // start outside 0..86400 gives 103; each one ends the run with the bad-data code.
  const Case cases[] = {{0, MISSING_VALUE, 13},
                        {-3600, MISSING_VALUE, 13},
                        {90000, MISSING_VALUE, 14},
                        {3600, -1, 103},
                        {3600, 86401, 103}};
  for (const Case& k : cases) {
    qor::test::FakeHost host;
    ModuleStep step(host);
    prepare(step.context, INTERVAL_DAY);
    step.context.calendar.day_length = k.length;
    step.context.calendar.day_start = k.start;
    EXPECT_EQ(step.run([](ProjectContext* c) { time_unit_setup(c); }), EXIT_BAD_DATA) << k.message;
    EXPECT_TRUE(host.has_message(224, k.message)) << k.message;
  }
}

// A date and a time of day can't share one scale, so setup stops and issues message 178.
TEST_F(TimeUnits, DateAndTimeLiteralsTogetherEndTheRun) {
  date(10, VALUE_KIND_DATE);
  fbdate(3600, VALUE_KIND_TIME);
  EXPECT_EQ(setup(), EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 178));
}

// A date and a datetime can: the run becomes DTDAY and the date is moved to seconds, 10 → 864000.
TEST_F(TimeUnits, DateAndDatetimeLiteralsTogetherGiveDatetimes) {
  date(10, VALUE_KIND_DATE);
  fbdate(20 * kDay, VALUE_KIND_DATETIME);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_DTDAY);
  EXPECT_EQ(step.result.project_start, 10 * kDay);
  EXPECT_EQ(step.result.finish_before_date, 20 * kDay);
}

// A time-of-day literal can't be counted in days, so DAY becomes HOUR (message 102) and the run
// counts times.
TEST_F(TimeUnits, DayIntervalWithATimeLiteralBecomesHour) {
  interval(INTERVAL_DAY);
  date(3600, VALUE_KIND_TIME);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 102));
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_HOUR);
  EXPECT_EQ(step.result.time_unit_kind, TIME_UNIT_TIMES);
}

// Message 24 names the first DURATION variable; a run with WORK variables only has none, and
// reading its name read past the list.
TEST_F(TimeUnits, IntperWithoutADurationVariable) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  zep::run_options_edit(step.context).intper = 2;
  step.context.work_var_count = 1;
  ASSERT_EQ(setup(), EXIT_OK);
  // With INTPER=2 the expected messages leave out 24, the one that would name a DURATION variable.
  EXPECT_EQ(messages_224(), (std::vector<int32_t>{21, 23, 214}));
}

TEST_F(TimeUnits, IntperNamesTheDurationVariable) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  zep::run_options_edit(step.context).intper = 2;
  variable(3, "DUR", "", &step.context.duration_vars, &step.context.duration_var_count);
  ASSERT_EQ(setup(), EXIT_OK);
  EXPECT_EQ(args(23), (std::vector<std::string>{"2", "DAY"}));
  // INTPER=2 under DAY is reported with the interval name, and again with the name of the first
  // DURATION variable.
  EXPECT_EQ(args(24), (std::vector<std::string>{"DUR", "2"}));
}

// Even with no DATE= or INTERVAL=, a DATETIME format on the ACTUAL start variable gives DTDAY and
// a run in seconds.
TEST_F(TimeUnits, ActualStartFormatSettlesTheInterval) {
  variable(4, "ASTART", "DATETIME", &step.context.astart_vars, &step.context.astart_var_count);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_DTDAY);
  EXPECT_EQ(step.result.astart_kind, VALUE_KIND_DATETIME);
  EXPECT_EQ(step.result.time_unit_kind, TIME_UNIT_SECONDS);
}

TEST(TimeUnitsTable, KindClashesEndTheRun) {
  struct Case {
    const char* role;
    int32_t message;
  };
  // Each role gets a variable with the HHMM time format in a DAY run. The expected message is 84
  // for both ACTUAL variables, 88 for ALIGNDATE, 150 for the period and 245 for the START slot.
  const Case cases[] = {{"astart", 84}, {"afinish", 84}, {"align", 88}, {"period", 150}, {"start", 245}};
  for (const Case& k : cases) {
    qor::test::FakeHost host;
    ModuleStep step(host);
    FakeVariables vars(host);
    ProjectContext& c = step.context;
    prepare(c, INTERVAL_DAY);
    c.data_ds = FakeVariables::handle(1);
    c.resin_ds = FakeVariables::handle(2);
    int32_t number = 5;
    OptionSlot slot{};
    std::string role = k.role;
    if (role == "astart") {
      c.astart_vars = &number;
      c.astart_var_count = 1;
    }
    if (role == "afinish") {
      c.afinish_vars = &number;
      c.afinish_var_count = 1;
    }
    if (role == "align") {
      c.aligndate_vars = &number;
      c.aligndate_var_count = 1;
    }
    if (role == "period") {
      c.period_vars = &number;
      c.period_var_count = 1;
    }
    if (role == "start") {
      slot.present = 1;
      slot.value.n.count = 1;
      slot.list = &number;
      c.start_var = &slot;
    }
    // The period variable belongs to the data set with handle 2 (resin_ds); the others belong to
    // DATA=.
    vars.add(role == "period" ? c.resin_ds : c.data_ds, 5, "V", "HHMM");
    EXPECT_EQ(step.run([](ProjectContext* p) { time_unit_setup(p); }), EXIT_BAD_DATA) << k.role;
    EXPECT_TRUE(host.has_message(224, k.message)) << k.role;
  }
}

// When the variable attributes can't be read, setup ends with the I/O code and not the bad-data
// code.
TEST_F(TimeUnits, UnreadableAttributesEndWithIoError) {
  variable(4, "ASTART", "DATE", &step.context.astart_vars, &step.context.astart_var_count);
  variables.attributes_fail = true;
  EXPECT_EQ(setup(), EXIT_IO);
}

// Baseline start and finish in TIME format don't fit a DAY run. Messages 195 and 194 turn UPDATE=2
// into SET=2 and drop the baseline start list (count 0).
TEST_F(TimeUnits, BaselineOfTimesTurnsUpdateIntoSet) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  variable(6, "B_START", "TIME", &step.context.bstart_vars, &step.context.bstart_var_count);
  variable(7, "B_FINISH", "TIME", &step.context.bfinish_vars, &step.context.bfinish_var_count);
  step.context.baseline_update = 2;
  ASSERT_EQ(setup(), EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 195));
  EXPECT_TRUE(host.has_message(224, 194));
  EXPECT_EQ(step.result.baseline_set, 2);
  EXPECT_EQ(step.result.baseline_update, 0);
  EXPECT_EQ(step.result.bstart_var_count, 0);
}

// With a clashing baseline variable and no SET, the comparison is switched off (baseline_compare
// 0) after message 190.
TEST_F(TimeUnits, BaselineClashWithoutSetStopsTheComparison) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  variable(6, "B_START", "TIME", &step.context.bstart_vars, &step.context.bstart_var_count);
  step.context.baseline_compare = 1;
  ASSERT_EQ(setup(), EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 190));
  EXPECT_EQ(step.result.baseline_compare, 0);
}

TEST_F(TimeUnits, ComparisonNotes) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  variable(6, "B_START", "DATETIME", &step.context.bstart_vars, &step.context.bstart_var_count);
  // F_VAR has no format, and message 189 names it during the comparison.
  variables.add(FakeVariables::handle(1), 8, "F_VAR", "");
  step.context.baseline_compare = 1;
  ASSERT_EQ(setup(), EXIT_OK);
  EXPECT_EQ(args(189), std::vector<std::string>{"F_VAR"});
}

// A BEST format gives no date kind, so the interval stays blank (message 165) and the day keeps
// its full 86400 seconds.
TEST_F(TimeUnits, NoIntervalWithDatedVariablesOfUnknownKind) {
  variable(4, "ASTART", "BEST", &step.context.astart_vars, &step.context.astart_var_count);
  ASSERT_EQ(setup(), EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 165));
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_BLANK);
  EXPECT_EQ(step.result.calendar.day_length, kDay);
}

// Holiday units of kind 2 move this DAY run to seconds, so both dates are multiplied by 86400.
TEST_F(TimeUnits, ReconcileFollowsTheCalendarAndHolidayUnits) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  fbdate(12, VALUE_KIND_DATE);
  step.context.calendar.holiday_unit_kind = 2;
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(step.result.time_unit_kind, TIME_UNIT_SECONDS);
  EXPECT_EQ(step.result.project_start, 10 * kDay);
  EXPECT_EQ(step.result.finish_before_date, 13 * kDay);  // the end of day 12
}

// A WEEK run with a date literal stays in days, so DATE=10 is left unchanged.
TEST_F(TimeUnits, ReconcileKeepsADateRunInDays) {
  interval(INTERVAL_WEEK);
  date(10, VALUE_KIND_DATE);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(step.result.time_unit_kind, TIME_UNIT_DAYS);
  EXPECT_EQ(step.result.project_start, 10);
}

// A datetime literal moves a WEEK run to seconds, and its value is already in seconds, so it stays
// 867600.
TEST_F(TimeUnits, ReconcileTakesAWeekRunWithADatetimeToSeconds) {
  interval(INTERVAL_WEEK);
  date(10 * kDay + 3600, VALUE_KIND_DATETIME);
  ASSERT_EQ(setup_and_reconcile(), EXIT_OK);
  EXPECT_EQ(step.result.time_unit_kind, TIME_UNIT_SECONDS);
  EXPECT_EQ(step.result.project_start, 10 * kDay + 3600);
}

// ---- finalisation ----

class TimeUnitsFinal : public TimeUnits {
 protected:
  // Runs setup and reconcile, then the finalisation on activities with durations `durations`
  // and one lag; `inspect` sees the context with its arrays before the exit.
  int32_t finalise(std::vector<double> durations = {}, std::function<void(ProjectContext*)> inspect = nullptr) {
    durations_ = std::move(durations);
    inspect_ = std::move(inspect);
    // The lambda runs inside the step, so inspect_ reads the activity and link arrays before the
    // step's exit releases them.
    return step.run([this](ProjectContext* c) {
      time_unit_setup(c);
      time_unit_reconcile(c);
      make_network(c);
      time_unit_finalise(c);
      if (inspect_) inspect_(c);
    });
  }
  // Builds only when durations were given. Activities 1..n carry those durations, both as duration
  // and as effective_duration. Link 1 is flagged LAG_PRESENT with lag 2, and link 2 gets lag 5
  // without the flag.
  void make_network(ProjectContext* c) {
    if (durations_.empty()) return;
    int64_t budget = 1 << 16;
    ASSERT_EQ(windowed_array_create(&c->activities, &budget, sizeof(ActivityRecord)), EXIT_OK);
    windowed_array_append(c->activities, WA_READ | WA_MODIFY);  // record 0 is not an activity
    for (double d : durations_) {
      auto* a = static_cast<ActivityRecord*>(windowed_array_append(c->activities, WA_READ | WA_MODIFY));
      a->duration = a->effective_duration = d;
    }
    budget = 1 << 12;
    ASSERT_EQ(windowed_array_create(&c->links, &budget, sizeof(PrecedenceLink)), EXIT_OK);
    // As with activities, link record 0 is only a placeholder, so the real links are numbered from
    // 1.
    windowed_array_append(c->links, WA_READ | WA_MODIFY);
    auto* with_lag = static_cast<PrecedenceLink*>(windowed_array_append(c->links, WA_READ | WA_MODIFY));
    ASSERT_EQ(link_lags_create(c, budget / LINK_LAG_SIZE, 1), EXIT_OK);
    with_lag->lag_flags = LAG_PRESENT;
    ASSERT_EQ(link_set_lag(c, with_lag, LagSpec{2, nullptr, 0}), EXIT_OK);
    auto* without = static_cast<PrecedenceLink*>(windowed_array_append(c->links, WA_READ | WA_MODIFY));
    ASSERT_EQ(link_set_lag(c, without, LagSpec{5, nullptr, 0}), EXIT_OK);
    // Tells finalisation that some links carry lags to convert.
    c->lags_present = 1;
  }
  std::string format() const { return std::string(step.result.date_format_name, step.result.date_format_name_length); }
  std::string label() const { return std::string(step.result.unit_label, 8); }

  std::vector<double> durations_;
  std::function<void(ProjectContext*)> inspect_;
};

// Baseline dates of the other kind than the run's settled times are noted: the note follows
// the unit the run counts in, which fractional durations may move to seconds after the
// interval said days.
TEST_F(TimeUnitsFinal, BaselineKindsAreComparedWithTheSettledUnit) {
  struct Case {
    int32_t interval;
    const char* baseline_format;
    bool fractional;
    bool noted;
  } cases[] = {
      {INTERVAL_DAY, "DATETIME", false, true},  // datetimes in a run of days
      {INTERVAL_DAY, "DATETIME", true, false},  // the run counts seconds: datetimes fit
      {INTERVAL_WEEKDAY, "DATETIME", true, false}, {INTERVAL_WEEKDAY, "DATE", true, true},  // dates in a run of seconds
      {INTERVAL_DAY, "DATE", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.interval << " " << k.baseline_format << " " << k.fractional);
    host.messages.clear();
    prepare(step.context, INTERVAL_BLANK);
    interval(k.interval);
    date(10, VALUE_KIND_DATE);
    variable(6, "B_START", k.baseline_format, &step.context.bstart_vars, &step.context.bstart_var_count);
    step.context.baseline_compare = 1;
    step.context.fractional_durations = k.fractional ? 1 : 0;
    ASSERT_EQ(finalise({1.5}), EXIT_OK);
    EXPECT_EQ(host.has_message(224, 191), k.noted);
  }
}

TEST_F(TimeUnitsFinal, MonthWithFractionalDurationsCountsDays) {
  interval(INTERVAL_MONTH);
  date(10, VALUE_KIND_DATE);
  step.context.fractional_durations = 1;
  std::vector<double> seen;
  ASSERT_EQ(finalise({1.5, MISSING_VALUE},
                     [&seen](ProjectContext* c) {
                       for (int i = 1; i <= 2; ++i)
                         seen.push_back(activity_at(c->activities, i, RECORD_READ)->duration);
                       seen.push_back(link_lag(c, *link_at(c->links, 1, RECORD_READ)).lag);
                       seen.push_back(link_lag(c, *link_at(c->links, 2, RECORD_READ)).lag);
                     }),
            EXIT_OK);
  EXPECT_EQ(step.result.interval_option_code, INTERVAL_DAY);
  EXPECT_EQ(step.result.calendar.interval_code, INTERVAL_DAY);
  EXPECT_DOUBLE_EQ(step.result.unit_length, 365.0 / 12);
  EXPECT_DOUBLE_EQ(step.result.usage_unit_length, 365.0 / 12);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_DOUBLE_EQ(seen[0], 1.5 * 365.0 / 12);
  EXPECT_TRUE(is_missing(seen[1]));
  EXPECT_DOUBLE_EQ(seen[2], 2 * 365.0 / 12);  // a lag
  // Link 2 was never flagged LAG_PRESENT, so finalisation leaves its value of 5 in
  // months-as-given.
  EXPECT_EQ(seen[3], 5);                      // no lag on this link
}

TEST(TimeUnitsTable, FinaliseTable) {
  struct Case {
    int32_t interval;
    bool fractional;
    double day_length;  // MISSING: the default
    int32_t literal_kind;
    int32_t interval_after;
    int32_t unit_after;
    const char* format;
    int16_t width;
    const char* label;
    double unit_length;
    double interval_length;
  };
  // A missing day_length keeps the default, as in prepare.
  const double m = MISSING_VALUE;
  // unit_length is the size of one written unit in the counted unit. For example, fractional QTR
  // gives 365/4 = 91.25 days, fractional HOUR counted in MINUTE gives 60, and a WEEKDAY run with
  // DAYLENGTH=28800 becomes WORKDAY with interval_length 28800.
  const Case cases[] = {
      {INTERVAL_DAY, false, m, VALUE_KIND_DATE, INTERVAL_DAY, TIME_UNIT_DAYS, "DATE", 7, "DAY     ", 1, 1},
      {INTERVAL_DAY, true, m, VALUE_KIND_DATE, INTERVAL_DTDAY, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND", 1, kDay},
      {INTERVAL_WEEKDAY, false, 28800, VALUE_KIND_DATE, INTERVAL_WORKDAY, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND",
       1, 28800},
      {INTERVAL_WEEK, false, m, VALUE_KIND_DATE, INTERVAL_WEEK, TIME_UNIT_DAYS, "DATE", 7, "WEEK    ", 1, 7},
      // fractional weeks are counted in days, but what the rows write is still in weeks
      {INTERVAL_WEEK, true, m, VALUE_KIND_DATE, INTERVAL_DAY, TIME_UNIT_DAYS, "DATE", 7, "WEEK    ", 7, 1},
      {INTERVAL_WEEK, false, m, VALUE_KIND_DATETIME, INTERVAL_DTWEEK, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND", 1,
       7 * kDay},
      {INTERVAL_DTYEAR, false, m, VALUE_KIND_DATETIME, INTERVAL_DTYEAR, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND",
       1, 365 * kDay},
      // a run of week days stays in days: its durations are days of work
      {INTERVAL_WEEKDAY, false, m, VALUE_KIND_DATE, INTERVAL_WEEKDAY, TIME_UNIT_DAYS, "DATE", 7, "DAY     ", 1, 1},
      {INTERVAL_MONTH, false, m, VALUE_KIND_DATE, INTERVAL_MONTH, TIME_UNIT_DAYS, "MONYY", 5, "MONTH   ", 1,
       365.0 / 12},
      {INTERVAL_QTR, true, m, VALUE_KIND_DATE, INTERVAL_DAY, TIME_UNIT_DAYS, "DATE", 7, "QTR     ", 91.25, 1},
      {INTERVAL_YEAR, false, m, VALUE_KIND_DATE, INTERVAL_YEAR, TIME_UNIT_DAYS, "YYMMDD", 2, "YEAR    ", 1, 365},
      // times of day, with durations in the interval given
      {INTERVAL_HOUR, false, m, VALUE_KIND_TIME, INTERVAL_HOUR, TIME_UNIT_TIMES, "HHMM", 5, "HOUR    ", 1, 3600},
      {INTERVAL_HOUR, true, m, VALUE_KIND_TIME, INTERVAL_MINUTE, TIME_UNIT_TIMES, "TIME", 8, "HOUR    ", 60, 60},
      {INTERVAL_MINUTE, false, m, VALUE_KIND_TIME, INTERVAL_MINUTE, TIME_UNIT_TIMES, "HHMM", 5, "MINUTE  ", 1, 60},
      {INTERVAL_MINUTE, true, m, VALUE_KIND_TIME, INTERVAL_SECOND, TIME_UNIT_TIMES, "TIME", 8, "MINUTE  ", 60, 1},
      // a datetime literal makes HOUR a run of datetimes
      {INTERVAL_HOUR, false, m, VALUE_KIND_DATETIME, INTERVAL_DTHOUR, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND", 1,
       3600},
      {INTERVAL_SECOND, true, m, VALUE_KIND_TIME, INTERVAL_SECOND, TIME_UNIT_TIMES, "TIME", 11, "        ", 1, 1},
      {INTERVAL_DTSECOND, false, m, VALUE_KIND_DATETIME, INTERVAL_DTSECOND, TIME_UNIT_SECONDS, "DATETIME", 16,
       "DTSECOND", 1, 1},
      {INTERVAL_DTSECOND, true, m, VALUE_KIND_DATETIME, INTERVAL_DTSECOND, TIME_UNIT_SECONDS, "DATETIME", 19,
       "        ", 1, 1},
      {INTERVAL_DTHOUR, true, m, VALUE_KIND_DATETIME, INTERVAL_DTMINUTE, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND",
       60, 60},
      {INTERVAL_DTMINUTE, false, m, VALUE_KIND_DATETIME, INTERVAL_DTMINUTE, TIME_UNIT_SECONDS, "DATETIME", 16,
       "DTSECOND", 1, 60},
      {INTERVAL_DTWRKDAY, false, m, VALUE_KIND_DATETIME, INTERVAL_WORKDAY, TIME_UNIT_SECONDS, "DATETIME", 16,
       "DTSECOND", 1, 28800},
      {INTERVAL_DTMONTH, true, m, VALUE_KIND_DATETIME, INTERVAL_DTDAY, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND",
       365.0 / 12, kDay},
      {INTERVAL_DTDAY, false, 36000, VALUE_KIND_DATETIME, INTERVAL_DTDAY, TIME_UNIT_SECONDS, "DATETIME", 16, "DTSECOND",
       1, 36000},
      {INTERVAL_BLANK, false, m, VALUE_KIND_NONE, INTERVAL_BLANK, 0, "", 0, "        ", 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(interval_name(k.interval), 8) + (k.fractional ? " fractional" : ""));
    qor::test::FakeHost host;
    ModuleStep step(host);
    ProjectContext& c = step.context;
    prepare(c, k.interval);
    c.calendar.day_length = k.day_length;
    c.fractional_durations = k.fractional;
    // DATE= is given only for rows with a literal kind; the BLANK row runs with no date and ends
    // with no format and a unit kind of 0.
    if (k.literal_kind != VALUE_KIND_NONE) {
      zep::run_options_edit(c).date_given = 1;
      c.project_start = 10;
      c.date_literal_kind = k.literal_kind;
    }
    ASSERT_EQ(step.run(&all_three), EXIT_OK);
    const ProjectContext& r = step.result;
    EXPECT_EQ(r.interval_option_code, k.interval_after);
    EXPECT_EQ(r.calendar.interval_code, k.interval_after);
    EXPECT_EQ(r.time_unit_kind, k.unit_after);
    EXPECT_EQ(std::string(r.date_format_name, r.date_format_name_length), k.format);
    EXPECT_EQ(r.date_format_width, k.width);
    EXPECT_EQ(std::string(r.unit_label, 8), k.label);
    EXPECT_DOUBLE_EQ(r.unit_length, k.unit_length);
    EXPECT_DOUBLE_EQ(r.interval_length, k.interval_length);
  }
}

// A fractional DAY run moves to seconds: message 172 announces the switch and 173 names DTDAY. The
// finish-before date 20 becomes the end of that day, 21 × 86400.
TEST_F(TimeUnitsFinal, DayRunSwitchingToSecondsIsAnnounced) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  fbdate(20, VALUE_KIND_DATE);
  step.context.fractional_durations = 1;
  ASSERT_EQ(finalise(), EXIT_OK);
  ASSERT_TRUE(host.has_message(224, 172));
  EXPECT_EQ(args(173), std::vector<std::string>{"DTDAY"});
  EXPECT_EQ(step.result.project_start, 10 * kDay);  // converted once, not twice
  EXPECT_EQ(step.result.finish_before_date, 21 * kDay);
  EXPECT_EQ(step.result.astart_kind, VALUE_KIND_DATETIME);
}

TEST(TimeUnitsTable, StopdateFollowsTheUnitOrIsDropped) {
  struct Case {
    int32_t kind;
    double stopdate;
    bool kept;
  };
  // In a DTDAY run a date STOPDATE= of 12 becomes 12 × 86400 and a datetime stays 12. A time of
  // day is dropped with message 104, which leaves stopdate at DBL_MAX and clears stopdate_given.
  const Case cases[] = {
      {VALUE_KIND_DATE, 12 * kDay, true}, {VALUE_KIND_DATETIME, 12, true}, {VALUE_KIND_TIME, DBL_MAX, false}};
  for (const Case& k : cases) {
    qor::test::FakeHost host;
    ModuleStep step(host);
    prepare(step.context, INTERVAL_DTDAY);
    zep::run_options_edit(step.context).date_given = 1;
    step.context.project_start = 10 * kDay;
    step.context.date_literal_kind = VALUE_KIND_DATETIME;
    step.context.stopdate_given = 1;
    step.context.stopdate = 12;
    step.context.stopdate_literal_kind = k.kind;
    ASSERT_EQ(step.run(&all_three), EXIT_OK);
    EXPECT_EQ(step.result.stopdate, k.stopdate) << k.kind;
    EXPECT_EQ(step.result.stopdate_given, k.kept ? 1 : 0);
    EXPECT_EQ(host.has_message(224, 104), !k.kept);
  }
}

TEST(TimeUnitsTable, StepIntervalOfTheUsageOutput) {
  struct Case {
    int32_t step;
    double stepsize;
    int32_t code;
    int32_t message;
    double interval_length;
  };
  // In a DTDAY run, a DTHOUR step gives interval_length 86400/3600 = 24, and a DTWEEK step gives
  // 1/7 (the same with STEPSIZE=1.5). DAY and HOUR steps are of another kind, so they end the run
  // with message 143.
  const Case cases[] = {
      {INTERVAL_DTHOUR, 1, EXIT_OK, 147, kDay / 3600},
      {INTERVAL_DTWEEK, 1.5, EXIT_OK, 148, 1.0 / 7},
      {INTERVAL_DAY, 1, EXIT_BAD_DATA, 143, 0},
      {INTERVAL_HOUR, 1, EXIT_BAD_DATA, 143, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step);
    qor::test::FakeHost host;
    ModuleStep step(host);
    ProjectContext& c = step.context;
    prepare(c, INTERVAL_DTDAY);
    zep::run_options_edit(c).date_given = 1;
    c.project_start = 10 * kDay;
    c.date_literal_kind = VALUE_KIND_DATETIME;
    c.usage_output = 1;
    zep::run_options_edit(c).stepint_given = 1;
    c.stepint_code = k.step;
    std::memcpy(c.stepint_text, interval_name(k.step), 8);
    c.stepsize = k.stepsize;
    EXPECT_EQ(step.run(&all_three), k.code);
    EXPECT_TRUE(host.has_message(224, k.message));
    if (k.code == EXIT_OK) {
      EXPECT_DOUBLE_EQ(step.result.interval_length, k.interval_length);
    }
  }
}

// Without STEPINT=, part units of an hour or a minute leave the usage step the unit the planner
// named, which suits the run as it is; weeks and longer are stepped in the days they are counted
// in, and days of a run in seconds in DTDAY.
TEST(TimeUnitsTable, StepOfFractionalDurationsWithoutStepint) {
  struct Case {
    int32_t interval;
    int32_t literal_kind;
    int32_t step_after;
  };
  const Case cases[] = {
      {INTERVAL_HOUR, VALUE_KIND_TIME, INTERVAL_HOUR},
      {INTERVAL_MINUTE, VALUE_KIND_TIME, INTERVAL_MINUTE},
      {INTERVAL_DTHOUR, VALUE_KIND_DATETIME, INTERVAL_DTHOUR},
      {INTERVAL_DTMINUTE, VALUE_KIND_DATETIME, INTERVAL_DTMINUTE},
      {INTERVAL_DAY, VALUE_KIND_DATE, INTERVAL_DTDAY},
      {INTERVAL_WEEK, VALUE_KIND_DATE, INTERVAL_DAY},
      {INTERVAL_DTMONTH, VALUE_KIND_DATETIME, INTERVAL_DTDAY},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(interval_name(k.interval), 8));
    qor::test::FakeHost host;
    ModuleStep step(host);
    ProjectContext& c = step.context;
    prepare(c, k.interval);
    c.fractional_durations = 1;
    c.usage_output = 1;
    zep::run_options_edit(c).stepint_given = 0;
    zep::run_options_edit(c).date_given = 1;
    c.project_start = 10;
    c.date_literal_kind = k.literal_kind;
    ASSERT_EQ(step.run(&all_three), EXIT_OK);
    EXPECT_EQ(step.result.stepint_code, k.step_after);
    EXPECT_EQ(std::string(step.result.stepint_text, 8), std::string(interval_name(k.step_after), 8));
  }
}

// A fractional DAY run with usage output and no STEPINT= is stepped in DTDAY, reported by messages
// 142 and 147.
TEST_F(TimeUnitsFinal, StepFollowsTheIntervalWithoutStepint) {
  interval(INTERVAL_DAY);
  date(10, VALUE_KIND_DATE);
  step.context.usage_output = 1;
  zep::run_options_edit(step.context).stepint_given = 0;
  step.context.fractional_durations = 1;
  ASSERT_EQ(finalise(), EXIT_OK);
  EXPECT_EQ(step.result.stepint_code, INTERVAL_DTDAY);
  EXPECT_TRUE(host.has_message(224, 142));
  EXPECT_EQ(args(147), std::vector<std::string>{"DTDAY"});
}

}  // namespace
}  // namespace zep::test

// Tests of the alignment input and the date preparation: alignment type texts, the per-observation
// rules, the bounds of each type on a seven-day and a Monday-to-Friday calendar, DATE= with the
// anchor options, FBDATE= with negative float, START=/FINISH= and the project start.
#include "input/schedule_dates.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "base/value_kind.h"
#include "calendar/interval_code.h"
#include "input/record_access.h"
#include "input/run_options_edit.h"
#include "tests/calendar/test_calendar.h"
#include "tests/engine/network_fixture.h"
#include "tests/input/network_run.h"

namespace zep::test {
namespace {

constexpr double kDay = 86400.0;

using RecordedMessage = qor::test::RecordedMessage;

class ScheduleDates : public NetworkTest {
 protected:
  void SetUp() override {
    ProjectContext& c = step.context;
    c.calendar.interval_code = INTERVAL_DAY;
    c.finish_offset = 1.0;
    c.time_unit_kind = TIME_UNIT_DAYS;
  }

  void use_aligndate() {
    step.context.aligndate_var_count = 1;
    use_alignment_blocks(&step.context);
  }

  void use_start_finish() {
    step.context.start_finish_vars = 2;
    use_alignment_blocks(&step.context);
  }

  const RecordedMessage* last_message(int32_t number) const {
    const RecordedMessage* found = nullptr;
    for (const auto& m : host.messages)
      if (m.catalogue == 224 && m.number == number) found = &m;
    return found;
  }
};

void align(ProjectContext* c, int32_t i, double date, int32_t type) {
  ActivityRecord* a = activity_at(c->activities, i, RECORD_MODIFY);
  a->align_block.align_date = date;
  a->align_block.align_type = type;
}

void start_finish(ProjectContext* c, int32_t i, double start, double finish) {
  ActivityRecord* a = activity_at(c->activities, i, RECORD_MODIFY);
  a->align_block.start_bound = start;
  a->align_block.finish_bound = finish;
  a->duration_given = MISSING_VALUE;
}

TEST_F(ScheduleDates, AlignTypeTexts) {
  struct Case {
    const char* text;
    int32_t code;
  };
  const Case cases[] = {{"sle     ", ALIGN_SLE}, {"SGEX    ", ALIGN_SGE},    {"XYZ     ", ALIGN_INVALID},
                        {"        ", 0},         {"  feq   ", ALIGN_FEQ},    {"MS      ", ALIGN_MS},
                        {"mf      ", ALIGN_MF},  {"MSX     ", ALIGN_INVALID}};
  ASSERT_EQ(run({{}, {}},
                [&cases](ProjectContext*) {
                  for (const Case& k : cases) EXPECT_EQ(align_type_code(k.text), k.code) << k.text;
                }),
            EXIT_OK);
  EXPECT_EQ(std::string(align_type_text(ALIGN_MF), 3), "MF ");
  EXPECT_EQ(std::string(align_type_text(ALIGN_FLE), 3), "FLE");
  EXPECT_EQ(std::string(align_type_text(0), 3), "   ");
}

// ---- per-observation values ----

TEST_F(ScheduleDates, ObservationAlignmentRules) {
  use_aligndate();
  step.context.aligntype_var_count = 1;
  ASSERT_EQ(run({{{1.0}, {1.0}}, {}},
                [](ProjectContext* c) {
                  auto read = [c](int32_t i, double date, const char* type, int32_t observation) {
                    c->out_algndate = date;
                    std::memcpy(c->out_algntype, type, 8);
                    activity_read_alignment(c, activity_at(c->activities, i, RECORD_MODIFY), observation);
                  };
                  c->read_layout.all_obs_aligned = 1;
                  read(1, 20.0, "XYZ     ", 1);           // unknown type: 47 and SGE
                  read(1, 21.0, "SGE     ", 2);           // a different date: 45, the first stays
                  read(2, MISSING_VALUE, "FEQ     ", 3);  // a type without a date: 48
                  read(2, 30.0, "        ", 4);           // a date without a type: 46 and SGE
                }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).align_block.align_date, 20.0);
  EXPECT_EQ(at(1).align_block.align_type, ALIGN_SGE);
  EXPECT_EQ(at(2).align_block.align_type, ALIGN_SGE);
  EXPECT_DOUBLE_EQ(at(2).align_block.align_date, 30.0);
  ASSERT_NE(last_message(47), nullptr);
  EXPECT_EQ(last_message(47)->args, std::vector<std::string>{"1"});
  ASSERT_NE(last_message(45), nullptr);
  EXPECT_EQ(last_message(45)->args, (std::vector<std::string>{"2", "align date/type"}));
  EXPECT_EQ(last_message(48)->args, std::vector<std::string>{"3"});
  EXPECT_EQ(last_message(46)->args, std::vector<std::string>{"4"});
  EXPECT_EQ(step.result.read_layout.all_obs_aligned, 0);
  EXPECT_EQ(step.result.read_layout.obs_warning_seen, 1);
}

TEST_F(ScheduleDates, SuppressedWarningsStillMarkTheRun) {
  use_start_finish();
  zep::run_options_edit(step.context).suppressobswarn = 1;
  ASSERT_EQ(run({{{1.0}}, {}},
                [](ProjectContext* c) {
                  ActivityRecord* a = activity_at(c->activities, 1, RECORD_MODIFY);
                  c->obs_start_bound = 10.0;
                  c->obs_finish_bound = MISSING_VALUE;
                  activity_read_alignment(c, a, 1);
                  c->obs_start_bound = 11.0;
                  activity_read_alignment(c, a, 2);
                }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).align_block.start_bound, 10.0);
  EXPECT_DOUBLE_EQ(at(1).align_block.finish_bound, DBL_MAX);
  EXPECT_FALSE(host.has_message(224, 45));
  EXPECT_EQ(step.result.read_layout.obs_warning_seen, 1);
}

TEST_F(ScheduleDates, ObservationProgressRules) {
  use_progress_blocks(&step.context);
  zep::run_options_edit(step.context).suppressobswarn = 1;
  ASSERT_EQ(run({{{1.0}, {1.0}, {1.0}}, {}},
                [](ProjectContext* c) {
                  auto read = [c](int32_t i, ObsProgressValues v, int32_t observation) {
                    c->obs_progress_values = v;
                    activity_read_progress(c, activity_at(c->activities, i, RECORD_MODIFY), observation);
                  };
                  double m = MISSING_VALUE;
                  read(1, {m, m, -2.0, 120.0}, 1);  // 82 and 83 (suppressed), nothing stored
                  read(2, {m, m, 0.0, m}, 2);       // 95 whatever SUPPRESSOBSWARN says
                  read(3, {m, m, m, 100.0}, 3);     // 96 likewise
                  read(1, {5.0, m, m, m}, 4);
                }),
            EXIT_OK);
  EXPECT_TRUE(is_missing(at(1).progress_block.remaining_duration));
  EXPECT_TRUE(is_missing(at(1).progress_block.percent_complete));
  EXPECT_FALSE(host.has_message(224, 82));
  EXPECT_FALSE(host.has_message(224, 83));
  EXPECT_TRUE(host.has_message(224, 95));
  EXPECT_TRUE(host.has_message(224, 96));
  EXPECT_DOUBLE_EQ(at(1).progress_block.actual_start, 5.0);
  EXPECT_EQ(step.result.astart_kind, VALUE_KIND_DATE);
}

// A remaining duration too large for exact date arithmetic is not stored, like a negative one;
// the limit itself is too large, anything below it is kept.
TEST_F(ScheduleDates, ARemainingDurationTooLargeForDatesIsNotStored) {
  struct Case {
    double given;
    double stored;  // missing: refused
  };
  const double m = MISSING_VALUE;
  const Case cases[] = {{1e200, m}, {1e10, m}, {9999999999.0, 9999999999.0}, {4.0, 4.0}, {-1e200, m}};
  constexpr int32_t kCases = static_cast<int32_t>(std::size(cases));
  use_progress_blocks(&step.context);
  ASSERT_EQ(run({{{1.0}, {1.0}, {1.0}, {1.0}, {1.0}}, {}},
                [&](ProjectContext* c) {
                  for (int32_t i = 1; i <= kCases; ++i) {
                    c->obs_progress_values = {m, m, cases[i - 1].given, m};
                    activity_read_progress(c, activity_at(c->activities, i, RECORD_MODIFY), i);
                  }
                }),
            EXIT_OK);
  for (int32_t i = 1; i <= kCases; ++i) {
    SCOPED_TRACE(cases[i - 1].given);
    double stored = at(i).progress_block.remaining_duration;
    if (is_missing(cases[i - 1].stored)) {
      EXPECT_TRUE(is_missing(stored)) << stored;
    } else {
      EXPECT_EQ(stored, cases[i - 1].stored);
    }
  }
  EXPECT_EQ(messages_of(host, 224, 50),
            (std::vector<std::string>{"1|remaining duration|1e+200", "2|remaining duration|10000000000"}));
  EXPECT_EQ(messages_of(host, 224, 82), std::vector<std::string>{"5"});  // negative: not also too large
  EXPECT_EQ(step.result.read_layout.obs_warning_seen, 1);
}

// ---- bounds of the alignment types ----

struct TypeCase {
  const char* name;
  int32_t type;
  double duration;
  double start_bound;   // DATE= (day 0) when the type gives none
  double finish_bound;  // DBL_MAX when the type gives none
};

class AlignmentTypes : public ScheduleDates {
 protected:
  void SetUp() override {
    ScheduleDates::SetUp();
    use_aligndate();
    zep::run_options_edit(step.context).date_given = 1;  // DATE= 0: a project start for the types without a start bound
  }

  void check(const CalendarDefinition* calendar, const std::vector<TypeCase>& cases) {
    for (const TypeCase& t : cases) {
      SCOPED_TRACE(t.name);
      int32_t type = t.type;
      ASSERT_EQ(run({{{t.duration, calendar}}, {}},
                    [type](ProjectContext* c) {
                      align(c, 1, 8.0, type);
                      schedule_prepare_dates(c);
                    }),
                EXIT_OK);
      EXPECT_DOUBLE_EQ(at(1).align_block.start_bound, t.start_bound);
      EXPECT_DOUBLE_EQ(at(1).align_block.finish_bound, t.finish_bound);
      bool fixed = t.type == ALIGN_MS || t.type == ALIGN_MF;
      EXPECT_EQ((at(1).flags & ACT_FIXED_ALIGNMENT) == ACT_FIXED_ALIGNMENT, fixed);
      EXPECT_EQ(std::string(at(1).align_block.align_text, 3), std::string(align_type_text(t.type), 3));
    }
  }
};

TEST_F(AlignmentTypes, SevenDayCalendar) {
  auto week = day_calendar({true, true, true, true, true, true, true});
  check(&week->definition, {{"SGE", ALIGN_SGE, 2, 8, DBL_MAX},
                            {"SEQ", ALIGN_SEQ, 2, 8, 10},
                            {"SLE", ALIGN_SLE, 2, 0, 10},
                            {"FGE", ALIGN_FGE, 2, 7, DBL_MAX},
                            {"FEQ", ALIGN_FEQ, 2, 7, 9},
                            {"FLE", ALIGN_FLE, 2, 0, 9},
                            {"MS", ALIGN_MS, 2, 8, 10},
                            {"MF", ALIGN_MF, 2, 7, 9},
                            {"SEQ milestone", ALIGN_SEQ, 0, 8, 8},
                            {"FEQ milestone", ALIGN_FEQ, 0, 8, 8}});
}

TEST_F(AlignmentTypes, MondayToFridayCalendar) {
  // Day 8 is a Saturday: starts move on to Monday (10), finishes back to the end of Friday (8).
  auto weekdays = monday_to_friday_days();
  check(&weekdays->definition, {{"SGE", ALIGN_SGE, 2, 10, DBL_MAX},
                                {"SEQ", ALIGN_SEQ, 2, 10, 12},
                                {"SLE", ALIGN_SLE, 2, 0, 12},
                                {"FGE", ALIGN_FGE, 2, 6, DBL_MAX},
                                {"FEQ", ALIGN_FEQ, 2, 6, 8},
                                {"FLE", ALIGN_FLE, 2, 0, 8},
                                {"MS", ALIGN_MS, 2, 10, 12},
                                {"MF", ALIGN_MF, 2, 6, 8},
                                {"SLE milestone", ALIGN_SLE, 0, 0, 10},
                                {"FLE milestone", ALIGN_FLE, 0, 0, 8},
                                // a milestone that must finish on a day finishes where it starts:
                                // its finish was once snapped back before its start
                                {"FEQ milestone", ALIGN_FEQ, 0, 10, 10},
                                {"MF milestone", ALIGN_MF, 0, 10, 10}});
}

// In a run in seconds a datetime names the instant by which the work ends, as FBDATE= does; a
// date names its whole day. A finish type on 12:00 once gave a finish bound of 12:00:01, and
// starts and floats with a stray second. The record keeps the instant the date stands for,
// which read again as a datetime (a saved project reopened) gives the same bounds: a finish
// date once was kept at the start of its day and reopened a day earlier.
TEST_F(AlignmentTypes, FinishTypesInARunInSeconds) {
  ProjectContext& c = step.context;
  c.time_unit_kind = TIME_UNIT_SECONDS;
  c.calendar.interval_code = INTERVAL_DTDAY;
  auto always = seconds_calendar(
      {{{{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}}}, kDay);
  const double noon = 10 * kDay + 12 * 3600;
  struct Case {
    const char* name;
    int32_t kind;  // of the alignment dates
    double date;   // as written
    int32_t type;
    double start_bound;
    double finish_bound;
    double kept;  // the date the record keeps
  };
  const Case cases[] = {
      {"FLE datetime", VALUE_KIND_DATETIME, noon, ALIGN_FLE, 0, noon, noon},
      {"FEQ datetime", VALUE_KIND_DATETIME, noon, ALIGN_FEQ, noon - 2 * kDay, noon, noon},
      {"FGE datetime", VALUE_KIND_DATETIME, noon, ALIGN_FGE, noon - 2 * kDay, DBL_MAX, noon},
      {"MF datetime", VALUE_KIND_DATETIME, noon, ALIGN_MF, noon - 2 * kDay, noon, noon},
      {"FLE date", VALUE_KIND_DATE, 10, ALIGN_FLE, 0, 11 * kDay, 11 * kDay},
      {"FEQ date", VALUE_KIND_DATE, 10, ALIGN_FEQ, 9 * kDay, 11 * kDay, 11 * kDay},
      {"FGE date", VALUE_KIND_DATE, 10, ALIGN_FGE, 9 * kDay, DBL_MAX, 11 * kDay},
      {"MF date", VALUE_KIND_DATE, 10, ALIGN_MF, 9 * kDay, 11 * kDay, 11 * kDay},
      {"SGE date", VALUE_KIND_DATE, 10, ALIGN_SGE, 10 * kDay, DBL_MAX, 10 * kDay},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool reopened : {false, true}) {
      SCOPED_TRACE(reopened ? "the kept date read again as a datetime" : "as given");
      c.aligndate_kind = reopened ? VALUE_KIND_DATETIME : k.kind;
      double date = reopened ? k.kept : k.date;
      ASSERT_EQ(run({{{2.0, &always->definition}}, {}},
                    [&k, date](ProjectContext* ctx) {
                      align(ctx, 1, date, k.type);
                      schedule_prepare_dates(ctx);
                    }),
                EXIT_OK);
      EXPECT_DOUBLE_EQ(at(1).align_block.start_bound, k.start_bound);
      EXPECT_DOUBLE_EQ(at(1).align_block.finish_bound, k.finish_bound);
      EXPECT_DOUBLE_EQ(at(1).align_block.align_date, k.kept);
    }
  }
}

// A milestone that must finish on a date of a run in seconds finishes at the start of that day
// and keeps it: the date names no span of work.
TEST_F(AlignmentTypes, FinishMilestoneDateInARunInSecondsKeepsItsDay) {
  ProjectContext& c = step.context;
  c.time_unit_kind = TIME_UNIT_SECONDS;
  c.calendar.interval_code = INTERVAL_DTDAY;
  c.aligndate_kind = VALUE_KIND_DATE;
  auto always = seconds_calendar(
      {{{{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}, {{0, kDay}}}}, kDay);
  ASSERT_EQ(run({{{0.0, &always->definition}}, {}},
                [](ProjectContext* ctx) {
                  align(ctx, 1, 10, ALIGN_FLE);
                  schedule_prepare_dates(ctx);
                }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).align_block.finish_bound, 10 * kDay);
  EXPECT_DOUBLE_EQ(at(1).align_block.align_date, 10 * kDay);
}

TEST_F(AlignmentTypes, FinishOnADayOfAThreeDayActivity) {
  auto week = day_calendar({true, true, true, true, true, true, true});
  ASSERT_EQ(run({{{3.0, &week->definition}}, {}},
                [](ProjectContext* c) {
                  align(c, 1, 20.0, ALIGN_FEQ);
                  schedule_prepare_dates(c);
                }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).align_block.finish_bound, 21.0);
  EXPECT_DOUBLE_EQ(at(1).align_block.start_bound, 18.0);
}

// ---- project dates ----

TEST_F(ScheduleDates, DateSeedsOnlyTheStartActivities) {
  zep::run_options_edit(step.context).date_given = 1;
  step.context.project_start = 50.0;
  ASSERT_EQ(schedule({{{2.0}, {3.0}, {1.0}}, {{1, 2}, {2, 3}}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.start_bound, 50.0);
  EXPECT_EQ(step.result.start_bound_set, 1);
  EXPECT_DOUBLE_EQ(at(1).early_start, 50.0);
  EXPECT_DOUBLE_EQ(at(3).early_finish, 56.0);
  EXPECT_DOUBLE_EQ(at(3).late_finish, 56.0);
}

TEST_F(ScheduleDates, FinishBeforeDateWithNegativeFloat) {
  use_aligndate();
  zep::run_options_edit(step.context).fbdate_given = 1;
  step.context.finish_before_date = 109.0;  // work may go on through day 109: finishes by 110
  // Aligned to start on 105, the two activities need 7 days: 2 days more than the bound allows.
  ASSERT_EQ(schedule({{{4.0}, {3.0}}, {{1, 2}}}, [](ProjectContext* c) { align(c, 1, 105.0, ALIGN_SGE); }), EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.project_finish, 110.0);
  EXPECT_DOUBLE_EQ(at(1).early_start, 105.0);
  EXPECT_DOUBLE_EQ(at(2).early_finish, 112.0);
  EXPECT_DOUBLE_EQ(at(2).late_finish, 110.0);
  EXPECT_DOUBLE_EQ(at(1).late_start - at(1).early_start, -2.0);
  EXPECT_DOUBLE_EQ(at(2).late_start - at(2).early_start, -2.0);
  EXPECT_TRUE(host.has_message(224, 98));  // the end activity takes the project's finish bound
}

TEST_F(ScheduleDates, FinishBeforeDateNamesTheLastDayOfWorkLikeFbdate) {
  zep::run_options_edit(step.context).date_given = 1;
  zep::run_options_edit(step.context).finishbefore = 1;
  step.context.project_start = 109.0;  // work may go on through day 109: finishes by 110
  ASSERT_EQ(schedule({{{4.0}, {3.0}}, {{1, 2}}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_DOUBLE_EQ(at(2).late_finish, 110.0);
  EXPECT_DOUBLE_EQ(at(2).early_finish, 110.0);
  EXPECT_DOUBLE_EQ(at(1).early_start, 103.0);
}

TEST_F(ScheduleDates, AnchorFinishPlacedAtDate) {
  use_aligndate();
  zep::run_options_edit(step.context).date_given = 1;
  step.context.project_start = 20.0;
  step.context.anchor_state = 1;
  step.context.anchor_index = 2;
  std::memcpy(zep::run_options_edit(step.context).align_option, "EF      ", 8);
  ASSERT_EQ(schedule({{{3.0}, {2.0}}, {{1, 2}}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).early_start, 15.0);   // DATE= less the anchor's early finish
  EXPECT_DOUBLE_EQ(at(2).early_finish, 21.0);  // the anchor finishes on day 20
  EXPECT_EQ(at(2).align_block.align_type, ALIGN_FGE);
  EXPECT_TRUE(host.has_message(224, 80));
}

TEST_F(ScheduleDates, UnknownAlignOptionIsEarlyStart) {
  use_aligndate();
  zep::run_options_edit(step.context).date_given = 1;
  step.context.project_start = 20.0;
  step.context.anchor_state = 1;
  step.context.anchor_index = 2;
  std::memcpy(zep::run_options_edit(step.context).align_option, "XX      ", 8);
  ASSERT_EQ(schedule({{{3.0}, {2.0}}, {{1, 2}}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_TRUE(host.has_message(224, 74));
  EXPECT_DOUBLE_EQ(at(2).early_start, 20.0);
  EXPECT_DOUBLE_EQ(at(1).early_start, 17.0);
}

TEST_F(ScheduleDates, AnchorNotFound) {
  zep::run_options_edit(step.context).date_given = 1;
  step.context.project_start = 20.0;
  step.context.anchor_state = -1;
  zep::run_options_edit(step.context).nactivity_given = 1;
  ASSERT_EQ(schedule({{{3.0}}, {}}, [](ProjectContext*) {}), EXIT_OK);
  ASSERT_NE(last_message(76), nullptr);
  EXPECT_EQ(last_message(76)->args, std::vector<std::string>{"NACTIVITY="});
  EXPECT_DOUBLE_EQ(at(1).early_start, 20.0);
}

// ---- START= and FINISH= ----

TEST_F(ScheduleDates, StartFinishGiveDurationsAndTheStart) {
  use_start_finish();
  ASSERT_EQ(schedule({{{0.0}, {0.0}}, {{1, 2}}},
                     [](ProjectContext* c) {
                       start_finish(c, 1, 10.0, 14.0);  // days 10 to 14: 5 days
                       start_finish(c, 2, 18.0, 16.0);  // a finish before the start: dropped
                     }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).duration, 5.0);
  EXPECT_DOUBLE_EQ(at(1).duration_given, 5.0);
  EXPECT_DOUBLE_EQ(at(2).duration, 0.0);
  EXPECT_EQ(count_messages(224, 26), 1);
  EXPECT_DOUBLE_EQ(step.result.start_bound, 10.0);
  EXPECT_DOUBLE_EQ(at(1).align_block.start_bound, -DBL_MAX);
  EXPECT_DOUBLE_EQ(at(2).early_start, 15.0);
}

// A date finish names its whole day: in a run in seconds it ends at the midnight after it,
// whatever the finish offset.
TEST_F(ScheduleDates, DateFinishInARunInSeconds) {
  use_start_finish();
  ProjectContext& c = step.context;
  c.time_unit_kind = TIME_UNIT_SECONDS;
  c.calendar.interval_code = INTERVAL_DTDAY;
  c.start_var_kind = c.finish_var_kind = VALUE_KIND_DATE;
  for (double offset : {1.0, 0.01}) {
    c.finish_offset = offset;
    ASSERT_EQ(schedule({{{0.0}}, {}}, [](ProjectContext* ctx) { start_finish(ctx, 1, 10.0, 14.0); }), EXIT_OK);
    EXPECT_DOUBLE_EQ(at(1).duration, 5.0) << offset;
    EXPECT_DOUBLE_EQ(at(1).early_start, 10.0 * kDay);
    EXPECT_DOUBLE_EQ(at(1).early_finish, 15.0 * kDay);
  }
}

TEST_F(ScheduleDates, StartFinishWithoutValuesStartAtZero) {
  use_start_finish();
  ASSERT_EQ(schedule({{{2.0}}, {}}, [](ProjectContext*) {}), EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.start_bound, 0.0);
  EXPECT_DOUBLE_EQ(at(1).early_start, 0.0);
}

// With alignment dates in use but none given, nothing gives a project start: the run ends
// rather than seed the start activities at DBL_MAX.
TEST_F(ScheduleDates, StartFinishAndAligndateWithoutAnyDateEndTheRun) {
  use_start_finish();
  use_aligndate();
  int32_t code = schedule({{{2.0}}, {}}, [](ProjectContext*) {});
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 79));
  EXPECT_TRUE(records.empty());
}

// The earliest START= value is a usable project start even when alignment dates are in use.
TEST_F(ScheduleDates, StartValueIsTheFallbackStart) {
  use_start_finish();
  use_aligndate();
  ASSERT_EQ(schedule({{{2.0}, {1.0}}, {{1, 2}}}, [](ProjectContext* c) { start_finish(c, 2, 30.0, DBL_MAX); }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(step.result.start_bound, 30.0);
  EXPECT_DOUBLE_EQ(at(1).early_start, 30.0);
}

TEST_F(ScheduleDates, NoProjectStartEndsTheRun) {
  use_aligndate();
  int32_t code = schedule({{{2.0}}, {}}, [](ProjectContext*) {});
  EXPECT_EQ(code, EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(224, 79));
}

// ---- fixed alignments along the tree ----

TEST_F(ScheduleDates, FixedSummaryWidensToHoldItsChild) {
  use_aligndate();
  zep::run_options_edit(step.context).date_given = 1;
  step.context.project_var_count = 1;
  ASSERT_EQ(run({{{3.0}, {3.0}}, {}},
                [](ProjectContext* c) {
                  name_activities(c);
                  tree_link(c, 2, 1);
                  align(c, 1, 10.0, ALIGN_MS);
                  align(c, 2, 8.0, ALIGN_MS);
                  schedule_prepare_dates(c);
                }),
            EXIT_OK);
  EXPECT_DOUBLE_EQ(at(1).align_block.start_bound, 8.0);
  EXPECT_DOUBLE_EQ(at(1).align_block.finish_bound, 13.0);
  EXPECT_DOUBLE_EQ(at(1).duration, 5.0);
  EXPECT_EQ(count_messages(224, 68), 1);
  ASSERT_TRUE(host.has_message(573, 34));
  EXPECT_TRUE(host.has_message(573, 35));
  EXPECT_NE(at(1).flags & ACT_FIXED_CHECKED, 0u);
  EXPECT_NE(at(2).flags & ACT_FIXED_CHECKED, 0u);
}

}  // namespace
}  // namespace zep::test

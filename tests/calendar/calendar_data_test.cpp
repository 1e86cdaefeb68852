// Tests of the calendar set-up and the calendar data (CALENDAR=, WORKDATA=) on CSV files read
// through the host's data library, and of the calendar look-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_lookup.h"
#include "tests/calendar/calendar_data_fixture.h"

namespace zep::test {
namespace {

// Seconds in an hour; in the seconds-unit runs, shift periods are seconds of the day.
constexpr double kHour = 3600;

using Periods = std::vector<std::pair<double, double>>;

// A day's periods are stored flat as start/end pairs: periods[2i] is a start and periods[2i+1] is
// its end.
Periods periods_of(const DayPattern* p) {
  Periods out;
  for (int32_t i = 0; i < p->period_count; ++i) out.push_back({p->periods[2 * i], p->periods[2 * i + 1]});
  return out;
}

// Walks the linked calendar list by its index field and gives null if the index is absent. In
// these tests the list head is the default calendar, and indexes from 1 follow the CALENDAR=
// observations in order.
const CalendarEntry* entry_at(const CalendarContext* c, int32_t index) {
  const CalendarEntry* e = c->calendar_list;
  while (e != nullptr && e->index != index) e = e->next;
  return e;
}

// With no CALENDAR= data there is a single calendar, and under the DAY interval all seven days of
// its week are work days.
TEST_F(CalendarData, DayIntervalWithoutDataHasASevenDayDefault) {
  double week = -1;
  int32_t count = 0;
  ASSERT_EQ(run(CalendarRun{},
                [&](CalendarContext* c) {
                  week = c->calendar_list->definition->week_work;
                  count = c->calendar_count;
                }),
            EXIT_OK);
  EXPECT_EQ(codes.read, EXIT_OK);
  EXPECT_EQ(week, 7);
  EXPECT_EQ(count, 1);
}

TEST_F(CalendarData, WeekdayIntervalCountsWorkDays) {
  CalendarRun r;
  r.interval = INTERVAL_WEEKDAY;
  double week = -1, days = -1;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  week = c->calendar_list->definition->week_work;
                  // A duration in days from 0 to 7 spans one week, so it equals the week's work
                  // days.
                  days = calendar_duration(INTERVAL_DAY, 0, 7, c->calendar_list->definition);
                }),
            EXIT_OK);
  EXPECT_EQ(week, 5);
  EXPECT_EQ(days, 5);
}

// Worked example: each 22h shift of 8h ends at 06h the next day. Sunday (days[0]) has no work, and
// Monday has only the evening part. Tuesday to Friday have both Monday-to-Thursday's morning tail
// and their own evening. Saturday has only Friday's morning tail. That gives five shifts of 8h.
TEST_F(CalendarData, NightShiftWorkDayWrapsPastMidnight) {
  CalendarRun r;
  r.interval = INTERVAL_WORKDAY;
  r.day_length = 8 * kHour;
  r.day_start = 22 * kHour;
  r.unit_kind = TIME_UNIT_SECONDS;
  std::vector<Periods> week;
  double total = 0;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  const CalendarDefinition* d = c->calendar_list->definition;
                  for (const DayPattern* p : d->days) week.push_back(periods_of(p));
                  total = d->week_work;
                }),
            EXIT_OK);
  const Periods night = {{0, 6 * kHour}, {22 * kHour, 86400}};
  EXPECT_EQ(week, (std::vector<Periods>{{}, {{22 * kHour, 86400}}, night, night, night, night, {{0, 6 * kHour}}}));
  EXPECT_EQ(total, 5 * 8 * kHour);
}

TEST_F(CalendarData, ShiftsFromWorkdataAndWeekdaysFromCalendar) {
  // Each column is a shift whose rows alternate start and end. DAYSHIFT gives 8–12 and 13–17,
  // while EARLY's blank third and fourth rows leave it the single period 6–10.
  put_file("shifts.csv", "DAYSHIFT,EARLY\n08:00:00,06:00:00\n12:00:00,10:00:00\n13:00:00,\n17:00:00,\n");
  // Calendar 1 replaces Monday with DAYSHIFT. Calendar 2 makes Saturday a run work day (9h to 17h)
  // and Sunday EARLY. Blank cells keep the template week.
  put_file("cals.csv", "_CAL_,_MON_,_SAT_,_SUN_\n1,dayshift,,\n2,,WORKDAY,early\n");
  CalendarRun r;
  r.interval = INTERVAL_WORKDAY;  // a five-day template week
  r.unit_kind = TIME_UNIT_SECONDS;
  r.day_length = 8 * kHour;
  r.day_start = 9 * kHour;
  r.workdata = "shifts";
  r.calendar = "cals";
  Periods monday1, saturday2, saturday_default, sunday2;
  double week1 = 0, week2 = 0;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  ASSERT_EQ(c->shift_count, 2);
                  monday1 = periods_of(entry_at(c, 1)->definition->days[1]);
                  saturday2 = periods_of(entry_at(c, 2)->definition->days[6]);
                  sunday2 = periods_of(entry_at(c, 2)->definition->days[0]);
                  saturday_default = periods_of(c->calendar_list->definition->days[6]);
                  week1 = entry_at(c, 1)->definition->week_work;
                  week2 = entry_at(c, 2)->definition->week_work;
                }),
            EXIT_OK);
  EXPECT_EQ(monday1, (Periods{{8 * kHour, 12 * kHour}, {13 * kHour, 17 * kHour}}));
  EXPECT_EQ(saturday2, (Periods{{9 * kHour, 17 * kHour}}));  // WORKDAY adds Saturday there only
  EXPECT_EQ(sunday2, (Periods{{6 * kHour, 10 * kHour}}));    // a shift of two rows
  EXPECT_TRUE(saturday_default.empty());
  // Monday's DAYSHIFT is 4h + 4h, so calendar 1's week still totals 5 × 8h.
  EXPECT_EQ(week1, 5 * 8 * kHour);
  // The five template weekdays (5 × 8h), plus Saturday's 8h, plus Sunday's 4h early shift.
  EXPECT_EQ(week2, (5 * 8 + 8 + 4) * kHour);
}

// A night shift from missing values: the day's start or end stands in for the value, and one
// note (33) names the observation whose value is missing.
TEST_F(CalendarData, NightShiftFromMissingValuesNamesTheObservation) {
  struct Case {
    const char* shifts_csv;
    Periods tuesday;
    const char* observation;  // of the missing value the note names
  };
  const Case cases[] = {
      {"NIGHT\n.\n06:00:00\n22:00:00\n", {{0, 6 * kHour}, {22 * kHour, 86400}}, "1"},            // first start
      {"NIGHT\n00:00:00\n06:00:00\n22:00:00\n.\n", {{0, 6 * kHour}, {22 * kHour, 86400}}, "4"},  // last end
      {"NIGHT\n06:00:00\n.\n", {{6 * kHour, 86400}}, "2"},                                       // only end
  };
  // Messages are cleared and both files rewritten for each case, so the message checks see only
  // this case's run.
  for (const Case& k : cases) {
    host.messages.clear();
    put_file("shifts.csv", k.shifts_csv);
    put_file("cals.csv", "_CAL_,_TUE_\n1,night\n");
    CalendarRun r;
    // DTDAY with the default day start 0 and length 86400 means a missing value stands for 0 or
    // 86400.
    r.interval = INTERVAL_DTDAY;
    r.unit_kind = TIME_UNIT_SECONDS;
    r.workdata = "shifts";
    r.calendar = "cals";
    Periods tuesday;
    ASSERT_EQ(run(r, [&](CalendarContext* c) { tuesday = periods_of(entry_at(c, 1)->definition->days[2]); }), EXIT_OK)
        << k.shifts_csv;
    EXPECT_EQ(tuesday, k.tuesday) << k.shifts_csv;
    EXPECT_EQ(args(33), (std::vector<std::string>{"NIGHT", k.observation})) << k.shifts_csv;
    EXPECT_EQ(numbers_187(), std::vector<int32_t>{33}) << k.shifts_csv;
  }
}

// LAZY has no work day in any column; the lower-case "holiday" is treated like the upper-case
// ones. The read phase fails with EXIT_BAD_DATA, yet the step's completion code is still EXIT_OK.
TEST_F(CalendarData, CalendarWithoutWorkEndsTheRun) {
  put_file("cals.csv",
           "_CAL_,_SUN_,_MON_,_TUE_,_WED_,_THU_,_FRI_,_SAT_\n"
           "LAZY,holiday,HOLIDAY,HOLIDAY,HOLIDAY,HOLIDAY,HOLIDAY,HOLIDAY\n"
           "BUSY,WORKDAY,,,,,,\n");
  CalendarRun r;
  r.calendar = "cals";
  EXPECT_EQ(run(r), EXIT_OK);
  EXPECT_EQ(codes.read, EXIT_BAD_DATA);
  EXPECT_EQ(args(38), std::vector<std::string>{"LAZY"});
}

// A numeric id is reported by message 37 rather than 38, with the id given as text.
TEST_F(CalendarData, NumericCalendarWithoutWork) {
  put_file("cals.csv",
           "_CAL_,_MON_,_TUE_,_WED_,_THU_,_FRI_,_SAT_,_SUN_\n"
           "7,HOLIDAY,HOLIDAY,HOLIDAY,HOLIDAY,HOLIDAY,HOLIDAY,HOLIDAY\n");
  CalendarRun r;
  r.calendar = "cals";
  run(r);
  EXPECT_EQ(codes.read, EXIT_BAD_DATA);
  EXPECT_EQ(args(37), std::vector<std::string>{"7"});
}

// A day length of 0 or below, or above a day, would corrupt every duration on the calendar:
// it is refused and the calendar keeps the run's day length.
TEST_F(CalendarData, BadDayLengthIsRefused) {
  // Three day lengths: 0, 36000 (10h) and 90000 (over 86400). Message 19 is expected once for each
  // refused length.
  put_file("cals.csv", "_CAL_,D_LENGTH\n1,0\n2,36000\n3,90000\n");
  CalendarRun r;
  r.interval = INTERVAL_DTDAY;
  r.unit_kind = TIME_UNIT_SECONDS;
  r.day_length = 8 * kHour;
  r.day_start = 9 * kHour;
  r.calendar = "cals";
  std::vector<double> lengths;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  for (int i = 1; i <= 3; ++i) lengths.push_back(entry_at(c, i)->definition->day_length);
                }),
            EXIT_OK);
  EXPECT_EQ(lengths, (std::vector<double>{8 * kHour, 36000, 8 * kHour}));
  EXPECT_EQ(numbers_187(), (std::vector<int32_t>{19, 19}));
}

TEST_F(CalendarData, DuplicateAndBlankIds) {
  // Six observations: a blank id, A, a duplicate A, another blank id, DEFAULT, and xyz with the
  // bad value "bogus". Message 18's arguments name that value and its observation, 6.
  put_file("cals.csv", "_CAL_,_SAT_\n,WORKDAY\nA,WORKDAY\nA,WORKDAY\n,HOLIDAY\nDEFAULT,HOLIDAY\nxyz,bogus\n");
  CalendarRun r;
  r.calendar = "cals";
  double default_week = 0;
  ASSERT_EQ(run(r, [&](CalendarContext* c) { default_week = c->calendar_list->definition->week_work; }), EXIT_OK);
  EXPECT_EQ(numbers_187(), (std::vector<int32_t>{27, 17, 35, 16, 18}));
  EXPECT_EQ(args(18), (std::vector<std::string>{"bogus", "6"}));
  EXPECT_EQ(default_week, 7);  // the later DEFAULT observations were skipped
}

TEST_F(CalendarData, CalendarDataErrors) {
  struct Case {
    const char* name;
    int32_t interval;
    std::string calendar_csv;
    std::string shifts_csv;
    int32_t setup_code;
    int32_t read_code;
    int32_t message;
  };
  // A read code of -1 means the read phase never ran because set-up had failed.
  const Case cases[] = {
      {"calendars need a day interval", INTERVAL_WEEK, "_CAL_,_MON_\n1,WORKDAY\n", "", EXIT_BAD_DATA, -1, 6},
      {"no weekday variables", INTERVAL_DAY, "_CAL_,OTHER\n1,x\n", "", EXIT_OK, EXIT_BAD_DATA, 24},
      {"numeric weekday variable", INTERVAL_DAY, "_CAL_,_MON_,_TUE_\n1,1,WORKDAY\n", "", EXIT_OK, EXIT_OK, 14},
      {"no id variable", INTERVAL_DAY, "_MON_\nHOLIDAY\nWORKDAY\n", "", EXIT_OK, EXIT_OK, 15},
      {"shift value out of the day", INTERVAL_DTDAY, "_CAL_,_MON_\n1,S\n", "S\n8\n90000\n", EXIT_OK, EXIT_BAD_DATA, 12},
      {"shift periods out of order", INTERVAL_DTDAY, "_CAL_,_MON_\n1,S\n", "S\n36000\n40000\n30000\n50000\n", EXIT_OK,
       EXIT_BAD_DATA, 13},
      {"shift without numeric variables", INTERVAL_DTDAY, "", "S\nx\n", EXIT_OK, EXIT_OK, 10},
      {"shift data without observations", INTERVAL_DTDAY, "", "S\n", EXIT_OK, EXIT_OK, 9},
      {"empty period", INTERVAL_DTDAY, "", "S\n3600\n3600\n", EXIT_OK, EXIT_OK, 34},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    host.messages.clear();
    if (!k.calendar_csv.empty()) put_file("cals.csv", k.calendar_csv);
    if (!k.shifts_csv.empty()) put_file("shifts.csv", k.shifts_csv);
    CalendarRun r;
    r.interval = k.interval;
    // DTDAY cases run in seconds, so their shift values are seconds of the day; the others run in
    // days.
    r.unit_kind = k.interval == INTERVAL_DTDAY ? TIME_UNIT_SECONDS : TIME_UNIT_DAYS;
    // An empty CSV text leaves the statement out. That case's file is then not rewritten, and a
    // leftover file from an earlier case is not named.
    r.calendar = k.calendar_csv.empty() ? "" : "cals";
    r.workdata = k.shifts_csv.empty() ? "" : "shifts";
    run(r);
    EXPECT_EQ(codes.setup, k.setup_code);
    EXPECT_EQ(codes.read, k.read_code);
    // Only the presence of each case's message is checked, not that it is the only one.
    EXPECT_TRUE(host.has_message(187, k.message));
  }
}

TEST_F(CalendarData, IdTypesMustAgree) {
  // DATA= holds numeric _CAL_ ids while CALENDAR= holds text ids, so set-up fails and issues
  // message 7.
  put_file("acts.csv", "ACT,DUR,_CAL_\nA,1,1\n");
  put_file("cals.csv", "_CAL_,_MON_\nA,WORKDAY\n");
  CalendarRun r;
  r.calendar = "cals";
  run(r);
  EXPECT_EQ(codes.setup, EXIT_BAD_DATA);
  EXPECT_TRUE(host.has_message(187, 7));
}

// An id column that a sheet left empty (no task names a calendar yet; no sidecar types it)
// takes the type of the ids the other data sets hold, whichever data set comes first; columns
// whose values, or sidecar, give them a type still have to agree.
TEST_F(CalendarData, EmptyIdColumnsTakeTheOthersType) {
  struct Case {
    const char* name;
    std::string acts_csv, calendar_csv, holidays_csv;
    int32_t setup_code;
    int16_t id_type;  // 1 numeric, 2 character (after a set-up that succeeds)
  };
  // id_type is 1 for numeric and 2 for character. It is 0 where set-up failed, because the
  // callback's value is never checked then.
  const Case cases[] = {
      {"empty in DATA=, text in CALENDAR=", "ACT,DUR,_CAL_\nA,1,\nB,2,\n", "_CAL_,_SAT_\nALL,WORKDAY\n", "", EXIT_OK,
       2},
      {"empty in DATA=, text in HOLIDATA=", "ACT,DUR,_CAL_\nA,1,\n", "", "H,_CAL_\n3,ALL\n", EXIT_OK, 2},
      {"text in DATA=, empty in HOLIDATA=", "ACT,DUR,_CAL_\nA,1,ALL\n", "", "H,_CAL_\n3,\n", EXIT_OK, 2},
      {"empty in DATA= and CALENDAR=, text in HOLIDATA=", "ACT,DUR,_CAL_\nA,1,\n", "_CAL_,_SAT_\n,WORKDAY\n",
       "H,_CAL_\n3,ALL\n", EXIT_OK, 2},
      {"empty in DATA=, numbers in CALENDAR=", "ACT,DUR,_CAL_\nA,1,\n", "_CAL_,_SAT_\n4,WORKDAY\n", "", EXIT_OK, 1},
      {"empty everywhere", "ACT,DUR,_CAL_\nA,1,\n", "_CAL_,_SAT_\n,WORKDAY\n", "", EXIT_OK, 1},
      {"numbers in DATA=, text in HOLIDATA=", "ACT,DUR,_CAL_\nA,1,4\n", "", "H,_CAL_\n3,ALL\n", EXIT_BAD_DATA, 0},
      {"missing values in DATA=, text in CALENDAR=", "ACT,DUR,_CAL_\nA,1,.\n", "_CAL_,_SAT_\nALL,WORKDAY\n", "",
       EXIT_BAD_DATA, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    host.messages.clear();
    put_file("acts.csv", k.acts_csv);
    if (!k.calendar_csv.empty()) put_file("cals.csv", k.calendar_csv);
    if (!k.holidays_csv.empty()) put_file("hols.csv", k.holidays_csv);
    CalendarRun r;
    r.calendar = k.calendar_csv.empty() ? "" : "cals";
    r.holidata = k.holidays_csv.empty() ? "" : "hols";
    int16_t id_type = 0;
    run(r, [&](CalendarContext* c) { id_type = c->id_type; });
    EXPECT_EQ(codes.setup, k.setup_code);
    // Message 7 appears exactly when set-up fails.
    EXPECT_EQ(host.has_message(187, 7), k.setup_code != EXIT_OK);
    if (k.setup_code == EXIT_OK) {
      EXPECT_EQ(id_type, k.id_type);
    }
  }
}

TEST_F(CalendarData, CalidNamesTheIdVariable) {
  // CALID "shop" finds SHOP, the third variable of acts.csv. The text id is stored upper-cased and
  // blank-padded to 8 bytes.
  put_file("acts.csv", "ACT,DUR,SHOP\nA,1,north\n");
  put_file("cals.csv", "SHOP,_SAT_,CALNAME\nnorth,WORKDAY,x\n");
  CalendarRun r;
  r.calendar = "cals";
  r.calid = "shop";
  int32_t data_var = 0, type = 0, calname = -1;
  std::string id;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  data_var = c->data_id_var;
                  type = c->id_type;
                  calname = c->calname_var;
                  id.assign(entry_at(c, 1)->id.text, 8);
                }),
            EXIT_OK);
  EXPECT_EQ(data_var, 3);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(calname, 0);  // display names are for numeric ids only
  EXPECT_EQ(id, "NORTH   ");
}

TEST_F(CalendarData, CalnameGivesNumericCalendarsTheirNames) {
  put_file("cals.csv", "_CAL_,_SAT_,CALNAME\n5,WORKDAY,Weekend crew\n");
  CalendarRun r;
  r.calendar = "cals";
  std::string name;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  const CalendarEntry* e = entry_at(c, 1);
                  name.assign(e->display_name, static_cast<size_t>(c->calname_length));
                }),
            EXIT_OK);
  EXPECT_EQ(name, "Weekend crew");
}

TEST_F(CalendarData, LookupByIdWithDefaultForUnknownAndMissing) {
  // In the look-ups, "  South " finds calendar 2 despite its leading blanks and case. Blank and
  // unknown ids both fall back to the default, index 0. Only the unknown id's message is checked:
  // it carries the observation, 12, and the id upper-cased and trimmed.
  put_file("cals.csv", "_CAL_,_SAT_\nnorth,WORKDAY\nsouth,WORKDAY\n");
  CalendarRun r;
  r.calendar = "cals";
  std::vector<int32_t> indexes;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  int32_t index = -9;
                  for (const char* id : {"  South ", "NORTH   ", "        ", "west    "}) {
                    std::memcpy(c->lookup_text, id, 8);
                    calendar_lookup(c, data_observation(12), &index);
                    indexes.push_back(index);
                  }
                }),
            EXIT_OK);
  EXPECT_EQ(indexes, (std::vector<int32_t>{2, 1, 0, 0}));
  EXPECT_EQ(args(20), (std::vector<std::string>{"12", "WEST"}));
}

TEST_F(CalendarData, NumericLookup) {
  put_file("cals.csv", "_CAL_,_SAT_\n4,WORKDAY\n");
  CalendarRun r;
  r.calendar = "cals";
  std::vector<int32_t> indexes;
  ASSERT_EQ(run(r,
                [&](CalendarContext* c) {
                  int32_t index = -9;
                  // An id of 0 and a missing id both fall back to the default calendar.
                  for (double id : {4.0, 0.0, MISSING_VALUE}) {
                    c->lookup_number = id;
                    calendar_lookup(c, data_observation(1), &index);
                    indexes.push_back(index);
                  }
                }),
            EXIT_OK);
  EXPECT_EQ(indexes, (std::vector<int32_t>{1, 0, 0}));
}

TEST(CalendarLookup, WithoutCalendarsThereIsNone) {
  qor::test::FakeHost host;
  CalendarContext c{};
  int32_t index = 5;
  // With a zeroed context and no calendars, the look-up gives null and sets the index to -1.
  EXPECT_EQ(calendar_lookup(&c, data_observation(1), &index), nullptr);
  EXPECT_EQ(index, -1);
}

TEST_F(CalendarData, TimeIntervalsUseNoCalendars) {
  CalendarRun r;
  // Under an hour interval calendars are off, yet the read phase still returns EXIT_OK.
  r.interval = INTERVAL_HOUR;
  bool on = true;
  ASSERT_EQ(run(r, [&](CalendarContext* c) { on = c->calendars_on; }), EXIT_OK);
  EXPECT_FALSE(on);
  EXPECT_EQ(codes.read, EXIT_OK);
}

TEST_F(CalendarData, CaltestInDaysDropsWorkdata) {
  put_file("shifts.csv", "S\n3600\n7200\n");
  CalendarRun r;
  // Mode 2 is CALTEST. In day units the WORKDATA= data set is dropped with note 28, and the
  // calendar unit stays in days.
  r.mode = 2;
  r.workdata = "shifts";
  int32_t unit = 0;
  ASSERT_EQ(run(r, [&](CalendarContext* c) { unit = c->calendar_unit_kind; }), EXIT_OK);
  EXPECT_TRUE(host.has_message(187, 28));
  EXPECT_EQ(unit, TIME_UNIT_DAYS);
}

}  // namespace
}  // namespace zep::test

// Tests of reading HOLIDATA= into the calendars (and of the HOLIDAY checks of the set-up), on
// CSV files read through the host's data library, finalised where the result needs it.
#include "calendar/holiday_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/missing_value.h"
#include "tests/calendar/calendar_data_fixture.h"

namespace zep::test {
namespace {

// Datetime holidays are held in seconds, so Monday day 10 at 08:00 is 10 * kDay + 8 * 3600.
constexpr double kDay = 86400;

// One finished holiday as a half-open span; the defaulted == lets whole lists be compared with
// EXPECT_EQ.
struct Span {
  double start;
  double end;
  bool operator==(const Span&) const = default;
};

// Walks the linked calendar list and joins, in list order, the holidays of every entry whose index
// matches; no match gives an empty vector.
std::vector<Span> holidays_of_index(const CalendarContext* c, int32_t index) {
  std::vector<Span> out;
  for (const CalendarEntry* e = c->calendar_list; e != nullptr; e = e->next) {
    if (e->index != index) continue;
    for (int32_t j = 0; j < e->definition->holiday_count; ++j)
      out.push_back({e->definition->holidays[j].start, e->definition->holidays[j].end});
  }
  return out;
}

// Lets gtest print a failing span as [start, end).
std::ostream& operator<<(std::ostream& os, const Span& s) { return os << "[" << s.start << ", " << s.end << ")"; }

class HolidayReader : public CalendarData {
 protected:
  // A run with HOLIDATA=hols and the given HOLIDAY variables.
  static CalendarRun holiday_run(std::vector<std::string> starts, std::vector<std::string> durations = {},
                                 std::vector<std::string> finishes = {}) {
    // HOLIDATA always names the data set hols, so every test writes hols.csv; durations and
    // finishes default to no variables.
    CalendarRun r;
    r.holidata = "hols";
    r.starts = std::move(starts);
    r.holidur = std::move(durations);
    r.holifin = std::move(finishes);
    return r;
  }
  // The spans are copied out inside the callback, where the context is reachable.
  std::vector<Span> read(const CalendarRun& r, int32_t index = 0) {
    std::vector<Span> spans;
    run(r, [&](CalendarContext* c) { spans = holidays_of_index(c, index); });
    return spans;
  }
};

// Day 10 is 1960-01-11, a Monday.
TEST_F(HolidayReader, StartAndFinishOnOneDayCoverThatDay) {
  // A finish on the start's own day still covers that day: the end is the next midnight, 11.
  put_file("hols.csv", "HOL,HOLEND\n1960-01-11,1960-01-11\n");
  EXPECT_EQ(read(holiday_run({"HOL"}, {}, {"HOLEND"})), (std::vector<Span>{{10, 11}}));
  EXPECT_EQ(codes.holidays, EXIT_OK);
}

// Day 7 is a Friday: two work days of a Monday-to-Friday week end after the weekend.
TEST_F(HolidayReader, DurationInWorkDaysFromAFriday) {
  // Durations only become ends when the holidays are finalised, so this run sets finalise.
  put_file("hols.csv", "HOL,DAYS\n1960-01-08,2\n");
  CalendarRun r = holiday_run({"HOL"}, {"DAYS"});
  r.interval = INTERVAL_WEEKDAY;
  r.finalise = true;
  EXPECT_EQ(read(r), (std::vector<Span>{{7, 11}}));
  EXPECT_EQ(codes.finalise, EXIT_OK);
}

TEST_F(HolidayReader, StartAfterFinishLastsOneUnit) {
  // Start day 11 after finish day 9: the finish is dropped and the holiday is day 11 alone, with
  // message 39 given the argument "1".
  put_file("hols.csv", "HOL,HOLEND\n1960-01-12,1960-01-10\n");
  CalendarRun r = holiday_run({"HOL"}, {}, {"HOLEND"});
  r.finalise = true;
  EXPECT_EQ(read(r), (std::vector<Span>{{11, 12}}));
  EXPECT_EQ(args(39), std::vector<std::string>{"1"});
}

TEST_F(HolidayReader, NotPositiveDurationsLastOneUnit) {
  // Both the 0 and the -3 become one day, [11, 12) and [19, 20), and each row notes message 40.
  put_file("hols.csv", "HOL,DAYS\n1960-01-12,0\n1960-01-20,-3\n");
  CalendarRun r = holiday_run({"HOL"}, {"DAYS"});
  r.finalise = true;
  EXPECT_EQ(read(r), (std::vector<Span>{{11, 12}, {19, 20}}));
  EXPECT_EQ(numbers_187(), (std::vector<int32_t>{40, 40}));
}

TEST_F(HolidayReader, HolidataCalendarIdCreatesACalendarFromTheTemplate) {
  // NEW becomes calendar index 1; the row with no id goes to both calendars, so DEFAULT gets days
  // 12 and 13 and NEW gets days 11 and 12, two each.
  put_file("hols.csv", "HOL,_CAL_\n1960-01-12,NEW\n1960-01-13,\n1960-01-14,DEFAULT\n");
  CalendarRun r = holiday_run({"HOL"});
  r.interval = INTERVAL_WEEKDAY;
  int32_t count = 0;
  double week = 0;
  std::vector<Span> default_holidays, new_holidays;
  run(r, [&](CalendarContext* c) {
    count = c->calendar_count;
    // The new calendar follows DEFAULT in the list; its week_work of 5 is the five work days the
    // interval counts.
    week = c->calendar_list->next->definition->week_work;
    default_holidays = holidays_of_index(c, 0);
    new_holidays = holidays_of_index(c, 1);
  });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(week, 5);
  // a missing id means every calendar
  EXPECT_EQ(default_holidays.size(), 2u);
  EXPECT_EQ(new_holidays.size(), 2u);
}

// A datetime finish read for date holidays: its exclusive end is one second after it, taken
// to its day once (1.5 seconds before midnight is still the day before).
TEST_F(HolidayReader, DatetimeFinishInDateHolidaysAddsTheSecondOnce) {
  // values without a format; above the date range they are datetimes (day 100 and after)
  put_file("hols.csv", "HOL,HOLEND\n8643600,8812798.5\n8643600,8812799\n");
  // Day 100 starts at 8640000, so 8643600 is 01:00 on it. 8812798.5 + 1 is 8812799.5, still day
  // 101, giving end 101; 8812799 + 1 is 8812800, exactly day 102.
  EXPECT_EQ(read(holiday_run({"HOL"}, {}, {"HOLEND"})), (std::vector<Span>{{100, 101}, {100, 102}}));
}

TEST_F(HolidayReader, DatetimeFormatMakesDatetimeHolidays) {
  // The finish 16:59:59 plus one second puts the end at 17:00 on day 10, and the holiday unit kind
  // becomes 2.
  put_file("hols.csv", "HOL,HOLEND\n1960-01-11T08:00:00,1960-01-11T16:59:59\n");
  int32_t unit = 0;
  std::vector<Span> spans;
  run(holiday_run({"HOL"}, {}, {"HOLEND"}), [&](CalendarContext* c) {
    unit = c->holiday_unit_kind;
    spans = holidays_of_index(c, 0);
  });
  EXPECT_EQ(unit, 2);
  EXPECT_EQ(spans, (std::vector<Span>{{10 * kDay + 8 * 3600, 10 * kDay + 17 * 3600}}));
}

TEST_F(HolidayReader, DateHolidaysInASecondsRunBecomeDatetimes) {
  put_file("hols.csv", "HOL\n1960-01-11\n");
  CalendarRun r = holiday_run({"HOL"});
  // A seconds run turns the date start into seconds, 10 * kDay, and notes messages 30 and 2.
  r.interval = INTERVAL_DTDAY;
  r.unit_kind = TIME_UNIT_SECONDS;
  std::vector<Span> spans;
  run(r, [&](CalendarContext* c) { spans = holidays_of_index(c, 0); });
  EXPECT_TRUE(host.has_message(187, 30));
  EXPECT_TRUE(host.has_message(187, 2));  // each holiday lasts one DTDAY
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].start, 10 * kDay);
}

TEST_F(HolidayReader, FractionalDurationsTurnDatesIntoDatetimes) {
  // A 1.5-day duration cannot end on a date boundary, so the holiday switches to unit kind 2 with
  // its start in seconds.
  put_file("hols.csv", "HOL,DAYS\n1960-01-11,1.5\n");
  int32_t unit = 0;
  std::vector<Span> spans;
  run(holiday_run({"HOL"}, {"DAYS"}), [&](CalendarContext* c) {
    unit = c->holiday_unit_kind;
    spans = holidays_of_index(c, 0);
  });
  EXPECT_EQ(unit, 2);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].start, 10 * kDay);
}

TEST_F(HolidayReader, CaltestRoundsFractionalDateDurationsUp) {
  // Mode 2 rounds the same 1.5 days up to 2 days in place of switching to datetimes: [10, 12).
  put_file("hols.csv", "HOL,DAYS\n1960-01-11,1.5\n");
  CalendarRun r = holiday_run({"HOL"}, {"DAYS"});
  r.mode = 2;
  r.finalise = true;
  EXPECT_EQ(read(r), (std::vector<Span>{{10, 12}}));
}

// A second HOLIDAY start variable that is missing on a row gave a holiday without a start,
// which could be neither snapped nor sorted.
TEST_F(HolidayReader, MissingStartsAreNotKept) {
  // Row 1 keeps only A (day 10). Row 2 gives day 14 and day 11, and day 11 touches day 10 and
  // merges with it into [10, 12).
  put_file("hols.csv", "A,B\n1960-01-11,\n1960-01-15,1960-01-12\n");
  CalendarRun r = holiday_run({"A", "B"});
  r.finalise = true;
  EXPECT_EQ(read(r), (std::vector<Span>{{10, 12}, {14, 15}}));
}

TEST_F(HolidayReader, ArraysGrowPastTheHint) {
  // Forty starts two days apart, from day 100 to 178, far more than the hint of 3 sizes the arrays
  // for.
  std::string csv = "HOL\n";
  for (int d = 0; d < 40; ++d) csv += std::to_string(100 + 2 * d) + "\n";
  put_file("hols.csv", csv);
  CalendarRun r = holiday_run({"HOL"});
  r.holiday_hint = 3;
  r.finalise = true;
  std::vector<Span> spans = read(r);
  ASSERT_EQ(spans.size(), 40u);
  EXPECT_EQ(spans[39], (Span{178, 179}));
}

TEST_F(HolidayReader, NamesFollowTheirHolidays) {
  // Second (day 11) and First (day 10) merge, and after the sort the run keeps First's name. Names
  // are padded to holiday_name_length, here 6 from "Second", hence the trailing spaces.
  put_file("hols.csv", "HOL,WHAT\n1960-01-12,Second\n1960-01-11,First\n1960-01-20,Third\n");
  CalendarRun r = holiday_run({"HOL"});
  r.holiname = {"WHAT"};
  r.finalise = true;
  std::vector<std::string> names;
  run(r, [&](CalendarContext* c) {
    const CalendarDefinition* d = c->calendar_list->definition;
    for (int32_t j = 0; j < d->holiday_count; ++j)
      names.emplace_back(d->holidays[j].name, static_cast<size_t>(d->holiday_name_length));
  });
  EXPECT_EQ(names, (std::vector<std::string>{"First ", "Third "}));  // the first two merged
}

TEST_F(HolidayReader, DefaultDurationIsNoted) {
  // The first row has no duration, so the default is taken and message 41 names it as DAY.
  put_file("hols.csv", "HOL,DAYS\n1960-01-11,\n1960-01-20,2\n");
  read(holiday_run({"HOL"}, {"DAYS"}));
  EXPECT_EQ(args(41), std::vector<std::string>{"DAY"});
}

// A failed rewind is a failure of the file, as a failed read is, not an internal fault.
TEST_F(HolidayReader, AFailedRewindIsAnInputOutputError) {
  put_file("hols.csv", "HOL\n1960-01-11\n");
  // Only the rewind fails; the file itself reads normally.
  host.hooks.host_ds_rewind = [](QorDataSet*) { return -1; };
  read(holiday_run({"HOL"}));
  EXPECT_EQ(codes.holidays, EXIT_IO);
  ASSERT_FALSE(host.log_lines.empty());
  EXPECT_EQ(host.log_lines.back(), "Error: Problem with rewinding holiday data set");
}

TEST_F(HolidayReader, SetupChecksTheHolidayStatement) {
  struct Case {
    const char* name;
    std::vector<std::string> starts, durations, finishes;
    std::vector<int32_t> messages;
  };
  // Each case lists the messages of 187 the set-up should give; none of them stops the set-up.
  const Case cases[] = {
      {"both lists", {"A"}, {"D"}, {"F"}, {32}},
      {"more durations", {"A"}, {"D", "E"}, {}, {3}},
      {"one start without", {"A", "B"}, {"D"}, {}, {21, 22, 41}},
      {"two starts without", {"A", "B", "C"}, {"D"}, {}, {21, 23, 41}},
      {"no durations", {"A"}, {}, {}, {2}},
  };
  // One row that holds every variable serves all the cases.
  put_file("hols.csv", "A,B,C,D,E,F\n1960-01-11,1960-01-12,1960-01-13,1,1,1960-01-11\n");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Messages are cleared so each case sees only its own.
    host.messages.clear();
    run(holiday_run(k.starts, k.durations, k.finishes));
    EXPECT_EQ(codes.setup, EXIT_OK);
    EXPECT_EQ(numbers_187(), k.messages);
  }
}

TEST_F(HolidayReader, AFormatWithoutDatesEndsTheRun) {
  // BEST is not a date format, so the set-up ends with EXIT_BAD_DATA and message 5 names the
  // variable and its format.
  put_file("hols.csv", "HOL\n3\n");
  put_file("hols.csv-metadata.json", R"({"tableSchema": {"columns": [
      {"name": "HOL", "datatype": "number", "qor:format": {"name": "BEST", "width": 8}}]}})");
  run(holiday_run({"HOL"}));
  EXPECT_EQ(codes.setup, EXIT_BAD_DATA);
  EXPECT_EQ(args(5), (std::vector<std::string>{"HOL", "BEST"}));
}

TEST_F(HolidayReader, EmptyHolidataClearsTheHolidays) {
  // A header with no rows leaves no holiday starts, yet the holiday step still ends with EXIT_OK.
  put_file("hols.csv", "HOL\n");
  put_file("hols.csv-metadata.json", R"({"tableSchema": {"columns": [{"name": "HOL", "datatype": "number"}]}})");
  int32_t starts = -1;
  run(holiday_run({"HOL"}), [&](CalendarContext* c) { starts = c->holiday_var_count; });
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(codes.holidays, EXIT_OK);
}

}  // namespace
}  // namespace zep::test

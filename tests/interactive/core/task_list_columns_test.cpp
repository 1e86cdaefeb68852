// Tests the task table's columns: what is built for a project, headings and decimals, the
// display order by group, and every rule of the four cell validators.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "calendar/calendar_context.h"
#include "calendar/time_kinds.h"
#include "input/carried_vars.h"
#include "input/run_options_edit.h"
#include "tests/interactive/task_list_fixture.h"

namespace zq {
namespace {

class TaskListColumnsTest : public test::TaskListFixture {
 protected:
  // Names of the columns along the display chain.
  std::vector<std::string> order() {
    std::vector<std::string> names;
    for (int32_t c = list->first_column; c != 0; c = list->columns[c].next)
      names.emplace_back(list->columns[c].name, list->columns[c].name_length);
    return names;
  }

  int32_t check(const char* name, const char* text, double value) {
    ColumnRecord* c = column(name);
    EXPECT_NE(c, nullptr) << name;
    return c->validator(list, c, text, static_cast<int32_t>(std::strlen(text)), value);
  }
};

constexpr double kMissing = zep::MISSING_VALUE;

TEST_F(TaskListColumnsTest, ANumberIsCheckedAgainstItsRange) {
  document_.work_var_count = 1;
  make(1);
  struct Case {
    const char* column;
    double value;
    int32_t refused;
  } cases[] = {
      {"Duration", 5, 0},
      {"Duration", 0, 0},
      {"Duration", -1, 1},
      {"Duration", kMissing, 1},
      {"PCT_COMP", 100, 0},
      {"PCT_COMP", 100.5, 1},
      {"PCT_COMP", kMissing, 0},
      {"REM_DUR", -0.5, 1},
      {"A_START", -1e9, 0},
      {"A_FINISH", DBL_MAX, 0},
      // durations stop below the size where date arithmetic loses whole units
      {"Duration", 9999999999, 0},
      {"Duration", 1e10, 1},
      {"Duration", 1e200, 1},
      {"REM_DUR", 9999999999, 0},
      {"REM_DUR", 1e10, 1},
      {"Work", 9999999999, 0},
      {"Work", 1e10, 1},
      {"Work", 1e200, 1},
      {"Work", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.value));
    EXPECT_EQ(check(c.column, "", c.value), c.refused);
  }
}

TEST_F(TaskListColumnsTest, AlignmentTypesAreReadByPrefix) {
  make(1);
  struct Case {
    const char* text;
    int32_t refused;
    const char* type;
    int32_t code;
  } cases[] = {
      {"fl", 0, "FLE", 32},   {"S", 0, "SGE", 1},    {"seq", 0, "SEQ", 2}, {"F", 0, "FGE", 8},
      {"m", 0, "MS ", 128},   {"MF", 0, "MF ", 256}, {"n", 0, "NUL", 512}, {" sl", 0, "SLE", 4},
      {"feqx", 0, "FEQ", 16}, {"", 0, "   ", -1},    {"X", 1, "   ", -1},  {"SX", 1, "   ", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(check("ALGNTYPE", c.text, kMissing), c.refused);
    EXPECT_EQ(std::string(context_->out_algntype, 3), c.type);
    EXPECT_EQ(context_->obs_align_code, c.code);
  }
}

TEST_F(TaskListColumnsTest, ProgressValuesGoToTheValueTheirColumnMeans) {
  make(1);
  struct Case {
    const char* column;
    double value;
    int32_t refused;
    double start, finish, remaining, percent;
  } cases[] = {
      {"A_START", 12, 0, 12, kMissing, kMissing, kMissing},
      {"A_FINISH", 15, 0, kMissing, 15, kMissing, kMissing},
      {"REM_DUR", 3, 0, kMissing, kMissing, 3, kMissing},
      {"PCT_COMP", 40, 0, kMissing, kMissing, kMissing, 40},
      {"PCT_COMP", kMissing, 0, kMissing, kMissing, kMissing, kMissing},
      {"PCT_COMP", 101, 1, kMissing, kMissing, kMissing, kMissing},
  };
  auto same = [](double a, double b) { return zep::is_missing(a) ? zep::is_missing(b) : a == b; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.value));
    context_->obs_progress_values = {1, 1, 1, 1};
    EXPECT_EQ(check(c.column, "", c.value), c.refused);
    const zep::ObsProgressValues& p = context_->obs_progress_values;
    EXPECT_TRUE(same(p.actual_start, c.start));
    EXPECT_TRUE(same(p.actual_finish, c.finish));
    EXPECT_TRUE(same(p.remaining_duration, c.remaining));
    EXPECT_TRUE(same(p.percent_complete, c.percent));
  }
}

TEST_F(TaskListColumnsTest, CalendarsMustBeInTheCalendarList) {
  make(1);
  zep::CalendarEntry night{}, standard{};
  standard.id.number = 0;
  std::memcpy(night.id.text, "NIGHT   ", 8);
  zep::CalendarContext& calendars = context_->calendar;
  ColumnRecord numeric{}, text{};
  numeric.value_type = COLUMN_NUMERIC;
  text.value_type = COLUMN_CHARACTER;
  // an empty list refuses every number
  EXPECT_EQ(column_check_calendar(list, &numeric, "", 0, 0), 1);
  calendars.calendar_list = &standard;
  standard.next = nullptr;
  EXPECT_EQ(column_check_calendar(list, &numeric, "", 0, 0), 0);
  EXPECT_EQ(calendars.lookup_number, 0);
  EXPECT_EQ(column_check_calendar(list, &numeric, "", 0, 3), 1);
  EXPECT_EQ(column_check_calendar(list, &numeric, "", 0, kMissing), 0);
  EXPECT_TRUE(zep::is_missing(calendars.lookup_number));

  calendars.calendar_list = &night;
  struct Case {
    const char* text;
    int32_t refused;
    const char* edited;
  } cases[] = {{"night", 0, "NIGHT   "},
               {"  NIGHT", 0, "NIGHT   "},
               {"", 0, "        "},
               {"   ", 0, "        "},
               {"DAY", 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::memcpy(calendars.lookup_text, "unknown!", 8);
    EXPECT_EQ(column_check_calendar(list, &text, c.text, static_cast<int32_t>(std::strlen(c.text)), kMissing),
              c.refused);
    if (c.edited != nullptr) {
      EXPECT_EQ(std::string(calendars.lookup_text, 8), c.edited);
    }
  }
  calendars.calendar_list = nullptr;  // the entries are this test's own; the context outlives them
}

TEST_F(TaskListColumnsTest, CalendarNamesMatchAsTypedAndThenInUpperCase) {
  make(1);
  char day_name[] = "Day shift  ", night_name[] = "NIGHT SHIFT";  // blank-filled to the name length
  zep::CalendarEntry day{}, night{};
  day.id.number = 1;
  day.display_name = day_name;
  night.id.number = 2;
  night.display_name = night_name;
  day.next = &night;
  zep::CalendarContext& calendars = context_->calendar;
  calendars.calendar_list = &day;
  calendars.calname_length = 11;
  calendars.id_type = 1;
  ColumnRecord names{};
  std::memcpy(names.name, "CALNAME ", 8);
  names.value_type = COLUMN_CHARACTER;
  struct Case {
    const char* text;
    int32_t refused;
    double id;
  } cases[] = {{"Day shift", 0, 1}, {"  night shift", 0, 2}, {"DAY SHIFT", 0, 1}, {"evening", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    calendars.lookup_number = -1;
    EXPECT_EQ(column_check_calendar(list, &names, c.text, static_cast<int32_t>(std::strlen(c.text)), kMissing),
              c.refused);
    if (c.refused == 0) {
      EXPECT_EQ(calendars.lookup_number, c.id);
    }
  }
  calendars.calendar_list = nullptr;  // the entries are this test's own; the context outlives them
}

TEST_F(TaskListColumnsTest, TheDurationHeadingNamesTheIntervalUnit) {
  struct Case {
    int32_t code;
    const char* heading1;
    const char* heading2;
  } cases[] = {{4, "Duration", "Days"},      {14, "Duration", "Days"},    {9, "Duration", "Weekdays"},
               {10, "Duration", "Weekdays"}, {7, "Duration", "Quarters"}, {0, "", "Duration"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    document_.interval_option_code = c.code;
    make(1);
    ColumnRecord* d = column("Duration");
    EXPECT_EQ(std::string(d->heading1, 8), (std::string(c.heading1) + "        ").substr(0, 8));
    EXPECT_EQ(std::string(d->heading2, d->heading2_length), c.heading2);
  }
}

TEST_F(TaskListColumnsTest, OneFractionalValueGivesTheColumnTwoDecimals) {
  make(3);
  EXPECT_EQ(column("Duration")->integer_display, 1);
  act(2).duration_given = 2.5;
  init();
  EXPECT_EQ(column("Duration")->integer_display, 0);
  EXPECT_EQ(column("Duration")->decimals, 2);
  EXPECT_EQ(column("E_START")->integer_display, 1);
}

// The Actual Duration column shows the A_DUR a save writes: the recorded actual duration, or
// for a task finished without one (the schedule finished it before the date line) its
// duration; nothing for a task not finished, and a negative amount is missing too. With a
// resource schedule only a task the schedule placed whole is finished. It has two decimals
// when any task shows a fraction there.
TEST_F(TaskListColumnsTest, TheActualDurationIsTheOneASaveWrites) {
  constexpr double kNone = zep::MISSING_VALUE;
  struct Case {
    const char* name;
    uint32_t flags;
    double actual;
    bool resource_schedule;
    double rcs_finish;
    double shown;
  } cases[] = {
      {"finished by the schedule", zep::ACT_STARTED | zep::ACT_FINISHED, kNone, false, kNone, 1.5},
      {"finished with its actual duration", zep::ACT_STARTED | zep::ACT_FINISHED, 2.25, false, kNone, 2.25},
      {"started, not finished", zep::ACT_STARTED, kNone, false, kNone, kNone},
      {"not started", 0, kNone, false, kNone, kNone},
      {"a negative actual duration", zep::ACT_STARTED | zep::ACT_FINISHED, -1, false, kNone, kNone},
      {"resource schedule, not placed whole", zep::ACT_STARTED | zep::ACT_FINISHED, kNone, true, kNone, kNone},
      {"resource schedule, placed whole", zep::ACT_STARTED | zep::ACT_FINISHED, kNone, true, 12, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_.progress = 1;
    document_.resource_schedule = c.resource_schedule ? 1 : 0;
    make(2);
    act(1).duration = act(1).duration_given = 1.5;
    act(1).flags = c.flags;
    act(1).progress_block.actual_duration = c.actual;
    act(1).ressched_block.rcs_start = 10;
    act(1).ressched_block.rcs_finish = c.rcs_finish;
    init();
    const ColumnRecord* a_dur = column("A_DUR");
    ASSERT_NE(a_dur, nullptr);
    double shown = 0;
    ASSERT_TRUE(tasklist_actual_duration(list, *a_dur, 1, &shown));
    if (zep::is_missing(c.shown))
      EXPECT_TRUE(zep::is_missing(shown)) << shown;
    else
      EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(a_dur->decimals, !zep::is_missing(c.shown) && c.shown != std::floor(c.shown) ? 2 : 0);
    EXPECT_FALSE(tasklist_actual_duration(list, *column("Duration"), 1, &shown));
  }
  document_.resource_schedule = 0;
  document_.progress = 0;
}

// The Percent Complete and Remaining Duration columns of a task that has not started show the
// PCT_COMP and REM_DUR a save writes: nothing, except for a task held back to the date line (all
// of its work left, 0 percent typed), which shows 0 percent and all of its working duration
// left, with two decimals for a fraction; 0 percent and no remaining duration for one without
// working duration. A task under way or done shows what its record holds.
TEST_F(TaskListColumnsTest, TheProgressOfATaskNotStartedIsTheOneASaveWrites) {
  struct Case {
    const char* name;
    uint32_t flags;
    double duration;
    bool from_save;  // false: the record's values are shown
    double percent, remaining;
  } cases[] = {
      {"held", zep::ACT_NOT_BEFORE_TIMENOW, 2, true, 0, 2},
      {"held, part of a day", zep::ACT_NOT_BEFORE_TIMENOW, 2.5, true, 0, 2.5},
      {"held, no working duration", zep::ACT_NOT_BEFORE_TIMENOW, 0, true, 0, kMissing},
      {"not held", 0, 2, true, kMissing, kMissing},
      {"under way", zep::ACT_STARTED, 2, false, 0, 0},
      {"done", zep::ACT_STARTED | zep::ACT_FINISHED, 2, false, 0, 0},
  };
  auto same = [](double a, double b) { return zep::is_missing(a) ? zep::is_missing(b) : a == b; };
  zep::run_options_edit(*context_).embedded_mode = 1;
  context_->tolerance = zep::TIME_TOLERANCE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_.progress = 1;
    make(2);
    act(1).flags = c.flags;
    act(1).duration = act(1).duration_given = c.duration;
    init();
    const ColumnRecord* percent = column("PCT_COMP");
    const ColumnRecord* remaining = column("REM_DUR");
    ASSERT_NE(percent, nullptr);
    ASSERT_NE(remaining, nullptr);
    double shown = 1;
    EXPECT_EQ(tasklist_pending_progress(list, *percent, 1, &shown), c.from_save);
    EXPECT_TRUE(!c.from_save || same(shown, c.percent)) << shown;
    EXPECT_EQ(tasklist_pending_progress(list, *remaining, 1, &shown), c.from_save);
    EXPECT_TRUE(!c.from_save || same(shown, c.remaining)) << shown;
    EXPECT_FALSE(tasklist_pending_progress(list, *column("Duration"), 1, &shown));
    EXPECT_EQ(remaining->decimals, c.from_save && c.remaining == 2.5 ? 2 : 0);
  }
  document_.progress = 0;
}

// A schedule may give a column its first fraction after the columns were built (the remaining
// duration of a task under way, 0.5 of a day): set up again, the column shows two decimals from
// then on, and never fewer once the fraction is gone.
TEST_F(TaskListColumnsTest, AFractionAScheduleWorkedOutGivesTheColumnTwoDecimals) {
  document_.progress = 1;
  make(2);
  ColumnRecord* remaining = column("REM_DUR");
  ASSERT_NE(remaining, nullptr);
  EXPECT_EQ(remaining->decimals, 0);
  act(2).flags |= zep::ACT_STARTED;  // under way: its record holds its progress
  act(2).progress_block.remaining_duration = 0.5;
  tasklist_set_up_decimals(list);
  EXPECT_EQ(remaining->decimals, 2);
  EXPECT_EQ(remaining->integer_display, 0);
  act(2).progress_block.remaining_duration = 1;
  tasklist_set_up_decimals(list);
  EXPECT_EQ(remaining->decimals, 2);
  EXPECT_EQ(column("E_START")->integer_display, 1);
  document_.progress = 0;
}

TEST_F(TaskListColumnsTest, ProgressAndBaselineColumnsFollowTheirModes) {
  make(1);
  EXPECT_NE(column("A_START")->flags & COL_HIDDEN, 0u);
  EXPECT_NE(column("B_START")->flags & COL_HIDDEN, 0u);
  ops()->show_progress_columns(list);
  EXPECT_EQ(column("A_START")->flags & COL_HIDDEN, 0u);
  EXPECT_EQ(column("A_DUR")->flags & COL_HIDDEN, 0u);
  EXPECT_NE(column("B_START")->flags & COL_HIDDEN, 0u);
  ops()->hide_progress_columns(list);
  EXPECT_NE(column("PCT_COMP")->flags & COL_HIDDEN, 0u);
  EXPECT_EQ(column("S_START"), nullptr);  // no resource-constrained schedule
}

TEST_F(TaskListColumnsTest, CarriedVariablesGetColumnsByTheirRole) {
  zep::CarriedVarDesc layout[3]{};
  auto describe = [](zep::CarriedVarDesc& v, const char* name, uint8_t type, const char* format) {
    v.name_length = static_cast<int16_t>(std::strlen(name));
    std::memset(v.name, ' ', sizeof v.name);
    std::memcpy(v.name, name, std::strlen(name));
    std::memset(v.format_name, ' ', sizeof v.format_name);
    std::memcpy(v.format_name, format, std::strlen(format));
    v.format_name_length = static_cast<int32_t>(std::strlen(format));
    v.type = type;
    v.length = type == zep::CARRIED_NUMERIC ? 8 : 12;
    v.record_position = static_cast<int32_t>(offsetof(zep::ActivityRecord, duration));  // inside the record
  };
  describe(layout[0], "TASK", zep::CARRIED_CHARACTER, "");
  describe(layout[1], "CREW", zep::CARRIED_NUMERIC, "");
  describe(layout[2], "COST", zep::CARRIED_NUMERIC, "BEST12.");
  document_.carried_layout = layout;
  document_.carried_var_count = 3;
  document_.carried_activity_slot = 1;
  document_.carried_id_slot = 2;
  document_.id_var_count = 1;
  make(1);
  ColumnRecord* task = column("TASK");
  ColumnRecord* crew = column("CREW");
  ColumnRecord* cost = column("COST");
  ASSERT_TRUE(task != nullptr && crew != nullptr && cost != nullptr);
  EXPECT_EQ(task->flags, COL_EDITABLE | COL_GROUP_ACTIVITY);
  EXPECT_EQ(task->value_type, COLUMN_CHARACTER);
  EXPECT_EQ(task->value_length, 12);
  EXPECT_EQ(crew->flags, COL_EDITABLE | COL_GROUP_ID);
  EXPECT_EQ(cost->flags, COL_EDITABLE | COL_GROUP_OTHER | COL_RESCHEDULES);
  EXPECT_EQ(std::string(crew->heading2, crew->heading2_length), "CREW");
  EXPECT_EQ(cost->format_given, 1);
  EXPECT_EQ(std::string(cost->display_format, 7), "BEST12.");
  EXPECT_EQ(crew->format_given, 0);
  EXPECT_EQ(&list->columns[list->first_other_column], cost);
  EXPECT_EQ(list->id_column_count, 3);
  EXPECT_EQ(order()[1], "TASK");  // init put the activity group right after the first column
  ops()->set_columns(list, 7049);
  EXPECT_EQ(order()[1], "CREW");
}

TEST_F(TaskListColumnsTest, ColumnSetsBringTheirGroupAfterTheFirstColumn) {
  make(1);
  using Names = std::vector<std::string>;
  Names start = order();
  EXPECT_EQ(start.front(), "ACT");
  EXPECT_EQ(start[1], "Duration");  // init ordered baseline, schedule, then activity columns
  ops()->set_columns(list, 7059);
  Names aligned = order();
  EXPECT_EQ(aligned.front(), "ACT");
  EXPECT_EQ(Names(aligned.begin() + 1, aligned.begin() + 3), (Names{"ALGNDATE", "ALGNTYPE"}));
  ops()->move_column(list, 2, 4);  // ALGNDATE after the column at position 4
  Names moved = order();
  EXPECT_EQ(moved[3], "ALGNDATE");
  ops()->move_column(list, 1, 5);  // the first column stays first
  EXPECT_EQ(order().front(), "ACT");
}

}  // namespace
}  // namespace zq

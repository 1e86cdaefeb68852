// Tests what the Task Information dialog shows of a task, the check of a typed duration, and
// the edit an accepted duration makes.
#include "interactive/views/task_information_dialog.h"

#include <gtest/gtest.h>

#include "calendar/calendar_context.h"
#include "calendar/interval_code.h"
#include "input/run_options_edit.h"
#include "interactive/core/column_record.h"
#include "interactive/core/engine_bridge.h"
#include "tests/interactive/task_list_fixture.h"
#include "tests/interactive/views/gantt_fixture.h"

namespace zq {
namespace {

using Names = std::vector<std::string>;

class TaskInfoContentTest : public test::TaskListFixture {
 protected:
  // Hands task_info_content a lookup that turns a row's activity index into a pointer into this
  // fixture's activity array, so every test reads the activities it has just set up.
  ActivityFetch fetch() {
    return [this](int32_t i) { return &act(i); };
  }
  // A link that only the successor list of `predecessor` holds.
  void successor_only(int32_t predecessor, int32_t successor) {
    zep::PrecedenceLink l{};
    l.predecessor = predecessor;
    l.successor = successor;
    l.next_successor_link = act(predecessor).first_successor_link;
    // The new link is put at the front of the predecessor's successor chain; its index is the
    // vector size before the push, and the old head becomes its next link.
    act(predecessor).first_successor_link = static_cast<int32_t>(links_.size());
    links_.push_back(l);
    // Re-pointed after every push because push_back may reallocate the vector and leave the
    // document holding a stale pointer.
    document_.links = links_.data();
    document_.link_count = static_cast<int32_t>(links_.size()) - 1;
  }
};

TEST_F(TaskInfoContentTest, ListsHoldTheLinkedTaskNumbersInAscendingOrder) {
  make(12);
  // The links to task 1 are made out of order (10, 3, 2) so that the expected list shows the
  // content sorts the numbers rather than keeping chain order.
  link(10, 1);
  link(3, 1);
  link(2, 1);
  link(1, 4);
  // Task 99 is not among the 12 rows, so the expected successor list below holds only task 4.
  successor_only(1, 99);  // beyond the task list's rows
  TaskInfoContent c = task_info_content(list, 1, fetch());
  EXPECT_EQ(c.number, "1");
  // Each number is right-aligned in five characters, as the three leading spaces before 10 show.
  EXPECT_EQ(c.predecessors, (Names{"    2", "    3", "   10"}));
  EXPECT_EQ(c.successors, (Names{"    4"}));
  // With one project variable, row 4 is shown as "3" and its predecessor, row 1, as "0".
  document_.project_var_count = 1;  // with a project tree every number is one less
  c = task_info_content(list, 4, fetch());
  EXPECT_EQ(c.number, "3");
  EXPECT_EQ(c.predecessors, (Names{"    0"}));
}

TEST_F(TaskInfoContentTest, ASplitTaskAlsoListsTheSuccessorsOfItsLastSegment) {
  make(4);
  link(1, 2);
  // The two new elements are copies of task 4, and the vector may move, so the document pointer is
  // set again.
  activities_.resize(7, act(4));  // elements 5 and 6: segments of task 1
  document_.activities = activities_.data();
  act(1).flags = zep::ACT_SPLITTABLE;
  // The segments chain from task 1 to element 5 to element 6; a last_segment of 0 ends the chain.
  act(1).split_block.last_segment = 5;
  act(5).split_block.last_segment = 6;
  act(6).split_block.last_segment = 0;
  // Resets the successor head copied from task 4, so the segment's only successor is the link to
  // task 3 added next.
  act(6).first_successor_link = 0;
  successor_only(6, 3);
  EXPECT_EQ(task_info_content(list, 1, fetch()).successors, (Names{"    2", "    3"}));
  // Without the splittable flag the segment chain is not followed, even though last_segment still
  // points to element 5.
  act(1).flags = 0;
  EXPECT_EQ(task_info_content(list, 1, fetch()).successors, (Names{"    2"}));
}

TEST_F(TaskInfoContentTest, TheDurationIsAnEntryUnlessTheTaskIsASummaryWithoutUseprojdur) {
  make(2);
  struct Case {
    double duration;
    uint32_t flags;
    uint8_t useprojdur;
    const char* text;
    bool editable;
    int32_t width;
  } cases[] = {
      {3, 0, 0, "3", true, 7},
      {2.5, 0, 0, "2.50", true, 7},
      {123456789, 0, 0, "123456789", true, 9},
      {4, zep::ACT_SUMMARY, 0, "4", false, 1},
      {4, zep::ACT_SUMMARY, 1, "4", true, 7},
  };
  // The width follows the text, 7 for short values and 9 for "123456789"; a summary that is not
  // editable gets width 1, and 2.5 is shown with two decimals.
  for (const Case& k : cases) {
    act(1).duration_given = k.duration;
    act(1).flags = k.flags;
    // useprojdur is set on the shared run options, so each case overwrites the value the previous
    // case left.
    zep::run_options_edit(*context_).useprojdur = k.useprojdur;
    TaskInfoContent c = task_info_content(list, 1, fetch());
    EXPECT_EQ(c.duration, k.text);
    EXPECT_EQ(c.duration_editable, k.editable) << k.text;
    EXPECT_EQ(c.duration_width, k.width) << k.text;
  }
}

TEST_F(TaskInfoContentTest, TheUnitFollowsTheIntervalCode) {
  struct Case {
    int32_t code;
    const char* unit;
  } cases[] = {{zep::INTERVAL_WORKDAY, "Weekdays"}, {zep::INTERVAL_DTHOUR, "Hours"}, {zep::INTERVAL_DAY, "Days"},
               {zep::INTERVAL_DTQTR, "Quarters"},   {zep::INTERVAL_BLANK, ""},       {20, ""}};
  // Both INTERVAL_BLANK and the unknown code 20 give an empty unit.
  for (const Case& c : cases) EXPECT_EQ(duration_unit_text(c.code), c.unit) << c.code;
}

TEST_F(TaskInfoContentTest, TheCalendarRowNamesTheTasksCalendar) {
  make(2);
  EXPECT_FALSE(task_info_content(list, 1, fetch()).has_calendar_row);  // no calendars
  // An all-blank name of calname_length characters gives "Default" for calendar 0 and "No Name"
  // for calendar 1.
  char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  zep::IdValue ids[2]{};
  zep::CalendarTableEntry table[2] = {{&ids[0], blank}, {&ids[1], blank}};
  zep::CalendarEntry listed{};
  context_->calendar.calendar_list = &listed;
  context_->calendar.calendar_count = 2;
  context_->calendar.calname_length = 8;
  context_->calendar_table = table;
  act(1).calendar_index = 0;
  act(2).calendar_index = 1;
  TaskInfoContent c = task_info_content(list, 1, fetch());
  EXPECT_TRUE(c.has_calendar_row);
  EXPECT_EQ(c.calendar, "Default");
  EXPECT_EQ(task_info_content(list, 2, fetch()).calendar, "No Name");
}

// A project on a day-based interval always lists DEFAULT; the row shows only when there are
// calendars to tell apart: a data set carries the calendar id, or calendars besides DEFAULT
// were made. DEFAULT alone would show its id, "Calendar: 0", in a project without calendars.
TEST_F(TaskInfoContentTest, TheCalendarRowShowsOnlyWhenTheProjectHasCalendars) {
  make(1);
  char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  zep::IdValue ids[1]{};
  zep::CalendarTableEntry table[1] = {{&ids[0], blank}};
  zep::CalendarEntry listed{};
  context_->calendar_table = table;
  // With id_type 1 the row shows the calendar id, and the zero-initialized id prints as "0".
  context_->calendar.id_type = 1;
  struct Case {
    const char* name;
    bool listed;
    int32_t id_sources;
    int32_t count;
    bool row;
  } cases[] = {
      {"calendars off (an hour interval)", false, 0, 0, false},
      {"DEFAULT alone", true, 0, 1, false},
      {"an id in a data set, every task on DEFAULT", true, 1, 1, true},
      {"calendars besides DEFAULT", true, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null calendar_list stands for calendars being off; without a row the calendar text is
    // empty.
    context_->calendar.calendar_list = c.listed ? &listed : nullptr;
    context_->calendar.id_sources = c.id_sources;
    context_->calendar.calendar_count = c.count;
    const TaskInfoContent content = task_info_content(list, 1, fetch());
    EXPECT_EQ(content.has_calendar_row, c.row);
    EXPECT_EQ(content.calendar, c.row ? "0" : "");
  }
}

TEST(TaskInfoDurationTest, OnlyAPresentNonNegativeNumberBelowTheLimitIsAccepted) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"4", 4.0},
               {" 2.5 ", 2.5},
               {"0", 0.0},
               {"-1", std::nullopt},
               {"abc", std::nullopt},
               {"", std::nullopt},
               {".", std::nullopt},
               {"nan", std::nullopt},
               {"1e400", std::nullopt},
               // below the size where date arithmetic loses whole units
               {"9999999999", 9999999999.0},
               {"1e10", std::nullopt},
               {"1e200", std::nullopt}};
  // Surrounding spaces are trimmed; negatives, text, an empty string, ".", nan and overflow are
  // refused, and the cut-off lies between 9999999999 and 1e10.
  for (const Case& c : cases) EXPECT_EQ(read_task_duration(c.text), c.value) << "'" << c.text << "'";
}

class ApplyDurationTest : public test::GanttFixture {
 protected:
  // Column 1 is the duration column and shows whole numbers; task 2 starts with a duration of 3
  // for the edit tests.
  void SetUp() override {
    GanttFixture::SetUp();
    columns_.assign(2, ColumnRecord{});
    columns_[1].integer_display = 1;
    tasks->columns = columns_.data();
    tasks->duration_column = 1;
    view.task_list = tasks;
    act(2).duration_given = 3;
  }
  std::vector<ColumnRecord> columns_;
};

TEST_F(ApplyDurationTest, AFractionalDurationWidensAWholeNumberColumnAndCommitsEditSixteen) {
  // A result of 0 means the edit went through. saved_ keeps the value from before the edit, the
  // column drops whole-number display for two decimals, and rescheduling is logged after the edit.
  EXPECT_EQ(apply_task_duration(&view, 2, 2.5), 0);
  EXPECT_EQ(act(2).duration_given, 2.5);
  EXPECT_EQ(saved_.duration_given, 3.0);
  EXPECT_EQ(document->edited_activity, 2);
  EXPECT_EQ(columns_[1].integer_display, 0);
  EXPECT_EQ(columns_[1].decimals, 2);
  EXPECT_EQ(document->last_edit, LAST_EDIT_CHANGE_ACTIVITY);
  EXPECT_EQ(test::call_log, (std::vector<std::string>{"document:apply_activity_edit 2", "document:reschedule"}));
}

TEST_F(ApplyDurationTest, AColumnWithItsOwnFormatOrAWholeDurationKeepsItsDecimals) {
  // A column whose format was given keeps whole-number display even for 2.5, and a whole duration
  // of 4 never changes it.
  columns_[1].format_given = 1;
  apply_task_duration(&view, 2, 2.5);
  EXPECT_EQ(columns_[1].integer_display, 1);
  columns_[1].format_given = 0;
  apply_task_duration(&view, 2, 4);
  EXPECT_EQ(columns_[1].integer_display, 1);
}

// Every target but SGE has bounds of its date plus or minus the duration: the saved project read
// back gives them for the new duration, so the dialog applies the target again.
TEST_F(ApplyDurationTest, TargetsWhoseBoundsFollowTheDurationAreAppliedAgain) {
  struct Case {
    int32_t align_type;
    bool dated;
    bool applied;
  } cases[] = {{zep::ALIGN_FLE, true, true},  {zep::ALIGN_FEQ, true, true},  {zep::ALIGN_MF, true, true},
               {zep::ALIGN_FGE, true, true},  {zep::ALIGN_MS, true, true},   {zep::ALIGN_SEQ, true, true},
               {zep::ALIGN_SLE, true, true},  {zep::ALIGN_SGE, true, false}, {0, true, false},
               {zep::ALIGN_FGE, false, false}};
  for (const Case& c : cases) {
    // The log is cleared per case, so only this case's calls are searched for apply_alignment.
    test::call_log.clear();
    act(2).align_block.align_type = c.align_type;
    // A MISSING_VALUE date stops the target from being applied again, even for FGE.
    act(2).align_block.align_date = c.dated ? 10.0 : zep::MISSING_VALUE;
    apply_task_duration(&view, 2, 5);
    bool applied =
        std::find(test::call_log.begin(), test::call_log.end(), "document:apply_alignment 2") != test::call_log.end();
    EXPECT_EQ(applied, c.applied) << c.align_type << (c.dated ? " dated" : " without a date");
  }
}

TEST_F(ApplyDurationTest, ARefusedEditLeavesNothingPendingAndDoesNotReschedule) {
  // Makes the edit call report failure 1, which apply_task_duration passes back; no changed row is
  // left pending and reschedule is never logged.
  test::results["document:apply_activity_edit 2"] = 1;
  EXPECT_EQ(apply_task_duration(&view, 2, 5), 1);
  EXPECT_EQ(view.pending_changed_row, 0);
  EXPECT_EQ(test::call_log, (std::vector<std::string>{"document:apply_activity_edit 2"}));
}

}  // namespace
}  // namespace zq

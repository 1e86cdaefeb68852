// Tests the table view and its heading in an opened project window over a hand-made project:
// a duration typed into a cell and committed reaches the document and reschedules (for a summary
// it is given, no longer its span); unreadable, refused and misplaced input is turned away with
// its message and changes nothing; the heading resizes and moves columns.
#include "interactive/views/table_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "input/run_options_edit.h"
#include "interactive/core/message_dialog.h"
#include "interactive/views/table_heading_view.h"
#include "tests/interactive/views/project_window_fixture.h"

namespace zq {
namespace {

using Calls = std::vector<std::string>;

class TableViewTest : public test::ProjectWindowFixture {
 protected:
  void SetUp() override {
    ProjectWindowFixture::SetUp();
    with_tasks(3);
    host_.hooks.host_window_message_line = [this](QorFrameRecord*, int32_t, int32_t, int32_t catalogue,
                                                  int32_t number) {
      message_lines.push_back(catalogue * 1000 + number);
      return 0;
    };
  }

  // Table pixels of the middle of the cell (column, row position).
  std::pair<int32_t, int32_t> cell_centre(int32_t number, int32_t position) {
    return {column(number).x + column(number).width / 2 - 10,
            (position - 1) * tasks->row_height + tasks->row_height / 2};
  }

  // Opens once without a script to learn where the cell is, then again with `script` built
  // around its centre.
  void open_at_cell(int32_t number, int32_t position,
                    const std::function<std::vector<std::string>(int32_t, int32_t)>& script) {
    open({});
    auto [x, y] = cell_centre(number, position);
    open(script(x, y));
  }

  // Makes (number, position) the current cell and puts `text` into the entry as typed.
  void type_into(int32_t number, int32_t position, const std::string& text) {
    TableView* t = table_view();
    t->current_column = number;
    t->current_row = position;
    t->entry->length = static_cast<int32_t>(text.size());
    std::memcpy(t->entry->buffer, text.data(), text.size());
    t->entry->action = 0;
    int32_t event = 1009;
    view_class(t)->handle_event(t, &event);
  }

  // Moves the column named `name` to the front, right after the row number, where the pointer
  // reaches it; its number, or 0 when the table has no such column.
  int32_t to_front(std::string_view name) {
    int32_t number = 0;
    for (int32_t n = 1; n <= tasks->column_count; ++n)
      if (std::string_view(column(n).name, column(n).name_length) == name) number = n;
    if (number == 0 || number == tasks->first_column) return number;
    for (int32_t c = tasks->first_column; c != 0; c = column(c).next)
      if (column(c).next == number) column(c).next = column(number).next;
    column(number).next = column(tasks->first_column).next;
    column(tasks->first_column).next = number;
    class_of<TaskListClass>(tasks)->layout(tasks);
    return number;
  }

  long dialogs() const { return std::count(host_.calls.begin(), host_.calls.end(), "host_dialog_create"); }

  std::vector<int32_t> message_lines;
};

TEST_F(TableViewTest, ADurationTypedAndCommittedReschedules) {
  int32_t duration = 0;
  open_at_cell(0, 2, [&](int32_t, int32_t y) {
    duration = tasks->duration_column;
    auto [x, _] = cell_centre(duration, 2);
    return std::vector<std::string>{
        "{\"click\": \"table\", \"at\": [" + std::to_string(x) + ", " + std::to_string(y) + "]}", R"({"type": "8"})",
        R"({"key": "Return"})", R"({"command": 3001})"};
  });
  EXPECT_GT(run(), 0);
  EXPECT_DOUBLE_EQ(act(2).duration_given, 8.0);
  EXPECT_DOUBLE_EQ(act(1).duration_given, 5.0);
  EXPECT_EQ(test::document_calls, (Calls{"apply_activity_edit 2", "reschedule"}));
  EXPECT_EQ(document->last_edit, LAST_EDIT_CHANGE_ACTIVITY);
  EXPECT_EQ(document->edited_activity, 2);
  EXPECT_EQ(table_view()->current_row, 3);  // Return moved down
  EXPECT_EQ(table_view()->editing, 0);
}

// A summary shows its span as its duration until a duration is typed for it; a value typed into
// another of its cells leaves the span a span.
TEST_F(TableViewTest, ADurationTypedForASummaryIsGivenNoLongerItsSpan) {
  open({});
  act(1).flags |= zep::ACT_SUMMARY | zep::ACT_SPAN_AS_DURATION;
  int32_t baseline_start = 0;
  for (int32_t n = 1; n <= tasks->column_count; ++n)
    if (std::string_view(column(n).name, column(n).name_length) == "B_START") baseline_start = n;
  ASSERT_NE(baseline_start, 0);
  type_into(baseline_start, 1, "3");
  ASSERT_EQ(view_class(table)->commit_edit(table), 0);
  EXPECT_NE(act(1).flags & zep::ACT_SPAN_AS_DURATION, 0u);
  type_into(tasks->duration_column, 1, "5");
  ASSERT_EQ(view_class(table)->commit_edit(table), 0);
  EXPECT_DOUBLE_EQ(act(1).duration_given, 5.0);
  EXPECT_EQ(act(1).flags & zep::ACT_SPAN_AS_DURATION, 0u);
}

// While a cell is edited, Left and Right move only the caret (the host's line editor moves it)
// and the cell is drawn again with the caret in its new place; Tab still leaves the cell.
TEST_F(TableViewTest, CaretKeysWhileEditingDrawTheCellAgain) {
  open({});
  type_into(tasks->duration_column, 2, "12");
  TableView* t = table_view();
  ASSERT_EQ(t->editing, 1);
  const int32_t texts_before =
      static_cast<int32_t>(std::count(host_.calls.begin(), host_.calls.end(), "host_gfx_text"));
  for (int32_t action : {QOR_ACTION_LEFT, QOR_ACTION_RIGHT}) {
    host_.calls.clear();
    t->entry->caret = action == QOR_ACTION_LEFT ? 1 : 2;
    t->entry->action = action;
    int32_t event = 1009;
    view_class(t)->handle_event(t, &event);
    EXPECT_EQ(t->current_column, tasks->duration_column) << action;
    EXPECT_EQ(t->editing, 1) << action;
    EXPECT_GT(std::count(host_.calls.begin(), host_.calls.end(), "host_gfx_text"), 0) << action;
  }
  EXPECT_GT(texts_before, 0);
}

TEST_F(TableViewTest, AContextClickMakesTheCellUnderThePointerCurrent) {
  std::vector<std::string> items;
  open_at_cell(0, 3, [&](int32_t, int32_t y) {
    auto [x, _] = cell_centre(tasks->duration_column, 3);
    return std::vector<std::string>{
        "{\"context_click\": \"table\", \"at\": [" + std::to_string(x) + ", " + std::to_string(y) + "]}",
        R"({"choose": "help"})", R"({"command": 3001})"};
  });
  host_.hooks.host_menu_enable = [&items](QorFrameRecord*, int32_t item, int32_t disabled) {
    if (disabled == 0) items.push_back(std::to_string(item));
    return 0;
  };
  run();
  EXPECT_EQ(table_view()->current_row, 3);
  EXPECT_EQ(table_view()->current_column, tasks->duration_column);
  EXPECT_NE(std::find(items.begin(), items.end(), "2776"), items.end());  // insert task is available
  EXPECT_EQ(std::find(items.begin(), items.end(), "2777"), items.end());  // no tree: no subtasks
}

TEST_F(TableViewTest, RefusedInputChangesNothingAndSaysWhy) {
  struct Case {
    const char* name;
    std::string text;
    bool duration_column;
    int32_t message_line;  // catalogue × 1000 + number, 0 for none
    long notices;
    int32_t commit_result;
  } cases[] = {
      {"not a number", "abc", true, 443004, 0, 1},
      {"negative", "-3", true, 0, 1, 1},
      {"missing", ".", true, 0, 1, 1},
      {"not editable", "7", false, 443001, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({});
    message_lines.clear();
    host_.calls.clear();
    type_into(c.duration_column ? tasks->duration_column : 1, 2, c.text);
    const int32_t result = view_class(table)->commit_edit(table);
    EXPECT_EQ(result, c.commit_result);
    EXPECT_DOUBLE_EQ(act(2).duration_given, 5.0);
    EXPECT_TRUE(test::document_calls.empty());
    EXPECT_EQ(message_lines, c.message_line == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.message_line});
    EXPECT_EQ(dialogs(), c.notices);
    if (c.commit_result != 0) {  // the cell stays current with the text as typed
      EXPECT_EQ(table_view()->editing, 1);
      EXPECT_EQ(std::string(table_view()->edit_text, static_cast<size_t>(table_view()->edit_length)), c.text);
    }
  }
}

// Once a readable value is taken, the word on the text refused before it leaves the message line
// (number 0 clears it), so that it does not stand beside the value now in the cell.
TEST_F(TableViewTest, AValueTakenAfterARefusalClearsTheMessageLine) {
  open({});
  message_lines.clear();
  type_into(tasks->duration_column, 2, "4,5");
  EXPECT_EQ(view_class(table)->commit_edit(table), 1);
  type_into(tasks->duration_column, 2, "4.5");
  EXPECT_EQ(view_class(table)->commit_edit(table), 0);
  EXPECT_DOUBLE_EQ(act(2).duration_given, 4.5);
  EXPECT_EQ(message_lines, (std::vector<int32_t>{443004, 443000}));
  type_into(tasks->duration_column, 2, "6");  // nothing to clear: the line is not written
  EXPECT_EQ(view_class(table)->commit_edit(table), 0);
  EXPECT_EQ(message_lines.size(), 2U);
}

// The notice that refuses a typed value says what the cell accepts.
TEST_F(TableViewTest, TheRefusalSaysWhatTheCellAccepts) {
  std::vector<std::string> inserts;
  host_.hooks.host_message_text = [&inserts](int32_t catalogue, int32_t number, int32_t count,
                                             const QorMessageArg* args, char* buffer, int32_t capacity) {
    if (catalogue == 443 && number == 33)
      inserts.push_back(count == 1 ? std::string(args[0].text, static_cast<size_t>(args[0].length)) : "");
    std::snprintf(buffer, static_cast<size_t>(capacity), "refused");
    return 7;
  };
  struct Case {
    double maximum;
    const char* accepted;
  } cases[] = {{1e15, "a number of 0 or more; the cell cannot be left empty"},
               {100, "a number from 0 to 100; the cell cannot be left empty"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted);
    open({});
    inserts.clear();
    column(tasks->duration_column).maximum = c.maximum;
    type_into(tasks->duration_column, 2, "-3");
    EXPECT_EQ(view_class(table)->commit_edit(table), 1);
    EXPECT_EQ(inserts, std::vector<std::string>{c.accepted});
  }
}

// A date cell reads the dates of its format; a number alone, or any other text that does not
// read, is refused with the message that names the form the column expects (told apart), and
// the cell keeps the text as typed.
TEST_F(TableViewTest, ADateCellTakesDatesAndRefusesANumberAlone) {
  constexpr double kNinthOfMarch = test::kFirstOfMarch2027 + 8;
  constexpr double kNoChange = -1;
  struct Case {
    const char* column;
    const char* format;
    std::string text;
    double stored;         // in the task's record; kNoChange when refused
    int32_t message_line;  // catalogue × 1000 + number, 0 for none
    double finish_offset = 1.0;
    int32_t align_type = 0;  // the task's target type
    double duration = 5;
  } cases[] = {
      {"B_START", "DATE", "3", kNoChange, 443090},
      {"B_START", "DATE", "09MAR27", kNinthOfMarch, 0},
      {"B_START", "DATETIME", "691200", kNoChange, 443091},
      {"B_START", "DATETIME", "09MAR27", kNinthOfMarch * 86400, 0},
      {"B_START", "DATETIME", "09MAR27:08:30", kNinthOfMarch * 86400 + 8.5 * 3600, 0},
      // a finish typed as a day is its end: the last second, stored one second later
      {"B_FINISH", "DATETIME", "09MAR27", (kNinthOfMarch + 1) * 86400, 0},
      // in a run of seconds with fractional durations a finish shows a hundredth of a second
      // before the kept one, as OUT= writes it: a day typed alone still ends at midnight
      {"B_FINISH", "DATETIME", "09MAR27", (kNinthOfMarch + 1) * 86400, 0, 0.01},
      {"B_FINISH", "DATETIME", "09MAR27:08:30", kNinthOfMarch * 86400 + 8.5 * 3600 + 0.01, 0, 0.01},
      {"B_FINISH", "DATETIME", "09MAR27:08:30", kNinthOfMarch * 86400 + 8.5 * 3600 + 1, 0},
      // the target of a finish typed as a day is its end, the midnight after it, as the batch
      // procedure reads it; that instant, which the cell then shows, typed gives it again
      {"ALGNDATE", "DATETIME", "09MAR27", (kNinthOfMarch + 1) * 86400, 0, 1.0, zep::ALIGN_FLE},
      {"ALGNDATE", "DATETIME", "09MAR27", (kNinthOfMarch + 1) * 86400, 0, 1.0, zep::ALIGN_MF},
      {"ALGNDATE", "DATETIME", "10MAR27:00:00:00", (kNinthOfMarch + 1) * 86400, 0, 1.0, zep::ALIGN_FLE},
      // that of a start, of a milestone and of a task without a type is its first second
      {"ALGNDATE", "DATETIME", "09MAR27", kNinthOfMarch * 86400, 0, 1.0, zep::ALIGN_SLE},
      {"ALGNDATE", "DATETIME", "09MAR27", kNinthOfMarch * 86400, 0, 1.0, zep::ALIGN_FGE, 0},
      {"ALGNDATE", "DATETIME", "09MAR27", kNinthOfMarch * 86400, 0},
      {"B_START", "HHMM", "830", kNoChange, 443092},
      {"B_START", "MONYY", "3", kNoChange, 443093},
      // a month column shows the month of a day: a month typed is its first day, and a whole
      // date the day itself, as the data hold it
      {"B_START", "MONYY", "MAR2027", test::kFirstOfMarch2027, 0},
      {"B_START", "MONYY", "09MAR2027", kNinthOfMarch, 0},
      {"B_START", "MONYY", "2027-03-09", kNinthOfMarch, 0},
      {"B_START", "YYQ", "09MAR2027", kNinthOfMarch, 0},
      {"B_START", "YYMMDD", "09MAR2027", kNinthOfMarch, 0},
      // a text that is not a number is not called one
      {"B_START", "DATE", "3MARCH", kNoChange, 443094},
      {"B_START", "DATETIME", "09MAR27x", kNoChange, 443095},
      {"B_START", "HHMM", "8h30", kNoChange, 443096},
      {"B_START", "MONYY", "MARCH", kNoChange, 443097},
      {"B_START", "DATETIME", "31DEC19999:08:00", kNoChange, 443062},
      {"B_START", "DATETIME", "01JAN10000", kNoChange, 443062},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.format + " " + c.text);
    project(c.format, 0, 30, zep::INTERVAL_DAY);
    // a project whose dates are datetimes counts seconds
    context_->time_unit_kind = std::string_view(c.format) == "DATETIME" ? zep::TIME_UNIT_SECONDS : zep::TIME_UNIT_DAYS;
    context_->finish_offset = c.finish_offset;
    open({});
    int32_t number = 0;
    for (int32_t n = 1; n <= tasks->column_count; ++n)
      if (std::string_view(column(n).name, column(n).name_length) == c.column) number = n;
    ASSERT_NE(number, 0);
    column(number).flags |= COL_CALENDAR_INTERVAL;  // as in a project with an interval
    const std::string_view name = c.column;
    double& field = name == "B_START"    ? act(2).baseline_block.baseline_start
                    : name == "ALGNDATE" ? act(2).align_block.align_date
                                         : act(2).baseline_block.baseline_finish;
    act(2).align_block.align_type = c.align_type;
    act(2).duration = c.duration;
    field = zep::MISSING_VALUE;
    message_lines.clear();
    type_into(number, 2, c.text);
    const int32_t result = view_class(table)->commit_edit(table);
    EXPECT_EQ(result, c.stored == kNoChange ? 1 : 0);
    EXPECT_EQ(message_lines, c.message_line == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.message_line});
    if (c.stored == kNoChange) {
      EXPECT_TRUE(zep::is_missing(field));
      EXPECT_EQ(std::string(table_view()->edit_text, static_cast<size_t>(table_view()->edit_length)), c.text);
    } else {
      EXPECT_DOUBLE_EQ(field, c.stored);
    }
  }
}

// What is typed is stored whole or refused: a date cell reads every form of its informat
// whatever its display width (DATE7. here), a date that does not exist or that the project
// cannot hold is refused with the message naming the range, and a duration wider than its
// column is kept whole. Nothing is ever cut and the rest read as another value.
TEST_F(TableViewTest, ATypedValueIsStoredWholeOrRefused) {
  constexpr double kNoChange = -1;
  struct Case {
    bool date_column;  // B_START in DATE7., else the duration column
    std::string text;
    double stored;         // kNoChange when refused
    int32_t message_line;  // catalogue × 1000 + number, 0 for none
  } cases[] = {
      {true, "15MAR2027", 24545, 0},
      {true, "15MAR27", 24545, 0},
      {true, "2027-03-15", 24545, 0},
      {true, "01JAN1582", -138061, 0},
      {true, "31DEC9999", 2936549, 0},
      {true, "01MAR1927", -11994, 0},
      {true, "29FEB2027", kNoChange, 443062},
      {true, "31DEC1581", kNoChange, 443062},
      // the host's dates go on to 19999, but a data set stores a date with a four-digit year
      {true, "01JAN10000", kNoChange, 443062},
      {true, "31DEC19999", kNoChange, 443062},
      {true, "01JAN20000", kNoChange, 443062},
      {true, "15MAR2027X", kNoChange, 443094},
      {true, "3", kNoChange, 443090},
      {false, "99999999", 99999999, 0},
      {false, "1e9", 1e9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    project("DATE", 0, 30, zep::INTERVAL_DAY);
    open({});
    int32_t number = tasks->duration_column;
    if (c.date_column)
      for (int32_t n = 1; n <= tasks->column_count; ++n)
        if (std::string_view(column(n).name, column(n).name_length) == "B_START") number = n;
    column(number).flags |= COL_CALENDAR_INTERVAL;  // as in a project with an interval
    double& field = c.date_column ? act(2).baseline_block.baseline_start : act(2).duration_given;
    const double before = field;
    message_lines.clear();
    type_into(number, 2, c.text);
    EXPECT_EQ(view_class(table)->commit_edit(table), c.stored == kNoChange ? 1 : 0);
    EXPECT_EQ(message_lines, c.message_line == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.message_line});
    if (c.stored != kNoChange)
      EXPECT_DOUBLE_EQ(field, c.stored);
    else
      EXPECT_EQ(std::memcmp(&field, &before, sizeof field), 0);
  }
}

// A duration wider than the column's display width shows as a fill mark of that width, never
// as a rounded or exponent form that reads as another number, and loads whole into the editor.
TEST_F(TableViewTest, ANumberWiderThanItsColumnShowsAFillMarkAndLoadsWhole) {
  open({});
  act(2).duration_given = 99999999;
  char buffer[64];
  EXPECT_EQ(tableview_cell_text(table_view(), column(tasks->duration_column), 2, buffer, sizeof buffer),
            std::string(static_cast<size_t>(column(tasks->duration_column).display_width), '*'));
  EXPECT_EQ(tableview_cell_text(table_view(), column(tasks->duration_column), 1, buffer, sizeof buffer), "5");
  TableView* t = table_view();
  t->current_column = tasks->duration_column;
  t->current_row = 1;
  int32_t event = 0;  // Return: down to row 2, whose cell is loaded
  view_class(table)->handle_event(table, &event);
  ASSERT_EQ(t->current_row, 2);
  EXPECT_EQ(std::string(t->edit_text, static_cast<size_t>(t->edit_length)), "99999999");
}

// A cell loads its value in the column's decimals and format, which may hold less than the record
// (0.5926693817104778 loads as 0.59, a time to the second as minutes); committing that text
// untouched, by any key or a click on another cell, writes nothing: the record stays bit for
// bit, the document is not asked to apply an edit or reschedule, and no undo copy is taken.
TEST_F(TableViewTest, CommittingTheLoadedTextUntouchedChangesNothing) {
  constexpr double kNinthOfMarchAtEightThirty = (test::kFirstOfMarch2027 + 8) * 86400 + 8.5 * 3600 + 17.25;
  struct Value {
    const char* column;
    void (*set)(zep::ActivityRecord&);
  } values[] = {
      {"Duration", [](zep::ActivityRecord& a) { a.duration_given = 0.5926693817104778; }},
      {"ALGNDATE",
       [](zep::ActivityRecord& a) {
         a.align_block.align_date = kNinthOfMarchAtEightThirty;
         a.align_block.align_type = zep::ALIGN_SGE;
         std::memcpy(a.align_block.align_text, "SGE", 3);
       }},
      {"ALGNTYPE",
       [](zep::ActivityRecord& a) {
         a.align_block.align_date = kNinthOfMarchAtEightThirty;
         a.align_block.align_type = zep::ALIGN_SGE;
         std::memcpy(a.align_block.align_text, "SGE", 3);
       }},
      {"B_START", [](zep::ActivityRecord& a) { a.baseline_block.baseline_start = kNinthOfMarchAtEightThirty; }},
      {"B_FINISH", [](zep::ActivityRecord& a) { a.baseline_block.baseline_finish = kNinthOfMarchAtEightThirty; }},
      {"A_START", [](zep::ActivityRecord& a) { a.progress_block.actual_start = kNinthOfMarchAtEightThirty; }},
      {"A_FINISH", [](zep::ActivityRecord& a) { a.progress_block.actual_finish = kNinthOfMarchAtEightThirty; }},
      {"PCT_COMP", [](zep::ActivityRecord& a) { a.progress_block.percent_complete = 100.0 / 3; }},
      {"REM_DUR", [](zep::ActivityRecord& a) { a.progress_block.remaining_duration = 0.5926693817104778; }},
  };
  const char* const commits[] = {R"({"key": "Return"})", R"({"key": "Tab"})", R"({"key": "Up"})",
                                 R"({"key": "Down"})",   R"({"key": "F2"})",  "click"};
  project("DATETIME", 0, 30, zep::INTERVAL_DAY);
  with_progress_and_baseline();
  for (const Value& v : values) {
    for (const char* commit : commits) {
      SCOPED_TRACE(std::string(v.column) + " " + commit);
      open({});
      const int32_t number = to_front(v.column);
      ASSERT_NE(number, 0);
      ASSERT_EQ(column(number).flags & COL_HIDDEN, 0u);
      const auto [x, y] = cell_centre(number, 2);
      const auto [other_x, other_y] = cell_centre(number, 3);
      const auto at = [](int32_t px, int32_t py) { return std::to_string(px) + ", " + std::to_string(py); };
      open({"{\"double_click\": \"table\", \"at\": [" + at(x, y) + "]}",
            std::string(commit) == "click" ? "{\"click\": \"table\", \"at\": [" + at(other_x, other_y) + "]}"
                                           : std::string(commit),
            R"({"command": 3001})"});
      to_front(v.column);
      for (ColumnRecord* c = &column(1); c <= &column(tasks->column_count); ++c) c->flags |= COL_CALENDAR_INTERVAL;
      v.set(act(2));
      unsigned char before[sizeof(zep::ActivityRecord)];
      std::memcpy(before, &act(2), sizeof before);
      test::document_calls.clear();
      run();
      EXPECT_EQ(table_view()->editing, 0);
      if (std::string(commit).find("Tab") == std::string::npos) {
        EXPECT_EQ(table_view()->current_column, number);
      }
      EXPECT_EQ(std::memcmp(before, &act(2), sizeof before), 0);
      EXPECT_TRUE(test::document_calls.empty());
      EXPECT_EQ(document->edited_activity, 0);
      EXPECT_EQ(document->last_edit, 0);
    }
  }
}

// A name typed longer than its character column stores is cut between letters, never leaving a
// vowel sign off its letter ("कमला" cut to 10 bytes would keep "कमल", another name) or half a
// flag; a first letter longer than the column keeps the characters of it that fit.
TEST_F(TableViewTest, ANameTypedTooLongIsCutBetweenLetters) {
  struct Case {
    std::string typed;
    int32_t length;  // of the column
    std::string kept;
  } cases[] = {
      {"कमला", 10, "कम"},
      {"ab🇩🇪", 9, "ab"},
      {"क्षेत्र", 8, "क्"},
      {"Prüfung", 3, "Pr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    open({});
    const int32_t number = to_front("E_START");
    ASSERT_NE(number, 0);
    column(number).value_type = COLUMN_CHARACTER;
    column(number).value_length = c.length;
    column(number).flags |= COL_EDITABLE;
    type_into(number, 1, c.typed);
    const TableView* t = table_view();
    EXPECT_EQ(std::string(t->entry->buffer, static_cast<size_t>(t->entry->length)), c.kept);
    EXPECT_EQ(std::string(t->edit_text, static_cast<size_t>(t->edit_length)), c.kept);
  }
}

// An untouched text is one the user did not change, however it came back: a value typed over
// it and then deleted leaves the record as it was; a different text is written.
TEST_F(TableViewTest, OnlyATextThatDiffersFromTheLoadedOneIsWritten) {
  struct Case {
    const char* typed;  // replaces the loaded text
    double stored;
  } cases[] = {{"0.59", 0.5926693817104778}, {"0.6", 0.6}, {"0.590", 0.59}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    open({});
    act(2).duration_given = 0.5926693817104778;
    column(tasks->duration_column).decimals = 2;  // as the table sets them for a fraction
    TableView* t = table_view();
    t->current_column = tasks->duration_column;
    t->current_row = 1;
    int32_t event = 0;  // Return: down to row 2, whose cell is loaded
    view_class(table)->handle_event(table, &event);
    ASSERT_EQ(std::string(t->edit_text, static_cast<size_t>(t->edit_length)), "0.59");
    type_into(tasks->duration_column, 2, c.typed);
    test::document_calls.clear();
    EXPECT_EQ(view_class(table)->commit_edit(table), 0);
    EXPECT_EQ(act(2).duration_given, c.stored);
    EXPECT_EQ(test::document_calls.empty(), c.stored == 0.5926693817104778);
  }
}

// A task the schedule finished before the date line has no actual duration of its own; the
// Actual Duration cell shows the one a save writes for it, its duration, not a missing mark.
TEST_F(TableViewTest, ATaskFinishedByTheScheduleShowsTheActualDurationASaveWrites) {
  with_progress_and_baseline();
  open({});
  int32_t number = 0;
  for (int32_t n = 1; n <= tasks->column_count; ++n)
    if (std::string_view(column(n).name, column(n).name_length) == "A_DUR") number = n;
  ASSERT_NE(number, 0);
  act(1).flags |= zep::ACT_STARTED | zep::ACT_FINISHED;
  act(2).flags |= zep::ACT_STARTED;
  char buffer[64];
  EXPECT_EQ(tableview_cell_text(table_view(), column(number), 1, buffer, sizeof buffer), "5");
  EXPECT_EQ(tableview_cell_text(table_view(), column(number), 2, buffer, sizeof buffer), ".");
}

// A task held back to the date line (0 percent typed, or all of its work left) is saved with 0
// percent and all of its work left, and its Percent Complete and Remaining Duration cells show
// those, not missing marks; a task that merely has not started shows missing marks, as saved.
TEST_F(TableViewTest, ATaskHeldBackToTheDateLineShowsTheProgressASaveWrites) {
  with_progress_and_baseline();
  zep::run_options_edit(*context_).embedded_mode = 1;
  open({});
  int32_t percent = 0, remaining = 0;
  for (int32_t n = 1; n <= tasks->column_count; ++n) {
    const std::string_view name(column(n).name, column(n).name_length);
    if (name == "PCT_COMP") percent = n;
    if (name == "REM_DUR") remaining = n;
  }
  ASSERT_NE(percent, 0);
  ASSERT_NE(remaining, 0);
  act(1).flags |= zep::ACT_NOT_BEFORE_TIMENOW;
  char buffer[64];
  EXPECT_EQ(tableview_cell_text(table_view(), column(percent), 1, buffer, sizeof buffer), "0");
  EXPECT_EQ(tableview_cell_text(table_view(), column(remaining), 1, buffer, sizeof buffer), "5");
  EXPECT_EQ(tableview_cell_text(table_view(), column(percent), 2, buffer, sizeof buffer), ".");
  EXPECT_EQ(tableview_cell_text(table_view(), column(remaining), 2, buffer, sizeof buffer), ".");
}

// The row-number column is made wide enough for the largest row number.
TEST_F(TableViewTest, TheRowNumberColumnFitsTheLargestRowNumber) {
  open({});
  tasks->sequence_counter = 100000;
  view_class(heading)->layout(heading);
  EXPECT_GE(column(1).width, host_text_extent(heading->window->font, "100000", 6) + 20);
}

// In a project tree the row number follows one mark per level (10 pixels each): the column starts
// wide enough for the marks of the deepest task and the largest number, so that row 103 of a
// task on the third level shows whole, not as a fill mark.
TEST_F(TableViewTest, TheRowNumberColumnFitsTheDeepestMarksAndTheLargestRowNumber) {
  open({});
  document->project_var_count = 1;
  act(2).tree_block.level = 3;
  tasks->sequence_counter = 103;
  view_class(heading)->layout(heading);
  EXPECT_GE(column(1).width, 3 * 10 + host_text_extent(heading->window->font, "103", 3) + 10);
}

TEST_F(TableViewTest, RowCommandsWorkAtTheCurrentCell) {
  struct Case {
    int32_t command;
    Calls calls;
    int32_t current_row;
    int32_t deleted_position;  // kept by a delete of the task alone
  } cases[] = {
      {7072, {"insert_activity 2 0", "reschedule"}, 3, 0},
      {7071, {"delete_activity 2", "reschedule"}, 0, 2},
      {7057, {"delete_supertask 2", "reschedule"}, 0, 0},
      {7069, {}, 0, 0},
      {7046, {}, 2, 0},  // not a row command: the cell stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    open({});
    test::document_calls.clear();
    table_view()->current_row = 2;
    table_view()->current_column = tasks->duration_column;
    view_class(table)->handle_command(table, c.command);
    EXPECT_EQ(test::document_calls, c.calls);
    EXPECT_EQ(table_view()->current_row, c.current_row);
    EXPECT_EQ(table_view()->pending_command, 0);
    EXPECT_EQ(document->deleted_position, c.deleted_position);
    EXPECT_EQ((tasks->rows[2].flags & ROW_HIDDEN) != 0, c.command == 7069);
  }
}

TEST_F(TableViewTest, ARefusedEditStopsARowCommand) {
  open({});
  type_into(tasks->duration_column, 2, "-1");
  test::document_calls.clear();
  view_class(table)->handle_command(table, 7071);
  EXPECT_TRUE(test::document_calls.empty());
  EXPECT_EQ(table_view()->current_row, 2);
}

TEST_F(TableViewTest, TheHeadingTellsBordersFromColumnInteriors) {
  open({});
  const ColumnRecord& second = column(tasks->columns[tasks->first_column].next);
  const int32_t right = second.x + second.width - 10;
  struct Case {
    int32_t x;
    HeadingHit::Kind kind;
  } cases[] = {
      {right - 10, HeadingHit::MOVE},   {right - 9, HeadingHit::RESIZE},
      {right + 10, HeadingHit::RESIZE}, {second.x, HeadingHit::RESIZE},  // 10 pixels right of the border before it
      {second.x + 1, HeadingHit::MOVE}, {column(tasks->first_column).x, HeadingHit::RESIZE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(heading_hit(heading, c.x).kind, c.kind);
  }
}

TEST_F(TableViewTest, DraggingABorderResizesTheColumnAndNeverBelowTheSmallest) {
  struct Case {
    int32_t drag;
    int32_t width_change;  // INT32_MIN: the smallest width
  } cases[] = {{30, 30}, {-15, -15}, {-2000, INT32_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    int32_t number = 0, before = 0;
    open({});
    number = tasks->columns[tasks->first_column].next;
    before = column(number).width;
    const int32_t border = column(number).x + column(number).width - 10;
    open({"{\"press\": \"heading\", \"at\": [" + std::to_string(border) + ", 20]}",
          "{\"release\": \"heading\", \"at\": [" + std::to_string(border + c.drag) + ", 20]}", R"({"command": 3001})"});
    run();
    const int32_t expected = c.width_change == INT32_MIN ? kSmallestColumn : before + c.width_change;
    EXPECT_EQ(column(number).width, expected);
    EXPECT_NE(column(number).flags & COL_WIDTH_FIXED, 0u);
  }
}

TEST_F(TableViewTest, DraggingAColumnMovesItAfterTheColumnItLandsOn) {
  open({});
  const int32_t second = tasks->columns[tasks->first_column].next;
  const int32_t third = tasks->columns[second].next;
  const int32_t from = column(second).x + 5, to = column(third).x + column(third).width / 2;
  open({"{\"press\": \"heading\", \"at\": [" + std::to_string(from) + ", 20]}",
        "{\"move\": \"heading\", \"at\": [" + std::to_string(from + 20) + ", 20]}",
        "{\"release\": \"heading\", \"at\": [" + std::to_string(to) + ", 20]}", R"({"command": 3001})"});
  run();
  EXPECT_EQ(tasks->columns[tasks->first_column].next, third);
  EXPECT_EQ(tasks->columns[third].next, second);
  EXPECT_EQ(window->drag_record, nullptr);
}

// Editable cells have the near-white edit background and read-only ones the table's grey.
TEST_F(TableViewTest, EditableCellsArePaintedNearWhite) {
  open({R"({"command": 3001})"});
  qor::windows::Surface* image = windows().surface(window->table_image);
  const auto pixel_in = [&](int32_t number) {
    return windows().canvas(*image).pixel(column(number).x - 10 + 4 - window->table_image_origin.x,
                                          tasks->row_height + 3 - window->table_image_origin.y);
  };
  EXPECT_EQ(pixel_in(tasks->duration_column), 0xFDFDFDu);
  EXPECT_EQ(pixel_in(1), 0xD6D6D6u);  // the row number: entry 21, light grey
}

TEST_F(TableViewTest, PrintingWritesThePagesOfTheLayoutAndRestoresTheScreen) {
  const std::string pdf = path("plan.pdf");
  open({"{\"print_to\": \"" + pdf + "\"}", R"({"command": 3045})", R"({"command": 3001})"});
  QorPaletteEntry* screen = window->palette;
  EXPECT_GT(run(), 0);
  ASSERT_TRUE(std::ifstream(pdf, std::ios::binary).good());
  EXPECT_EQ(test::pdf_page_count(pdf), window->print.pages_across * window->print.pages_down);
  EXPECT_GE(window->print.pages_across, 1);
  EXPECT_EQ(main_.printing, 0);
  EXPECT_DOUBLE_EQ(main_.scale_x, 1.0);
  EXPECT_EQ(window->palette, screen);
}

TEST_F(TableViewTest, APrinterThatDoesNotOpenPrintsNothing) {
  open({R"({"print": "cancel"})", R"({"command": 3045})", R"({"answer": "ok"})", R"({"command": 3001})"});
  host_.calls.clear();
  run();
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "host_printer_close"), 0);
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "host_dialog_create"), 1);
}

}  // namespace
}  // namespace zq

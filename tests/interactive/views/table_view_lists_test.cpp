// Tests the table's choice lists (paging, the alignment list from a help request and after a
// refused typed value), appending tasks by typing below the last row, and dragging a row to
// another position, in an opened project window over a hand-made project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "calendar/calendar_context.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/table_view.h"
#include "tests/interactive/views/project_window_fixture.h"

namespace zq {
namespace {

using Calls = std::vector<std::string>;

int32_t record_alignment(ProjectDocument*, int32_t row) {
  test::document_calls.push_back("apply_alignment " + std::to_string(row));
  return 0;
}

int32_t record_calendar(ProjectDocument*, int32_t row) {
  test::document_calls.push_back("set_activity_calendar " + std::to_string(row));
  return 0;
}

TEST(ChoicePageTest, APopupShowsAtMostTenEntries) {
  struct Case {
    int32_t count, page;
    ChoicePage expected;
  } cases[] = {
      {3, 1, {0, 3, false}},   {10, 1, {0, 10, false}}, {11, 1, {0, 9, true}},   {11, 2, {9, 2, false}},
      {19, 1, {0, 9, true}},   {19, 2, {9, 10, false}}, {19, 3, {18, 0, false}}, {20, 2, {9, 9, true}},
      {20, 3, {18, 2, false}}, {10, 2, {9, 0, false}},  {0, 1, {0, 0, false}},
  };
  for (const Case& c : cases) {
    const ChoicePage p = choice_page(c.count, c.page);
    EXPECT_EQ(p.shown, c.expected.shown) << c.count << " page " << c.page;
    EXPECT_EQ(p.first, c.expected.first) << c.count << " page " << c.page;
    EXPECT_EQ(p.more, c.expected.more) << c.count << " page " << c.page;
  }
}

TEST(ChoicePageTest, AlignmentEntriesStandForTheirTypes) {
  const std::pair<int32_t, const char*> cases[] = {{0, "SGE"}, {1, "SGE"}, {5, "FEQ"}, {7, "MS "},
                                                   {9, "NUL"}, {10, ""},   {-1, ""}};
  for (const auto& [index, type] : cases) EXPECT_EQ(alignment_choice_type(index), type) << index;
}

class TableViewListsTest : public test::ProjectWindowFixture {
 protected:
  void SetUp() override {
    ProjectWindowFixture::SetUp();
    with_tasks(3);
    document_class_.apply_alignment = record_alignment;
    document_class_.set_activity_calendar = record_calendar;
  }

  // The project's calendars: DEFAULT (id 0) and then ids 101, 102, ... up to `count` in all,
  // numeric, so that the table has a numeric calendar column.
  void with_calendars(int32_t count) {
    calendars_.assign(static_cast<size_t>(count), zep::CalendarEntry{});
    for (int32_t i = 0; i < count; ++i) {
      calendars_[static_cast<size_t>(i)].id.number = i == 0 ? 0 : 100 + i;
      calendars_[static_cast<size_t>(i)].index = i;
      calendars_[static_cast<size_t>(i)].next = i + 1 < count ? &calendars_[static_cast<size_t>(i) + 1] : nullptr;
    }
    context_->calendar.calendar_list = calendars_.data();
    context_->calendar.data_has_id = 1;
    context_->calendar.id_type = 1;
  }

  int32_t column_named(const char* name) {
    for (int32_t c = 1; c <= tasks->column_count; ++c)
      if (std::strncmp(tasks->columns[c].name, name, std::strlen(name)) == 0) return c;
    ADD_FAILURE() << "no column " << name;
    return 1;
  }

  // The script entry of a pointer event in the middle of the cell (column, row position), in
  // table pixels; the table is not scrolled.
  std::string at_cell(const char* event, int32_t number, int32_t position) {
    const int32_t x = column(number).x + column(number).width / 2 - 10;
    const int32_t y = (position - 1) * tasks->row_height + tasks->row_height / 2;
    return std::string("{\"") + event + "\": \"table\", \"at\": [" + std::to_string(x) + ", " + std::to_string(y) +
           "]}";
  }

  // Opens once to learn the layout, then again with the script that `make` builds from it.
  void open_with(const std::function<std::vector<std::string>()>& make) {
    open({});
    open(make());
  }

  std::string align_text(int32_t row) { return std::string(act(row).align_block.align_text, 3); }

  std::vector<zep::CalendarEntry> calendars_;

  long notices() const { return std::count(host_.calls.begin(), host_.calls.end(), "host_dialog_create"); }

  int32_t row_at(int32_t position) {
    int32_t row = 0;
    class_of<TaskListClass>(tasks)->row_at(tasks, position, &row);
    return row;
  }
};

TEST_F(TableViewListsTest, AnAlignmentPickedFromTheListAtAHelpRequestIsWritten) {
  struct Case {
    int32_t choice;
    const char* stored;
  } cases[] = {{1, "SGE"}, {6, "FEQ"}, {10, "NUL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    int32_t type = 0;
    open_with([&] {
      type = column_named("ALGNTYPE");
      return std::vector<std::string>{at_cell("context_click", type, 2),
                                      "{\"choose\": " + std::to_string(c.choice) + "}", R"({"command": 3001})"};
    });
    EXPECT_GT(run(), 0);
    EXPECT_EQ(align_text(2), c.stored);
    EXPECT_EQ(test::document_calls, (Calls{"apply_alignment 2", "reschedule"}));
    EXPECT_EQ(table_view()->current_row, 3);  // the cell moved down after the choice
    EXPECT_EQ(table_view()->editing, 0);
  }
}

TEST_F(TableViewListsTest, ALongCalendarListIsOfferedPageByPage) {
  struct Case {
    int32_t calendars;
    std::vector<std::string> answers;
    double stored;  // the calendar id written, or -1 for nothing
  } cases[] = {
      {10, {R"({"choose": 10})"}, 109},                              // ten fit one popup
      {11, {R"({"choose": "More ..."})", R"({"choose": 2})"}, 110},  // 9 + "More ...", then 2
      {11, {R"({"choose": "More ..."})"}, -1},                       // the second page dismissed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.calendars) + " calendars, " + std::to_string(c.answers.size()) + " answers");
    with_calendars(c.calendars);
    int32_t calendar = 0;
    open_with([&] {
      calendar = column_named("Calendar");
      std::vector<std::string> script{at_cell("context_click", calendar, 1)};
      script.insert(script.end(), c.answers.begin(), c.answers.end());
      script.push_back(R"({"command": 3001})");
      return script;
    });
    act(1).calendar_id.number = 0;
    run();
    if (c.stored < 0) {
      EXPECT_EQ(act(1).calendar_id.number, 0);
      EXPECT_TRUE(test::document_calls.empty());
    } else {
      EXPECT_EQ(act(1).calendar_id.number, c.stored);
      EXPECT_EQ(test::document_calls, (Calls{"set_activity_calendar 1", "reschedule"}));
    }
  }
}

// A target whose bounds count the task's duration on its calendar is applied again on the new
// calendar, as the saved project read back gives it; an SGE target, or none, is left alone.
TEST_F(TableViewListsTest, ACalendarChosenForATaskWithATargetAppliesTheTargetAgain) {
  struct Case {
    int32_t align_type;
    bool dated;
    Calls calls;
  } cases[] = {
      {zep::ALIGN_FGE, true, {"set_activity_calendar 1", "apply_alignment 1", "reschedule"}},
      {zep::ALIGN_MS, true, {"set_activity_calendar 1", "apply_alignment 1", "reschedule"}},
      {zep::ALIGN_SGE, true, {"set_activity_calendar 1", "reschedule"}},
      {zep::ALIGN_FGE, false, {"set_activity_calendar 1", "reschedule"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.align_type) + (c.dated ? " dated" : " without a date"));
    with_calendars(3);
    open_with([&] {
      const int32_t calendar = column_named("Calendar");
      return std::vector<std::string>{at_cell("context_click", calendar, 1), R"({"choose": 2})",
                                      R"({"command": 3001})"};
    });
    act(1).calendar_id.number = 0;
    act(1).align_block.align_type = c.align_type;
    act(1).align_block.align_date = c.dated ? 10.0 : zep::MISSING_VALUE;
    run();
    EXPECT_EQ(act(1).calendar_id.number, 101);
    EXPECT_EQ(test::document_calls, c.calls);
  }
}

TEST_F(TableViewListsTest, ARefusedTypedAlignmentOffersTheListAndTakesTheChoice) {
  struct Case {
    std::vector<std::string> answer;  // what follows the typed text in the script
    const char* stored;
    long notices;
  } cases[] = {{{R"({"choose": 3})"}, "SEQ", 0}, {{R"({"answer": "ok"})"}, "   ", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    int32_t type = 0;
    open_with([&] {
      type = column_named("ALGNTYPE");
      std::vector<std::string> script{at_cell("click", type, 2), R"({"type": "xyz"})", R"({"key": "Return"})"};
      script.insert(script.end(), c.answer.begin(), c.answer.end());
      return script;
    });
    std::memset(act(2).align_block.align_text, ' ', 3);
    host_.calls.clear();
    // one pass each for the click, the three characters and the Return with what it asks; a
    // value refused for good then stays in its cell
    EXPECT_EQ(run(5), -1);
    EXPECT_EQ(align_text(2), c.stored);
    EXPECT_EQ(notices(), c.notices);
    EXPECT_EQ(table_view()->editing, c.notices);
  }
}

TEST_F(TableViewListsTest, TypingBelowTheLastRowAppendsATaskOnlyForAnAcceptedValue) {
  struct Case {
    const char* typed;
    Calls calls;
  } cases[] = {{"7", {"insert_activity 3 0", "reschedule"}}, {"-2", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    open_with([&] {
      return std::vector<std::string>{at_cell("click", tasks->duration_column, 4),
                                      std::string(R"({"type": ")") + c.typed + "\"}", R"({"key": "Return"})"};
    });
    // one pass each for the click, every character typed and the Return; a refused value then
    // stays in its cell
    EXPECT_EQ(run(2 + static_cast<int>(std::strlen(c.typed))), -1);
    EXPECT_EQ(test::document_calls, c.calls);
    EXPECT_EQ(table_view()->editing, c.calls.empty() ? 1 : 0);
  }
}

TEST_F(TableViewListsTest, DraggingARowMovesItToThePositionWhereItIsReleased) {
  int32_t right_edge = 0;
  open_with([&] {
    QorGfxState state{};
    host_gfx_state(window->table_surface, &state);
    right_edge = state.pane_width;
    const int32_t number = tasks->duration_column;
    std::string press = at_cell("press", number, 1), move = at_cell("move", number, 2),
                release = at_cell("release", number, 3);
    return std::vector<std::string>{press, move, release, R"({"command": 3001})"};
  });
  run();
  EXPECT_EQ(row_at(1), 2);
  EXPECT_EQ(row_at(2), 3);
  EXPECT_EQ(row_at(3), 1);
  EXPECT_EQ(window->drag_record, nullptr);
  EXPECT_TRUE(test::document_calls.empty());  // only the display order changed

  // a press at the pane's right edge belongs to the splitter: no row moves
  const std::string edge = std::to_string(right_edge - 5);
  open({"{\"press\": \"table\", \"at\": [" + edge + ", 5]}", "{\"release\": \"table\", \"at\": [" + edge + ", 60]}",
        R"({"command": 3001})"});
  run();
  EXPECT_EQ(row_at(1), 1);
}

TEST_F(TableViewListsTest, TheProjectSummaryRowCannotBeDragged) {
  std::vector<int32_t> lines;
  open_with([&] {
    const int32_t number = tasks->duration_column;
    return std::vector<std::string>{at_cell("press", number, 1), at_cell("move", number, 2),
                                    at_cell("release", number, 3), R"({"command": 3001})"};
  });
  host_.hooks.host_window_message_line = [&lines](QorFrameRecord*, int32_t, int32_t, int32_t catalogue,
                                                  int32_t number) {
    lines.push_back(catalogue * 1000 + number);
    return 0;
  };
  document->project_var_count = 1;  // a project tree whose summary task is row 1
  document->summary_activity = 1;
  run();
  EXPECT_EQ(row_at(1), 1);
  EXPECT_EQ(row_at(3), 3);
  EXPECT_EQ(lines, (std::vector<int32_t>{443007}));
}

// The chart is painted anew whole after rows move: a moved task's bar leaves its old row.
TEST_F(TableViewListsTest, AfterARowMovesTheChartShowsItsBarOnlyInItsNewRow) {
  with_gantt_chart();
  context_->calendar.interval_code = zep::INTERVAL_DAY;
  context_->unit_length = 1.0;
  main_.scale_x = main_.scale_y = 1.0;  // the screen's scale
  open({R"({"command": 3001})"});
  // the colour of the chart image at the middle of task `row`'s early bar
  const auto bar_pixel = [&](int32_t row) {
    const GanttBar* bar = ganttrow_early_bar(tasks->rows[row].gantt_row);
    qor::windows::Surface* image = windows().surface(window->chart_image);
    return windows().canvas(*image).pixel(
        static_cast<int32_t>(bar->x + bar->width / 2) - window->chart_image_origin.x,
        static_cast<int32_t>(bar->y + bar->height / 2) - window->chart_image_origin.y);
  };
  const GanttBar* first = ganttrow_early_bar(tasks->rows[1].gantt_row);
  const double old_x = first->x + first->width / 2, old_y = first->y + first->height / 2;
  const uint32_t bar_colour = bar_pixel(1);
  class_of<TaskListClass>(tasks)->move_row(tasks, 1, 3);
  window_class(window)->redraw(window);
  qor::windows::Surface* image = windows().surface(window->chart_image);
  EXPECT_NE(windows().canvas(*image).pixel(static_cast<int32_t>(old_x) - window->chart_image_origin.x,
                                           static_cast<int32_t>(old_y) - window->chart_image_origin.y),
            bar_colour);
  EXPECT_EQ(bar_pixel(1), bar_colour);  // task 1's bar, now in row 3
}

TEST_F(TableViewListsTest, APendingEditIsWrittenToItsOwnTaskBeforeARowMoves) {
  open_with([&] {
    const int32_t number = tasks->duration_column;
    return std::vector<std::string>{at_cell("click", number, 3),   R"({"type": "9"})",
                                    at_cell("press", number, 1),   at_cell("move", number, 2),
                                    at_cell("release", number, 3), R"({"command": 3001})"};
  });
  run();
  EXPECT_DOUBLE_EQ(act(3).duration_given, 9.0);
  EXPECT_DOUBLE_EQ(act(1).duration_given, 5.0);
  EXPECT_EQ(row_at(3), 1);
  EXPECT_EQ(test::document_calls, (Calls{"apply_activity_edit 3", "reschedule"}));
}

}  // namespace
}  // namespace zq

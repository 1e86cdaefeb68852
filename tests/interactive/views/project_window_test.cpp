// Tests the project window on the headless window system: opening with its four panes and the
// opening time scale, closing from the event script, the menu states it opens with, zoom and
// interval refusals, the shared scroll positions and the splitter drag.
#include "interactive/views/project_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "interactive/core/message_dialog.h"
#include "tests/interactive/views/project_window_fixture.h"

namespace zq {
namespace {

class ProjectWindowTest : public test::ProjectWindowFixture {
 protected:
  std::string read(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  long calls_to(const std::string& name) const { return std::count(host_.calls.begin(), host_.calls.end(), name); }
};

// The script dumps the layout to the file, closes the window and answers "yes" to the dialog that
// follows; the dump is read only after run() returns.
TEST_F(ProjectWindowTest, OpensWithFourPanesAndClosesFromTheScript) {
  const std::string dump = path("open.txt");
  // `dump` is spliced into the JSON as it stands, so a path holding quotes or backslashes would
  // break the script entry.
  open({R"({"dump": ")" + dump + R"("})", R"({"close": true})", R"({"answer": "yes"})"});
  EXPECT_EQ(run(), 1);
  const std::string text = read(dump);
  // Each pane is listed as its row and column span, then its size: rows 4–28 are 25 rows, and
  // columns 34–100 are 67, which matches chart_page below, as the table's 33 columns match
  // table_page.
  for (const char* pane : {"pane chart r4c34-r28c100 25x67", "pane table r4c1-r28c33 25x33",
                           "pane axis r1c34-r3c100 3x67", "pane heading r1c1-r3c33 3x33"})
    EXPECT_NE(text.find(pane), std::string::npos) << pane << "\n" << text;
  EXPECT_EQ(window->split_column, kOpeningSplitColumn);
  // The opening zoom is counted in character cells, so the pixel scale is that zoom times the cell
  // width.
  EXPECT_EQ(window->pixels_per_unit, kOpeningZoom * static_cast<int32_t>(window->char_width));
  EXPECT_EQ(window->interval, zep::INTERVAL_DAY);
  EXPECT_EQ(window->chart_page, 67);
  EXPECT_EQ(window->table_page, 33);
  for (QorSurface* image : {window->chart_image, window->table_image, window->axis_image, window->heading_image})
    EXPECT_NE(image, nullptr);
}

TEST_F(ProjectWindowTest, ADatetimeProjectOpensOnDaysOfSeconds) {
  // With seconds as the time unit, the day interval of a DATETIME project becomes its datetime
  // form: one day is 86400 of the run's units, and the axis takes the same interval.
  context_->time_unit_kind = zep::TIME_UNIT_SECONDS;
  project("DATETIME", 0, 30, zep::INTERVAL_DAY);
  open({});
  EXPECT_EQ(window->interval, zep::INTERVAL_DTDAY);
  EXPECT_DOUBLE_EQ(window->unit_factor, 86400.0);
  EXPECT_EQ(axis->interval, zep::INTERVAL_DTDAY);
}

TEST_F(ProjectWindowTest, OpeningMenusFollowTheDocument) {
  std::vector<int32_t> greyed;
  // Only disabling calls (disabled == 1) are recorded. An item enabled later still counts as
  // greyed, so the check is on what was disabled at any point during opening.
  host_.hooks.host_menu_enable = [&greyed](QorFrameRecord*, int32_t item, int32_t disabled) {
    if (disabled == 1) greyed.push_back(item);
    return 0;
  };
  project("TIME", 0, 2, zep::INTERVAL_HOUR);
  open({});
  auto greyed_item = [&greyed](int32_t item) { return std::find(greyed.begin(), greyed.end(), item) != greyed.end(); };
  // no settings data set, no resources, no progress, no baseline, no tree, a TIME format
  for (int32_t item : {2776, 1956, 2796, 2720, 1908, 2760, 2723, 2775, 2771, 2799, 1976})
    EXPECT_TRUE(greyed_item(item)) << item;
  for (int32_t item : {2759, 2761, 2787, 2788}) EXPECT_FALSE(greyed_item(item)) << item;
}

TEST_F(ProjectWindowTest, AProjectTooWideForTheOpeningScaleDoesNotOpen) {
  // A range of 1.0e9 units cannot be drawn at the opening scale. open() then returns 1, posts
  // message 85 and destroys the frame it made, so no frame stays registered.
  project("F", 0, 1.0e9, -1);
  start({});
  make_window();
  EXPECT_EQ(window_class(window)->open(window), 1);
  EXPECT_TRUE(host_.has_message(ZQ_CATALOGUE, 85));
  EXPECT_EQ(window->frame, nullptr);  // the frame was destroyed again
  EXPECT_TRUE(windows().frames().empty());
}

TEST_F(ProjectWindowTest, ZoomOutsideItsRangeIsIgnoredAndTooWideARangeIsRefused) {
  // With 8-pixel cells at zoom 99: 3.0e6 × 99 × 8 = 2.376e9, past INT32_MAX. At the opening 3
  // cells a unit it is 7.2e7, which fits.
  project("F", 0, 3.0e6, -1);  // 99 × 8 pixels a unit would pass 2147483647 pixels
  open({});
  const int32_t cell = static_cast<int32_t>(window->char_width);
  struct Case {
    int32_t zoom;
    int32_t result;
    int32_t pixels;
    long notices;
  } cases[] = {{0, 0, 3 * cell, 0}, {100, 0, 3 * cell, 0}, {5, 0, 5 * cell, 0}, {99, 1, 5 * cell, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    // Calls are cleared per case so each notice count covers only that set_scale.
    host_.calls.clear();
    EXPECT_EQ(window_class(window)->set_scale(window, c.zoom), c.result);
    EXPECT_EQ(window->pixels_per_unit, c.pixels);
    EXPECT_EQ(axis->pixels_per_unit, c.pixels);
    EXPECT_EQ(calls_to("host_dialog_create"), c.notices);
  }
}

TEST_F(ProjectWindowTest, AnIntervalThatMakesTheRangeTooWideChangesNothing) {
  project("F", 0, 3.0e6, -1);
  open({});
  // At the opening scale, seconds still fit the 3.0e6 range, so the change is accepted.
  EXPECT_EQ(window_class(window)->set_interval(window, zep::INTERVAL_SECOND), 0);
  EXPECT_EQ(window_class(window)->set_scale(window, 10), 0);
  EXPECT_EQ(window_class(window)->set_interval(window, zep::INTERVAL_MINUTE), 0);  // fewer units: fits
  EXPECT_EQ(window->interval, zep::INTERVAL_MINUTE);
  EXPECT_DOUBLE_EQ(window->unit_factor, 60.0);
  // Zoom 99 fits only because minutes divide the range by 60. Switching back to seconds at this
  // zoom would overflow, so it returns 1 and both window and axis keep minutes.
  EXPECT_EQ(window_class(window)->set_scale(window, 99), 0);
  EXPECT_EQ(window_class(window)->set_interval(window, zep::INTERVAL_SECOND), 1);
  EXPECT_EQ(window->interval, zep::INTERVAL_MINUTE);
  EXPECT_EQ(axis->interval, zep::INTERVAL_MINUTE);
}

TEST_F(ProjectWindowTest, ChartAndTableKeepOneTopRow) {
  open({});
  const int32_t row = window->cell_height;
  struct Case {
    int32_t command;
    int32_t top;
  } cases[] = {{3025, 5}, {3026, 1}, {3028, 5}, {3027, 1}, {3025, 5}, {3025, 5}};  // 30 rows, 25 shown
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    window_class(window)->handle_command(window, c.command);
    EXPECT_EQ(window->chart_pane->top_row, c.top);
    EXPECT_EQ(window->table_pane->top_row, c.top);
    // Vertical offsets follow the top row in whole rows, while the axis and heading never scroll
    // vertically.
    EXPECT_EQ(window->chart_offset.y, (c.top - 1) * row);
    EXPECT_EQ(window->table_offset.y, (c.top - 1) * row);
    EXPECT_EQ(window->axis_offset.y, 0);
    EXPECT_EQ(window->heading_offset.y, 0);
  }
}

// The chart's scroll bar and scroll commands stop where the chart's extent ends (the last page
// shows its last columns), as the table's stop at its last page; only a drag that runs past the
// right edge scrolls further, growing the extent with it.
TEST_F(ProjectWindowTest, TheChartAndTheTableStopAtTheirLastPage) {
  open({});
  const int32_t cell = static_cast<int32_t>(window->char_width);
  window->chart_extent = 300;
  // 300 − 67 = 233: paging by 67 goes 1 → 68 → 135 → 202, then stops at 233 instead of 269.
  const int32_t last = 300 - window->chart_page;  // 67 columns shown
  struct Scroll {
    int32_t action, position, column;
  } scrolls[] = {{4, 0, 68}, {4, 0, 135},  {4, 0, 202},     {4, 0, last},
                 {5, 0, 1},  {6, 0, last}, {7, 1000, last}, {7, 40, 40}};
  for (const Scroll& s : scrolls) {
    SCOPED_TRACE(std::to_string(s.action) + " " + std::to_string(s.position));
    projectwindow_scroll_chart(s.action, s.position, 0, window);
    EXPECT_EQ(window->chart_column, s.column);
    EXPECT_EQ(window->chart_extent, 300);
    EXPECT_EQ(window->axis_offset.x, window->chart_offset.x);
    // The axis image is placed at the chart's first shown column, in pixels.
    EXPECT_EQ(axis->x, (window->chart_column - 1) * cell);
  }
  projectwindow_scroll_chart(6, 0, 0, window);
  window->pointer_pane = window->chart_surface;
  QorRect16 visible{};
  visible.right = static_cast<int16_t>(window->chart_page * cell);
  visible.bottom = 100;
  // A pointer 5 pixels past the chart's visible right edge, during a drag in the chart pane,
  // scrolls one column past the last page and extends the extent by one.
  QorPoint16 point{static_cast<int16_t>(visible.right + 5), 10};
  projectwindow_scroll_into_view(window, visible, &point);
  EXPECT_EQ(window->chart_column, last + 1);
  EXPECT_EQ(window->chart_extent, 301);
  struct Case {
    int32_t command;
    int32_t column;
  } cases[] = {{3023, 34}, {3023, 67}, {3023, 67}, {3024, 34}, {3024, 1}, {3024, 1}};  // 100 columns, 33 shown
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    window_class(window)->handle_command(window, c.command);
    EXPECT_EQ(window->table_column, c.column);
    EXPECT_EQ(window->heading_offset.x, window->table_offset.x);
    EXPECT_EQ(window->table_offset.x, (c.column - 1) * cell);
  }
}

TEST_F(ProjectWindowTest, ASplitterDragMovesTheSplitColumnByWholeCells) {
  // The split moves by the release point's distance left of the chart, in whole cells: 41 / 8 = 5
  // cells with 8-pixel cells, and the remaining pixel is dropped.
  open({R"({"press": "chart", "at": [4, 40]})", R"({"move": "chart", "at": [-20, 40]})",
        R"({"release": "chart", "at": [-41, 40]})", R"({"command": 3001})"});
  run();
  const int32_t cell = static_cast<int32_t>(window->char_width);
  EXPECT_EQ(window->split_column, kOpeningSplitColumn - 41 / cell);
  // The table shows every column left of the split column.
  EXPECT_EQ(window->table_pane->visible_columns, window->split_column - 1);
}

TEST_F(ProjectWindowTest, TheLayoutKeepsTheSplitColumnInsideTheFrame) {
  open({});
  for (int32_t wanted : {-20, 1000}) {
    window->chosen_split_column = wanted;
    window_class(window)->resize(window);
    // The split column is clamped between 3 and two columns short of the frame's right edge.
    EXPECT_EQ(window->split_column, wanted < 0 ? 3 : window->frame_columns - 2);
  }
}

// A frame shrunk to a few cells squeezes the table; grown again, it gets the table back as wide
// as the user had it, beside the chart.
TEST_F(ProjectWindowTest, TheSplitReturnsWhenTheFrameGrowsAgain) {
  // No move event is needed: the release alone sets the new split.
  open({R"({"press": "chart", "at": [4, 40]})", R"({"release": "chart", "at": [-41, 40]})", R"({"command": 3001})"});
  run();
  const int32_t chosen = window->split_column, rows = window->frame_rows, columns = window->frame_columns;
  ASSERT_NE(chosen, kOpeningSplitColumn);
  struct Case {
    int32_t columns, split;
  } cases[] = {{8, 6}, {5, 3}, {columns, chosen}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    // The frame is resized directly; resize() then lays the panes out again from the new size.
    host_window_position(window->frame, 1, 1, rows, c.columns);
    window_class(window)->resize(window);
    EXPECT_EQ(window->frame_columns, c.columns);
    EXPECT_EQ(window->split_column, c.split);
    EXPECT_EQ(window->table_pane->visible_columns, c.split - 1);
  }
}

}  // namespace
}  // namespace zq

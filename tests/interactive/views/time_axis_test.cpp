// Tests the time axis view in an opened project window: its default formats, the label rows
// and ticks at a table of scales, labels after scrolling past the rendered image, labels
// shortened to a major step, the tick hit test, and the format and increment commands with the
// values they refuse.
#include "interactive/views/time_axis_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "host/runtime/services.h"
#include "tests/interactive/views/project_window_fixture.h"

namespace zq {
namespace {

using Labels = std::vector<std::string>;

// A label printed by the time axis: its page, row, start and measured end in printer pixels.
struct PrintedLabel {
  int32_t page, y, x, end;
  std::string text;
};

bool g_axis_printing = false;
int32_t (*g_axis_print)(ViewBase*, QorSurface*) = nullptr;

int32_t recorded_axis_print(ViewBase* view, QorSurface* printer) {
  g_axis_printing = true;
  const int32_t result = g_axis_print(view, printer);
  g_axis_printing = false;
  return result;
}

class TimeAxisTest : public test::ProjectWindowFixture {
 protected:
  // Renders the axis again and gives the major and the minor labels, left to right.
  std::pair<Labels, Labels> labels() {
    record_texts();
    window_class(window)->redraw(window);
    std::vector<int32_t> rows;
    for (const test::DrawnText& t : texts)
      if (std::find(rows.begin(), rows.end(), t.y) == rows.end()) rows.push_back(t.y);
    std::sort(rows.begin(), rows.end());
    Labels major = rows.empty() ? Labels{} : texts_at(window->axis_image, rows.front());
    Labels minor = rows.size() < 2 ? Labels{} : texts_at(window->axis_image, rows[1]);
    return {major, minor};
  }
  // Runs the opened window's script at zoom 1 and gives the labels the axis printed and the x
  // scale it printed at.
  std::vector<PrintedLabel> printed_labels(double* scale) {
    window_class(window)->handle_command(window, 7029);  // zoom 1: three-day steps of 24 pixels
    g_axis_print = view_class(axis)->print;
    view_class(axis)->print = recorded_axis_print;
    std::vector<PrintedLabel> out;
    int32_t page = 1;
    host_.hooks.host_printer_new_page = [&](void* printer) {
      ++page;
      return qor::svc::host_printer_new_page(printer);
    };
    host_.hooks.host_gfx_text = [&](QorSurface* s, int32_t x, int32_t y, const char* text, int32_t length) {
      if (g_axis_printing) {
        out.push_back(
            {page, y, x, x + host_gfx_text_clip(s, text, length), std::string(text, static_cast<size_t>(length))});
        *scale = main_.scale_x;
      }
      return 0;
    };
    EXPECT_GT(run(), 0);
    view_class(axis)->print = g_axis_print;
    host_.hooks.host_printer_new_page = nullptr;
    host_.hooks.host_gfx_text = nullptr;
    return out;
  }
  static Labels first(const Labels& all, size_t n) {
    return Labels(all.begin(), all.begin() + std::min(n, all.size()));
  }
};

TEST_F(TimeAxisTest, DefaultFormatsFollowTheProjectDateFormat) {
  struct Case {
    const char* project;
    const char* major;
    int32_t major_width;
    int32_t minor_width;
  } cases[] = {{"MMDDYY", "DATE", 7, 1}, {"DATE", "DATE", 7, 1}, {"TIME", "TIME", 8, 0}, {"BEST", "F", 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    project(c.project, 0, 10, -1);
    open({});
    EXPECT_EQ(std::string(axis->major_format, static_cast<size_t>(axis->major_format_length)), c.major);
    EXPECT_EQ(axis->major_width, c.major_width);
    EXPECT_EQ(axis->minor_width, c.minor_width);
    EXPECT_EQ(axis->increment, kOpeningIncrement);
    EXPECT_GT(axis->major_format_handle, 0);
  }
}

TEST_F(TimeAxisTest, LabelRowsAndTicksFollowTheScale) {
  struct Case {
    const char* name;
    std::vector<int32_t> commands;
    Labels major;
    Labels minor;
    int32_t step_pixels;  // in cells
  } cases[] = {
      {"opening: days, 3 a step", {}, {"26FEB27", "01MAR27", "04MAR27"}, {"F", "S", "S", "M", "T", "W"}, 9},
      {"increment 7", {7024}, {"22FEB27", "01MAR27", "08MAR27"}, {"M", "T", "W", "T", "F", "S"}, 21},
      {"weeks", {7018 + 2, 7090}, {"08FEB27", "01MAR27", "22MAR27"}, {"M", "M", "M", "M", "M", "M"}, 9},
      {"zoom 5", {7090 - 1, 7033}, {"26FEB27", "01MAR27", "04MAR27"}, {"F", "S", "S", "M", "T", "W"}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({});
    for (int32_t command : c.commands) window_class(window)->handle_command(window, command);
    auto [major, minor] = labels();
    EXPECT_EQ(first(major, 3), c.major);
    EXPECT_EQ(first(minor, 6), c.minor);
    const int32_t cell = static_cast<int32_t>(window->char_width);
    std::vector<AxisStep> steps = axis_steps(*axis, window->axis_image_origin, 800);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[1].x - steps[0].x, c.step_pixels * cell);
    EXPECT_EQ(steps[0].end_x, steps[1].x);
    for (const test::DrawnText& t : texts)  // each label starts two pixels right of its tick
      if (t.text == "01MAR27") {
        EXPECT_EQ(t.x, steps[1].x + 2);
      }
  }
}

TEST_F(TimeAxisTest, ScrollingPastTheImageRendersAroundTheVisiblePart) {
  open({});
  const int32_t cell = static_cast<int32_t>(window->char_width);
  const int32_t step = 3 * 3 * cell;                               // 3 days of 3 cells
  window->chart_extent = 1000;                                     // a chart long enough to scroll that far
  projectwindow_scroll_chart(7, 1 + 10 * step / cell, 0, window);  // 10 steps to the right
  EXPECT_EQ(axis->x, 10 * step);
  const int32_t pane = 67 * cell, image = 100 * cell;
  EXPECT_EQ(window->axis_image_origin, 10 * step - (image - pane) / 2);
  auto [major, minor] = labels();
  const int32_t k = window->axis_image_origin / step;  // the step that holds the image's left edge
  const char* expected[] = {"26FEB27", "01MAR27", "04MAR27", "07MAR27", "10MAR27", "13MAR27",
                            "16MAR27", "19MAR27", "22MAR27", "25MAR27", "28MAR27"};
  ASSERT_FALSE(major.empty());
  EXPECT_EQ(major.front(), expected[k]);
}

TEST_F(TimeAxisTest, LabelsAreShortenedToAMajorStep) {
  open({});
  window_class(window)->handle_command(window, 7029);  // zoom 1: a step of 3 cells
  auto [major, minor] = labels();
  const int32_t step = 3 * static_cast<int32_t>(window->char_width);
  ASSERT_FALSE(major.empty());
  for (const std::string& label : major) {
    EXPECT_LT(label.size(), 7u);
    EXPECT_LE(host_text_extent(axis->font, label.data(), static_cast<int32_t>(label.size())), step);
  }
  EXPECT_EQ(major[1], std::string("01MAR27").substr(0, major[1].size()));
}

TEST_F(TimeAxisTest, APointerWithinATenthOfAStepIsOnATick) {
  open({});
  const int32_t step = axis->pixels_per_unit * axis->increment;
  struct Case {
    int32_t x;
    bool on;
    int32_t tick;
  } cases[] = {{step, true, 1},
               {step + step / 10, true, 1},
               {step + step / 10 + 1, false, 0},
               {2 * step - step / 10, true, 2},
               {step / 2, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    int32_t tick = 0;
    EXPECT_EQ(on_major_tick(*axis, c.x, &tick), c.on);
    if (c.on) {
      EXPECT_EQ(tick, c.tick);
    }
  }
}

TEST_F(TimeAxisTest, DraggingAMajorTickRescales) {
  const int32_t cell = 8;
  const int32_t step = 3 * 3 * cell;
  // the tick closing the first step, dragged to twice the step: zoom 6
  open({"{\"press\": \"axis\", \"at\": [" + std::to_string(step) + ", 10]}",
        "{\"move\": \"axis\", \"at\": [" + std::to_string(step + 30) + ", 10]}",
        "{\"release\": \"axis\", \"at\": [" + std::to_string(2 * step) + ", 10]}", R"({"command": 3001})"});
  ASSERT_EQ(static_cast<int32_t>(window->char_width), cell);
  for (int pass = 0; pass < 5; ++pass) {
    int32_t status = 0, aux = 0;
    window_class(window)->run_events(window, &status, &aux);
    if (status == 1) break;
  }
  EXPECT_EQ(window->pixels_per_unit, 6 * cell);
  EXPECT_EQ(axis->pixels_per_unit, 6 * cell);
}

TEST_F(TimeAxisTest, MonthFormatsInADatetimeProjectShowDaysOfSeconds) {
  context_->time_unit_kind = zep::TIME_UNIT_SECONDS;
  project("DATETIME", 0, 30, zep::INTERVAL_DAY);
  open({});
  window_class(window)->handle_command(window, 7037);  // MONYY5
  EXPECT_EQ(axis->days_from_seconds, 1);
  auto [major, minor] = labels();
  ASSERT_FALSE(major.empty());
  EXPECT_EQ(major[1], "MAR27");
  EXPECT_EQ(minor[3], "M");  // Monday 01MAR2027, from seconds
}

// Under hours the minor row names the hour of the day each unit starts at, where the day's
// letter would stand alike over all its hours; the major row keeps the date. The axis starts one
// major step (three hours) before the project's first day.
TEST_F(TimeAxisTest, HoursShowTheHourOfTheDayUnderTheDate) {
  context_->time_unit_kind = zep::TIME_UNIT_SECONDS;
  project("DATETIME", 0, 2, zep::INTERVAL_DTHOUR);
  open({});
  auto [major, minor] = labels();
  EXPECT_EQ(first(major, 3), (Labels{"28FEB27", "01MAR27", "01MAR27"}));
  EXPECT_EQ(first(minor, 8), (Labels{"21", "22", "23", "0", "1", "2", "3", "4"}));
}

TEST_F(TimeAxisTest, IncrementsBelowOneAndMalformedFormatsChangeNothing) {
  open({R"({"command": 7074, "args": ["DA/TE", "9"]})", R"({"answer": "ok"})",
        R"({"command": 7074, "args": ["monyy"]})", R"({"command": 3001})"});
  EXPECT_EQ(view_class(axis)->set_increment(axis, 0), 0);
  EXPECT_EQ(view_class(axis)->set_increment(axis, 1000), 0);  // past the largest increment, 999
  EXPECT_EQ(axis->increment, kOpeningIncrement);
  int32_t status = 0, aux = 0;
  window_class(window)->run_events(window, &status, &aux);
  EXPECT_EQ(std::count(host_.calls.begin(), host_.calls.end(), "host_dialog_create"), 1);
  EXPECT_EQ(std::string(axis->major_format, static_cast<size_t>(axis->major_format_length)), "MONYY");
  EXPECT_EQ(axis->major_width, 5);  // no width typed
  EXPECT_EQ(axis->days_from_seconds, 0);
}

// A typed increment or major label width that is no whole number in its range is refused with
// the notice naming that range, and the axis keeps its increment, format and width; one in the
// range is taken, and nothing typed changes nothing (the width then being 5).
TEST_F(TimeAxisTest, TypedIncrementsAndWidthsAreTakenOnlyWholeInTheirRange) {
  const std::string increments = "a whole number from 1 to 999", widths = "a whole number from 1 to 40";
  struct Case {
    const char* name;
    const char* command;  // the script's command entry
    std::string refusal;  // the values the notice names; empty when the value is taken
    int32_t increment;    // 0: the opening increment kept
    const char* format;   // null: the opening format and width kept
    int32_t width;
  } cases[] = {
      {"increment 0", R"({"command": 7010, "args": ["0"]})", increments, 0, nullptr, 0},
      {"increment below 0", R"({"command": 7010, "args": ["-4"]})", increments, 0, nullptr, 0},
      {"increment past 999", R"({"command": 7010, "args": ["1000"]})", increments, 0, nullptr, 0},
      {"increment past int32", R"({"command": 7010, "args": ["99999999999"]})", increments, 0, nullptr, 0},
      {"increment with a fraction", R"({"command": 7010, "args": ["2.5"]})", increments, 0, nullptr, 0},
      {"increment with a letter", R"({"command": 7010, "args": ["4x"]})", increments, 0, nullptr, 0},
      {"increment not typed", R"({"command": 7010})", "", 0, nullptr, 0},
      {"increment 1", R"({"command": 7010, "args": ["1"]})", "", 1, nullptr, 0},
      {"increment 999", R"({"command": 7010, "args": ["999"]})", "", 999, nullptr, 0},
      {"width 0", R"({"command": 7074, "args": ["monyy", "0"]})", widths, 0, nullptr, 0},
      {"width past 40", R"({"command": 7074, "args": ["monyy", "41"]})", widths, 0, nullptr, 0},
      {"width below 0", R"({"command": 7074, "args": ["monyy", "-7"]})", widths, 0, nullptr, 0},
      {"width with a letter", R"({"command": 7074, "args": ["monyy", "7w"]})", widths, 0, nullptr, 0},
      {"width 1", R"({"command": 7074, "args": ["monyy", "1"]})", "", 0, "MONYY", 1},
      {"width 40", R"({"command": 7074, "args": ["date", "40"]})", "", 0, "DATE", 40},
      {"width not typed", R"({"command": 7074, "args": ["monyy"]})", "", 0, "MONYY", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> script{c.command};
    if (!c.refusal.empty()) script.emplace_back(R"({"answer": "ok"})");
    script.emplace_back(R"({"command": 3001})");
    open(script);
    std::vector<std::string> refusals;
    host_.hooks.host_message_text = [&](int32_t catalogue, int32_t number, int32_t count, const QorMessageArg* args,
                                        char* buffer, int32_t capacity) {
      if (number == 33 && count == 1) refusals.emplace_back(args[0].text, static_cast<size_t>(args[0].length));
      return qor::svc::host_message_text(catalogue, number, count, args, buffer, capacity);
    };
    const std::string opening_format(axis->major_format, static_cast<size_t>(axis->major_format_length));
    const int32_t opening_width = axis->major_width;
    int32_t status = 0, aux = 0;
    window_class(window)->run_events(window, &status, &aux);
    host_.hooks.host_message_text = nullptr;
    EXPECT_EQ(refusals, c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
    EXPECT_EQ(axis->increment, c.increment != 0 ? c.increment : kOpeningIncrement);
    EXPECT_EQ(std::string(axis->major_format, static_cast<size_t>(axis->major_format_length)),
              c.format != nullptr ? c.format : opening_format);
    EXPECT_EQ(axis->major_width, c.format != nullptr ? c.width : opening_width);
  }
}

TEST_F(TimeAxisTest, IntervalCommandsTakeTheDatetimeCodeInASecondsProject) {
  context_->time_unit_kind = zep::TIME_UNIT_SECONDS;
  project("DATETIME", 0, 30, zep::INTERVAL_DAY);
  open({});
  struct Case {
    int32_t command;
    int32_t interval;
  } cases[] = {{7088, zep::INTERVAL_DTHOUR}, {7090, zep::INTERVAL_DTWEEK}, {7100, zep::INTERVAL_DTDAY}};
  for (const Case& c : cases) {
    window_class(window)->handle_command(window, c.command);
    EXPECT_EQ(window->interval, c.interval) << c.command;
    EXPECT_EQ(axis->interval, c.interval) << c.command;
  }
}

// Printed labels of one row never run into the next: each ends at least its inset (two screen
// pixels at the print scale) before the next tick, where the next label starts as far again
// after it. So dates do not run together and a day letter does not touch the grid line.
TEST_F(TimeAxisTest, PrintedLabelsKeepAGapBetweenThem) {
  for (const char* layout : {"p", "u"}) {
    SCOPED_TRACE(layout);
    with_tasks(40);
    open({"{\"print_to\": \"" + path("axis.pdf") + "\"}",
          "{\"command\": 7052, \"args\": [\"a\", \"e\", \"" + std::string(layout) + "\"]}", R"({"command": 3045})",
          R"({"answer": "yes"})", R"({"command": 3001})"});  // the tiles ask first: more than 36 pages
    main_.print_font_minimum = 2.0;
    double scale = 0;
    std::vector<PrintedLabel> labels = printed_labels(&scale);
    // on the one fitted page the dates stand on every few ticks, whole, and no day letter fits
    ASSERT_GT(labels.size(), 5u);
    std::sort(labels.begin(), labels.end(), [](const PrintedLabel& a, const PrintedLabel& b) {
      return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });
    for (size_t i = 1; i < labels.size(); ++i) {
      const PrintedLabel &a = labels[i - 1], &b = labels[i];
      if (a.page != b.page || a.y != b.y) continue;
      EXPECT_GE(b.x - a.end, static_cast<int32_t>(4 * scale) - 1) << a.text << " " << b.text;
    }
  }
}

// A printed label is a whole date or a whole day letter: a date cut from its end ("04MAR2" of
// "04MAR27") reads as another date. Where a major step is too narrow for a date, the dates stand
// on every few ticks instead, and still some stand on each page.
TEST_F(TimeAxisTest, PrintedLabelsAreWholeOrLeftOut) {
  struct Case {
    const char* layout;
    int32_t tasks;
  } cases[] = {{"p", 40}, {"u", 40}, {"u", 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.tasks));
    with_tasks(c.tasks);
    project("DATE", 0, 5 * c.tasks, zep::INTERVAL_DAY);
    open({"{\"print_to\": \"" + path("axis.pdf") + "\"}",
          "{\"command\": 7052, \"args\": [\"a\", \"e\", \"" + std::string(c.layout) + "\"]}", R"({"command": 3045})",
          R"({"answer": "yes"})", R"({"answer": "yes"})", R"({"command": 3001})"});
    main_.print_font_minimum = 2.0;
    double scale = 0;
    const std::vector<PrintedLabel> labels = printed_labels(&scale);
    std::map<int32_t, int> dates_on_page;
    for (const PrintedLabel& l : labels) {
      EXPECT_TRUE(l.text.size() == 7 || l.text.size() == 1) << l.text;
      if (l.text.size() == 7) ++dates_on_page[l.page];
    }
    EXPECT_FALSE(dates_on_page.empty());
    for (const auto& [page, dates] : dates_on_page) EXPECT_GE(dates, 1) << page;
  }
}

// The minor row's day letters name the day a unit starts on: under days and weeks they stand,
// under months, quarters and years (whose first days fall on any weekday) they are left out.
TEST_F(TimeAxisTest, DayLettersStandOnlyUnderDaysAndWeeks) {
  struct Case {
    const char* name;
    int32_t command;
    bool letters;
  } cases[] = {{"days", 7089, true},
               {"weeks", 7090, true},
               {"months", 7091, false},
               {"quarters", 7092, false},
               {"years", 7093, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    project("DATE", 0, 2000, zep::INTERVAL_DAY);
    open({});
    window_class(window)->handle_command(window, c.command);
    auto [major, minor] = labels();
    EXPECT_FALSE(major.empty());
    EXPECT_EQ(!minor.empty(), c.letters);
  }
}

}  // namespace
}  // namespace zq

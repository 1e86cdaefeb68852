// Tests what the table view draws, read from the drawn-text and rectangle log of its image and
// of the printer: cell texts fitted to their columns, the WBS code, the level marks of the row
// number column, the current cell's selection and caret, and printed texts no taller than the
// printed rows.
#include "interactive/views/table_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/runtime/services.h"
#include "input/run_options_edit.h"
#include "interactive/core/task_list_parts.h"
#include "tests/interactive/views/project_window_fixture.h"

namespace zq {
namespace {

struct DrawnRectangle {
  QorSurface* surface;
  int32_t x, y, width, height, fill;
};

class TableViewPaintTest : public test::ProjectWindowFixture {
 protected:
  void SetUp() override {
    ProjectWindowFixture::SetUp();
    with_tasks(3);
  }

  // Records the rectangles drawn from now on (they are not drawn).
  void record_rectangles() {
    rectangles.clear();
    host_.hooks.host_gfx_rectangle = [this](QorSurface* s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t fill) {
      rectangles.push_back({s, x, y, w, h, fill});
      return 0;
    };
  }

  // Paints the table image again, recording what is drawn.
  void repaint() {
    record_texts();
    record_rectangles();
    table->changed = 1;
    view_class(table)->update(table);
  }

  // The first column whose name starts with `name`.
  int32_t column_named(const std::string& name) {
    for (int32_t c = 1; c <= tasks->column_count; ++c)
      if (std::string(column(c).name, name.size()) == name) return c;
    return 0;
  }

  // The E_START column made to show the WBS code, a pointer and a length in the activity record,
  // with codes up to `code_length` characters.
  ColumnRecord& wbs_code_column(int32_t code_length) {
    ColumnRecord& codes = column(column_named("E_START"));
    codes.value_type = COLUMN_CHARACTER;
    codes.flags |= COL_POINTER_VALUE;
    codes.value_offset = static_cast<int32_t>(offsetof(zep::ActivityRecord, wbs_block));
    codes.value_length = sizeof(zep::WbsCodeBlock);
    document->wbs_code_length = code_length;
    return codes;
  }

  int32_t width_of(const std::string& text) {
    return host_text_extent(table->font, text.data(), static_cast<int32_t>(text.size()));
  }

  int32_t baseline_of(int32_t position) {
    const TableView* t = table_view();
    return (position - 1) * tasks->row_height + (tasks->row_height - t->text_height) / 2 + t->text_ascent -
           window->table_image_origin.y;
  }

  // The texts drawn in the cell of column `name` on the row at `position`.
  std::vector<std::string> texts_in(const char* name, int32_t position) {
    const ColumnRecord& cell = column(column_named(name));
    std::vector<std::string> shown;
    for (const test::DrawnText& t : texts) {
      const int32_t x = t.x + window->table_image_origin.x;
      if (t.surface == window->table_image && t.y == baseline_of(position) && x >= cell.x && x < cell.x + cell.width)
        shown.push_back(t.text);
    }
    return shown;
  }

  std::vector<DrawnRectangle> rectangles_on(QorSurface* surface, int32_t fill) const {
    std::vector<DrawnRectangle> out;
    for (const DrawnRectangle& r : rectangles)
      if (r.surface == surface && r.fill == fill) out.push_back(r);
    return out;
  }

  std::vector<DrawnRectangle> rectangles;
};

// Every text drawn into the table lies between its column's borders, whatever the width;
// numbers end 20 pixels before the right border, and one too wide for its column is a fill mark
// from the column's text start, never its leading characters, which would read as another
// number or date.
TEST_F(TableViewPaintTest, CellTextIsFittedToItsColumn) {
  open({});
  const int32_t date = column_named("E_START"), duration = tasks->duration_column;
  ASSERT_NE(date, 0);
  struct Case {
    int32_t date_width, duration_width;
  } cases[] = {{120, 80}, {40, 24}, {12, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date_width);
    column(date).width = c.date_width;
    column(duration).width = c.duration_width;
    class_of<TaskListClass>(tasks)->layout(tasks);
    repaint();
    ASSERT_FALSE(texts.empty());
    for (const test::DrawnText& t : texts) {
      ASSERT_EQ(t.surface, window->table_image);
      const int32_t x = t.x + window->table_image_origin.x;
      int32_t owner = 0;
      for (int32_t n = 1; n <= tasks->column_count; ++n)
        if ((column(n).flags & COL_HIDDEN) == 0 && x >= column(n).x - 10 && x < column(n).x + column(n).width - 10)
          owner = n;
      ASSERT_NE(owner, 0) << t.text;
      EXPECT_LE(x + width_of(t.text), column(owner).x + column(owner).width - 10) << t.text;
      if (owner == duration && width_of(t.text) <= column(owner).width - 10) {
        EXPECT_EQ(x + width_of(t.text), column(owner).x + column(owner).width - 20) << t.text;
      }
    }
    const std::vector<std::string> row1 = texts_at(window->table_image, baseline_of(1));
    const auto any = [&row1](auto test) { return std::any_of(row1.begin(), row1.end(), test); };
    EXPECT_FALSE(any([](const std::string& s) { return s.rfind("01M", 0) == 0 && s.size() < 7; }));
    const bool whole = any([](const std::string& s) { return s == "01MAR27"; });
    const bool filled =
        any([](const std::string& s) { return !s.empty() && s.find_first_not_of('*') == std::string::npos; });
    EXPECT_TRUE(c.date_width == 120 ? whole : filled || c.date_width < 30);
  }
}

// A number too wide for its cell is drawn as a fill mark at the column's text start: row number
// 10000 in a column that only takes four digits shows "*" marks, not 1000.
TEST_F(TableViewPaintTest, ANumberTooWideForItsCellIsAFillMark) {
  open({});
  tasks->rows[1].number = 10000;
  column(1).width = width_of("1000") + 10;
  class_of<TaskListClass>(tasks)->layout(tasks);
  repaint();
  const std::vector<std::string> row1 = texts_at(window->table_image, baseline_of(1));
  ASSERT_FALSE(row1.empty());
  EXPECT_EQ(std::count(row1.begin(), row1.end(), "1000"), 0);
  EXPECT_NE(std::find_if(row1.begin(), row1.end(), [](const std::string& s) { return s.rfind("**", 0) == 0; }),
            row1.end());
}

// By default a column in a date format is wide enough for its dates: each date is drawn whole,
// right-aligned 20 pixels before the right border, and no further left than the column's text
// start, even where the two heading lines ("Early" over "Start") are narrower than a date.
TEST_F(TableViewPaintTest, DateColumnsShowWholeDatesByDefault) {
  struct Case {
    const char* format;
    size_t length;  // characters of a date in the format's default width
  } cases[] = {{"DATE", 7}, {"DATETIME", 16}, {"TIME", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    project(c.format, 0, 30, zep::INTERVAL_DAY);
    open({});
    repaint();
    for (const char* name : {"E_START", "E_FINISH", "L_START", "L_FINISH"}) {
      SCOPED_TRACE(name);
      const ColumnRecord& date = column(column_named(name));
      int32_t drawn = 0;
      for (const test::DrawnText& t : texts) {
        const int32_t x = t.x + window->table_image_origin.x;
        if (t.surface != window->table_image || x < date.x - 10 || x >= date.x + date.width - 10) continue;
        ++drawn;
        EXPECT_EQ(t.text.size(), c.length) << t.text;
        EXPECT_GE(x, date.x) << t.text;
        EXPECT_EQ(x + width_of(t.text), date.x + date.width - 20) << t.text;
      }
      EXPECT_EQ(drawn, 3);
    }
  }
}

// A finish of a task that takes time shows as OUT= writes it (input/inclusive_finish.h): a
// finish at midnight names the day before, the last day of work, and one part way through a day
// names the day its work ends, never the day before. The record keeps exclusive finishes.
TEST_F(TableViewPaintTest, AFinishShowsTheLastDayOfItsWork) {
  project("DATE", 0, 30, zep::INTERVAL_WEEK);
  open({});
  struct Case {
    int32_t task;
    double start, finish;  // days from 01MAR2027, exclusive finish
    const char* shown;
  } cases[] = {{1, 0, 6.3, "07MAR27"}, {2, 6.3, 7, "07MAR27"}, {3, 7, 14, "14MAR27"}};
  for (const Case& c : cases) {
    act(c.task).early_start = act(c.task).late_start = test::kFirstOfMarch2027 + c.start;
    act(c.task).early_finish = act(c.task).late_finish = test::kFirstOfMarch2027 + c.finish;
  }
  for (const char* name : {"E_FINISH", "L_FINISH"}) column(column_named(name)).flags |= COL_CALENDAR_INTERVAL;
  repaint();
  for (const Case& c : cases) {
    for (const char* name : {"E_FINISH", "L_FINISH"}) {
      SCOPED_TRACE(std::string(name) + " of task " + std::to_string(c.task));
      EXPECT_EQ(texts_in(name, c.task), std::vector<std::string>{c.shown});
    }
  }
}

// A finish milestone (SETFINISHMILESTONE) happens at the end of the work before it: the engine
// keeps the midnight after that work, Saturday 6 March, and OUT= writes Friday 5 March for the
// start and the finish of each schedule whose milestone flag the task has, the baseline's when
// it was taken from a schedule in which the task is one. The table shows what OUT= writes: the
// flagged schedules on Friday, the others, and all of them without SETFINISHMILESTONE, on
// Saturday. The baseline of such a milestone was once shown, and saved, on Saturday.
TEST_F(TableViewPaintTest, AFinishMilestoneShowsTheDayItHappened) {
  project("DATE", 0, 30, zep::INTERVAL_WEEK);
  with_progress_and_baseline();
  open({});
  const char* const kDateColumns[] = {"E_START", "E_FINISH", "L_START", "L_FINISH",
                                      "A_START", "A_FINISH", "B_START", "B_FINISH"};
  struct Case {
    uint8_t setfinishmilestone;
    uint32_t milestone_flags;
    std::vector<std::string> shown;  // in the order of kDateColumns
  } cases[] = {
      {1,
       zep::FINMILE_EARLY | zep::FINMILE_LATE | zep::FINMILE_ACTUAL | zep::FINMILE_BASELINE,
       {"05MAR27", "05MAR27", "05MAR27", "05MAR27", "05MAR27", "05MAR27", "05MAR27", "05MAR27"}},
      {1, zep::FINMILE_EARLY, {"05MAR27", "05MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27"}},
      {1, zep::FINMILE_LATE, {"06MAR27", "06MAR27", "05MAR27", "05MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27"}},
      {1,
       zep::FINMILE_ACTUAL,
       {"06MAR27", "06MAR27", "06MAR27", "06MAR27", "05MAR27", "05MAR27", "06MAR27", "06MAR27"}},
      {1,
       zep::FINMILE_BASELINE,
       {"06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "05MAR27", "05MAR27"}},
      {1, 0, {"06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27"}},
      {0,
       zep::FINMILE_EARLY | zep::FINMILE_LATE | zep::FINMILE_ACTUAL | zep::FINMILE_BASELINE,
       {"06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27", "06MAR27"}},
  };
  zep::ActivityRecord& milestone = act(2);
  milestone.duration = milestone.duration_given = 0;
  milestone.early_start = milestone.early_finish = test::kFirstOfMarch2027 + 5;
  milestone.late_start = milestone.late_finish = test::kFirstOfMarch2027 + 5;
  milestone.progress_block.actual_start = milestone.progress_block.actual_finish = test::kFirstOfMarch2027 + 5;
  milestone.baseline_block.baseline_start = milestone.baseline_block.baseline_finish = test::kFirstOfMarch2027 + 5;
  for (const char* name : kDateColumns) column(column_named(name)).flags |= COL_CALENDAR_INTERVAL;
  for (const Case& c : cases) {
    SCOPED_TRACE("SETFINISHMILESTONE " + std::to_string(c.setfinishmilestone) + ", flags " +
                 std::to_string(c.milestone_flags));
    document->setfinishmilestone = c.setfinishmilestone;
    milestone.milestone_flags = c.milestone_flags;
    repaint();
    std::vector<std::string> shown;
    for (const char* name : kDateColumns) {
      std::vector<std::string> cell = texts_in(name, 2);
      shown.insert(shown.end(), cell.begin(), cell.end());
    }
    EXPECT_EQ(shown, c.shown);
  }
}

// The resource-constrained dates of a finish milestone show as the writer gives them: on the
// day of the work before it when the scheduler marked it, and when it is done where the early
// pass kept it as a finish milestone (the scheduler places a started activity at its actual
// start without the mark); a milestone placed later, or not one, shows its own day.
TEST_F(TableViewPaintTest, AResourceConstrainedFinishMilestoneShowsTheDayItHappened) {
  project("DATE", 0, 30, zep::INTERVAL_WEEK);
  with_resource_schedule();
  open({});
  zep::run_options_edit(*context_).setfinishmilestone = 1;
  document->setfinishmilestone = 1;
  struct Case {
    uint32_t flags;
    uint32_t milestone_flags;
    double scheduled;  // days from 01MAR2027, the exclusive instant the scheduler gave
    const char* shown;
  } cases[] = {
      {0, zep::FINMILE_RCS, 5, "05MAR27"},
      {zep::ACT_STARTED | zep::ACT_FINISHED, zep::FINMILE_EARLY, 5, "05MAR27"},
      {zep::ACT_STARTED | zep::ACT_FINISHED, zep::FINMILE_EARLY, 7, "08MAR27"},
      {0, zep::FINMILE_EARLY, 5, "06MAR27"},
      {zep::ACT_STARTED | zep::ACT_FINISHED, 0, 5, "06MAR27"},
  };
  zep::ActivityRecord& milestone = act(2);
  milestone.duration = milestone.duration_given = milestone.effective_duration = 0;
  milestone.early_start = milestone.early_finish = test::kFirstOfMarch2027 + 5;
  for (const char* name : {"S_START", "S_FINISH"}) column(column_named(name)).flags |= COL_CALENDAR_INTERVAL;
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags) + ", milestone flags " + std::to_string(c.milestone_flags) +
                 ", scheduled on day " + std::to_string(c.scheduled));
    milestone.flags = c.flags;
    milestone.milestone_flags = c.milestone_flags;
    milestone.ressched_block.rcs_start = milestone.ressched_block.rcs_finish = test::kFirstOfMarch2027 + c.scheduled;
    repaint();
    std::vector<std::string> shown;
    for (const char* name : {"S_START", "S_FINISH"}) {
      std::vector<std::string> cell = texts_in(name, 2);
      shown.insert(shown.end(), cell.begin(), cell.end());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{c.shown, c.shown}));
  }
}

// In a run of seconds with fractional durations OUT= writes a finish a hundredth of a second
// before the exclusive one the engine keeps; the table shows the same instant (to the second in
// the default width), never a whole second before it, which would put the finish of a task of
// a quarter second before its start. Where the offset is a whole second (fractional hours), work
// shorter than it shows finishing at its start, as OUT= writes it, and longer work a second
// before its end.
TEST_F(TableViewPaintTest, AFinishInHundredthsOfASecondShowsAsWritten) {
  const double eight = test::kFirstOfMarch2027 * 86400 + 8 * 3600;
  struct Case {
    double offset;
    int32_t task;
    double start, finish;  // seconds after 08:00, exclusive finish
    const char* shown;
  } cases[] = {{0.01, 1, 0, 2.5, "01MAR27:08:00:02"},    {0.01, 2, 2.5, 5.5, "01MAR27:08:00:05"},
               {0.01, 3, 5.5, 5.75, "01MAR27:08:00:05"}, {1, 1, 0, 0.36, "01MAR27:08:00:00"},
               {1, 2, 4.64, 5, "01MAR27:08:00:04"},      {1, 3, 5, 3605, "01MAR27:09:00:04"}};
  project("DATETIME", 0, 30, zep::INTERVAL_DTSECOND);
  open({});
  context_->time_unit_kind = zep::TIME_UNIT_SECONDS;
  for (const char* name : {"E_FINISH", "L_FINISH"}) column(column_named(name)).flags |= COL_CALENDAR_INTERVAL;
  for (const Case& c : cases) {
    context_->finish_offset = c.offset;
    act(c.task).early_start = act(c.task).late_start = eight + c.start;
    act(c.task).early_finish = act(c.task).late_finish = eight + c.finish;
    repaint();
    for (const char* name : {"E_FINISH", "L_FINISH"}) {
      SCOPED_TRACE(std::string(name) + " of task " + std::to_string(c.task) + ", offset " + std::to_string(c.offset));
      EXPECT_EQ(texts_in(name, c.task), std::vector<std::string>{c.shown});
    }
  }
}

// The WBS code is a pointer and a length in the activity record; the cell shows the code.
TEST_F(TableViewPaintTest, TheWbsCodeColumnShowsTheCode) {
  open({});
  ColumnRecord& wbs = wbs_code_column(6);
  wbs.width = 200;
  char codes[3][8] = {"1", "1.2", "1.2.10"};
  for (int32_t i = 1; i <= 3; ++i) act(i).wbs_block = {codes[i - 1], static_cast<int32_t>(std::strlen(codes[i - 1]))};
  class_of<TaskListClass>(tasks)->layout(tasks);
  repaint();
  for (int32_t i = 1; i <= 3; ++i) {
    const std::vector<std::string> row = texts_at(window->table_image, baseline_of(i));
    EXPECT_NE(std::find(row.begin(), row.end(), codes[i - 1]), row.end()) << i;
  }
}

// By default a text column is as wide as its widest value, up to about 30 characters of the
// font (30 widths of "n"), so that names read whole from the start; where the headings ("Early"
// over "Start") are wider they still rule. A value longer than the cap is cut at the cell.
TEST_F(TableViewPaintTest, TextColumnsStartWideEnoughForTheirValues) {
  open({});
  ColumnRecord& codes = wbs_code_column(60);
  const std::string longest(45, 'x');
  const int32_t headings = std::max(width_of("Early"), width_of("Start")), cap = 30 * width_of("n");
  std::string cut = longest;
  while (width_of(cut) > cap + 20 - 10) cut.pop_back();
  ASSERT_LT(cut.size(), longest.size());
  struct Case {
    const char* values[3];
    int32_t width;      // the column's default width
    const char* shown;  // what the third row shows
  } cases[] = {
      {{"1", "1.2", "Approve the budget"}, width_of("Approve the budget") + 20, "Approve the budget"},
      {{"a", "b", "c"}, headings + 20, "c"},
      {{"1", "12", longest.c_str()}, cap + 20, cut.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string values[3] = {c.values[0], c.values[1], c.values[2]};
    for (int32_t i = 1; i <= 3; ++i)
      act(i).wbs_block = {values[i - 1].data(), static_cast<int32_t>(values[i - 1].size())};
    view_class(heading)->layout(heading);
    class_of<TaskListClass>(tasks)->layout(tasks);
    EXPECT_EQ(codes.width, c.width);
    repaint();
    for (int32_t i = 1; i <= 3; ++i) {
      const std::vector<std::string> row = texts_at(window->table_image, baseline_of(i));
      const std::string expected = i == 3 ? c.shown : c.values[i - 1];
      EXPECT_NE(std::find(row.begin(), row.end(), expected), row.end()) << i;
    }
  }
}

// A name cut to its column loses whole letters from its end: never the vowel sign alone of its
// last letter ("कमला" cut to "कमल" would name another person, and "गुप्ता" cut to "गुप्त" too, a
// conjunct without its vowel sign), nor half a flag.
TEST_F(TableViewPaintTest, ANameCutToItsColumnKeepsWholeLetters) {
  open({});
  ColumnRecord& codes = wbs_code_column(60);
  struct Case {
    std::string value;
    std::string shown;  // in a column one pixel too narrow for the value
  } cases[] = {{"कमला", "कम"}, {"गुप्ता", "गु"}, {"ab🇩🇪", "ab"}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.value);
    const int32_t room = width_of(c.value) - 1;
    // dropping characters instead would leave a part of the last letter
    std::string characters_cut = c.value;
    while (!characters_cut.empty() && width_of(characters_cut) > room) {
      while ((static_cast<unsigned char>(characters_cut.back()) & 0xC0) == 0x80 && characters_cut.size() > 1)
        characters_cut.pop_back();
      characters_cut.pop_back();
    }
    ASSERT_NE(characters_cut, c.shown);
    for (int32_t i = 1; i <= 3; ++i) act(i).wbs_block = {c.value.data(), static_cast<int32_t>(c.value.size())};
    class_of<TaskListClass>(tasks)->layout(tasks);
    codes.width = room + 10;
    class_of<TaskListClass>(tasks)->layout(tasks);
    repaint();
    const std::vector<std::string> row = texts_at(window->table_image, baseline_of(3));
    EXPECT_NE(std::find(row.begin(), row.end(), c.shown), row.end()) << ::testing::PrintToString(row);
  }
}

// With a project tree the row number column starts with a mark per level, filled for a task
// with subtasks, as many as the column has room for; the number follows them.
TEST_F(TableViewPaintTest, TheRowNumberColumnShowsTheTreeLevels) {
  open({});
  document->project_var_count = 1;
  act(1).tree_block.level = 1;
  act(1).tree_block.child_count = 1;
  act(2).tree_block.level = 2;
  act(3).tree_block.level = 3;
  column(1).width = 35;  // room for two marks
  class_of<TaskListClass>(tasks)->layout(tasks);
  repaint();
  struct Case {
    int32_t position, marks, fill;
  } cases[] = {{1, 1, 1}, {2, 2, 0}, {3, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    int32_t marks = 0;
    for (const DrawnRectangle& r : rectangles)
      if (r.surface == window->table_image && r.width == 8 && r.height == 6 && r.y == baseline_of(c.position) - 8) {
        EXPECT_EQ(r.fill, c.fill);
        EXPECT_EQ(r.x, column(1).x + 10 * marks - window->table_image_origin.x);
        ++marks;
      }
    EXPECT_EQ(marks, c.marks);
    const ColumnRecord& second = column(column(1).next);
    for (const test::DrawnText& t : texts) {
      if (t.y == baseline_of(c.position) && t.x < second.x - 10 - window->table_image_origin.x) {
        EXPECT_EQ(t.x, column(1).x + 10 * c.marks - window->table_image_origin.x);
      }
    }
  }
}

// A row number that does not fit after the level marks, on screen or on a page whose font is
// wider for its scale, is a fill mark: its leading digits would name another task (row 10 as 1).
TEST_F(TableViewPaintTest, ARowNumberTooWideAfterTheMarksIsAFillMark) {
  with_tasks(12);
  open({});
  document->project_var_count = 1;
  for (int32_t row = 1; row <= 12; ++row) act(row).tree_block.level = 2;
  column(1).width = 10 + 20 + width_of("9") + 1;  // two marks and one digit
  class_of<TaskListClass>(tasks)->layout(tasks);
  repaint();
  const ColumnRecord& second = column(column(1).next);
  std::vector<std::string> numbers;
  for (const test::DrawnText& t : texts)
    if (t.surface == window->table_image && t.x < second.x - 10 - window->table_image_origin.x)
      numbers.push_back(t.text);
  // a tree without a project variable in the rows: the row number less one
  const std::vector<std::string> expected = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "*"};
  EXPECT_EQ(numbers, expected);
}

// A double click selects the cell's text (shown inverted), so typing replaces it; then the
// caret shows where typing goes. A read-only current cell is marked by an inverted block.
TEST_F(TableViewPaintTest, TheCurrentCellShowsItsSelectionAndCaret) {
  open({});
  const int32_t duration = tasks->duration_column;
  TableView* t = table_view();
  window->frame->pointer_x = static_cast<int16_t>(column(duration).x + 5 - t->x);
  window->frame->pointer_y = static_cast<int16_t>(tasks->row_height + 5 - t->y);
  record_rectangles();
  int32_t event = 1030;
  view_class(table)->handle_event(table, &event);
  EXPECT_EQ(t->current_row, 2);
  EXPECT_EQ(t->current_column, duration);
  EXPECT_EQ(t->editing, 1);
  ASSERT_NE(t->entry, nullptr);
  EXPECT_EQ(t->entry->selection_start, 0);
  EXPECT_EQ(t->entry->selection_length, 1);
  repaint();
  const int32_t right = column(duration).x + column(duration).width - 20 - window->table_image_origin.x;
  std::vector<DrawnRectangle> inverted = rectangles_on(window->table_image, 101);
  ASSERT_EQ(inverted.size(), 1u);
  EXPECT_EQ(inverted[0].x + inverted[0].width, right);  // over the whole text "5"
  EXPECT_EQ(inverted[0].width, width_of("5"));
  EXPECT_EQ(inverted[0].height, t->text_height);

  // the host's line editor replaced the selection by the typed "12"; the caret follows it
  std::memcpy(t->entry->buffer, "12", 2);
  t->entry->length = t->entry->caret = 2;
  t->entry->selection_length = 0;
  t->entry->insert_mode = 1;
  t->entry->action = 0;
  event = 1009;
  view_class(table)->handle_event(table, &event);
  repaint();
  inverted = rectangles_on(window->table_image, 101);
  ASSERT_EQ(inverted.size(), 1u);
  EXPECT_EQ(inverted[0].x, right);
  EXPECT_EQ(inverted[0].width, 1);

  // a read-only current cell
  t->current_column = column_named("E_START");
  tableview_clear_edit(t);
  repaint();
  inverted = rectangles_on(window->table_image, 101);
  ASSERT_EQ(inverted.size(), 1u);
  EXPECT_EQ(inverted[0].x, column(t->current_column).x - window->table_image_origin.x);
  EXPECT_EQ(inverted[0].width, column(t->current_column).width - 20);
}

// Printed texts are never taller than the printed rows, in the scaled font. A page fitted too
// small for a legible font asks first: declined, the texts are left out and the grid lines are
// still printed; accepted, the picture goes over more pages at a legible size.
TEST_F(TableViewPaintTest, PrintedTextsFitThePrintedRows) {
  struct Case {
    const char* layout;  // the third answer of the print options: p tiles, t one page stretched
    int32_t rows;        // rows of the picture
    const char* answer;  // to the question whether to print over more pages; none when not asked
    bool texts;          // texts are printed
    bool more_pages;     // the print took more than one page
  } cases[] = {{"p", 150, nullptr, true, true},
               {"t", 150, nullptr, true, false},
               {"t", 400, "no", false, false},
               {"t", 400, "yes", true, true}};
  int32_t texts_printed = 0, lines = 0, pages = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.rows));
    with_tasks(c.rows);
    std::vector<std::string> script = {
        "{\"print_to\": \"" + path("table.pdf") + "\"}",
        "{\"command\": 7052, \"args\": [\"a\", \"e\", \"" + std::string(c.layout) + "\"]}", R"({"command": 3045})"};
    if (c.answer != nullptr) script.push_back("{\"answer\": \"" + std::string(c.answer) + "\"}");
    script.push_back(R"({"command": 3001})");
    open(script);
    main_.print_font_minimum = 8.0;
    window->chart_pane->row_extent = c.rows;
    texts_printed = lines = pages = 0;
    host_.hooks.host_printer_new_page = [&](void* printer) {
      ++pages;
      return qor::svc::host_printer_new_page(printer);
    };
    host_.hooks.host_gfx_text = [&](QorSurface* s, int32_t, int32_t, const char*, int32_t) {
      QorFontMetrics metrics{};
      host_gfx_font_info(s, &metrics);
      EXPECT_LE(metrics.ascent + metrics.descent, tasks->row_height * main_.scale_y);
      ++texts_printed;
      return 0;
    };
    host_.hooks.host_gfx_line_to = [&](QorSurface*, int32_t, int32_t, int32_t, int32_t) {
      ++lines;
      return 0;
    };
    EXPECT_GT(run(), 0);
    EXPECT_EQ(texts_printed > 0, c.texts);
    EXPECT_EQ(pages > 0, c.more_pages);
    EXPECT_GT(lines, 0);
  }
}

// The page shows the table as wide as its pane. A column the pane's edge cuts prints its lines
// but none of the texts the edge cuts: no first characters of its values or headings stray
// beside the chart. Every text the table and the heading print ends within the table's part of
// the page.
TEST_F(TableViewPaintTest, AColumnCutByThePaneEdgePrintsNoCutTexts) {
  for (const char* layout : {"p", "t"}) {
    SCOPED_TRACE(layout);
    open({"{\"print_to\": \"" + path("cut.pdf") + "\"}",
          "{\"command\": 7052, \"args\": [\"a\", \"e\", \"" + std::string(layout) + "\"]}", R"({"command": 3045})",
          R"({"command": 3001})"});
    main_.print_font_minimum = 2.0;
    const int32_t pane_width = window->table_pane->visible_columns * static_cast<int32_t>(window->char_width);
    bool cut = false;
    for (int32_t c = tasks->first_column; c != 0; c = column(c).next)
      cut |= (column(c).flags & COL_HIDDEN) == 0 && column(c).x - 10 < pane_width &&
             column(c).x - 10 + column(c).width > pane_width;
    ASSERT_TRUE(cut) << "no column crosses the pane's edge";
    int32_t origin_x = 0, printed = 0;
    host_.hooks.host_gfx_set_origin = [&](QorSurface* s, int32_t x, int32_t y) {
      origin_x = x;
      return qor::svc::host_gfx_set_origin(s, x, y);
    };
    host_.hooks.host_gfx_text = [&](QorSurface* s, int32_t x, int32_t, const char* text, int32_t length) {
      const PrintLayout& page = window->print;
      if (main_.printing == 0 || origin_x != 0 || page.page_column > page.table_pages) return 0;  // not the table's
      ++printed;
      EXPECT_LE(x + host_gfx_text_clip(s, text, length), window->print.table_rest) << std::string(text, length);
      return 0;
    };
    EXPECT_GT(run(), 0);
    EXPECT_GT(printed, 0);
    host_.hooks.host_gfx_set_origin = nullptr;
    host_.hooks.host_gfx_text = nullptr;
  }
}

// A column whose empty right margin the pane's edge cuts, as the opening layout cuts the WBS
// codes of a project tree, prints the texts the pane shows whole: the numbers of the duration
// column end 20 pixels before its border, within the pane.
TEST_F(TableViewPaintTest, AColumnCutOnlyInItsMarginPrintsItsTexts) {
  open({"{\"print_to\": \"" + path("margin.pdf") + "\"}", R"({"command": 3045})", R"({"command": 3001})"});
  main_.print_font_minimum = 2.0;
  const int32_t pane_width = window->table_pane->visible_columns * static_cast<int32_t>(window->char_width);
  ColumnRecord& duration = column(tasks->duration_column);
  duration.width = pane_width + 3 - (duration.x - 10);
  class_of<TaskListClass>(tasks)->layout(tasks);
  ASSERT_EQ(duration.x - 10 + duration.width, pane_width + 3);
  int32_t durations = 0;
  host_.hooks.host_gfx_text = [&](QorSurface*, int32_t, int32_t, const char* text, int32_t length) {
    if (main_.printing != 0 && std::string(text, static_cast<size_t>(length)) == "5") ++durations;
    return 0;
  };
  EXPECT_GT(run(), 0);
  EXPECT_EQ(durations, 3);
  host_.hooks.host_gfx_text = nullptr;
}

int32_t row_lookups = 0;

int32_t counted_row_at(TaskList* self, int32_t position, int32_t* row) {
  ++row_lookups;
  return tasklist_row_at(self, position, row);
}

// Painting and printing find the first row of the run they draw and follow the display chain
// from there, past hidden rows, instead of looking each row up from the start of the chain:
// the rows drawn are the shown ones in display order.
TEST_F(TableViewPaintTest, RowsAreFollowedAlongTheChainNotLookedUpOneByOne) {
  with_tasks(12);
  open({});
  TaskListClass* ops = class_of<TaskListClass>(tasks);
  for (int32_t row : {2, 5, 6}) ops->set_row_shown(tasks, row, 0);
  ops->layout(tasks);
  ops->row_at = counted_row_at;
  row_lookups = 0;
  repaint();
  EXPECT_EQ(row_lookups, 1);
  const int32_t shown[] = {1, 3, 4, 7, 8, 9, 10, 11, 12};
  for (int32_t position = 1; position <= 9; ++position) {
    SCOPED_TRACE(position);
    const std::vector<std::string> row = texts_at(window->table_image, baseline_of(position));
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.front(), std::to_string(shown[position - 1]));
  }
}

TEST_F(TableViewPaintTest, APrintedPageLooksUpOnlyItsFirstRow) {
  constexpr int32_t kRows = 150;
  with_tasks(kRows);
  open({"{\"print_to\": \"" + path("rows.pdf") + "\"}", R"({"command": 7052, "args": ["a", "e", "p"]})",
        R"({"command": 3045})", R"({"command": 3001})"});
  main_.print_font_minimum = 8.0;
  window->chart_pane->row_extent = kRows;
  class_of<TaskListClass>(tasks)->row_at = counted_row_at;
  row_lookups = 0;
  int32_t texts_printed = 0;
  host_.hooks.host_gfx_text = [&](QorSurface*, int32_t, int32_t, const char*, int32_t) {
    ++texts_printed;
    return 0;
  };
  EXPECT_GT(run(), 0);
  EXPECT_GE(texts_printed, kRows);
  EXPECT_GT(row_lookups, 0);
  EXPECT_LE(row_lookups, kRows / 10);  // one per printed page of the table
}

}  // namespace
}  // namespace zq

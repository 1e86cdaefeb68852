// Tests the chart's print index over a real chart with rows moved, a row hidden and links that
// span few and many rows: the children a band of rows finds are exactly those whose reach
// meets it, in child order, for bands taken down the chart and for a band above the last one;
// and the line attributes owed before each drawn child are those that passing over every other
// child one by one leaves.
#include "interactive/views/chart_print_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "calendar/interval_code.h"
#include "interactive/core/project_document.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/link_arcs.h"
#include "interactive/views/project_window.h"
#include "tests/interactive/task_list_fixture.h"

namespace zq {
namespace {

class ChartPrintIndexTest : public test::TaskListFixture {
 protected:
  void SetUp() override {
    TaskListFixture::SetUp();
    ASSERT_EQ(register_child_list(&registry_), 0);
    ASSERT_EQ(register_view_base(&registry_), 0);
    ASSERT_EQ(register_window_base(&registry_), 0);
    ASSERT_EQ(register_gantt_chart(&registry_), 0);
    document_class_.registry = &registry_;
    context_->calendar.interval_code = zep::INTERVAL_DAY;
    context_->unit_length = 1.0;
    document_.saved_activity = &saved_;
    document_.class_record = &document_class_;
    document_.range_start = 10;
    document_.range_end = 250;
  }

  // The chart over 20 tasks with links near and far, the fourth row moved below the fifteenth
  // and the ninth hidden (with its links), laid out and updated whole.
  void open() {
    make(20);
    const int32_t links[][2] = {{1, 2}, {2, 3}, {1, 20}, {3, 4}, {4, 18}, {5, 6}, {8, 9}, {9, 10}, {6, 19}, {12, 13}};
    for (const auto& l : links) link(l[0], l[1]);
    init();
    window_ = allocate_record<ProjectWindow>();
    window_->class_record = prototype_of<WindowBase>(&registry_, RegistryWord::window_base)->class_record;
    window_->pixels_per_unit = 10;
    window_->unit_factor = 1.0;
    window_->interval = zep::INTERVAL_DAY;
    window_->char_height = 12;
    window_->chart_pane = &pane_;
    list->window = window_;
    ASSERT_EQ(clone_object(prototype_of<GanttView>(&registry_, RegistryWord::gantt_view), &chart), 0);
    chart->document = &document_;
    chart->window = window_;
    chart->task_list = list;
    ASSERT_EQ(view_class(chart)->layout(chart), 0);
    ASSERT_EQ(ops()->move_row(list, 4, 15), 0);
    ASSERT_EQ(ops()->set_row_shown(list, 9, 0), 0);
    ops()->layout(list);
    chart->changed = 1;
    ASSERT_EQ(view_class(chart)->update(chart), 0);
  }

  // What a child's reach is, asked of its own class; hidden children reach nothing.
  bool reaches(ViewBase* child, double top, double bottom) const {
    if (child->visible == 0) return false;
    const ChartRows r = std::string(view_class(child)->kind, 4) == "GACT"
                            ? ganttrow_reach(child)
                            : arcview_reach(static_cast<const ArcView*>(child));
    return r.bottom >= top && r.top <= bottom;
  }

  // The chart's children whose reach meets the band, in child order.
  std::vector<ViewBase*> meeting_one_by_one(double top, double bottom) {
    std::vector<ViewBase*> out;
    for_each_child_view(chart, [&](ViewBase* child) {
      if (reaches(child, top, bottom)) out.push_back(child);
    });
    return out;
  }

  static std::vector<ViewBase*> views_of(std::span<IndexedChild* const> children) {
    std::vector<ViewBase*> out;
    for (const IndexedChild* c : children) out.push_back(c->view);
    return out;
  }

  ProjectDocumentClass document_class_{};
  zep::ActivityRecord saved_{};
  ProjectWindow* window_ = nullptr;
  QorPaneRecord pane_{};
  GanttView* chart = nullptr;
};

TEST_F(ChartPrintIndexTest, ABandFindsExactlyTheChildrenThatReachIt) {
  open();
  ChartPrintIndex index(chart);
  const double row = list->row_height;
  ASSERT_GT(row, 0);
  struct Band {
    const char* name;
    double top, bottom;
  } bands[] = {
      {"first page", -5, 3 * row},
      {"the same page again", -5, 3 * row},
      {"next page, overlapping", 2.5 * row, 6 * row},
      {"a page of rows whose arcs started far above", 6 * row, 9.5 * row},
      {"the last rows", 15 * row, 21 * row},
      {"below every row", 40 * row, 45 * row},
      {"back up: the index starts again", 4 * row, 8 * row},
      {"a band between two rows", 10.6 * row, 10.7 * row},
  };
  for (const Band& b : bands) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(views_of(index.meeting(b.top, b.bottom)), meeting_one_by_one(b.top, b.bottom));
  }
  // the long links reach the middle pages although neither end lies there
  const std::vector<ViewBase*> middle = meeting_one_by_one(6 * row, 9.5 * row);
  EXPECT_NE(std::find(middle.begin(), middle.end(), list->links[3].arc_view), middle.end());
}

// Drawing every third child and passing over the rest one by one: before each drawn child the
// attributes of the last setter passed over since the last drawn child are owed, then none.
TEST_F(ChartPrintIndexTest, OwedLineAttributesAreThoseOfTheLastChildPassedOver) {
  open();
  ChartPrintIndex index(chart);
  const std::span<IndexedChild* const> everything = index.meeting(-1e9, 1e9);
  const std::vector<IndexedChild*> all(everything.begin(), everything.end());
  ASSERT_GT(all.size(), 25u);
  for (int32_t every : {1, 2, 3, 5}) {
    SCOPED_TRACE(every);
    std::vector<LineSetter> expected, owed;
    LineSetter pending = nullptr;
    int32_t last_drawn = -1;
    for (const IndexedChild* child : all) {
      if (child->order % every != 0) {
        if (child->setter != nullptr) pending = child->setter;
        continue;
      }
      expected.push_back(pending);
      pending = nullptr;
      owed.push_back(index.owed_before(child->order, last_drawn));
      last_drawn = child->order;
    }
    expected.push_back(pending);
    owed.push_back(index.owed_at_end(last_drawn));
    EXPECT_EQ(owed, expected);
  }
  // arcs leave their line attributes
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const IndexedChild* c) { return c->setter != nullptr; }));
}

}  // namespace
}  // namespace zq

// Tests the Gantt chart view: the lane layout of the bar stack, the commit that turns the
// pending edit into one document edit with its last-edit code, the chart's commands, and which
// shapes the pen counts as reaching its surface.
#include "interactive/views/gantt_chart_view.h"

#include <gtest/gtest.h>

#include "tests/interactive/views/gantt_fixture.h"

namespace zq {
namespace {

using test::call_log;
using test::results;
using Log = std::vector<std::string>;

// Each test works on the fixture's view, whose task list is the same shared list the checks read
// back.
class GanttChartViewTest : public test::GanttFixture {
 protected:
  void SetUp() override {
    GanttFixture::SetUp();
    // Measuring writes the bar height and the dirty mark into this list, so the lane test can read
    // them from `tasks`.
    view.task_list = tasks;
  }
};

// The stack is 12 for the early lane plus 12 for each shown lane, and shown lanes take 12, 24, 36
// in the order actual, resource, baseline. For example, {1,0,1} puts actual at 12 and baseline at
// 24, for a stack of 36. A lane given as -1 is hidden and is not checked.
TEST_F(GanttChartViewTest, ShownLanesFollowTheEarlyLaneAtMultiplesOfTheBarHeight) {
  struct Case {
    uint8_t actual, resource, baseline;
    int32_t stack, actual_lane, resource_lane, baseline_lane;
  } cases[] = {
      {0, 0, 0, 12, -1, -1, -1}, {1, 0, 0, 24, 12, -1, -1}, {0, 1, 1, 36, -1, 12, 24},
      {1, 1, 1, 48, 12, 24, 36}, {1, 0, 1, 36, 12, -1, 24},
  };
  for (const Case& c : cases) {
    view.show_actual = c.actual, view.show_resource = c.resource, view.show_baseline = c.baseline;
    // The mark is cleared first, so that the check below shows that this measure set it.
    tasks->dirty = 0;
    ganttview_measure(&view);
    EXPECT_EQ(tasks->bar_height, c.stack);
    EXPECT_EQ(tasks->dirty, 1);
    EXPECT_EQ(view.lane_offsets[LANE_EARLY], 0);
    if (c.actual_lane >= 0) {
      EXPECT_EQ(view.lane_offsets[LANE_ACTUAL], c.actual_lane);
    }
    if (c.resource_lane >= 0) {
      EXPECT_EQ(view.lane_offsets[LANE_RESOURCE], c.resource_lane);
    }
    if (c.baseline_lane >= 0) {
      EXPECT_EQ(view.lane_offsets[LANE_BASELINE], c.baseline_lane);
    }
    // segments share the resource lane, also the last offset it had while hidden
    EXPECT_EQ(view.lane_offsets[LANE_SEGMENT], view.lane_offsets[LANE_RESOURCE]);
  }
}

// `pending` sets the pending fields on a copy of the view. `refused` names the logged call that is
// made to fail. `calls` is the expected log, and `last_edit` is 0 when no edit is made.
struct CommitCase {
  const char* name;
  std::function<void(GanttView&)> pending;
  const char* refused;  // a document call that refuses, or null
  Log calls;
  int32_t last_edit;
};

TEST_F(GanttChartViewTest, CommitMakesTheFirstPendingEditAndReschedules) {
  const CommitCase cases[] = {
      {"a new link",
       [](GanttView& v) { v.pending_predecessor_row = 2, v.pending_successor_row = 3, v.pending_lag_kind = 5; },
       nullptr,
       {"document:add_link 2 3 5", "document:reschedule"},
       LAST_EDIT_ADD_LINK},
      {"a refused link",
       [](GanttView& v) { v.pending_predecessor_row = 2, v.pending_successor_row = 2, v.pending_lag_kind = 2; },
       "document:add_link 2 2 2",
       {"document:add_link 2 2 2"},
       0},
      {"a changed activity",
       [](GanttView& v) { v.pending_changed_row = 1; },
       nullptr,
       {"document:reschedule"},
       LAST_EDIT_CHANGE_ACTIVITY},
      {"a deleted link",
       [](GanttView& v) { v.pending_deleted_link = 4; },
       nullptr,
       {"document:delete_link 4", "document:reschedule"},
       LAST_EDIT_DELETE_LINK},
      {"a changed lag",
       [](GanttView& v) { v.pending_lag_link = 4, v.pending_lag_kind = 4, v.pending_lag_value = 1.5; },
       nullptr,
       {"document:set_lag 4 4 1.500000 0", "document:reschedule"},
       LAST_EDIT_CHANGE_LAG},
      {"a refused lag",
       [](GanttView& v) { v.pending_lag_link = 4, v.pending_lag_kind = 2; },
       "document:set_lag 4 2 0.000000 0",
       {"document:set_lag 4 2 0.000000 0"},
       0},
      {"only the link, though a change is pending too",
       [](GanttView& v) { v.pending_predecessor_row = 1, v.pending_successor_row = 3, v.pending_changed_row = 1; },
       nullptr,
       {"document:add_link 1 3 0", "document:reschedule"},
       LAST_EDIT_ADD_LINK},
      {"a press without a drag", [](GanttView& v) { v.pending_predecessor_row = 1; }, nullptr, {}, 0},
  };
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so pending fields set by one case never carry into the
    // next.
    GanttView fresh = view;
    c.pending(fresh);
    call_log.clear();
    results.clear();
    // Results are keyed by the logged text, and a result of 1 makes that document call refuse.
    if (c.refused != nullptr) results[c.refused] = 1;
    // The code is reset so that an expected 0 shows that the commit left it untouched.
    document->last_edit = 0;
    // The commit reports 0 even when the document refuses the edit.
    EXPECT_EQ(ganttview_commit(&fresh), 0);
    EXPECT_EQ(call_log, c.calls);
    EXPECT_EQ(document->last_edit, c.last_edit);
    // In every case, including refusals and a press without a drag, these pending fields end as
    // zero. The changed row is not checked here, because it can stay pending.
    EXPECT_EQ(fresh.pending_successor_row, 0);
    EXPECT_EQ(fresh.pending_lag_link, 0);
    EXPECT_EQ(fresh.pending_deleted_link, 0);
  }
}

// When a link and a changed row are both pending, only the link is committed, and the changed row
// waits for a later commit.
TEST_F(GanttChartViewTest, TheLinkIsMadeBeforeAChangedRowWhichStaysPending) {
  view.pending_predecessor_row = 1, view.pending_successor_row = 3, view.pending_changed_row = 1;
  ganttview_commit(&view);
  EXPECT_EQ(view.pending_changed_row, 1);
}

TEST_F(GanttChartViewTest, DisplaySwitchesToggleOnlyForDataTheDocumentHas) {
  struct Case {
    int32_t command;
    uint8_t GanttView::*flag;
    // Member pointers pair each command with the view switch it flips and the document field that
    // says whether the data exists.
    uint8_t ProjectDocument::*data;
  } cases[] = {
      {COMMAND_SHOW_ACTUAL, &GanttView::show_actual, &ProjectDocument::progress},
      {COMMAND_SHOW_RESOURCE, &GanttView::show_resource, &ProjectDocument::resource_schedule},
      {COMMAND_SHOW_BASELINE, &GanttView::show_baseline, &ProjectDocument::baseline_shown},
  };
  for (const Case& c : cases) {
    // Without the data the command is still handled and the chart is still measured, but the
    // switch stays off.
    document->*c.data = 0;
    tasks->dirty = 0;
    EXPECT_EQ(ganttview_handle_command(&view, c.command), 1);
    EXPECT_EQ(view.*c.flag, 0) << c.command;
    EXPECT_EQ(tasks->dirty, 1) << c.command;  // measured all the same
    // With the data present, the command flips the switch on, and a second command flips it off.
    document->*c.data = 1;
    ganttview_handle_command(&view, c.command);
    EXPECT_EQ(view.*c.flag, 1) << c.command;
    ganttview_handle_command(&view, c.command);
    EXPECT_EQ(view.*c.flag, 0) << c.command;
  }
  // The grid switch flips without any check of the document.
  view.show_grid = 1;
  ganttview_handle_command(&view, COMMAND_SHOW_GRID);
  EXPECT_EQ(view.show_grid, 0);
}

TEST_F(GanttChartViewTest, ContextCommandsGoToTheSelectionOnce) {
  // Commands that reach this view are logged as "view 7:command N".
  ViewBase* arc = make_view(7);
  view.selected = nullptr;
  // With nothing selected, the command is still handled but reaches no view.
  EXPECT_EQ(ganttview_handle_command(&view, COMMAND_DELETE_LINK), 1);
  EXPECT_TRUE(call_log.empty());  // nothing was selected
  view.selected = arc;
  ganttview_handle_command(&view, COMMAND_DELETE_LINK);
  ganttview_handle_command(&view, COMMAND_EDIT_LAG);
  // Only the first command is logged, because the selection is cleared after it and the second
  // command finds nothing selected.
  EXPECT_EQ(call_log, (Log{"view 7:command 7125"}));
  EXPECT_EQ(view.selected, nullptr);
}

TEST_F(GanttChartViewTest, ChartXCountsWholePixelsFromTheOrigin) {
  EXPECT_EQ(ganttview_x_of(&view, 100.0), 0);
  // With the fixture's view, 100.0 lies at pixel 0 and each unit spans 10 pixels, so 103.55 gives
  // 35.5, which is cut to 35.
  EXPECT_EQ(ganttview_x_of(&view, 103.55), 35);
  EXPECT_EQ(ganttview_x_of(&view, 99.0), -10);
}

// A shape is passed over only when nothing of it can reach the surface: not when a line drawn
// along its edge reaches across, when it spans the surface, or when its clamped corner moves it
// onto the surface.
TEST(ChartPenTest, KeepsEveryShapeThatMayReachTheSurface) {
  // `sx` scales x. The surface is 100 wide and 50 high, so x 40 scaled by 3 starts at 120, past
  // the right edge.
  struct Case {
    const char* what;
    double sx, x, y, w, h;
    bool overlaps;
  } cases[] = {
      {"inside", 1, 10, 10, 5, 5, true},
      {"wholly left", 1, -20, 10, 10, 5, false},
      {"two pixels left", 1, -12, 10, 10, 5, true},
      {"wholly below", 1, 10, 60, 5, 5, false},
      {"spanning, both ends outside", 1, -50, 10, 200, 5, true},
      {"right of the surface once scaled", 3, 40, 10, 5, 5, false},
      {"corner clamped onto the surface", 1, -20000, 10, 19990, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChartPen pen{nullptr, c.sx, 1.0, 0.0, 0.0, 100, 50, true};
    EXPECT_EQ(pen.overlaps(c.x, c.y, c.w, c.h), c.overlaps);
    // For every case here, the rows y to y+h reach the surface exactly when the top lies above row
    // 50.
    EXPECT_EQ(pen.overlaps_rows(c.y, c.y + c.h), c.y < 50);
  }
}

}  // namespace
}  // namespace zq

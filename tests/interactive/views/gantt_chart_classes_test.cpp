// Tests the chart's classes working together over a real task list: the view lays out one row
// view per task (with its bars) and one arc per link, an update places bars and routes arcs,
// a help request selects the arc under the pointer, and command 7125 on it deletes the link
// through the document and reschedules. The whole chart's update routes every arc as the arc's
// own update would in its turn. Also the settings rows' switches and segment bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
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
#include "tests/interactive/window_fixture.h"

namespace zq {
namespace {

using test::call_log;
using Log = std::vector<std::string>;

int32_t record_delete(ProjectDocument*, int32_t link) {
  return test::record("document:delete_link " + std::to_string(link));
}

int32_t record_add(ProjectDocument*, int32_t p, int32_t s, int32_t kind) {
  return test::record("document:add_link " + std::to_string(p) + " " + std::to_string(s) + " " + std::to_string(kind));
}

class GanttChartClassesTest : public test::TaskListFixture {
 protected:
  void SetUp() override {
    TaskListFixture::SetUp();
    ASSERT_EQ(register_child_list(&registry_), 0);
    ASSERT_EQ(register_view_base(&registry_), 0);
    ASSERT_EQ(register_window_base(&registry_), 0);
    ASSERT_EQ(register_gantt_chart(&registry_), 0);
    document_class_.registry = &registry_;
    document_class_.reschedule = test::RecordingDocument::reschedule;
    document_class_.delete_link = record_delete;
    document_class_.add_link = record_add;
    context_->calendar.interval_code = zep::INTERVAL_DAY;
    context_->unit_length = 1.0;
    document_.saved_activity = &saved_;
    document_.class_record = &document_class_;
    document_.range_start = 10;
    document_.range_end = 60;
    call_log.clear();
    test::results.clear();
  }

  // open(), with the chart painting into an image of 400 x 200 pixels behind a 200 x 100 pane.
  QorSurface* open_with_image() {
    open();
    QorSurface* image = reinterpret_cast<QorSurface*>(0x10);
    chart->pane = reinterpret_cast<QorSurface*>(0x20);
    window_->chart_image = image;
    host.hooks.host_gfx_state = [image](QorSurface* surface, QorGfxState* state) {
      *state = QorGfxState{};
      state->pane_width = surface == image ? 400 : 200;
      state->pane_height = surface == image ? 200 : 100;
      return 0;
    };
    return image;
  }

  // Tasks 1..3 (days 10-15, 20-25, 30-35) with links 1 -> 2 and 2 -> 3, and the chart over
  // them on a daily axis at 10 pixels a day, bars 12 pixels high.
  void open() { open_over(3, {{1, 2, 0}, {2, 3, 0}}); }

  struct LinkSpec {
    int32_t predecessor, successor, lag_flags;
  };

  // The chart over tasks 1..n (task i on days 10 i .. 10 i + 5) and the links, updated whole.
  void open_over(int32_t n, const std::vector<LinkSpec>& links) {
    make(n);
    for (const LinkSpec& l : links) {
      link(l.predecessor, l.successor);
      links_.back().lag_flags = l.lag_flags;
    }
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
    ops()->layout(list);
    chart->changed = 1;
    ASSERT_EQ(view_class(chart)->update(chart), 0);
  }

  GanttBar* early(int32_t row) { return ganttrow_early_bar(list->rows[row].gantt_row); }

  // The route of every link's arc, by link from 1: its seven numbers and 1 for five segments.
  std::vector<std::vector<double>> routes() {
    std::vector<std::vector<double>> all;
    for (int32_t l = 1; l <= document_.link_count; ++l) {
      const ArcRoute r = arcview_route(static_cast<ArcView*>(list->links[l].arc_view));
      all.push_back({r.x0, r.y0, r.x1, r.y2, r.x3, r.y3, r.x4, r.five_segments ? 1.0 : 0.0});
    }
    return all;
  }
  static std::string kind(const ViewBase* v) { return std::string(view_class(v)->kind, 8); }

  // A press at `at` (chart pixels; the chart is not scrolled) whose pointer then moves to `moved`
  // and is released at `release`.
  int32_t press_and_drag(QorPoint16 at, QorPoint16 moved, QorPoint16 release) {
    host.hooks.host_event_peek = [](QorFrameRecord*) { return 0; };
    host.hooks.host_window_scroll_set = [moved](QorSurface*, QorPoint16* point) {
      *point = moved;
      return 0;
    };
    host.hooks.host_pointer_position = [at, release](void*, QorPoint16* press, QorPoint16* end) {
      *press = at;
      *end = release;
      return 0;
    };
    window_->pointer_position = at;
    return view_class(chart)->press(chart);
  }

  ProjectDocumentClass document_class_{};
  zep::ActivityRecord saved_{};
  ProjectWindow* window_ = nullptr;
  QorPaneRecord pane_{};
  GanttView* chart = nullptr;
};

// The chart's classes keep the view base's record type: every slot they do not replace must
// still be the view base's, or a window attaching the chart calls through a null slot.
TEST_F(GanttChartClassesTest, ChartRowAndArcInheritTheViewBaseSlots) {
  const ViewClass* base = view_class(prototype_of<ViewBase>(&registry_, RegistryWord::view_base));
  for (RegistryWord word : {RegistryWord::gantt_view, RegistryWord::gantt_row, RegistryWord::arc_view}) {
    SCOPED_TRACE(static_cast<int32_t>(word));
    const ViewClass* derived = view_class(prototype_of<ViewBase>(&registry_, word));
    EXPECT_EQ(derived->attach, base->attach);
    EXPECT_EQ(derived->set_font, base->set_font);
    EXPECT_EQ(derived->create_child, base->create_child);
  }
  EXPECT_EQ(view_class(prototype_of<ViewBase>(&registry_, RegistryWord::gantt_view))->print, ganttview_print);
}

TEST_F(GanttChartClassesTest, LayoutMakesARowViewPerTaskAndAnArcPerLink) {
  open();
  for (int32_t row = 1; row <= 3; ++row) {
    ViewBase* r = list->rows[row].gantt_row;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(kind(r), "GACT    ");
    std::vector<std::string> bars;
    for_each_child_view(r, [&](ViewBase* b) { bars.push_back(kind(b)); });
    EXPECT_EQ(bars, (std::vector<std::string>{"EBAR    ", "ABAR    ", "BBAR    "}));  // no resource schedule
  }
  ASSERT_NE(list->links[1].arc_view, nullptr);
  EXPECT_EQ(kind(list->links[2].arc_view), "AVIEW   ");
  EXPECT_EQ(list->bar_height, 12);  // one lane: no progress, no baseline
}

TEST_F(GanttChartClassesTest, UpdatePlacesTheBarsAndRoutesTheArcs) {
  open();
  // the chart starts one increment (3 days) before the range: day 7 is x 0
  const GanttBar* first = early(1);
  EXPECT_EQ(first->x, 30);
  EXPECT_EQ(first->width, 50);
  EXPECT_EQ(first->height, 12);
  EXPECT_EQ(first->y, static_cast<int32_t>(ganttrow_center_y(list->rows[1].gantt_row)));
  EXPECT_EQ(early(2)->x, 130);
  const ArcRoute r = arcview_route(static_cast<ArcView*>(list->links[1].arc_view));
  EXPECT_EQ(r.x0, 80);
  EXPECT_EQ(r.x1, 90);
  EXPECT_EQ(r.x3, 130);
  EXPECT_FALSE(r.five_segments);
}

// The whole chart's update finds the lanes of all arcs into one end of a successor together;
// an arc updated alone (after an edit) finds its own. Both must route every arc alike: here
// task 4 has arcs into its start and into its finish, from rows above and below it.
TEST_F(GanttChartClassesTest, AnArcUpdatedAloneTakesTheRouteTheWholeChartGaveIt) {
  using zep::LAG_FF, zep::LAG_FS, zep::LAG_SF, zep::LAG_SS;
  document_.range_end = 90;
  open_over(8, {{1, 4, LAG_FS},
                {2, 4, LAG_SS},
                {6, 4, LAG_FS},
                {8, 4, LAG_SS},  // into the start
                {3, 4, LAG_FF},
                {7, 4, LAG_SF},
                {5, 4, LAG_FF},
                {2, 5, LAG_FF},  // into the finish
                {4, 6, LAG_FS},
                {1, 3, LAG_SS}});
  const auto whole = routes();
  // the arcs into task 4 spread over its bar: each enters at a height of its own
  std::set<double> into_start, into_finish;
  for (size_t l = 1; l <= 7; ++l) {
    const std::vector<double>& r = whole[l - 1];
    (l <= 4 ? into_start : into_finish).insert(r[7] != 0 ? r[5] : r[3]);
  }
  EXPECT_EQ(into_start.size(), 4u);
  EXPECT_EQ(into_finish.size(), 3u);
  for (int32_t l = document_.link_count; l >= 1; --l) {
    auto* arc = static_cast<ArcView*>(list->links[l].arc_view);
    std::fill(std::begin(arc->route), std::end(arc->route), 0.0);
    arc->five_segments = 0;
    ASSERT_EQ(view_class(arc)->update(arc), 0);
  }
  EXPECT_EQ(routes(), whole);
}

// The chart routes its arcs together when the first arc comes among its children; a row view
// made after the arcs (a row removed and added again) moves only after them, and an arc made
// after that row must see it moved, as when every child updates in its turn.
TEST_F(GanttChartClassesTest, AnArcAfterARowMadeLaterSeesTheRowMoved) {
  using zep::LAG_FF, zep::LAG_FS, zep::LAG_SS;
  open_over(5, {{1, 3, LAG_FS}, {2, 3, LAG_FS}, {2, 4, LAG_SS}, {4, 5, LAG_FF}, {2, 5, LAG_FS}});
  ViewClass* ops = view_class(chart);
  ASSERT_EQ(ops->remove_row(chart, 2), 0);
  ASSERT_EQ(ops->add_row(chart, 2), 0);
  ASSERT_EQ(ops->remove_link(chart, 3), 0);
  ASSERT_EQ(ops->add_link(chart, 3), 0);  // children: rows 1, 3, 4, 5, arcs 1, 2, 4, 5, row 2, arc 3
  const auto settle = [this] {
    for (int32_t round = 0; round < 2; ++round) view_update(chart);
  };
  const auto move_task_2 = [this](double days) {
    act(2).early_start += days;
    act(2).early_finish += days;
  };
  settle();
  move_task_2(2);
  view_update(chart);  // every child in its turn
  const auto in_turn = routes();
  move_task_2(-2);
  settle();
  move_task_2(2);
  chart->changed = 1;
  ASSERT_EQ(ops->update(chart), 0);
  EXPECT_EQ(routes(), in_turn);
  // arc 3 leaves row 2 where it now is; arc 5, whose turn came before row 2's, where it was
  EXPECT_EQ(in_turn[2][0], early(2)->x);
  EXPECT_EQ(in_turn[4][0], early(2)->x + early(2)->width - 20);
}

TEST_F(GanttChartClassesTest, AHelpRequestOnAnArcSelectsItAndDeleteLinkCommitsEditEight) {
  open();
  const ArcRoute r = arcview_route(static_cast<ArcView*>(list->links[1].arc_view));
  window_->pointer_position = QorPoint16{static_cast<int16_t>(r.x1), static_cast<int16_t>((r.y0 + r.y2) / 2)};
  // the pointer lies between rows 1 and 2 on the arc's vertical leg; move it off the rows' bars
  EXPECT_EQ(view_class(chart)->help(chart), 1);
  EXPECT_EQ(chart->selected, list->links[1].arc_view);
  EXPECT_EQ(view_class(chart)->handle_command(chart, COMMAND_DELETE_LINK), 1);
  EXPECT_EQ(call_log, (Log{"document:delete_link 1", "document:reschedule"}));
  EXPECT_EQ(document_.last_edit, LAST_EDIT_DELETE_LINK);
  EXPECT_EQ(chart->selected, nullptr);
}

TEST_F(GanttChartClassesTest, AHelpRequestSelectsARowOnlyOnOneOfItsBars) {
  open();
  const GanttBar* bar = early(2);
  window_->pointer_position = QorPoint16{static_cast<int16_t>(bar->x + 5), static_cast<int16_t>(bar->y + 5)};
  EXPECT_EQ(view_class(chart)->help(chart), 1);
  EXPECT_EQ(chart->selected, list->rows[2].gantt_row);
  const QorPoint16 empty_space[] = {{2000, static_cast<int16_t>(bar->y + 5)}, {2000, 2000}};
  for (QorPoint16 p : empty_space) {
    window_->pointer_position = p;
    EXPECT_EQ(view_class(chart)->help(chart), 1);
    EXPECT_EQ(chart->selected, nullptr);
  }
  view_class(chart)->handle_command(chart, COMMAND_DELETE_LINK);
  EXPECT_TRUE(call_log.empty());
}

TEST_F(GanttChartClassesTest, DraggingAnEarlyBarMovesTheTaskWithEditSixteenAndAReschedule) {
  open();
  const GanttBar* bar = early(1);  // x 30 .. 80: days 10 .. 15
  const int16_t y = static_cast<int16_t>(bar->y + 5);
  // 40 pixels across declares a move (3 bar heights is 36); released 25 pixels right: 2 days
  EXPECT_EQ(press_and_drag({40, y}, {80, y}, {65, y}), 1);
  EXPECT_EQ(act(1).align_block.align_type, zep::ALIGN_SGE);
  EXPECT_EQ(act(1).align_block.start_bound, 12.0);
  EXPECT_EQ(saved_.align_block.align_type, 0);  // the record before the drag, kept for undo
  EXPECT_EQ(document_.last_edit, LAST_EDIT_CHANGE_ACTIVITY);
  EXPECT_EQ(call_log, (Log{"document:reschedule"}));
}

TEST_F(GanttChartClassesTest, APressThatEndsInAnEventIsAClickAndChangesNothing) {
  open();
  const GanttBar* bar = early(1);
  const int16_t y = static_cast<int16_t>(bar->y + 5);
  host.hooks.host_event_peek = [](QorFrameRecord*) { return 30727; };
  host.hooks.host_event_take = [](QorFrameRecord*) { return 1024; };
  window_->pointer_position = {40, y};
  EXPECT_EQ(view_class(chart)->press(chart), 1);
  EXPECT_EQ(act(1).align_block.align_type, 0);
  EXPECT_TRUE(call_log.empty());
}

TEST_F(GanttChartClassesTest, DraggingFromABarToAnotherRowAddsALinkOfTheDrawnKind) {
  open();
  const GanttBar* from = early(1);  // x 30 .. 80
  const GanttBar* to = early(3);    // x 230 .. 280
  const int16_t y = static_cast<int16_t>(from->y + 5);
  const int16_t target_y = static_cast<int16_t>(to->y + 5);
  // pressed in the middle (finish side), released on the left part of task 3: finish-to-start
  EXPECT_EQ(press_and_drag({60, y}, {60, static_cast<int16_t>(y + 20)}, {240, target_y}), 1);
  EXPECT_EQ(call_log, (Log{"document:add_link 1 3 2", "document:reschedule"}));
  EXPECT_EQ(document_.last_edit, LAST_EDIT_ADD_LINK);
  call_log.clear();
  // pressed on the first quarter, released on the right quarter: start-to-finish
  EXPECT_EQ(press_and_drag({35, y}, {35, static_cast<int16_t>(y + 20)}, {275, target_y}), 1);
  EXPECT_EQ(call_log, (Log{"document:add_link 1 3 9", "document:reschedule"}));
  call_log.clear();
  // released below the last row: no link
  EXPECT_EQ(press_and_drag({60, y}, {60, static_cast<int16_t>(y + 20)}, {240, 3000}), 1);
  EXPECT_TRUE(call_log.empty());
}

TEST_F(GanttChartClassesTest, GridLinesStartAtTheFirstTickGroupAndFollowEveryUnit) {
  QorSurface* image = open_with_image();
  std::vector<int32_t> grid;  // x of every full-height vertical line on the image
  host.hooks.host_gfx_line_to = [&grid, image](QorSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (s == image && x0 == x1 && y0 == 0 && y1 == 200) grid.push_back(x0);
    return 0;
  };
  chart->pixels_per_unit = 30;
  chart->increment = 3;
  window_->chart_offset = {1100, 0};  // the image is recentred to start at x 1000
  chart->changed = 1;
  ASSERT_EQ(view_class(chart)->paint(chart, image, 0, 0), 0);
  EXPECT_EQ(window_->chart_image_origin.x, 1000);
  // the tick group starts at 990; the first line drawn is at 1020, then one every 30 pixels
  std::vector<int32_t> expected;
  for (int32_t x = 1020; x <= 1410; x += 30) expected.push_back(x - 1000);  // groups start up to 1400
  EXPECT_EQ(grid, expected);
  grid.clear();
  window_->redraw_requested = window_->redraw_all = 0;
  EXPECT_EQ(view_class(chart)->paint(chart, image, 0, 0), 0);  // nothing moved or changed
  EXPECT_TRUE(grid.empty());
}

// An arc is drawn on the image only when its route or arrow head reaches the image: the image
// starts at chart x 0, 135, 145 or 900 (the chart scrolled to 0, 235, 245 or 1000). Link 1 -> 2
// ends at x 130, where its arrow head reaches 6.4 pixels to the right; link 2 -> 3 runs from x 180
// to 230. However many arcs are passed over, the line attributes that drawing an arc leaves hold
// when the paint ends.
TEST_F(GanttChartClassesTest, APaintDrawsOnlyTheArcsThatReachTheImage) {
  QorSurface* image = open_with_image();
  struct Case {
    int16_t scrolled;
    int32_t image_x;
    size_t arrows;
  };
  const Case cases[] = {{0, 0, 2}, {235, 135, 2}, {245, 145, 1}, {1000, 900, 0}};
  std::vector<int32_t> arrows;  // x of every arrow head drawn on the image
  struct Line {
    int32_t width, dash, cap, join;
  } last_line{};
  host.hooks.host_gfx_polygon = [&arrows, image](QorSurface* s, int32_t cx, int32_t, int32_t, int32_t, int32_t,
                                                 int32_t) {
    if (s == image) arrows.push_back(cx);
    return 0;
  };
  host.hooks.host_gfx_set_line = [&last_line, image](QorSurface* s, int32_t w, int32_t d, int32_t cap, int32_t j) {
    if (s == image) last_line = Line{w, d, cap, j};
    return 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrolled);
    arrows.clear();
    last_line = Line{};
    window_->chart_offset = {c.scrolled, 0};
    window_->chart_image_origin = {0, 0};
    chart->changed = 1;
    ASSERT_EQ(view_class(chart)->paint(chart, image, 0, 0), 0);
    ASSERT_EQ(window_->chart_image_origin.x, c.image_x);
    EXPECT_EQ(arrows.size(), c.arrows);
    for (int32_t x : arrows) EXPECT_GT(x, -8) << "an arrow head wholly left of the image was drawn";
    EXPECT_EQ(last_line.width, 2);
    EXPECT_EQ(last_line.dash, 0);
    EXPECT_EQ(last_line.cap, 1);
    EXPECT_EQ(last_line.join, 0);
  }
}

// A bar kind switched off (command 7043 hides the resource-constrained bars) makes the rows
// shorter: the image is filled with the background first, so no bar of the old layout stays.
TEST_F(GanttChartClassesTest, APaintFillsTheWholeImageBeforeAnythingIsDrawnOnIt) {
  QorSurface* image = open_with_image();
  struct Drawn {
    int32_t x, y, width, height, fill;
  };
  std::vector<Drawn> drawn;
  host.hooks.host_gfx_rectangle = [&drawn, image](QorSurface* s, int32_t x, int32_t y, int32_t w, int32_t h,
                                                  int32_t fill) {
    if (s == image) drawn.push_back({x, y, w, h, fill});
    return 0;
  };
  for (int pass = 0; pass < 2; ++pass) {
    drawn.clear();
    chart->changed = 1;
    ASSERT_EQ(view_class(chart)->paint(chart, image, 0, 0), 0);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().x, 0);
    EXPECT_EQ(drawn.front().y, 0);
    EXPECT_EQ(drawn.front().width, 400);
    EXPECT_EQ(drawn.front().height, 200);
    EXPECT_EQ(drawn.front().fill, 1);
  }
}

// Only early and actual bars can be dragged. A press on any other bar names the reason on the
// message line (line 5 for resource and segment bars, 6 for baseline bars) and changes nothing;
// hovering over one leaves the pointer as it is.
TEST_F(GanttChartClassesTest, APressOnABarThatCannotBeDraggedExplainsWhyAndChangesNothing) {
  open();
  ViewBase* row = list->rows[1].gantt_row;
  std::vector<int32_t> lines;
  int32_t shapes = 0;
  host.hooks.host_window_message_line = [&lines](QorFrameRecord*, int32_t, int32_t, int32_t, int32_t number) {
    lines.push_back(number);
    return 0;
  };
  host.hooks.host_pointer_shape = [&shapes](void*, int32_t) {
    ++shapes;
    return 0;
  };
  struct Case {
    RegistryWord word;
    int32_t line;
  };
  const Case cases[] = {
      {RegistryWord::resource_bar, 5}, {RegistryWord::segment_bar, 5}, {RegistryWord::baseline_bar, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int32_t>(c.word));
    ChildList* made = nullptr;
    ASSERT_EQ(view_class(row)->create_child(row, prototype_of<ChildList>(&registry_, c.word), &made), 0);
    auto* bar = static_cast<GanttBar*>(made);
    bar->visible = 1;
    bar->x = 100;
    bar->width = 40;
    bar->y = early(1)->y;
    bar->height = 12;
    const int16_t y = static_cast<int16_t>(bar->y + 5);
    lines.clear();
    shapes = 0;
    window_->pointer_position = {142, y};  // just past the right end still counts
    EXPECT_EQ(view_class(bar)->press(bar), 1);
    EXPECT_EQ(lines, std::vector<int32_t>{c.line});
    EXPECT_EQ(view_class(bar)->hover(bar), 0);
    window_->pointer_position = {90, y};
    EXPECT_EQ(view_class(bar)->press(bar), 0);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(shapes, 0);
  }
  EXPECT_TRUE(call_log.empty());
}

TEST_F(GanttChartClassesTest, SegmentBarsComeAndGoWithoutTouchingTheKindBars) {
  open();
  ViewBase* row = list->rows[1].gantt_row;
  EXPECT_EQ(view_class(row)->show_segment_bars(row), 0);  // task 1 is not split
  int32_t children = 0;
  for_each_child_view(row, [&](ViewBase*) { ++children; });
  EXPECT_EQ(children, 3);
  GanttBar* segment = nullptr;
  ChildList* made = nullptr;
  ASSERT_EQ(view_class(row)->create_child(row, prototype_of<ChildList>(&registry_, RegistryWord::segment_bar), &made),
            0);
  segment = static_cast<GanttBar*>(made);
  EXPECT_EQ(kind(segment), "SBAR    ");
  EXPECT_EQ(view_class(row)->hide_segment_bars(row), 0);
  std::vector<std::string> bars;
  for_each_child_view(row, [&](ViewBase* b) { bars.push_back(kind(b)); });
  EXPECT_EQ(bars, (std::vector<std::string>{"EBAR    ", "ABAR    ", "BBAR    "}));
}

TEST_F(GanttChartClassesTest, ShowingActualBarsAddsALaneAndMovesTheBaselineLaneDown) {
  open();
  document_.progress = 1;
  view_class(chart)->show_actual_bars(chart);
  EXPECT_EQ(list->bar_height, 24);
  EXPECT_EQ(chart->lane_offsets[LANE_ACTUAL], 12);
  view_class(chart)->show_baseline_bars(chart);
  EXPECT_EQ(chart->lane_offsets[LANE_BASELINE], 24);
  view_class(chart)->hide_actual_bars(chart);
  EXPECT_EQ(chart->lane_offsets[LANE_BASELINE], 12);
}

}  // namespace
}  // namespace zq

// The window services as a module uses them: session, frames and panes, events, pointer and
// drags, menus and commands, keys, scrolling, and the end of a step or of the script.
#include <gtest/gtest.h>

#include "tests/host/windows/window_test_support.h"

// These tests are the module: its root is set by the fake host.
ServiceRoot* qor_module_root = nullptr;
// Defined next to the root so that this test program supplies both module globals; the image stays
// null throughout.
ImageHandle qor_module_image = nullptr;

namespace qor::windows {
namespace {

// start({}) gives a script of only the 30 x 100 header, so the session reports kRows and kColumns
// and the cell size of that window system.
TEST_F(WindowServices, SessionGivesTheDisplayGridAndCellSize) {
  start({});
  EXPECT_EQ(host_window_environment(nullptr, 1, nullptr), 0);
  const QorWindowSession* s = host_window_session();
  EXPECT_EQ(s->display_rows, kRows);
  EXPECT_EQ(s->screen_columns, kColumns);
  EXPECT_EQ(s->char_width, windows().cell().width);
  EXPECT_EQ(s->char_height, windows().cell().height);
  EXPECT_NE(s->display_present, 0);
  EXPECT_NE(s->display_open, 0);
  EXPECT_EQ(s->printer_text_minimum, 8.0);

  // With no window system installed, host_window_environment answers 1 instead of 0, the session
  // shows no display, and creating a frame fails.
  install_windows(nullptr);  // --display none
  EXPECT_EQ(host_window_environment(nullptr, 1, nullptr), 1);
  EXPECT_EQ(host_window_session()->display_present, 0);
  QorFrameRecord* frame = nullptr;
  int32_t id = 0;
  EXPECT_NE(host_window_create_child(nullptr, &frame, 8, &id, 7), 0);
}

TEST_F(WindowServices, PanesFollowTheFrameGridAndOwedPaintsRunInsideTake) {
  // Each host_event_take below uses up one of these two clicks.
  start({R"({"click": "chart", "at": [1, 1]})", R"({"click": "chart", "at": [2, 2]})"});
  MiniWindow w;
  open_mini_window(w);
  CellSize cell = windows().cell();
  EXPECT_EQ(w.panes[0]->visible_rows, kRows - 2 - 3);  // rows 4 .. 28: message line and scroll bar row below
  // Pane 0 covers columns 34 to 9999; the 9999 is cut to the frame's 100 columns, which leaves 100
  // - 33 = 67. Pane 1 covers columns 1 to 33, and pane 3 covers rows 1 to 3.
  EXPECT_EQ(w.panes[0]->visible_columns, kColumns - 33);
  EXPECT_EQ(w.panes[1]->visible_columns, 33);
  EXPECT_EQ(w.panes[3]->visible_rows, 3);
  QorGfxState st{};
  ASSERT_EQ(host_gfx_state(w.surfaces[0], &st), 0);
  EXPECT_EQ(st.columns, kColumns);
  EXPECT_EQ(st.rows, kRows);
  EXPECT_EQ(st.grid_width, kColumns * cell.width);
  // pane_height counts the same 30 - 5 = 25 rows as visible_rows above, in pixels.
  EXPECT_EQ(st.pane_width, (kColumns - 33) * cell.width);
  EXPECT_EQ(st.pane_height, (kRows - 5) * cell.height);
  EXPECT_DOUBLE_EQ(st.resolution_x, 3.7795);

  // Opening the window only owes the paints. They run inside the next host_event_take, before it
  // returns the click, and each surface is painted once.
  for (int paints : w.paints) EXPECT_EQ(paints, 0);
  EXPECT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);
  for (int paints : w.paints) EXPECT_EQ(paints, 1);

  // Rows 4 to 28 and columns 40 to 100 give 100 - 40 + 1 = 61 columns. Only pane 0 is owed a new
  // paint, so the next take paints surface 0 a second time and leaves surface 1 at 1.
  ASSERT_EQ(host_dialog_grid_define(w.frame, w.panes[0], 4, 40, 28, 100), 0);
  EXPECT_EQ(w.panes[0]->visible_columns, 61);
  EXPECT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);
  EXPECT_EQ(w.paints[0], 2);
  EXPECT_EQ(w.paints[1], 1);

  QorFrameGeometry g{};
  // Changing a pane's grid leaves the frame's own geometry at 30 x 100.
  ASSERT_EQ(host_control_read_back(w.frame, &g), 0);
  EXPECT_EQ(g.rows, kRows);
  EXPECT_EQ(g.columns, kColumns);
}

// The arguments are top row 25, left column 90, 20 rows and 200 columns. The 200 columns are cut
// to 100, so the frame moves to column 1. Twenty rows from row 25 would reach row 44, so the frame
// moves up to row 30 - 20 + 1 = 11. Pane 0 then shows 20 - 5 = 15 rows.
TEST_F(WindowServices, FramesAreCutToTheDisplayAndMovedUntilTheyFit) {
  start({});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_window_position(w.frame, 25, 90, 20, 200), 0);
  QorFrameGeometry g{};
  host_control_read_back(w.frame, &g);
  EXPECT_EQ(g.columns, kColumns);
  EXPECT_EQ(g.left_column, 1);
  EXPECT_EQ(g.rows, 20);
  EXPECT_EQ(g.top_row, kRows - 20 + 1);
  EXPECT_EQ(w.panes[0]->visible_rows, 20 - 2 - 3);
}

// Collects what the tracker reports: one point per move, and a count of the calls without a point,
// which end the drag.
struct Tracked {
  std::vector<QorPoint16> points;
  int ends = 0;
};

// A null point means the drag has ended. Every other call is one move.
int32_t track(QorSurface*, void* context, const QorPoint16* point) {
  auto* t = static_cast<Tracked*>(context);
  if (point)
    t->points.push_back(*point);
  else
    ++t->ends;
  return 0;
}

TEST_F(WindowServices, PointerEventsCarryTheirPaneAndADragFeedsTheTracker) {
  int32_t axis_to_chart = 3 * 17;  // replaced below by the measured cell height
  start({R"({"press": "chart", "at": [100, 13]})", R"({"move": "chart", "at": [130, 13]})",
         R"({"move": "chart", "at": [148, 13]})", R"({"release": "axis", "at": [150, 40]})",
         R"({"context_click": "table", "at": [7, 9]})"});
  // The axis pane holds rows 1 to 3 and the chart starts at row 4, so a point on the axis lies
  // three cell heights above the same point in chart coordinates.
  axis_to_chart = 3 * windows().cell().height;
  MiniWindow w;
  open_mini_window(w);
  // The first take delivers the press and stores its pane and position on the frame record.
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_PRESSED);
  EXPECT_EQ(w.frame->pointer_pane, w.panes[0]);
  EXPECT_EQ(w.frame->pointer_x, 100);
  EXPECT_EQ(w.frame->pointer_y, 13);

  Tracked t;
  // After capture, tracking uses up the two moves, one call each, and the release, which is the
  // single call without a point. host_pointer_position then reports the press and the release in
  // the captured chart pane's coordinates, even though the release was scripted on the axis.
  ASSERT_EQ(host_pointer_capture(w.panes[0], 1, 0), 0);
  ASSERT_EQ(host_pointer_track(w.surfaces[0], 0, track, &t, 1, 0, 0), 0);
  QorPoint16 press{}, release{};
  ASSERT_EQ(host_pointer_position(w.panes[0], &press, &release), 0);
  ASSERT_EQ(t.points.size(), 2u);
  EXPECT_EQ(t.points[0].x, 130);
  EXPECT_EQ(t.points[1].x, 148);
  EXPECT_EQ(t.ends, 1);
  EXPECT_EQ(press.x, 100);
  EXPECT_EQ(press.y, 13);
  EXPECT_EQ(release.x, 150);  // the axis pane starts at the chart's column
  EXPECT_EQ(release.y, 40 - axis_to_chart);

  QorPoint16 live{};
  // The axis surface reads the last pointer position in its own coordinates: the 150, 40 that the
  // script gave on the axis.
  ASSERT_EQ(host_window_scroll_set(w.surfaces[2], &live), 0);
  EXPECT_EQ(live.x, 150);
  EXPECT_EQ(live.y, 40);

  // The context click lands on the table, which is pane 1.
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_CONTEXT_CLICK);
  EXPECT_EQ(w.frame->pointer_pane, w.panes[1]);
  EXPECT_EQ(w.frame->pointer_x, 7);
}

TEST_F(WindowServices, MenuItemsSendCommandsWithTypedArguments) {
  start({R"({"item": 1964, "args": [4]})", R"({"item": 2802})", R"({"reply": "s"})", R"({"reply": ""})",
         R"({"reply": "u"})", R"({"item": 2776})", R"({"command": 7052, "args": ["a"]})", R"({"item": 2801})"});
  MiniWindow w;
  open_mini_window(w);
  ASSERT_EQ(host_menu_enable(w.frame, 2776, 1), 0);  // greyed: the script cannot choose it
  ASSERT_EQ(host_menu_check(w.frame, 1958, 1), 0);

  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_COMMAND);
  QorCommandContext* c = host_command_context();
  EXPECT_EQ(c->command, 7006);
  EXPECT_EQ(c->argument_kind, QOR_ARGUMENT_INTEGER);
  EXPECT_EQ(c->argument_integer, 4);

  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_COMMAND);
  EXPECT_EQ(c->command, 7052);
  // The two replies with text, "s" and "u", are counted.
  EXPECT_EQ(c->argument_count, 2);  // the empty answer sends no argument
  EXPECT_EQ(std::string(c->argument_text, c->argument_length), "s");
  // The argument stays "s" through two refreshes and changes to "u" only on the third.
  // host_status_pop then clears the argument kind to none.
  host_status_refresh();
  host_status_refresh();
  EXPECT_EQ(std::string(c->argument_text, c->argument_length), "s");
  host_status_refresh();
  EXPECT_EQ(c->argument_kind, QOR_ARGUMENT_TEXT);
  EXPECT_EQ(std::string(c->argument_text, c->argument_length), "u");
  host_status_pop();
  EXPECT_EQ(c->argument_kind, QOR_ARGUMENT_NONE);

  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_COMMAND);
  EXPECT_EQ(c->command, 7052);  // the greyed item was skipped
  EXPECT_TRUE(transcript_has("unanswered: line 7: item 2776"));
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_COMMAND);
  EXPECT_EQ(c->command, 3045);
  // The check set before any event was taken is still recorded on the frame when the script ends.
  EXPECT_TRUE(windows().frame(w.frame)->checked.at(1958));
}

// The lambdas given to host_.run capture nothing, so they reach the test's window through this
// global.
MiniWindow* g_window = nullptr;

// In strict mode, a script line that cannot be carried out, here choosing a greyed item, ends the
// step. run returns 9999 instead of the 0 that host_procedure_end(0, 0) gives, and the step's
// frames are destroyed.
TEST_F(WindowServices, AStrictScriptFailsTheStepOnAMismatch) {
  start({R"({"item": 2776})"}, true);
  MiniWindow w;
  g_window = &w;
  int32_t code = host_.run([] {
    open_mini_window(*g_window);
    host_menu_enable(g_window->frame, 2776, 1);
    host_event_take(g_window->frame);
    host_procedure_end(0, 0);
  });
  EXPECT_EQ(code, 9999);
  EXPECT_TRUE(windows().frames().empty());
}

TEST_F(WindowServices, TypingEditsTheTableEntryOneEventPerKey) {
  start({R"({"click": "table", "at": [150, 39]})", R"({"type": "12.5"})", R"({"key": "Return"})",
         R"({"key": "Ctrl+Q"})"});
  MiniWindow w;
  open_mini_window(w);
  // Creating the object gives the table pane its entry record. The test supplies the buffer and
  // capacity into which typed text is written.
  ASSERT_EQ(host_gfx_object_create(w.frame, w.surfaces[1]), 0);
  QorEntryRecord* e = host_gfx_object_info(w.panes[1]);
  ASSERT_NE(e, nullptr);
  char buffer[200] = {};
  e->buffer = buffer;
  e->capacity = sizeof buffer;
  EXPECT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);
  // "12.5" arrives as four key events, one per character. Each keeps the pointer on the table
  // where the click left it, and each leaves the entry's action at 0.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_KEY);
    EXPECT_EQ(w.frame->pointer_pane, w.panes[1]);
    EXPECT_EQ(w.frame->pointer_x, 150);
    EXPECT_EQ(e->action, 0);
  }
  EXPECT_EQ(std::string(buffer, e->length), "12.5");
  EXPECT_EQ(e->caret, 4);
  EXPECT_EQ(host_event_take(w.frame), QOR_EVENT_RETURN_KEY);
  // Return ends the entry with action 19, a value that the plain keys never set.
  EXPECT_EQ(e->action, 19);
  EXPECT_EQ(host_event_take(w.frame), QOR_EVENT_COMMAND);  // Ctrl+Q is Exit's accelerator
  EXPECT_EQ(host_command_context()->command, 3029);
}

// Records the action and position of every call, kept separately for the row scroll bar and the
// chart scroll bar.
struct Scrolled {
  std::vector<std::pair<int32_t, int32_t>> rows, chart;
};

int32_t scroll_rows(int32_t action, int32_t position, int32_t, void* context) {
  static_cast<Scrolled*>(context)->rows.push_back({action, position});
  return 0;
}

int32_t scroll_chart(int32_t action, int32_t position, int32_t, void* context) {
  static_cast<Scrolled*>(context)->chart.push_back({action, position});
  return 0;
}

TEST_F(WindowServices, ResizeAndScrollingReachTheModule) {
  start({R"({"resize": {"rows": 20, "columns": 80}})", R"({"scroll": "rows", "action": 2})",
         R"({"scroll": "chart", "to": 12})", R"({"click": "chart", "at": [1, 1]})"});
  MiniWindow w;
  open_mini_window(w);
  Scrolled s;
  QorScrollBar* rows = nullptr;
  QorScrollBar* chart = nullptr;
  // These values are passed by address to host_list_define. The 67 equals pane 0's visible columns
  // from open_mini_window.
  int32_t extent = 100, column = 1, page = 67;
  ASSERT_EQ(host_dialog_scroll_region(w.panes[0], &rows, 1, scroll_rows, 1, &s), 0);
  ASSERT_EQ(host_list_define(w.panes[0], &chart, 0, scroll_chart, 2, &extent, &column, &page, 25, 1, 67, 0, &s), 0);
  QorScrollAttribute attributes[3] = {};
  attributes[0].attribute = 33;
  attributes[0].value = 25;
  EXPECT_EQ(host_list_column_attribute(chart, attributes, 3, 25), 0);

  // The resize is delivered at once with the new frame size. The two scrolls do not reach the
  // callbacks until the next take, which returns the click.
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_RESIZED);
  EXPECT_EQ(w.frame->rows, 20);
  EXPECT_EQ(w.frame->columns, 80);
  // The 5 rows kept off the chart are the same as before: 3 above it and 2 below it.
  EXPECT_EQ(w.panes[0]->visible_rows, 20 - 5);
  EXPECT_TRUE(s.rows.empty());
  ASSERT_EQ(host_event_take(w.frame), QOR_EVENT_CLICK);
  // The scroll given as "to": 12 reaches the chart as action 7 at position 12.
  EXPECT_EQ(s.rows, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}}));
  EXPECT_EQ(s.chart, (std::vector<std::pair<int32_t, int32_t>>{{7, 12}}));
  EXPECT_EQ(w.paints[0], 2);  // the resize owed a paint
}

TEST_F(WindowServices, TheEndOfTheScriptEndsDialogsThenTheWindowThenTheStep) {
  start({});
  MiniWindow w;
  g_window = &w;
  // With nothing left in the script, each take asks to end: command 3001 for 50 takes. Any other
  // answer ends the step with 1, which would fail the expected code.
  int32_t code = host_.run([] {
    open_mini_window(*g_window);
    for (int i = 0; i < 50; ++i) {
      if (host_event_take(g_window->frame) != QOR_EVENT_COMMAND || host_command_context()->command != 3001)
        host_procedure_end(1, 0);
    }
    host_event_take(g_window->frame);  // the 51st request ends the step
    host_procedure_end(0, 0);
  });
  EXPECT_EQ(code, 9999);
}

TEST_F(WindowServices, TheStepsEndDestroysEverythingTheStepMade) {
  // A step that ends normally returns 0. Every frame and surface it made is gone, and its old
  // handles are rejected.
  start({});
  MiniWindow w;
  g_window = &w;
  int32_t code = host_.run([] {
    open_mini_window(*g_window);
    host_procedure_end(0, 0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(windows().frames().empty());
  EXPECT_NE(host_window_destroy(w.frame), 0);  // the handle is gone, not dangling
  QorGfxState st{};
  EXPECT_NE(host_gfx_state(w.surfaces[0], &st), 0);
}

// Holds what host_event_take returned when it was called from inside a paint routine.
int32_t g_refused = 0;

// The context is the frame, so this paint routine tries to wait for that frame's next event.
int32_t paint_that_waits(QorSurface*, void* context, int32_t, int32_t) {
  g_refused = host_event_take(static_cast<QorFrameRecord*>(context));
  return 0;
}

TEST_F(WindowServices, WaitingFromAModuleRoutineIsRefused) {
  start({R"({"click": "chart", "at": [1, 1]})"});
  QorFrameRecord* frame = nullptr;
  QorPaneRecord* pane = nullptr;
  QorSurface* surface = nullptr;
  int32_t id;
  ASSERT_EQ(host_window_create_child(nullptr, &frame, 8, &id, 0), 0);
  // As in open_mini_window, 9999 is cut to the frame's size.
  ASSERT_EQ(host_window_create(frame, &pane, 1, 1, 9999, 9999, 0), 0);
  ASSERT_EQ(host_gfx_surface_create(pane, &surface, 1, 1, 10, 10, 3, paint_that_waits, frame), 0);
  // The new surface's paint is owed and runs inside the next take, which is where the nested take
  // is made.
  host_window_run_modal(frame);
#ifdef NDEBUG
  EXPECT_EQ(host_event_take(frame), QOR_EVENT_CLICK);
  // The inner take is refused with -1, while the outer take still delivers the scripted click.
  EXPECT_EQ(g_refused, -1);
#else
  EXPECT_DEATH(host_event_take(frame), "blocking window call");  // debug builds assert
#endif
}

// A zeroed buffer is passed off as a frame and as a surface. No service made it, so each call
// fails: take returns -1, object_info returns null, and the others return nonzero.
TEST_F(WindowServices, UnknownHandlesFailInsteadOfBeingUsed) {
  start({});
  int32_t bogus[64] = {};
  auto* frame = reinterpret_cast<QorFrameRecord*>(bogus);
  auto* surface = reinterpret_cast<QorSurface*>(bogus);
  EXPECT_EQ(host_event_take(frame), -1);
  EXPECT_NE(host_menu_enable(frame, 1, 1), 0);
  EXPECT_NE(host_gfx_rectangle(surface, 0, 0, 1, 1, 1), 0);
  EXPECT_NE(host_gfx_state(surface, nullptr), 0);
  EXPECT_EQ(host_gfx_object_info(bogus), nullptr);
  QorSurface* image = nullptr;
  // A bitmap 0 pixels wide is refused as well.
  EXPECT_NE(host_gfx_bitmap_create(&image, 0, 5), 0);
  EXPECT_NE(host_gfx_bitmap_create(&image, 5000, 5), 0);  // wider than 16383 pixels
}

}  // namespace
}  // namespace qor::windows

// Tests the window base class: command dispatch (what the window keeps, what it hands to the
// views in child order, commands that need pending edits committed), the forwarding of table
// changes, the title, the palette, printing results and the view under the pointer.
#include "interactive/core/window_base.h"

#include <gtest/gtest.h>

#include <memory>

#include "input/project_context.h"
#include "interactive/core/message_dialog.h"
#include "tests/base/step_pools.h"
#include "tests/interactive/window_fixture.h"

namespace zq {
namespace {

using test::call_log;
using test::results;
using Log = std::vector<std::string>;

class WindowBaseTest : public zep::test::StepPools, public test::WindowFixture {
 protected:
  void SetUp() override {
    StepPools::SetUp();
    // The hook is set before `build(3)`, so any menu change made while building is also recorded.
    // Each call is logged as "<item> grey" or "<item> on".
    host.hooks.host_menu_enable = [this](QorFrameRecord*, int32_t item, int32_t disabled) {
      menu.push_back(std::to_string(item) + (disabled != 0 ? " grey" : " on"));
      return 0;
    };
    build(3);
  }

  // Sends one command number through the window class's dispatch routine.
  int32_t command(int32_t number) { return window_class(window)->handle_command(window, number); }

  std::vector<std::string> menu;
};

// Sort, filter, insert, progress and baseline commands first commit the edits of views 1 to 3, in
// that order. Renumber (7045) and the column commands (7046, 7077) skip the commit. Commands 7042
// and 7124 are handed to every view.
TEST_F(WindowBaseTest, CommandsGoToTheirTakers) {
  struct Case {
    int32_t command;
    Log calls;
  } cases[] = {
      {7000, {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit", "tasks:sort 7000"}},
      {7016, {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit", "tasks:sort 7016"}},
      {7045, {"tasks:renumber"}},
      {7046, {"tasks:set_columns 7046"}},
      {7077, {"tasks:set_columns 7077"}},
      {7117,
       {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit", "tasks:filter_command 7117",
        "tasks:apply_filter"}},
      {7070,
       {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit", "document:insert_activity 0 2",
        "document:reschedule"}},
      {7075,
       {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit", "document:enter_progress_mode",
        "document:reschedule"}},
      {7078,
       {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit", "document:baseline_on",
        "document:set_baseline 1 7078"}},
      {7084, {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit", "document:set_baseline 0 7084"}},
      {7042, {"view 1:command 7042", "view 2:command 7042", "view 3:command 7042"}},
      {7124, {"view 1:command 7124", "view 2:command 7124", "view 3:command 7124"}},
      {3045, {"view 1:commit_edit", "view 2:commit_edit", "view 3:commit_edit"}},  // the printer fails here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    call_log.clear();
    EXPECT_EQ(command(c.command), 0);
    EXPECT_EQ(call_log, c.calls);
  }
}

// The commit stops at the first view that refuses its edit: view 3 is not asked, and the command
// itself never runs. 7082 is checked here too.
TEST_F(WindowBaseTest, ARefusedEditStopsTheCommandThatNeedsItCommitted) {
  results["view 2:commit_edit"] = 1;
  for (int32_t number : {7000, 7070, 7075, 7078, 7082, 7117}) {
    SCOPED_TRACE(number);
    call_log.clear();
    command(number);
    EXPECT_EQ(call_log, (Log{"view 1:commit_edit", "view 2:commit_edit"}));  // view 3 is not asked
  }
}

// A refused filter command is not followed by `apply_filter`.
TEST_F(WindowBaseTest, ARefusedFilterOrBaselineIsNotApplied) {
  results["tasks:filter_command 7121"] = 1;
  command(7121);
  EXPECT_EQ(call_log.back(), "tasks:filter_command 7121");
  // A refused `baseline_on` asks for no redraw and leaves the menu alone. Once it is accepted, a
  // redraw is requested and item 2790 is greyed; that single menu entry comes from the second
  // call.
  results["document:baseline_on"] = 1;
  call_log.clear();
  command(7079);
  EXPECT_EQ(call_log.back(), "document:baseline_on");
  EXPECT_EQ(window->redraw_requested, 0);
  results.clear();
  command(7079);
  EXPECT_EQ(window->redraw_requested, 1);
  EXPECT_EQ(menu, (Log{"2790 grey"}));
}

// The task list is told first and then each view in child order. `insert_row` passes only its
// second argument, the row, to the views.
TEST_F(WindowBaseTest, TableChangesReachTheTaskListFirstAndThenEveryView) {
  window_class(window)->insert_row(window, 4, 9);
  EXPECT_EQ(call_log, (Log{"tasks:insert_row 4 9", "view 1:add_row 9", "view 2:add_row 9", "view 3:add_row 9"}));
  call_log.clear();
  window_class(window)->add_link(window, 3);
  EXPECT_EQ(call_log, (Log{"tasks:add_link 3", "view 1:add_link 3", "view 2:add_link 3", "view 3:add_link 3"}));
  call_log.clear();
  window_class(window)->remove_row(window, 2);
  // `remove_row` reaches the task list and three views, four calls in all.
  EXPECT_EQ(call_log.size(), 4u);
  call_log.clear();
  // `set_scale` skips the task list and goes to the views only.
  window_class(window)->set_scale(window, 5);
  EXPECT_EQ(call_log, (Log{"view 1:set_scale 5", "view 2:set_scale 5", "view 3:set_scale 5"}));
}

TEST_F(WindowBaseTest, ALinkAlreadyRemovedIsNotForwardedToTheViews) {
  // A nonzero result from the task list stops the forwarding, so no view hears of the link.
  results["tasks:remove_link 6"] = 1;
  window_class(window)->remove_link(window, 6);
  EXPECT_EQ(call_log, (Log{"tasks:remove_link 6"}));
}

TEST_F(WindowBaseTest, ShowingProgressSetsTheProgressMenuItems) {
  window_class(window)->show_progress(window);
  EXPECT_EQ(call_log, (Log{"tasks:show_progress_columns", "view 1:show_actual_bars", "view 2:show_actual_bars",
                           "view 3:show_actual_bars"}));
  // After the columns and the actual bars, seven menu items are set in this order, the first two
  // greyed and the rest enabled.
  EXPECT_EQ(menu, (Log{"2723 grey", "2759 grey", "2760 on", "2766 on", "2770 on", "2773 on", "2795 on"}));
}

// An empty, blank or null title falls back to "ZQ Window". Blanks around the text are trimmed, and
// anything over 40 characters is cut (60 becomes 40). `EXPECT_STREQ` shows that the title ends
// with a NUL.
TEST_F(WindowBaseTest, TitlesAreTrimmedCutAndNeverEmpty) {
  struct Case {
    const char* text;
    int32_t length;
    std::string title;
  } cases[] = {
      {"", 0, "ZQ Window"},
      {"      ", 6, "ZQ Window"},
      {nullptr, 5, "ZQ Window"},
      {"  Bridge  ", 10, "Bridge"},
      {"0123456789012345678901234567890123456789ABCDEFGHIJKLMNOPQRST", 60, "0123456789012345678901234567890123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    window_class(window)->set_title(window, c.text, c.length);
    EXPECT_STREQ(window->title, c.title.c_str());
  }
}

// The palette is allocated by the host once while the window is built.
TEST_F(WindowBaseTest, ThePaletteHoldsTheViewColours) {
  ASSERT_NE(window->palette, nullptr);
  EXPECT_EQ(window->palette[0].red, 65535);
  EXPECT_EQ(window->palette[PALETTE_CHART_BACKGROUND].blue, 60928);
  EXPECT_EQ(window->palette[PALETTE_TABLE_BACKGROUND].green, 55000);
  EXPECT_EQ(window->palette[22].red, 65000);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_palette_allocate"), 1);
}

// When the printer opens, each view prints, the printer is closed, no notice appears, and the
// result is 0. On a cancel, a file failure or a page failure, no view prints, the printer is not
// closed, one notice dialog appears, and the result is 1.
TEST_F(WindowBaseTest, PrintingWhenThePrinterOpensAndNoticesWhenItDoesNot) {
  struct Case {
    int32_t open_result;
    int32_t result;
    Log calls;
  } cases[] = {
      {0, 0, {"view 1:print", "view 2:print", "view 3:print"}},
      {QOR_PRINT_CANCELLED, 1, {}},
      {QOR_PRINT_FILE_FAILED, 1, {}},
      {QOR_PRINT_PAGE_FAILED, 1, {}},
  };
  host.hooks.host_printer_close = [](QorSurface*) { return 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open_result);
    call_log.clear();
    host.calls.clear();
    // The hook captures the case by reference, so it is set again in each pass.
    host.hooks.host_printer_open = [&c](QorSurface**, int32_t, int32_t, int32_t, int32_t, int32_t, QorTaskHandle*) {
      return c.open_result;
    };
    EXPECT_EQ(window_class(window)->print(window), c.result);
    EXPECT_EQ(call_log, c.calls);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_printer_close"), c.result == 0 ? 1 : 0);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_dialog_create"), c.result == 0 ? 0 : 1);
  }
}

// The view is found by matching the pane the frame reports against each view's pane.
TEST_F(WindowBaseTest, TheViewUnderThePointerIsTheOneOfThePaneTheFrameReports) {
  ViewBase* found = nullptr;
  frame_.pointer_pane = &panes_[1];
  window_class(window)->view_under_pointer(window, 0, 0, &found);
  EXPECT_EQ(found, views[1]);
  QorPaneRecord elsewhere{};
  frame_.pointer_pane = &elsewhere;
  // A pane that belongs to no view sets `found` to null, overwriting the earlier result.
  window_class(window)->view_under_pointer(window, 0, 0, &found);
  EXPECT_EQ(found, nullptr);
}

// The save runs renumber, OUT=, project data and resource output in that order, and stops at the
// first step that returns nonzero.
TEST_F(WindowBaseTest, SavingTheProjectStopsAtTheFirstFailure) {
  window_class(window)->save_project(window);
  EXPECT_EQ(call_log, (Log{"tasks:renumber", "document:write_output", "tasks:write_project_data",
                           "document:write_resource_output"}));
  call_log.clear();
  results["document:write_output"] = 1;
  window_class(window)->save_project(window);
  EXPECT_EQ(call_log, (Log{"tasks:renumber", "document:write_output"}));
}

// A close the user asked for saves before the window goes: a target that cannot be written, or
// a row that cannot be, keeps the window open with the notice naming the reason (the versions
// begun are dropped, nothing is left half written); once OUT= is written and finished, the
// close writes only the resource outputs.
TEST_F(WindowBaseTest, AFailedSaveKeepsTheWindowOpenAndSaysWhy) {
  auto context = std::make_unique<zep::ProjectContext>();
  int out = 0;
  // Only the address of `out` is used, as a data set handle that is not null.
  context->out_ds = reinterpret_cast<QorDataSet*>(&out);
  document->context = context.get();
  std::vector<std::string> notices;
  host.hooks.host_message_text = [&](int32_t catalogue, int32_t number, int32_t count, const QorMessageArg* args, char*,
                                     int32_t) {
    // Only message 110 of the ZQ catalogue is collected; it is the save-failure notice, and its
    // one argument is the reason.
    if (catalogue == ZQ_CATALOGUE && number == 110)
      notices.push_back(count == 1 ? std::string(args[0].text, static_cast<size_t>(args[0].length)) : "");
    return 0;
  };
  // Blank-fills the whole capacity, then copies the reason, cutting it at the capacity.
  auto reason_into = [](const std::string& text, char* field, int32_t capacity) {
    std::memset(field, ' ', static_cast<size_t>(capacity));
    std::memcpy(field, text.data(), std::min(text.size(), static_cast<size_t>(capacity)));
  };
  // Starts at -1, so the output check fails until the test sets it to 0.
  int32_t check = -1;
  host.hooks.host_ds_output_check = [&](QorDataSet*, char* reason, int32_t capacity) {
    reason_into(check == 0 ? "" : "WORK.SAVED: ./saved.csv: Is a directory", reason, capacity);
    return check;
  };
  int32_t restarts = 0;
  host.hooks.host_ds_output_restart = [&](QorDataSet*, char* reason, int32_t capacity) {
    ++restarts;
    reason_into("WORK.SAVED, row 2, column 10: the cell is not valid UTF-8 (note)", reason, capacity);
    return 0;
  };
  int32_t finished = 0;
  host.hooks.host_ds_finish_output = [&](QorDataSet*) { return ++finished, 0; };

  // The check fails before anything is written: the result is 1, the log stays empty, and the
  // notice carries the check's reason.
  EXPECT_EQ(window_save_before_close(window), 1);
  EXPECT_EQ(call_log, Log{});  // nothing is written to a target that cannot take it
  EXPECT_EQ(notices, (Log{"WORK.SAVED: ./saved.csv: Is a directory"}));

  check = 0;
  results["tasks:write_project_data"] = 1;  // a row is refused
  // The refused row triggers one restart of the output and no finish. The notice carries the
  // restart's reason, and the project is not marked as written.
  EXPECT_EQ(window_save_before_close(window), 1);
  EXPECT_EQ(call_log, (Log{"tasks:renumber", "document:write_output", "tasks:write_project_data"}));
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(notices.back(), "WORK.SAVED, row 2, column 10: the cell is not valid UTF-8 (note)");
  EXPECT_EQ(window->project_written, 0);

  results.erase("tasks:write_project_data");
  call_log.clear();
  // A full save finishes the output once, marks the project written, and adds no notice.
  EXPECT_EQ(window_save_before_close(window), 0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(window->project_written, 1);
  EXPECT_EQ(notices.size(), 2u);
  call_log.clear();
  window_class(window)->save_project(window);  // at the close: OUT= is not written again
  EXPECT_EQ(call_log, (Log{"document:write_resource_output"}));
  // The context is owned by the test's `unique_ptr`, so the document's link to it is cleared
  // before that pointer is destroyed.
  document->context = nullptr;
}

}  // namespace
}  // namespace zq

// Tests the window's event routine on the headless window system with scripted events: the
// questions before the window ends, help commands, pointer events routed to the view under the
// pointer, and commands whose arguments set print switches and the zoom.
#include <gtest/gtest.h>

#include "tests/host/windows/window_test_support.h"
#include "tests/interactive/window_fixture.h"

namespace zq {
namespace {

using test::call_log;
using test::results;
using Log = std::vector<std::string>;

class WindowEventsTest : public qor::windows::WindowServices, public test::WindowFixture {
 protected:
  void SetUp() override {
    WindowServices::SetUp();
    host_.root().main_pool = host_pool_create(0, 1024, 2);
    host_.hooks.host_help_show = [this](const QorHelpRequest* request) {
      help.emplace_back(request->entry, 8);
      return 0;
    };
  }
  void TearDown() override {
    WindowServices::TearDown();
    host_pool_destroy(host_.root().main_pool);
  }

  // Starts the script and puts the window on a real frame with the chart and table panes.
  void open(const std::vector<std::string>& script) {
    start(script);
    build(2);
    open_mini_window(mini_);
    window->frame = mini_.frame;
    for (int i = 0; i < 2; ++i) {
      views[static_cast<size_t>(i)]->frame = mini_.frame;
      views[static_cast<size_t>(i)]->pane = mini_.surfaces[i];
      views[static_cast<size_t>(i)]->pane_state = mini_.panes[i];
    }
    std::memcpy(view_class_.kind, "TESTVIEW", 8);
  }

  // Runs the event routine as the event loop does until it ends the window (at most `limit`
  // passes); gives the number of passes.
  int run(int limit = 20) {
    for (int pass = 1; pass <= limit; ++pass) {
      int32_t status = 0, aux = 0;
      window_class(window)->run_events(window, &status, &aux);
      if (status == 1) return pass;
    }
    return -1;
  }

  qor::windows::MiniWindow mini_;
  std::vector<std::string> help;
};

// The pending cell edits are committed before the sort and before the window ends, not when the
// question is answered No.
TEST_F(WindowEventsTest, ExitEndsTheWindowOnlyWhenTheQuestionIsAnsweredYes) {
  open({R"({"command": 3029})", R"({"answer": "no"})", R"({"command": 7011})", R"({"close": true})",
        R"({"answer": "yes"})"});
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(call_log, (Log{"view 1:commit_edit", "view 2:commit_edit", "tasks:sort 7011", "view 1:commit_edit",
                           "view 2:commit_edit"}));
}

TEST_F(WindowEventsTest, EndAndSaveCommandsCommitTheEditsAndEndTheWindow) {
  for (const char* entry : {R"({"command": 3001})", R"({"command": 3015})"}) {
    SCOPED_TRACE(entry);
    open({entry, R"({"command": 7011})"});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(call_log, (Log{"view 1:commit_edit", "view 2:commit_edit"}));
  }
}

// A value refused when the window would end keeps the window open, at Save and close as after
// the close question: each time the next event (a move, which the view takes, so that the
// routine returns) still reaches its view. Once the value is accepted, an end command ends it.
TEST_F(WindowEventsTest, ARefusedCellEditKeepsTheWindowOpen) {
  open({R"({"command": 3015})", R"({"move": "table", "at": [3, 3]})", R"({"close": true})", R"({"answer": "yes"})",
        R"({"move": "table", "at": [4, 3]})", R"({"command": 3001})"});
  results["view 1:commit_edit"] = 1;
  results["view 2:hover"] = 1;
  EXPECT_EQ(run(2), -1);
  EXPECT_EQ(call_log, (Log{"view 1:commit_edit", "view 2:hover", "view 1:commit_edit", "view 2:hover"}));
  results.erase("view 1:commit_edit");
  EXPECT_EQ(run(), 1);
}

TEST_F(WindowEventsTest, HelpCommandsAskForTheChartTheTableOrTheViewUnderThePointerBefore) {
  open({R"({"command": 7107})", R"({"command": 7108})", R"({"move": "chart", "at": [5, 6]})", R"({"command": 1002})",
        R"({"command": 1002})", R"({"command": 3001})"});
  run();
  EXPECT_EQ(help, (Log{"GVIEW   ", "TVIEW   ", "TESTVIEW", "ZQWINDOW"}));
  // the move went to the chart's view; the end commits the pending edits
  EXPECT_EQ(call_log, (Log{"view 1:hover", "view 1:commit_edit", "view 2:commit_edit"}));
}

TEST_F(WindowEventsTest, PointerEventsGoToTheViewUnderThePointerFirst) {
  open({R"({"press": "table", "at": [3, 3]})", R"({"press": "chart", "at": [3, 3]})",
        R"({"context_click": "table", "at": [4, 4]})", R"({"command": 3001})"});
  results["view 1:press"] = 1;
  EXPECT_EQ(run(), 3);  // the chart's view took its press, and the table's view its help
  EXPECT_EQ(call_log, (Log{"view 2:press", "view 1:press", "view 2:help", "view 1:commit_edit", "view 2:commit_edit"}));
}

TEST_F(WindowEventsTest, ADirtyTaskListIsLaidOutBeforeTheNextEvent) {
  open({R"({"command": 3001})"});
  tasks->dirty = 1;
  run();
  EXPECT_EQ(call_log, (Log{"tasks:layout", "view 1:commit_edit", "view 2:commit_edit"}));
}

// A host that refuses to wait used to make the event loop call the routine forever.
TEST_F(WindowEventsTest, ARefusedWaitEndsTheWindow) {
  open({});
  host_.hooks.host_event_take = [](QorFrameRecord*) { return -1; };
  EXPECT_EQ(run(), 1);
}

// Commands with arguments, read through a scripted command context.
class CommandArgumentsTest : public WindowEventsTest {
 protected:
  void with_arguments(std::vector<QorCommandContext> arguments) {
    arguments_ = std::move(arguments);
    refreshes_ = 0;
    host_.hooks.host_command_context = [this] {
      size_t i = static_cast<size_t>(refreshes_ / 3);
      return i < arguments_.size() ? &arguments_[i] : &none_;
    };
    host_.hooks.host_status_refresh = [this] { return ++refreshes_, 0; };
    host_.hooks.host_status_pop = [] { return 0; };
  }
  static QorCommandContext text(const char* t) {
    QorCommandContext c{};
    c.argument_kind = QOR_ARGUMENT_TEXT;
    c.argument_text = t;
    c.argument_length = static_cast<int32_t>(std::strlen(t));
    return c;
  }
  static QorCommandContext integer(int32_t v) {
    QorCommandContext c{};
    c.argument_kind = QOR_ARGUMENT_INTEGER;
    c.argument_integer = v;
    return c;
  }
  std::vector<QorCommandContext> arguments_;
  QorCommandContext none_{};
  int refreshes_ = 0;
};

TEST_F(CommandArgumentsTest, PrintOptionsSetTheSwitchesFromTextArguments) {
  open({});
  struct Case {
    const char* name;
    std::vector<QorCommandContext> arguments;
    int32_t a, e, mode;
  } cases[] = {
      {"a, e, u", {text("all"), text("E"), text("u")}, 0, 0, 1},
      {"s, s, t", {text("s"), text("s"), text("T")}, 1, 1, 2},
      {"other layout", {text("a"), text("e"), text("p")}, 0, 0, 0},
      {"non-text keeps the mode", {text("x"), text("e"), integer(3)}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    with_arguments(c.arguments);
    window_class(window)->handle_command(window, 7052);
    EXPECT_EQ(main_.print_switch_a, c.a);
    EXPECT_EQ(main_.print_switch_e, c.e);
    EXPECT_EQ(main_.print_mode, c.mode);
    EXPECT_EQ(refreshes_, 6);
  }
}

// A zoom typed that is no whole number from 1 to 99 is refused with the notice naming them.
TEST_F(CommandArgumentsTest, ZoomTakesOnlyAnIntegerArgument) {
  open({R"({"answer": "ok"})", R"({"answer": "ok"})"});
  std::vector<std::string> refusals;
  host_.hooks.host_message_text = [&](int32_t, int32_t number, int32_t count, const QorMessageArg* args, char* buffer,
                                      int32_t capacity) {
    if (number == 33 && count == 1) refusals.emplace_back(args[0].text, static_cast<size_t>(args[0].length));
    std::strncpy(buffer, "Text", static_cast<size_t>(capacity));
    return 4;
  };
  with_arguments({text("4x")});
  window_class(window)->handle_command(window, 7006);
  EXPECT_TRUE(call_log.empty());
  with_arguments({integer(123)});
  window_class(window)->handle_command(window, 7006);
  EXPECT_TRUE(call_log.empty());
  EXPECT_EQ(refusals, (Log{"a whole number from 1 to 99", "a whole number from 1 to 99"}));
  with_arguments({integer(4)});
  window_class(window)->handle_command(window, 7006);
  EXPECT_EQ(call_log, (Log{"view 1:set_scale 4", "view 2:set_scale 4"}));
}

}  // namespace
}  // namespace zq

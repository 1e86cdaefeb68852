// Tests the chart's two dialogs as they run on the host, against a scripted fake dialog: the
// Task Information dialog applies a changed duration on OK and nothing on Cancel, refuses a
// negative duration with its notice and stays open; the Edit Lag dialog hands an accepted lag
// to the document and applies nothing when Cancel follows a refused OK.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calendar/interval_code.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/views/edit_lag_dialog.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/project_window.h"
#include "interactive/views/task_information_dialog.h"
#include "tests/interactive/task_list_fixture.h"
#include "tests/interactive/window_fixture.h"

namespace zq {
namespace {

using test::call_log;
using Log = std::vector<std::string>;

// Stands in for the document's apply_activity_edit (installed in SetUp), so the tests can read
// from call_log which row the dialog asked the document to apply.
int32_t record_edit(ProjectDocument*, int32_t row) { return test::record("document:apply_activity_edit " + std::to_string(row)); }
// Stands in for the document's set_lag. std::to_string prints six decimals, so a lag of 3 is
// logged as "3.000000". The calendar arguments are not logged.
int32_t record_lag(ProjectDocument*, int32_t link, int32_t kind, double lag, int32_t, zep::CalendarDefinition*) {
  return test::record("document:set_lag " + std::to_string(link) + " " + std::to_string(kind) + " " +
                      std::to_string(lag));
}

// A dialog the host never shows: items are records of the test, events come from a script.
class ScriptedDialogs {
 public:
  // Replaces the fake host's dialog hooks with lambdas that capture this, so this object must
  // outlive the command it serves. Each test builds a fresh one before calling the command, and
  // the constructor re-installs every hook.
  explicit ScriptedDialogs(qor::test::FakeHost& host) {
    // Every dialog created, including a notice raised from inside the dialog, gets this same
    // frame. So a press sets fired_item on whichever of them is currently taking events.
    host.hooks.host_dialog_create = [this](QorFrameRecord** d, int32_t, const char*, int32_t) {
      *d = &frame;
      return 0;
    };
    host.hooks.host_window_create = [this](QorFrameRecord*, QorPaneRecord** pane, int32_t, int32_t, int32_t, int32_t,
                                           int32_t) {
      *pane = &area;
      return 0;
    };
    host.hooks.host_window_add_frame = [this](QorPaneRecord*, QorDialogItem** item, int32_t row, int32_t column,
                                              int32_t width, int32_t, int32_t style, char* text) {
      *item = make(row, column, width, -1, text);
      // The first style-2 frame becomes entry_a (duration or lag value). A later frame of style
      // 258, or another style-2 frame, becomes entry_b, and the last such frame wins.
      if (style == 2 && entry_a == nullptr) entry_a = *item;
      else if (style == 258 || (style == 2 && entry_a != *item)) entry_b = *item;
      return 0;
    };
    host.hooks.host_control_create_field = [this](QorPaneRecord*, QorDialogItem** item, int32_t id, int32_t row,
                                                  int32_t column, int32_t, const char*, int32_t width) {
      *item = make(row, column, width, id, nullptr);
      return 0;
    };
    host.hooks.host_control_create_label = [this](QorPaneRecord*, QorDialogItem** list, const char*, int32_t row,
                                                  int32_t column, int32_t, int32_t width, int32_t, int32_t, uint32_t,
                                                  int32_t id, const char* const*, int32_t) {
      *list = make(row, column, width, id, nullptr);
      return 0;
    };
    // Records only the message number and ignores the catalogue. The tests search texts_asked for
    // the notice numbers they expect, such as NOTICE_BAD_DURATION.
    host.hooks.host_message_text = [this](int32_t, int32_t number, int32_t, const QorMessageArg*, char* buffer,
                                          int32_t capacity) {
      texts_asked.push_back(number);
      std::strncpy(buffer, "Text", static_cast<size_t>(capacity));
      // Returns 4, the length of the "Text" written into the buffer.
      return 4;
    };
    host.hooks.host_window_position = [](QorFrameRecord*, int32_t, int32_t, int32_t, int32_t) { return 0; };
    host.hooks.host_window_run_modal = [](QorFrameRecord*) { return 0; };
    host.hooks.host_window_set_state = [](QorFrameRecord*, int32_t) { return 0; };
    host.hooks.host_window_destroy = [](QorFrameRecord*) { return 0; };
    // Each event the dialog takes runs the next scripted step. A typing step returns 0 and a press
    // returns 1028. Once the script is used up, the hook returns 1005 on every further call.
    host.hooks.host_event_take = [this](QorFrameRecord*) {
      if (script.empty()) return 1005;
      std::function<int32_t()> next = script.front();
      script.pop_front();
      return next();
    };
  }

  // Types `text` into an entry (as the user would) and fires nothing.
  static void type(QorDialogItem* entry, const char* text) {
    // Writes in place into the entry's own text buffer, which the dialog supplied when it added
    // the frame.
    std::strcpy(entry->text, text);
    // The modified flag is what makes the dialog treat the entry as changed. The untouched-OK case
    // relies on this flag staying clear when nothing is typed.
    entry->flags |= QOR_ITEM_MODIFIED;
  }
  // The event of a fired button.
  std::function<int32_t()> press(int32_t id) {
    // Sets fired_item before returning the event, so the dialog reads which button fired. These
    // tests use 0 for OK (and for a notice's button) and 1 for Cancel.
    return [this, id] {
      frame.fired_item = id;
      return 1028;
    };
  }

  QorFrameRecord frame{};
  QorPaneRecord area{};
  QorDialogItem* entry_a = nullptr;  // the first entry (duration, lag value)
  QorDialogItem* entry_b = nullptr;  // the second (lag type)
  std::deque<std::function<int32_t()>> script;
  std::vector<int32_t> texts_asked;  // catalogue 443 numbers read

 private:
  // Each item is owned by items_ through unique_ptr, so pointers handed to the dialog stay valid
  // as the vector grows. Frames get id -1 because they have none.
  QorDialogItem* make(int32_t row, int32_t column, int32_t width, int32_t id, char* text) {
    items_.push_back(std::make_unique<QorDialogItem>());
    QorDialogItem* item = items_.back().get();
    item->row = row;
    item->column = column;
    item->width = width;
    item->id = id;
    item->text = text;
    return item;
  }
  std::vector<std::unique_ptr<QorDialogItem>> items_;
};

class GanttDialogsTest : public test::TaskListFixture {
 protected:
  void SetUp() override {
    TaskListFixture::SetUp();
    // Registers the chart's classes on top of the root object and task list that
    // TaskListFixture::SetUp registered. The gantt chart is registered last, after the bases it
    // builds on.
    ASSERT_EQ(register_child_list(&registry_), 0);
    ASSERT_EQ(register_view_base(&registry_), 0);
    ASSERT_EQ(register_window_base(&registry_), 0);
    ASSERT_EQ(register_gantt_chart(&registry_), 0);
    document_class_.registry = &registry_;
    // Document calls go through these recorders, so call_log shows exactly which document
    // operations a dialog triggered, and in what order.
    document_class_.reschedule = test::RecordingDocument::reschedule;
    document_class_.apply_activity_edit = record_edit;
    document_class_.set_lag = record_lag;
    document_.class_record = &document_class_;
    document_.saved_activity = &saved_;
    // With a unit length of 1, typed values are expected back unscaled: typing 2.5 gives
    // duration_given 2.5, and a lag of 3 reaches set_lag as 3.
    context_->unit_length = 1.0;
    // Three activities, each with duration 5. The link 1 -> 2 is added after make has already
    // initialised the list, so init runs again for the list to see the link.
    make(3);
    link(1, 2);
    init();
    window_ = allocate_record<ProjectWindow>();
    // The window dispatches through the registered window base's class record, so window calls
    // made by the dialogs reach real code.
    window_->class_record = prototype_of<WindowBase>(&registry_, RegistryWord::window_base)->class_record;
    view_.document = &document_;
    view_.window = window_;
    view_.task_list = list;
    // Clears what setup itself logged, so each test sees only the calls its dialog causes.
    call_log.clear();
    test::results.clear();
  }

  ProjectDocumentClass document_class_{};
  zep::ActivityRecord saved_{};
  ProjectWindow* window_ = nullptr;
  GanttView view_{};
};

TEST_F(GanttDialogsTest, TaskInformationAppliesAChangedDurationOnOk) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      ScriptedDialogs::type(dialogs.entry_a, "2.5");
                      return 0;
                    },
                    dialogs.press(0)};
  // The command returns 1 once the dialog has run. Row 2's duration must then read 2.5, with the
  // edit applied before the reschedule.
  EXPECT_EQ(task_information_command(&view_, 2), 1);
  EXPECT_EQ(act(2).duration_given, 2.5);
  EXPECT_EQ(document_.last_edit, LAST_EDIT_CHANGE_ACTIVITY);
  EXPECT_EQ(call_log, (Log{"document:apply_activity_edit 2", "document:reschedule"}));
}

TEST_F(GanttDialogsTest, TaskInformationChangesNothingOnCancelOrAnUntouchedOk) {
  // Button 1 is Cancel after typing "9"; button 0 is OK with nothing typed. Both must leave make's
  // duration of 5 and log no document call.
  for (int32_t button : {1, 0}) {
    ScriptedDialogs dialogs(host);
    dialogs.script = {[&] {
                        if (button == 1) ScriptedDialogs::type(dialogs.entry_a, "9");
                        return 0;
                      },
                      dialogs.press(button)};
    EXPECT_EQ(task_information_command(&view_, 2), 1);
    EXPECT_EQ(act(2).duration_given, 5.0);
    EXPECT_TRUE(call_log.empty());
  }
}

// Script order: type -1, press OK (refused, so a notice opens on the shared frame), press the
// notice's button, check the entry is flagged as an error, type 4, then press OK again.
TEST_F(GanttDialogsTest, TaskInformationRefusesANegativeDurationAndStaysOpen) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      ScriptedDialogs::type(dialogs.entry_a, "-1");
                      return 0;
                    },
                    dialogs.press(0),  // OK: refused
                    dialogs.press(0),  // the notice's button
                    [&] {
                      EXPECT_NE(dialogs.entry_a->flags & QOR_ITEM_ERROR, 0u);
                      ScriptedDialogs::type(dialogs.entry_a, "4");
                      return 0;
                    },
                    dialogs.press(0)};
  task_information_command(&view_, 2);
  EXPECT_NE(std::find(dialogs.texts_asked.begin(), dialogs.texts_asked.end(), NOTICE_BAD_DURATION),
            dialogs.texts_asked.end());
  // The second OK is accepted, so the last typed duration, 4, is applied.
  EXPECT_EQ(act(2).duration_given, 4.0);
}

TEST_F(GanttDialogsTest, EditLagAppliesAnAcceptedLag) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      ScriptedDialogs::type(dialogs.entry_a, "3");
                      ScriptedDialogs::type(dialogs.entry_b, "ss");
                      return 0;
                    },
                    dialogs.press(0)};
  // "ss" in lower case is accepted and reaches set_lag as kind 4, with value 3 on link 1.
  EXPECT_EQ(edit_lag_command(&view_, 1), 1);
  EXPECT_EQ(call_log, (Log{"document:set_lag 1 4 3.000000", "document:reschedule"}));
  EXPECT_EQ(document_.last_edit, LAST_EDIT_CHANGE_LAG);
}

// "QQ" is refused. After the notice is dismissed, Cancel must log no document call and leave
// pending_lag_link at 0. A refused OK therefore leaves nothing that a later Cancel could apply.
TEST_F(GanttDialogsTest, EditLagAppliesNothingWhenCancelFollowsARefusedOk) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      ScriptedDialogs::type(dialogs.entry_a, "3");
                      ScriptedDialogs::type(dialogs.entry_b, "QQ");
                      return 0;
                    },
                    dialogs.press(0),  // OK: the type is refused
                    dialogs.press(0),  // the notice's button
                    dialogs.press(1)};  // Cancel
  EXPECT_EQ(edit_lag_command(&view_, 1), 1);
  EXPECT_NE(std::find(dialogs.texts_asked.begin(), dialogs.texts_asked.end(), NOTICE_BAD_LAG_TYPE),
            dialogs.texts_asked.end());
  EXPECT_TRUE(call_log.empty());
  EXPECT_EQ(view_.pending_lag_link, 0);
}

}  // namespace
}  // namespace zq

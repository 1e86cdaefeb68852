// Tests the chart's two dialogs as they run on the host, against a scripted fake dialog: the
// Task Information dialog applies a changed duration on OK and nothing on Cancel, refuses a
// negative duration with its notice and stays open; the Edit Lag dialog hands an accepted lag
// to the document and applies nothing when Cancel follows a refused OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/windowed_array.h"
#include "calendar/calendar_context.h"
#include "calendar/interval_code.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "interactive/core/engine_bridge.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/window_base.h"
#include "interactive/views/edit_lag_dialog.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/project_window.h"
#include "interactive/views/task_information_dialog.h"
#include "interactive/views/task_information_window.h"
#include "tests/interactive/task_list_fixture.h"
#include "tests/interactive/window_fixture.h"

namespace zq {
namespace {

using test::call_log;
using Log = std::vector<std::string>;

int32_t record_edit(ProjectDocument*, int32_t row) {
  return test::record("document:apply_activity_edit " + std::to_string(row));
}
int32_t record_lag(ProjectDocument*, int32_t link, int32_t kind, double lag, int32_t, zep::CalendarDefinition*) {
  return test::record("document:set_lag " + std::to_string(link) + " " + std::to_string(kind) + " " +
                      std::to_string(lag));
}

// A dialog the host never shows: items are records of the test, events come from a script.
// Its hooks point at it, so it gives the host back the hooks it replaced when it goes.
class ScriptedDialogs {
 public:
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
  ~ScriptedDialogs() {
    for (auto restore = restores_.rbegin(); restore != restores_.rend(); ++restore) (*restore)();
  }

  explicit ScriptedDialogs(qor::test::FakeHost& host) {
    install(host.hooks.host_dialog_create, [this](QorFrameRecord** d, int32_t, const char*, int32_t) {
      *d = &frame;
      return 0;
    });
    install(host.hooks.host_window_create,
            [this](QorFrameRecord*, QorPaneRecord** pane, int32_t, int32_t, int32_t, int32_t, int32_t) {
              *pane = &area;
              return 0;
            });
    install(host.hooks.host_window_add_frame, [this](QorPaneRecord*, QorDialogItem** item, int32_t row, int32_t column,
                                                     int32_t width, int32_t, int32_t style, char* text) {
      *item = make(row, column, width, -1, text);
      if (style == 2 && entry_a == nullptr)
        entry_a = *item;
      else if (style == 258 || (style == 2 && entry_a != *item))
        entry_b = *item;
      return 0;
    });
    install(host.hooks.host_control_create_field, [this](QorPaneRecord*, QorDialogItem** item, int32_t id, int32_t row,
                                                         int32_t column, int32_t, const char* label, int32_t width) {
      *item = make(row, column, width, id, nullptr);
      buttons.emplace_back(id, label != nullptr ? std::string(label, strnlen(label, static_cast<size_t>(width))) : "");
      return 0;
    });
    install(host.hooks.host_control_create_label,
            [this](QorPaneRecord*, QorDialogItem** list, const char*, int32_t row, int32_t column, int32_t rows,
                   int32_t width, int32_t, int32_t, uint32_t, int32_t id, const char* const* items, int32_t count) {
              *list = make(row, column, width, id, nullptr, rows + 1);
              (*list)->kind = QOR_ITEM_LIST;
              lists[id] = std::vector<std::string>(items, items + count);
              return 0;
            });
    // Sample controls, made once per run to measure the extra cells of each kind.
    install(host.hooks.host_control_create_entry, [this](QorPaneRecord*, QorDialogItem** item, int32_t, int32_t,
                                                         int32_t, int32_t, const char*, int32_t width) {
      *item = make(1, 1, width, -1, nullptr);
      return 0;
    });
    install(host.hooks.host_control_create_static,
            [this](QorPaneRecord*, QorDialogItem** item, int32_t, int32_t, int32_t, int32_t, int32_t width, int32_t) {
              *item = make(1, 1, width, -1, nullptr);
              return 0;
            });
    install(host.hooks.host_control_create_entry_alt, [this](QorDialogItem*, QorDialogItem** item, int32_t, int32_t,
                                                             int32_t, int32_t, const char*, int32_t width) {
      *item = make(1, 1, width, -1, nullptr);
      return 0;
    });
    install(host.hooks.host_control_set_limit, [this](QorControlSize* size, int32_t, QorDialogItem* control) {
      size->width = control->width + 2;
      size->height = 2;
      samples.insert(control);
      return 0;
    });
    install(host.hooks.host_control_refresh, [](QorDialogItem*) { return 0; });
    install(host.hooks.host_window_set_attribute, [](QorFrameRecord*, int32_t) { return 0; });
    install(host.hooks.host_catalog_entry_find, [](QorFrameRecord*, int32_t, const char*, const QorName32*,
                                                   const QorName32*, QorHelpEntry**) { return 0; });
    install(host.hooks.host_control_get_value, [this](QorDialogItem*, int32_t, int32_t* value) {
      *value = list_choice;
      return 0;
    });
    install(host.hooks.host_control_set_attribute,
            [](QorDialogItem*, int32_t, const char* const*, int32_t, int32_t) { return 0; });
    install(host.hooks.host_message_text,
            [this](int32_t, int32_t number, int32_t, const QorMessageArg*, char* buffer, int32_t capacity) {
              texts_asked.push_back(number);
              std::strncpy(buffer, "Text", static_cast<size_t>(capacity));
              return 4;
            });
    install(host.hooks.host_window_position, [this](QorFrameRecord*, int32_t, int32_t, int32_t rows, int32_t columns) {
      shown_rows = rows;
      shown_columns = columns;
      return 0;
    });
    install(host.hooks.host_window_run_modal, [](QorFrameRecord*) { return 0; });
    install(host.hooks.host_window_set_state, [](QorFrameRecord*, int32_t) { return 0; });
    install(host.hooks.host_window_destroy, [](QorFrameRecord*) { return 0; });
    install(host.hooks.host_event_take, [this](QorFrameRecord*) {
      if (script.empty()) return 1005;
      std::function<int32_t()> next = script.front();
      script.pop_front();
      return next();
    });
  }

  // Types `text` into an entry (as the user would) and fires nothing.
  static void type(QorDialogItem* entry, const char* text) {
    std::strcpy(entry->text, text);
    entry->flags |= QOR_ITEM_MODIFIED;
  }
  // The event of a fired button.
  std::function<int32_t()> press(int32_t id) {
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
  std::vector<int32_t> texts_asked;                      // catalogue 443 numbers read
  std::vector<std::pair<int32_t, std::string>> buttons;  // id and label of every button made
  std::map<int32_t, std::vector<std::string>> lists;     // items of each list by its id
  std::set<QorDialogItem*> samples;                      // controls made only to be measured
  int32_t list_choice = 1;                               // what the host reports as a list's chosen item
  int32_t shown_rows = 0, shown_columns = 0;
  std::vector<std::unique_ptr<QorDialogItem>> items;  // every item made, in order

 private:
  // Sets `hook` to `function` until this object goes.
  template <typename Hook, typename Function>
  void install(Hook& hook, Function function) {
    restores_.push_back([&hook, previous = hook] { hook = previous; });
    hook = std::move(function);
  }

  QorDialogItem* make(int32_t row, int32_t column, int32_t width, int32_t id, char* text, int32_t height = 1) {
    items.push_back(std::make_unique<QorDialogItem>());
    QorDialogItem* item = items.back().get();
    item->row = row;
    item->column = column;
    item->width = width;
    item->height = height;
    item->id = id;
    item->text = text;
    return item;
  }

  std::vector<std::function<void()>> restores_;  // put back the host's hooks, in the order set
};

class GanttDialogsTest : public test::TaskListFixture {
 protected:
  void SetUp() override {
    TaskListFixture::SetUp();
    ASSERT_EQ(register_child_list(&registry_), 0);
    ASSERT_EQ(register_view_base(&registry_), 0);
    ASSERT_EQ(register_window_base(&registry_), 0);
    ASSERT_EQ(register_gantt_chart(&registry_), 0);
    ASSERT_EQ(register_task_info_dialog(&registry_), 0);
    document_class_.registry = &registry_;
    document_class_.reschedule = test::RecordingDocument::reschedule;
    document_class_.apply_activity_edit = record_edit;
    document_class_.set_lag = record_lag;
    document_.class_record = &document_class_;
    document_.saved_activity = &saved_;
    context_->unit_length = 1.0;
    make(3);
    link(1, 2);
    init();
    window_ = allocate_record<ProjectWindow>();
    window_->class_record = prototype_of<WindowBase>(&registry_, RegistryWord::window_base)->class_record;
    view_.document = &document_;
    view_.window = window_;
    view_.task_list = list;
    call_log.clear();
    test::results.clear();
  }

  // A requirement of task 2 on a resource of its own, for with_requirements.
  struct Requirement {
    const char* resource;
    double amount;
    int32_t kind;     // REQ_* bits of its schedule
    double duration;  // of its schedule
  };

  // Gives task 2 the requirements `list`, in that order, on resources 1, 2, ... named as
  // listed; with `schedules` the requirements carry schedules.
  void with_requirements(const std::vector<Requirement>& list, bool schedules) {
    int64_t budget = 1 << 16;
    ASSERT_EQ(zep::windowed_array_create(&context_->resources, &budget, sizeof(zep::ResourceRecord)), 0);
    budget = 1 << 16;
    const int32_t node_size = schedules ? zep::SCHEDULED_REQUIREMENT_SIZE : zep::REQUIREMENT_NODE_SIZE;
    ASSERT_EQ(zep::windowed_array_create(&context_->requirements, &budget, node_size), 0);
    context_->req_schedules = schedules ? 1 : 0;
    // element 0 of both arrays is reserved
    zep::windowed_array_append(context_->resources, zep::WA_READ | zep::WA_MODIFY);
    zep::windowed_array_append(context_->requirements, zep::WA_READ | zep::WA_MODIFY);
    const auto n = static_cast<int32_t>(list.size());
    for (int32_t i = 1; i <= n; ++i) {
      const Requirement& r = list[static_cast<size_t>(i - 1)];
      auto* resource = static_cast<zep::ResourceRecord*>(
          zep::windowed_array_append(context_->resources, zep::WA_READ | zep::WA_MODIFY));
      resource->name_length = static_cast<int16_t>(std::strlen(r.resource));
      std::memset(resource->name, ' ', sizeof resource->name);
      std::memcpy(resource->name, r.resource, std::strlen(r.resource));
      auto* node = static_cast<zep::RequirementNode*>(
          zep::windowed_array_append(context_->requirements, zep::WA_READ | zep::WA_MODIFY));
      node->amount = r.amount;
      node->resource = i;
      node->next = i < n ? i + 1 : -1;
      if (schedules) {
        zep::requirement_schedule(node)->kind = r.kind;
        zep::requirement_schedule(node)->duration = r.duration;
      }
    }
    act(2).ressched_block.requested = n > 0 ? 1 : -1;
    act(2).ressched_block.requirement_count = n;
    document_.resource_count = n;
  }

  ProjectDocumentClass document_class_{};
  zep::ActivityRecord saved_{};
  ProjectWindow* window_ = nullptr;
  GanttView view_{};
};

// A scripted dialog that has gone leaves no hook of the host pointing at it.
TEST_F(GanttDialogsTest, ScriptedDialogsGiveTheHostItsHooksBack) {
  const qor::test::FakeHooks before = host.hooks;
  { ScriptedDialogs dialogs(host); }
  EXPECT_EQ(host.hooks.host_event_take.target_type(), before.host_event_take.target_type());
  EXPECT_EQ(host.hooks.host_dialog_create.target_type(), before.host_dialog_create.target_type());
  EXPECT_EQ(host.hooks.host_message_text.target_type(), before.host_message_text.target_type());
  EXPECT_EQ(host.hooks.host_window_destroy.target_type(), before.host_window_destroy.target_type());
}

TEST_F(GanttDialogsTest, TaskInformationAppliesAChangedDurationOnOk) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      ScriptedDialogs::type(dialogs.entry_a, "2.5");
                      return 0;
                    },
                    dialogs.press(0)};
  EXPECT_EQ(task_information_command(&view_, 2), 1);
  EXPECT_EQ(act(2).duration_given, 2.5);
  EXPECT_EQ(document_.last_edit, LAST_EDIT_CHANGE_ACTIVITY);
  EXPECT_EQ(call_log, (Log{"document:apply_activity_edit 2", "document:reschedule"}));
}

TEST_F(GanttDialogsTest, TaskInformationChangesNothingOnCancelOrAnUntouchedOk) {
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
  EXPECT_EQ(act(2).duration_given, 4.0);
}

// A number is kept whole, never cut to the cells the entry shows: the entry's buffer takes 40
// bytes. A text the host marks too long for the buffer is refused with the notice that names the
// range, and the dialog stays open.
TEST_F(GanttDialogsTest, TaskInformationKeepsANumberWholeOrRefusesIt) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      EXPECT_EQ(dialogs.entry_a->capacity, TASK_INFO_TEXT_LENGTH);
                      ScriptedDialogs::type(dialogs.entry_a, "1");
                      dialogs.entry_a->flags |= QOR_ITEM_TOO_LONG;  // 41 bytes or more were typed
                      return 0;
                    },
                    dialogs.press(0),  // OK: refused
                    dialogs.press(0),  // the notice's button
                    [&] {
                      EXPECT_NE(dialogs.entry_a->flags & QOR_ITEM_ERROR, 0u);
                      EXPECT_EQ(dialogs.entry_a->flags & QOR_ITEM_REDISPLAY, 0u);  // shown as typed
                      ScriptedDialogs::type(dialogs.entry_a, "123456789");
                      dialogs.entry_a->flags &= ~QOR_ITEM_TOO_LONG;
                      return 0;
                    },
                    dialogs.press(0)};
  task_information_command(&view_, 2);
  EXPECT_NE(std::find(dialogs.texts_asked.begin(), dialogs.texts_asked.end(), NOTICE_BAD_DURATION),
            dialogs.texts_asked.end());
  EXPECT_EQ(act(2).duration_given, 123456789.0);
}

// `text` when an item of the dialog shows it, else empty.
std::string dialog_text(const ScriptedDialogs& dialogs, const std::string& text) {
  for (const auto& item : dialogs.items)
    if (item->text != nullptr && text == item->text) return text;
  return {};
}

// Builds the dialog's class for `row` the way command 7134 does, runs it and gives the clone
// back (the caller destroys it).
TaskInfoDialog* run_task_info(ClassRegistry* registry, GanttView& view, int32_t row, int32_t* status) {
  TaskInfoDialog* dialog = nullptr;
  EXPECT_EQ(clone_object(prototype_of<TaskInfoDialog>(registry, RegistryWord::task_info_dialog), &dialog), 0);
  dialog->document = view.document;
  dialog->task_list = view.task_list;
  window_class(dialog)->set_title(dialog, "Task Information", 16);
  EXPECT_EQ(task_info_class(dialog)->build(dialog, row), 0);
  int32_t aux = 0;
  window_class(dialog)->run_events(dialog, status, &aux);
  return dialog;
}

TEST_F(GanttDialogsTest, TaskInformationEndsWithTheResultOfItsLastEvent) {
  struct Case {
    const char* what;
    int32_t event;  // 1028 fires item `fired`
    int32_t fired;
    int32_t result;
    int32_t status;
  } cases[] = {
      {"OK", 1028, 0, TASK_INFO_OK, TASK_INFO_STATUS_STOPPED},
      {"Cancel", 1028, 1, TASK_INFO_CANCEL, TASK_INFO_STATUS_STOPPED},
      {"menu command", 1024, 0, TASK_INFO_ENDED, TASK_INFO_STATUS_ENDED},
      {"close", 1005, 0, TASK_INFO_ENDED, TASK_INFO_STATUS_ENDED},
      {"refused take", -1, 0, TASK_INFO_ENDED, TASK_INFO_STATUS_ENDED},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs(host);
    dialogs.script = {[&] {
      dialogs.frame.fired_item = c.fired;
      return c.event;
    }};
    int32_t status = 0;
    TaskInfoDialog* dialog = run_task_info(&registry_, view_, 2, &status);
    EXPECT_EQ(dialog->result, c.result) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(std::string(dialog->title), "Task Information");
    destroy_object(&dialog);
  }
  EXPECT_TRUE(call_log.empty());  // the dialog itself changes nothing
}

TEST_F(GanttDialogsTest, TaskInformationListsTheLinkedTasksAndKeepsTheChosenOne) {
  link(3, 2);
  ScriptedDialogs dialogs(host);
  dialogs.list_choice = 2;
  dialogs.script = {[&] {
                      dialogs.frame.fired_item = 3;  // the predecessor list
                      return 1028;
                    },
                    dialogs.press(1)};
  int32_t status = 0;
  TaskInfoDialog* dialog = run_task_info(&registry_, view_, 2, &status);
  EXPECT_EQ(dialogs.lists[3], (std::vector<std::string>{"    1", "    3"}));
  EXPECT_EQ(dialogs.lists[2], (std::vector<std::string>{}));
  EXPECT_EQ(dialog->predecessors.chosen, 2);
  EXPECT_EQ(dialog->result, TASK_INFO_CANCEL);
  destroy_object(&dialog);
}

TEST_F(GanttDialogsTest, TaskInformationLaysEveryItemInsideTheDialogWithoutOverlap) {
  // The context keeps pointing at these after the test, so they outlive it.
  static char blank[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  static zep::IdValue ids[1]{};
  static zep::CalendarTableEntry table[1] = {{&ids[0], blank}};
  static zep::CalendarEntry listed{};
  context_->calendar_table = table;
  struct Case {
    bool calendars;
    bool resources;
    double duration;
    int32_t rows, lists;
  } cases[] = {
      {false, false, 5, 15, 2}, {true, false, 5, 17, 2},        {false, false, 123456789, 15, 2},
      {false, true, 5, 15, 3},  {true, true, 123456789, 17, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.calendars) + " " + std::to_string(c.resources) + " " + std::to_string(c.duration));
    context_->calendar.calendar_list = c.calendars ? &listed : nullptr;
    context_->calendar.data_has_id = context_->calendar.id_sources = c.calendars ? 1 : 0;
    context_->calendar.calname_length = c.calendars ? 8 : 0;
    document_.interval_option_code = zep::INTERVAL_WEEKDAY;  // the unit "Weekdays"
    act(2).duration_given = c.duration;
    if (c.resources) with_requirements({{"WELDER", 2, zep::REQ_DRIVEN, 3}}, true);
    ScriptedDialogs dialogs(host);
    dialogs.script = {dialogs.press(1)};
    int32_t status = 0;
    TaskInfoDialog* dialog = run_task_info(&registry_, view_, 2, &status);
    EXPECT_EQ(dialogs.shown_rows, c.rows);
    std::vector<QorDialogItem*> shown;
    for (const auto& item : dialogs.items)
      if (dialogs.samples.count(item.get()) == 0) shown.push_back(item.get());
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](QorDialogItem* i) { return i->kind == QOR_ITEM_LIST; }),
              c.lists);
    for (QorDialogItem* a : shown) {
      // a list also takes the extra cells the host measured for its frame (2 here)
      const int32_t right = a->column + a->width - 1 + (a->kind == QOR_ITEM_LIST ? 2 : 0);
      EXPECT_GE(a->row, 1);
      EXPECT_GE(a->column, 1);
      EXPECT_LE(a->row + a->height - 1, dialogs.shown_rows) << "item at row " << a->row;
      EXPECT_LE(right, dialogs.shown_columns) << "item at row " << a->row << " column " << a->column;
      for (QorDialogItem* b : shown) {
        if (a >= b) continue;
        const int32_t b_right = b->column + b->width - 1 + (b->kind == QOR_ITEM_LIST ? 2 : 0);
        const bool apart =
            a->row + a->height <= b->row || b->row + b->height <= a->row || right < b->column || b_right < a->column;
        EXPECT_TRUE(apart) << "items at (" << a->row << ", " << a->column << ") and (" << b->row << ", " << b->column
                           << ") overlap";
      }
    }
    EXPECT_EQ(dialog->duration_item->column, dialog->duration_column);
    destroy_object(&dialog);
  }
}

TEST_F(GanttDialogsTest, TaskInformationShowsTheAmountAndWorkOfTheChosenRequirement) {
  struct Case {
    bool schedules;
    const char* first_work;  // shown with the first requirement (CRANE); null: no work item
    const char* second_work;
  } cases[] = {{true, "Fixed", "6.00"}, {false, nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schedules);
    with_requirements({{"WELDER", 2, zep::REQ_DRIVEN, 3}, {"CRANE", 1, zep::REQ_FIXED, 3}}, c.schedules);
    ScriptedDialogs dialogs(host);
    std::string amounts[2], works[2];
    TaskInfoDialog* dialog = nullptr;
    dialogs.list_choice = 2;
    dialogs.script = {[&] {
                        amounts[0] = dialog_text(dialogs, "1.00");
                        dialogs.frame.fired_item = 5;  // the resource list: WELDER chosen
                        return 1028;
                      },
                      dialogs.press(1)};
    int32_t status = 0;
    dialog = run_task_info(&registry_, view_, 2, &status);
    EXPECT_EQ(dialogs.lists[5], (std::vector<std::string>{"CRANE", "WELDER"}));
    EXPECT_EQ(amounts[0], "1.00");
    EXPECT_EQ(std::string(dialog->amount_item->text), "2.00");
    EXPECT_NE(dialog->amount_item->flags & QOR_ITEM_REDISPLAY, 0u);
    EXPECT_EQ(dialog->resources.chosen, 2);
    if (c.first_work == nullptr) {
      EXPECT_EQ(dialog->work_item, nullptr);
    } else {
      EXPECT_EQ(std::string(dialog->work_item->text), c.second_work);
    }
    destroy_object(&dialog);
  }
}

// A catalogue without the dialog's texts: the dialog is not built and nothing changes, while
// the class is still registered (the procedure itself does not need the texts).
TEST_F(GanttDialogsTest, TaskInformationIsNotBuiltWithoutItsTexts) {
  ScriptedDialogs dialogs(host);
  host.hooks.host_message_text = [](int32_t, int32_t number, int32_t, const QorMessageArg*, char* buffer,
                                    int32_t capacity) {
    if (number == 78) return 0;
    std::strncpy(buffer, "Text", static_cast<size_t>(capacity));
    return 4;
  };
  dialogs.script = {[&] {
                      if (dialogs.entry_a != nullptr) ScriptedDialogs::type(dialogs.entry_a, "9");
                      return 0;
                    },
                    dialogs.press(0)};
  EXPECT_EQ(task_information_command(&view_, 2), 1);
  EXPECT_EQ(act(2).duration_given, 5.0);
  EXPECT_TRUE(call_log.empty());
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_dialog_create"), 0);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "host_window_destroy"), 0);
}

// Both dialogs end with OK and Cancel, whose labels are not the Yes and No of a question.
TEST_F(GanttDialogsTest, BothDialogsLabelTheirButtonsOkAndCancel) {
  struct Case {
    const char* name;
    std::function<int32_t(GanttView*)> command;
  } cases[] = {
      {"Task Information", [](GanttView* v) { return task_information_command(v, 2); }},
      {"Edit Lag", [](GanttView* v) { return edit_lag_command(v, 1); }},
  };
  const std::map<int32_t, std::string> texts = {
      {BUTTON_YES_TEXT, "Yes"}, {BUTTON_NO_TEXT, "No"}, {BUTTON_OK_TEXT, "OK"}, {BUTTON_CANCEL_TEXT, "Cancel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs(host);
    host.hooks.host_message_text = [&texts](int32_t, int32_t number, int32_t, const QorMessageArg*, char* buffer,
                                            int32_t capacity) {
      auto it = texts.find(number);
      std::string text = it != texts.end() ? it->second : "Text";
      std::snprintf(buffer, static_cast<size_t>(capacity), "%s", text.c_str());
      return static_cast<int32_t>(text.size());
    };
    dialogs.script = {dialogs.press(1)};
    EXPECT_EQ(c.command(&view_), 1);
    std::map<int32_t, std::string> labels;  // the last button made with each id: samples come first
    for (const auto& [id, label] : dialogs.buttons) {
      size_t first = label.find_first_not_of(' ');
      labels[id] = first == std::string::npos ? "" : label.substr(first, label.find_last_not_of(' ') - first + 1);
    }
    EXPECT_EQ(labels[0], "OK");
    EXPECT_EQ(labels[1], "Cancel");
    EXPECT_TRUE(call_log.empty());
  }
}

TEST_F(GanttDialogsTest, EditLagAppliesAnAcceptedLag) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      ScriptedDialogs::type(dialogs.entry_a, "3");
                      ScriptedDialogs::type(dialogs.entry_b, "ss");
                      return 0;
                    },
                    dialogs.press(0)};
  EXPECT_EQ(edit_lag_command(&view_, 1), 1);
  EXPECT_EQ(call_log, (Log{"document:set_lag 1 4 3.000000", "document:reschedule"}));
  EXPECT_EQ(document_.last_edit, LAST_EDIT_CHANGE_LAG);
}

// The lag value is kept whole, never cut to the five cells its entry shows (FS_12345_0 for a
// typed 123456); a value or a type typed longer than its buffer is refused with its notice.
TEST_F(GanttDialogsTest, EditLagKeepsTheValueWholeOrRefusesIt) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      EXPECT_EQ(dialogs.entry_a->capacity, 40);
                      ScriptedDialogs::type(dialogs.entry_a, "123456");
                      ScriptedDialogs::type(dialogs.entry_b, "FS");
                      dialogs.entry_b->flags |= QOR_ITEM_TOO_LONG;  // "FSX" was typed
                      return 0;
                    },
                    dialogs.press(0),  // OK: the type is refused
                    dialogs.press(0),  // the notice's button
                    [&] {
                      dialogs.entry_b->flags &= ~QOR_ITEM_TOO_LONG;
                      ScriptedDialogs::type(dialogs.entry_b, "ss");
                      dialogs.entry_a->flags |= QOR_ITEM_TOO_LONG;
                      return 0;
                    },
                    dialogs.press(0),  // OK: the value is refused
                    dialogs.press(0),  // the notice's button
                    [&] {
                      dialogs.entry_a->flags &= ~QOR_ITEM_TOO_LONG;
                      return 0;
                    },
                    dialogs.press(0)};
  EXPECT_EQ(edit_lag_command(&view_, 1), 1);
  EXPECT_NE(std::find(dialogs.texts_asked.begin(), dialogs.texts_asked.end(), NOTICE_BAD_LAG_TYPE),
            dialogs.texts_asked.end());
  EXPECT_NE(std::find(dialogs.texts_asked.begin(), dialogs.texts_asked.end(), NOTICE_BAD_LAG_VALUE),
            dialogs.texts_asked.end());
  EXPECT_EQ(call_log, (Log{"document:set_lag 1 4 123456.000000", "document:reschedule"}));
}

TEST_F(GanttDialogsTest, EditLagAppliesNothingWhenCancelFollowsARefusedOk) {
  ScriptedDialogs dialogs(host);
  dialogs.script = {[&] {
                      ScriptedDialogs::type(dialogs.entry_a, "3");
                      ScriptedDialogs::type(dialogs.entry_b, "QQ");
                      return 0;
                    },
                    dialogs.press(0),   // OK: the type is refused
                    dialogs.press(0),   // the notice's button
                    dialogs.press(1)};  // Cancel
  EXPECT_EQ(edit_lag_command(&view_, 1), 1);
  EXPECT_NE(std::find(dialogs.texts_asked.begin(), dialogs.texts_asked.end(), NOTICE_BAD_LAG_TYPE),
            dialogs.texts_asked.end());
  EXPECT_TRUE(call_log.empty());
  EXPECT_EQ(view_.pending_lag_link, 0);
}

}  // namespace
}  // namespace zq

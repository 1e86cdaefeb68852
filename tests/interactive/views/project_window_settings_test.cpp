// Tests the settings rows of the project window (GW_*) and of the time axis (TA_*) over a real
// settings data set: what saving writes and in which order, and that restoring changes only the
// fields whose rows are present and differ.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "calendar/interval_code.h"
#include "input/activity_record.h"
#include "interactive/core/column_record.h"
#include "interactive/core/main_context.h"
#include "interactive/core/message_dialog.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/views/project_window.h"
#include "interactive/views/table_view.h"
#include "interactive/views/time_axis_view.h"
#include "tests/interactive/settings_data_set.h"

namespace zq {
namespace {

// Counts the task list's filter runs; with_window sets it to zero before each step, and the
// restoring test reads it after the step to see whether loading applied the filter.
int filters_applied = 0;

// Installed as the task list's apply_filter, so every call the window makes to it is counted; it
// reports success with 0.
int32_t count_filter(TaskList*) { return ++filters_applied, 0; }

// What one settings step works on: a class registry with the object system and the view base
// registered (each fixture adds its own views), and a project document over the step's bound
// context. It lives on the step's stack, so the registry and the document class outlive the
// objects made from them.
struct StepObjects {
  ClassRegistry registry{};
  MainContext main{};
  ProjectDocumentClass document_class{};
  ProjectDocument* document = nullptr;
};

// Wraps the data set's step so each body gets a fresh registry, a fresh document class and a
// document bound to that step's context.
class SettingsStepTest : public test::SettingsDataSet {
 protected:
  // Runs `body` in a step over the settings data set with the registry and document made.
  int32_t in_step(std::function<void(StepObjects&)> body) {
    return step([body](zep::ProjectContext* context) {
      StepObjects objects;
      // The registry's context points at the step's own MainContext before any class is registered
      // into it.
      objects.registry.context = &objects.main;
      ASSERT_EQ(register_root_object(&objects.registry), 0);
      ASSERT_EQ(register_child_list(&objects.registry), 0);
      ASSERT_EQ(register_view_base(&objects.registry), 0);
      objects.document_class.registry = &objects.registry;
      objects.document = allocate_record<ProjectDocument>();
      objects.document->class_record = &objects.document_class;
      // The document reads the context the step binds, not one of its own, so the loads and saves
      // below go through the settings data set.
      objects.document->context = context;
      body(objects);
    });
  }
};

class ProjectWindowSettingsTest : public SettingsStepTest {
 protected:
  // Each settings row is a name, a character value and a numeric value, as in "GW_FRN,CREW," and
  // "GW_NRW,,30".
  static constexpr const char* kHeader = "PROJATTR,PRATCVAL,PRATNVAL\n";

  // Runs `body` in a step with a project window (not opened) whose document holds the bound
  // context, a task list and a time axis view laid out for a DATE project.
  int32_t with_window(std::function<void(ProjectWindow*, TaskList*, TimeAxisView*)> body) {
    // Zeroed here and not inside the step, so the count read after with_window returns covers only
    // that one load.
    filters_applied = 0;
    return in_step([body](StepObjects& objects) {
      ClassRegistry* registry = &objects.registry;
      ASSERT_EQ(register_window_base(registry), 0);
      ASSERT_EQ(register_project_window(registry), 0);
      ASSERT_EQ(register_time_axis_view(registry), 0);
      ProjectDocument* document = objects.document;
      std::memcpy(document->date_format_name, "DATE", 4);
      document->date_format_length = 4;
      // The task class lives on the lambda's stack, which outlasts body, the only user of the task
      // list.
      TaskListClass task_class{};
      task_class.registry = registry;
      task_class.apply_filter = count_filter;
      auto* tasks = allocate_record<TaskList>();
      tasks->class_record = &task_class;
      // The resource name is a fixed-width field filled with blanks; its length is kept apart in
      // filter_resource_length.
      std::memset(tasks->filter_resource, ' ', sizeof tasks->filter_resource);
      ProjectWindow* window = nullptr;
      ASSERT_EQ(clone_object(prototype_of<ProjectWindow>(registry, RegistryWord::project_window), &window), 0);
      window->document = document;
      window->task_list = tasks;
      // Day interval, unit factor 1 and 24 pixels a unit are the values the restoring cases expect
      // back when no row changes them.
      window->interval = zep::INTERVAL_DAY;
      window->unit_factor = 1.0;
      window->pixels_per_unit = 24;
      TimeAxisView* axis = nullptr;
      ASSERT_EQ(clone_object(prototype_of<TimeAxisView>(registry, RegistryWord::time_axis_view), &axis), 0);
      // Attached with no surface or pane, so the axis is never drawn; laying it out still gives it
      // the DATE formats, widths and increment that the save and restore cases compare against.
      view_class(axis)->attach(axis, window, nullptr, nullptr);
      class_of<ChildListClass>(window->root_view)->append_child(window->root_view, axis);
      view_class(axis)->layout(axis);
      body(window, tasks, axis);
    });
  }
};

// A table view over a real task list of an empty project, in a step with the bound context.
class TableSettingsTest : public SettingsStepTest {
 protected:
  // The task list is initialised over a document with no activities, so the columns seen are only
  // those init sets up; the table view is made but never attached.
  int32_t with_table(std::function<void(TaskList*, ViewBase*)> body) {
    return in_step([body](StepObjects& objects) {
      ClassRegistry* registry = &objects.registry;
      ASSERT_EQ(register_table_view(registry), 0);
      ASSERT_EQ(register_task_list(registry), 0);
      ProjectDocument* document = objects.document;
      document->activity_record_size = sizeof(zep::ActivityRecord);
      TaskList* tasks = nullptr;
      ASSERT_EQ(clone_object(prototype_of<TaskList>(registry, RegistryWord::task_list), &tasks), 0);
      ASSERT_EQ(class_of<TaskListClass>(tasks)->init(tasks, document), 0);
      ViewBase* table = nullptr;
      ASSERT_EQ(clone_object(prototype_of<ViewBase>(registry, RegistryWord::table_view), &table), 0);
      table->document = document;
      table->task_list = tasks;
      body(tasks, table);
    });
  }
  // Walks the column chain from first_column by next; column number 0 ends the chain.
  static std::vector<std::string> names(const TaskList* tasks) {
    std::vector<std::string> out;
    for (int32_t c = tasks->first_column; c != 0; c = tasks->columns[c].next)
      out.emplace_back(tasks->columns[c].name, tasks->columns[c].name_length);
    return out;
  }
};

TEST_F(TableSettingsTest, ColumnOrderAndWidthsSurviveSavingAndRestoring) {
  std::vector<std::string> saved;
  int32_t count = 0;
  with_table([&](TaskList* tasks, ViewBase* table) {
    saved = names(tasks);
    count = tasks->column_count;
    int32_t position = 0;
    // Widths 41, 42, 43, … in chain order, so the saved TV_WIk row for the k-th column holds 40 +
    // k.
    for (int32_t c = tasks->first_column; c != 0; c = tasks->columns[c].next) tasks->columns[c].width = 40 + ++position;
    EXPECT_EQ(view_class(table)->save_settings(table), 0);
  });
  ASSERT_GE(saved.size(), 3u);
  const std::string rows = file("attr.csv");
  EXPECT_NE(
      rows.find("TV_CNO,," + std::to_string(count) + "\nTV_CN1," + saved[0] + ",\nTV_WI1,,41\nTV_CN2," + saved[1]),
      std::string::npos)
      << rows;
  // the third column saved first, the first one with a new width, a name that is gone
  put_file("attr.csv", std::string("PROJATTR,PRATCVAL,PRATNVAL\nTV_CNO,,") + std::to_string(count + 1) +
                           "\nTV_CN1,NO SUCH,\nTV_CN2," + saved[2] + ",\nTV_WI2,,99\nTV_CN3," + saved[0] +
                           ",\nTV_WI3,,77\n");
  // Loading must skip "NO SUCH", move the two named columns to the front in row order, and leave
  // the rest in their old order.
  with_table([&](TaskList* tasks, ViewBase* table) {
    EXPECT_EQ(view_class(table)->load_settings(table), 0);
    // With saved = a,b,c,d,…: erase c gives a,b,d,…; erase a gives b,d,…; insert c,a gives
    // c,a,b,d,….
    std::vector<std::string> expected = saved;
    expected.erase(expected.begin() + 2);
    expected.erase(expected.begin());
    expected.insert(expected.begin(), {saved[2], saved[0]});
    EXPECT_EQ(names(tasks), expected);
    EXPECT_EQ(tasks->columns[tasks->first_column].width, 99);
    // The load changes the column order, so it marks the task list dirty, and the host records
    // message 54 of the catalogue.
    EXPECT_EQ(tasks->dirty, 1);
  });
  EXPECT_TRUE(host_.has_message(ZQ_CATALOGUE, 54));
}

TEST_F(ProjectWindowSettingsTest, SavingWritesTheWindowRowsThenTheFontAndTheAxisRows) {
  with_window([](ProjectWindow* w, TaskList* tasks, TimeAxisView* axis) {
    tasks->outline_level = 7054;
    tasks->show_summary = 1;
    tasks->filter = 7121;
    tasks->start_threshold = 24531;
    std::memcpy(tasks->filter_resource, "CREW", 4);
    w->frame_rows = 30;
    w->frame_columns = 100;
    w->chosen_split_column = 40;
    w->split_row = 4;
    w->pixels_per_unit = 40;
    w->unit_factor = 7;
    w->interval = zep::INTERVAL_WEEK;
    // Nothing else on the axis is set, so its rows hold what layout gave it, apart from the TA_FDT
    // flag.
    axis->days_from_seconds = 1;
    EXPECT_EQ(window_class(w)->save_settings(w), 0);
  });
  const std::string rows = file("attr.csv");
  // The interval is written as its numeric code (GW_ICD), the unit factor as GW_INT, the pixels a
  // unit as GW_SCL; GW_FLA is written although the test never sets it.
  const std::string window_rows =
      "GW_LCD,,7054\nGW_DSM,,1\nGW_FCD,,7121\nGW_FLA,,0\nGW_FDD,,24531\nGW_FRN,CREW,\nGW_NRW,,30\nGW_NCL,,100\n"
      "GW_CPC,,40\nGW_CPR,,4\nGW_SCL,,40\nGW_INT,,7\nGW_ICD,,5\n";
  const std::string axis_rows = "TA_INC,,3\nTA_FJN,DATE,\nTA_FJL,,7\nTA_FNN,DOWNAME,\nTA_FNL,,1\nTA_FDT,1,\n";
  const size_t window_at = rows.find(window_rows), font_at = rows.find("FN_OPT"), axis_at = rows.find(axis_rows);
  ASSERT_NE(window_at, std::string::npos) << rows;
  ASSERT_NE(axis_at, std::string::npos) << rows;
  EXPECT_LT(window_at, font_at);
  EXPECT_LT(font_at, axis_at);
}

TEST_F(ProjectWindowSettingsTest, RestoringTakesThePresentRowsOnly) {
  struct Case {
    const char* name;
    std::string rows;
    int32_t filter;
    std::string resource;
    int32_t split_column;
    int32_t interval;
    double unit_factor;
    int32_t axis_interval;
    int filters;
  } cases[] = {
      {"every row",
       "GW_LCD,,7055\nGW_DSM,,0\nGW_FCD,,7121\nGW_FLA,,0\nGW_FRN,  PAINTER,\nGW_NRW,,30\nGW_NCL,,100\n"
       "GW_CPC,,40.9\nGW_CPR,,4\nGW_SCL,,40\nGW_INT,,7\nGW_ICD,,5\n",
       7121, "PAINTER", 40, zep::INTERVAL_WEEK, 7.0, zep::INTERVAL_WEEK, 1},
      {"no resource name", "GW_FCD,,7116\n", 7116, "KEEP", 0, zep::INTERVAL_DAY, 1.0, zep::INTERVAL_DAY, 1},
      {"unit factor alone", "GW_INT,,2\nGW_ICD,,4\n", 0, "KEEP", 0, zep::INTERVAL_DAY, 2.0, zep::INTERVAL_DAY, 0},
      {"nothing", "", 0, "KEEP", 0, zep::INTERVAL_DAY, 1.0, zep::INTERVAL_DAY, 0},
      {"numbers no field holds", "GW_FCD,,-3e10\nGW_CPC,,1e12\nGW_ICD,,4e9\n", 0, "KEEP", 0, zep::INTERVAL_DAY, 1.0,
       zep::INTERVAL_DAY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With an empty rows string only the header reaches the file, so nothing may change.
    put_file("attr.csv", kHeader + c.rows);
    with_window([&c](ProjectWindow* w, TaskList* tasks, TimeAxisView* axis) {
      // Known values are put in before loading so that a field no row touches can be seen
      // unchanged.
      std::memcpy(tasks->filter_resource, "KEEP", 4);
      tasks->filter_resource_length = 4;
      axis->interval = zep::INTERVAL_DAY;
      EXPECT_EQ(window_class(w)->load_settings(w), 0);
      EXPECT_EQ(tasks->filter, c.filter);
      EXPECT_EQ(std::string(tasks->filter_resource, tasks->filter_resource_length), c.resource);
      EXPECT_EQ(w->chosen_split_column, c.split_column);
      EXPECT_EQ(w->interval, c.interval);
      EXPECT_DOUBLE_EQ(w->unit_factor, c.unit_factor);
      EXPECT_EQ(axis->interval, c.axis_interval);
    });
    // Checked outside the step: one filter run when a GW_FCD row is taken, none when only other
    // rows, or refused numbers, are present.
    EXPECT_EQ(filters_applied, c.filters);
  }
}

TEST_F(ProjectWindowSettingsTest, TheAxisLooksAFormatUpOnlyWhenItsNameChanged) {
  struct Case {
    const char* rows;
    std::string major;
    bool looked_up;
    int32_t width;
    int32_t increment;
    uint8_t days_from_seconds;
  } cases[] = {
      {"TA_FJN,DATE,\nTA_FJL,,5\n", "DATE", false, 5, 3, 0},
      {"TA_FJN,monyy,\nTA_INC,,7.8\nTA_FDT,1,\n", "MONYY", true, 7, 7, 1},
      {"TA_INC,,0\nTA_FJL,,41\n", "DATE", false, 7, 3, 0},
      {"TA_INC,,1000\nTA_FJL,,0.5\n", "DATE", false, 7, 3, 0},
      {"TA_INC,,999.5\nTA_FJL,,1e12\n", "DATE", false, 7, 999, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    put_file("attr.csv", std::string(kHeader) + c.rows);
    with_window([&c](ProjectWindow*, TaskList*, TimeAxisView* axis) {
      axis->major_format_handle = -77;  // a mark: a lookup replaces it
      EXPECT_EQ(view_class(axis)->load_settings(axis), 0);
      EXPECT_EQ(std::string(axis->major_format, static_cast<size_t>(axis->major_format_length)), c.major);
      EXPECT_EQ(axis->major_format_handle != -77, c.looked_up);
      EXPECT_EQ(axis->major_width, c.width);
      EXPECT_EQ(axis->increment, c.increment);
      EXPECT_EQ(axis->days_from_seconds, c.days_from_seconds);
    });
  }
}

}  // namespace
}  // namespace zq

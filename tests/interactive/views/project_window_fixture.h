// Shared pieces of the project window tests: a headless window system run from a script, a
// registry with the object system, the view and window bases, the project window and the time
// axis, a document holding only what the window and the axis read, and an opened project
// window whose four panes carry a view each (the time axis on its own pane, the table and the
// heading when the project has tasks, the Gantt chart when asked for, plain views otherwise).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/missing_value.h"
#include "calendar/interval_code.h"
#include "calendar/time_kinds.h"
#include "input/activity_record.h"
#include "input/project_context.h"
#include "interactive/core/column_record.h"
#include "interactive/core/main_context.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/view_base.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/project_window.h"
#include "interactive/views/table_heading_view.h"
#include "interactive/views/table_view.h"
#include "interactive/views/time_axis_view.h"
#include "tests/host/windows/window_test_support.h"

namespace zq::test {

// 01MAR2027, a Monday, as a date value (day 0 is Friday 01JAN1960).
inline constexpr double kFirstOfMarch2027 = 24531.0;

// The pages of a PDF file the printer wrote: its page objects, the page tree left out.
inline int pdf_page_count(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  int pages = 0;
  for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
    if (text.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

// The document operations a table edit reaches, in call order.
inline std::vector<std::string> document_calls;

struct RecordingEdits {
  static int32_t apply_activity_edit(ProjectDocument*, int32_t row) {
    document_calls.push_back("apply_activity_edit " + std::to_string(row));
    return 0;
  }
  static int32_t apply_alignment(ProjectDocument*, int32_t row) {
    document_calls.push_back("apply_alignment " + std::to_string(row));
    return 0;
  }
  static int32_t insert_activity(ProjectDocument*, int32_t row, int32_t mode) {
    document_calls.push_back("insert_activity " + std::to_string(row) + " " + std::to_string(mode));
    return 0;
  }
  static int32_t delete_activity(ProjectDocument*, int32_t row) {
    document_calls.push_back("delete_activity " + std::to_string(row));
    return 0;
  }
  static int32_t delete_supertask(ProjectDocument*, int32_t row) {
    document_calls.push_back("delete_supertask " + std::to_string(row));
    return 0;
  }
  static int32_t reschedule(ProjectDocument*) {
    document_calls.push_back("reschedule");
    return 0;
  }
};

// A text drawn on a surface.
struct DrawnText {
  QorSurface* surface;
  int32_t x;
  int32_t y;
  std::string text;
};

class ProjectWindowFixture : public qor::windows::WindowServices {
 protected:
  void SetUp() override {
    WindowServices::SetUp();
    host_.root().main_pool = host_pool_create(0, 1024, 2);
    context_ = std::make_unique<zep::ProjectContext>();
    context_->time_unit_kind = zep::TIME_UNIT_DAYS;
    context_->finish_offset = 1.0;              // a run with an interval: finishes shown inclusive
    context_->tolerance = zep::TIME_TOLERANCE;  // tells finishes part way through a day
  }
  void TearDown() override {
    WindowServices::TearDown();
    host_pool_destroy(host_.root().main_pool);
  }

  // The project the window shows: date format, range in days from 01MAR2027 and INTERVAL=.
  void project(const char* format, double first_day, double last_day, int32_t interval_option) {
    format_ = format;
    first_day_ = first_day;
    last_day_ = last_day;
    interval_option_ = interval_option;
  }

  // The project holds n tasks of 5 days each, chained 1 -> 2 -> ... -> n, shown in a task list
  // with the table and heading views on their panes.
  void with_tasks(int32_t n) { task_count_ = n; }

  // The chart pane carries a Gantt chart over the tasks instead of a plain view.
  void with_gantt_chart() { gantt_chart_ = true; }

  // The project is in progress mode and has a baseline: the table shows those columns too.
  void with_progress_and_baseline() { progress_and_baseline_ = true; }

  // A resource-constrained schedule is computed: the table shows its dates too.
  void with_resource_schedule() { resource_schedule_ = true; }

  // Registers the classes and makes the document and the window (not yet opened).
  void make_window() {
    registry_.context = &main_;
    ASSERT_EQ(register_root_object(&registry_), 0);
    ASSERT_EQ(register_child_list(&registry_), 0);
    ASSERT_EQ(register_view_base(&registry_), 0);
    ASSERT_EQ(register_window_base(&registry_), 0);
    ASSERT_EQ(register_project_window(&registry_), 0);
    ASSERT_EQ(register_time_axis_view(&registry_), 0);
    ASSERT_EQ(register_table_view(&registry_), 0);
    ASSERT_EQ(register_heading_view(&registry_), 0);
    ASSERT_EQ(register_task_list(&registry_), 0);
    if (gantt_chart_) {
      ASSERT_EQ(register_gantt_chart(&registry_), 0);
    }
    document_class_.registry = &registry_;
    document_class_.apply_activity_edit = RecordingEdits::apply_activity_edit;
    document_class_.reschedule = RecordingEdits::reschedule;
    document_class_.apply_alignment = RecordingEdits::apply_alignment;
    document_class_.insert_activity = RecordingEdits::insert_activity;
    document_class_.delete_activity = RecordingEdits::delete_activity;
    document_class_.delete_supertask = RecordingEdits::delete_supertask;
    document_class_.context = &main_;
    document = allocate_record<ProjectDocument>();
    document->class_record = &document_class_;
    document->context = context_.get();
    std::memset(document->date_format_name, ' ', sizeof document->date_format_name);
    std::memcpy(document->date_format_name, format_.data(), format_.size());
    document->date_format_length = static_cast<int32_t>(format_.size());
    const double day = context_->time_unit_kind == zep::TIME_UNIT_SECONDS ? 86400.0 : 1.0;
    document->range_start = (kFirstOfMarch2027 + first_day_) * day;
    document->range_end = (kFirstOfMarch2027 + last_day_) * day;
    document->interval_option_code = interval_option_;
    document->progress = document->baseline_shown = progress_and_baseline_ ? 1 : 0;
    document->resource_schedule = resource_schedule_ ? 1 : 0;
    ASSERT_EQ(clone_object(prototype_of<ProjectWindow>(&registry_, RegistryWord::project_window), &window), 0);
    window->document = document;
    if (task_count_ > 0) make_tasks();
  }

  // Starts the script, opens the window and attaches the four pane views.
  void open(const std::vector<std::string>& script) {
    start(script);
    make_window();
    ASSERT_EQ(window_class(window)->open(window), 0);
    chart = gantt_chart_ && tasks != nullptr
                ? view_of<GanttView>(RegistryWord::gantt_view, window->chart_surface, window->chart_pane)
                : plain_view(window->chart_surface, window->chart_pane);
    if (gantt_chart_ && tasks != nullptr) document->gantt_view = chart;
    if (tasks != nullptr) {
      tasks->window = window;
      table = view_of<TableView>(RegistryWord::table_view, window->table_surface, window->table_pane);
    } else {
      table = plain_view(window->table_surface, window->table_pane);
    }
    ASSERT_EQ(clone_object(prototype_of<TimeAxisView>(&registry_, RegistryWord::time_axis_view), &axis), 0);
    attach(axis, window->axis_surface, window->axis_pane);
    heading = tasks != nullptr
                  ? view_of<TableHeadingView>(RegistryWord::heading_view, window->heading_surface, window->heading_pane)
                  : plain_view(window->heading_surface, window->heading_pane);
    view_class(window->root_view)->layout(window->root_view);
    if (tasks != nullptr) class_of<TaskListClass>(tasks)->layout(tasks);
    window_class(window)->redraw(window);
  }

  // Records the texts drawn from now on instead of drawing them.
  void record_texts() {
    texts.clear();
    host_.hooks.host_gfx_text = [this](QorSurface* s, int32_t x, int32_t y, const char* text, int32_t length) {
      texts.push_back({s, x, y, std::string(text, static_cast<size_t>(length))});
      return 0;
    };
  }

  // The texts recorded on `surface` at baseline `y`, left to right as drawn.
  std::vector<std::string> texts_at(QorSurface* surface, int32_t y) const {
    std::vector<std::string> out;
    for (const DrawnText& t : texts)
      if (t.surface == surface && t.y == y) out.push_back(t.text);
    return out;
  }

  ProjectWindowClass* ops() { return project_window_class(window); }

  // Runs the window's event routine as the event loop does until it ends the window (at most
  // `limit` passes); gives the number of passes, -1 when the window did not end.
  int run(int limit = 20) {
    for (int pass = 1; pass <= limit; ++pass) {
      int32_t status = 0, aux = 0;
      window_class(window)->run_events(window, &status, &aux);
      if (status == 1) return pass;
    }
    return -1;
  }

  zep::ActivityRecord& act(int32_t i) { return activities_[static_cast<size_t>(i)]; }
  ColumnRecord& column(int32_t number) { return tasks->columns[number]; }
  TableView* table_view() { return static_cast<TableView*>(table); }

  ClassRegistry registry_{};
  MainContext main_{};
  ProjectDocumentClass document_class_{};
  std::unique_ptr<zep::ProjectContext> context_;
  ProjectDocument* document = nullptr;
  ProjectWindow* window = nullptr;
  ViewBase* chart = nullptr;
  ViewBase* table = nullptr;
  TimeAxisView* axis = nullptr;
  ViewBase* heading = nullptr;
  TaskList* tasks = nullptr;
  std::vector<DrawnText> texts;

 private:
  void make_tasks() {
    document_calls.clear();
    activities_.assign(static_cast<size_t>(task_count_ + 1), zep::ActivityRecord{});
    for (int32_t i = 1; i <= task_count_; ++i) {
      zep::ActivityRecord& a = act(i);
      a.early_start = a.late_start = kFirstOfMarch2027 + 5.0 * (i - 1);
      a.early_finish = a.late_finish = a.early_start + 5;
      a.duration = a.duration_given = 5;
      a.progress_block = {zep::MISSING_VALUE, zep::MISSING_VALUE, zep::MISSING_VALUE, zep::MISSING_VALUE,
                          zep::MISSING_VALUE};
      a.baseline_block = {zep::MISSING_VALUE, zep::MISSING_VALUE};
      a.align_block.align_date = zep::MISSING_VALUE;
    }
    document->activity_count = task_count_;
    document->activities = activities_.data();
    document->activity_record_size = sizeof(zep::ActivityRecord);
    document->link_record_size = sizeof(zep::PrecedenceLink);
    document->saved_activity = &saved_;
    links_.assign(1, zep::PrecedenceLink{});
    document->links = links_.data();
    ASSERT_EQ(clone_object(prototype_of<TaskList>(&registry_, RegistryWord::task_list), &tasks), 0);
    ASSERT_EQ(class_of<TaskListClass>(tasks)->init(tasks, document), 0);
    window->task_list = tasks;
  }

  template <class View>
  View* view_of(RegistryWord word, QorSurface* surface, QorPaneRecord* pane) {
    View* view = nullptr;
    EXPECT_EQ(clone_object(prototype_of<View>(&registry_, word), &view), 0);
    attach(view, surface, pane);
    return view;
  }

  ViewBase* plain_view(QorSurface* surface, QorPaneRecord* pane) {
    ViewBase* view = nullptr;
    EXPECT_EQ(clone_object(prototype_of<ViewBase>(&registry_, RegistryWord::view_base), &view), 0);
    attach(view, surface, pane);
    return view;
  }
  void attach(ViewBase* view, QorSurface* surface, QorPaneRecord* pane) {
    view->document = document;
    view->frame = window->frame;
    view_class(view)->attach(view, window, surface, pane);
    class_of<ChildListClass>(window->root_view)->append_child(window->root_view, view);
  }

  std::string format_ = "DATE";
  double first_day_ = 0;
  double last_day_ = 30;
  int32_t interval_option_ = zep::INTERVAL_DAY;
  int32_t task_count_ = 0;
  bool gantt_chart_ = false;
  bool progress_and_baseline_ = false;
  bool resource_schedule_ = false;
  std::vector<zep::ActivityRecord> activities_;
  std::vector<zep::PrecedenceLink> links_;
  zep::ActivityRecord saved_{};
};

}  // namespace zq::test

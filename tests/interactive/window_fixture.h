// Shared pieces of the view and window tests: a class registry with the view and window bases
// over the fake host, a recording document and task list whose operations write to one call
// log, and a recording view class whose operations log and then do what the base does.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "interactive/core/main_context.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"

namespace zq::test {

// Every recorded operation, in call order: "document:reschedule", "tasks:sort 7011",
// "view 2:add_row 5", ...
inline std::vector<std::string> call_log;
// Results that recorded operations give, by the same names (0 when absent).
inline std::map<std::string, int32_t> results;

// Logs the call, then returns the result a test stored under the same string (for example "view
// 2:press"). A call with no stored result gives 0.
inline int32_t record(const std::string& call) {
  call_log.push_back(call);
  auto it = results.find(call);
  return it == results.end() ? 0 : it->second;
}

// Recording views keep their id in x, so log names such as "view 3:layout" tell the panes apart;
// the root, made with id 0, logs as "view 0".
inline std::string name_of(const ViewBase* view) { return "view " + std::to_string(view->x); }

// ---- the recording view class ----

struct RecordingView {
  // Paint, draw, update, layout and set_font log the call and then run the base operation, so a
  // test sees the order of calls while the views still behave like base views.
  static int32_t paint(ViewBase* v, QorSurface* s, int32_t x, int32_t y) {
    record(name_of(v) + ":paint");
    return view_paint(v, s, x, y);
  }
  static int32_t draw(ViewBase* v, QorSurface* s, int32_t x, int32_t y) {
    record(name_of(v) + ":draw");
    return view_draw(v, s, x, y);
  }
  static int32_t update(ViewBase* v) {
    record(name_of(v) + ":update");
    return view_update(v);
  }
  static int32_t layout(ViewBase* v) {
    record(name_of(v) + ":layout");
    return view_layout(v);
  }
  // A nonzero stored result for "view N:hover" makes hover return 1 without running view_hover.
  // With no such result, the base hover decides.
  static int32_t hover(ViewBase* v) { return record(name_of(v) + ":hover") != 0 ? 1 : view_hover(v); }
  // Press, like the command, row, link, scale, edit, print and settings operations below, only
  // logs and returns the stored result; nothing of the base runs.
  static int32_t press(ViewBase* v) { return record(name_of(v) + ":press"); }
  // Help always reports 1, whatever result is stored for it.
  static int32_t help(ViewBase* v) {
    record(name_of(v) + ":help");
    return 1;
  }
  static int32_t set_font(ViewBase* v, QorFont* f) {
    record(name_of(v) + ":set_font");
    return view_set_font(v, f);
  }
  static int32_t handle_command(ViewBase* v, int32_t c) { return record(name_of(v) + ":command " + std::to_string(c)); }
  static int32_t add_row(ViewBase* v, int32_t r) { return record(name_of(v) + ":add_row " + std::to_string(r)); }
  static int32_t remove_row(ViewBase* v, int32_t r) { return record(name_of(v) + ":remove_row " + std::to_string(r)); }
  static int32_t add_link(ViewBase* v, int32_t l) { return record(name_of(v) + ":add_link " + std::to_string(l)); }
  static int32_t remove_link(ViewBase* v, int32_t l) {
    return record(name_of(v) + ":remove_link " + std::to_string(l));
  }
  static int32_t show_actual(ViewBase* v) { return record(name_of(v) + ":show_actual_bars"); }
  static int32_t set_scale(ViewBase* v, int32_t z) { return record(name_of(v) + ":set_scale " + std::to_string(z)); }
  static int32_t commit_edit(ViewBase* v) { return record(name_of(v) + ":commit_edit"); }
  // Printing draws nothing on the surface; the log entry is all that happens.
  static int32_t print(ViewBase* v, QorSurface*) { return record(name_of(v) + ":print"); }
  static int32_t save_settings(ViewBase* v) { return record(name_of(v) + ":save_settings"); }
  static int32_t load_settings(ViewBase* v) { return record(name_of(v) + ":load_settings"); }
};

// ---- the recording document and task list ----

struct RecordingDocument {
  static int32_t reschedule(ProjectDocument*) { return record("document:reschedule"); }
  static int32_t write_output(ProjectDocument*) { return record("document:write_output"); }
  static int32_t write_resource_output(ProjectDocument*) { return record("document:write_resource_output"); }
  static int32_t finish(ProjectDocument*) { return record("document:finish"); }
  static int32_t insert_activity(ProjectDocument*, int32_t row, int32_t mode) {
    return record("document:insert_activity " + std::to_string(row) + " " + std::to_string(mode));
  }
  static int32_t enter_progress(ProjectDocument*) { return record("document:enter_progress_mode"); }
  static int32_t leave_progress(ProjectDocument*) { return record("document:leave_progress_mode"); }
  static int32_t baseline_on(ProjectDocument*) { return record("document:baseline_on"); }
  static int32_t baseline_off(ProjectDocument*) { return record("document:baseline_off"); }
  static int32_t set_baseline(ProjectDocument*, int32_t replace, int32_t command) {
    return record("document:set_baseline " + std::to_string(replace) + " " + std::to_string(command));
  }
};

struct RecordingTasks {
  static int32_t insert_row(TaskList*, int32_t after, int32_t row) {
    return record("tasks:insert_row " + std::to_string(after) + " " + std::to_string(row));
  }
  static int32_t show_progress(TaskList*) { return record("tasks:show_progress_columns"); }
  static int32_t remove_row(TaskList*, int32_t row) { return record("tasks:remove_row " + std::to_string(row)); }
  static int32_t remove_link(TaskList*, int32_t l) { return record("tasks:remove_link " + std::to_string(l)); }
  static int32_t add_link(TaskList*, int32_t l) { return record("tasks:add_link " + std::to_string(l)); }
  // This is the one task operation that changes state: it clears the dirty flag before logging, so
  // a test can see that a layout ran.
  static int32_t layout(TaskList* t) {
    t->dirty = 0;
    return record("tasks:layout");
  }
  static int32_t sort(TaskList*, int32_t c) { return record("tasks:sort " + std::to_string(c)); }
  static int32_t renumber(TaskList*) { return record("tasks:renumber"); }
  static int32_t set_columns(TaskList*, int32_t c) { return record("tasks:set_columns " + std::to_string(c)); }
  static int32_t write_project_data(TaskList*) { return record("tasks:write_project_data"); }
  static int32_t filter_command(TaskList*, int32_t c) { return record("tasks:filter_command " + std::to_string(c)); }
  static int32_t apply_filter(TaskList*) { return record("tasks:apply_filter"); }
};

// A registry with the object system, the view and the window bases, a window cloned from its
// prototype with a recording document and task list, and a root view with `n` recording pane
// views (x = 1..n) attached to panes of their own.
class WindowFixture {
 public:
  // The registration order matters. The view and window bases must be registered before
  // make_view_class copies the view prototype and before the window is cloned. The context is set
  // on the registry before any registration. A failed ASSERT returns from build early and leaves
  // the fixture half built.
  void build(int n_views) {
    call_log.clear();
    results.clear();
    registry_.context = &main_;
    ASSERT_EQ(register_root_object(&registry_), 0);
    ASSERT_EQ(register_child_list(&registry_), 0);
    ASSERT_EQ(register_view_base(&registry_), 0);
    ASSERT_EQ(register_window_base(&registry_), 0);
    make_view_class();
    make_document();
    make_task_list();
    ASSERT_EQ(clone_object(prototype_of<WindowBase>(&registry_, RegistryWord::window_base), &window), 0);
    window->document = document;
    window->task_list = tasks;
    window->frame = &frame_;
    // The root uses the same recording class with id 0. It is not put in views, which holds only
    // the n pane views.
    root = make_view(0);
    window_class(window)->set_view_root(window, root);
    // panes_ is sized once, before any attach, because each view is handed the address of its own
    // pane. Growing the vector later would move those records away from the views.
    panes_.resize(static_cast<size_t>(n_views));
    for (int i = 1; i <= n_views; ++i) {
      ViewBase* view = make_view(i);
      view_class(view)->attach(view, window, nullptr, &panes_[static_cast<size_t>(i - 1)]);
      class_of<ChildListClass>(root)->append_child(root, view);
      views.push_back(view);
    }
    // Calls logged while attaching and appending the views are cleared, so a test's log starts
    // with its own operations.
    call_log.clear();
  }

  // A recording view with id `id` (its x), not yet in a tree.
  ViewBase* make_view(int id) {
    // EXPECT rather than ASSERT is used here, because gtest's ASSERT can only return from a
    // function returning void.
    ViewBase* view = nullptr;
    EXPECT_EQ(clone_object(prototype_of<ViewBase>(&registry_, RegistryWord::view_base), &view), 0);
    // The clone's class record is swapped for the fixture's recording class. Every view made here
    // therefore shares view_class_, and a change to it reaches them all.
    view->class_record = &view_class_;
    view->x = id;
    return view;
  }

  ClassRegistry registry_{};
  // One context is given to the registry, the document class and the task class alike.
  MainContext main_{};
  ViewClass view_class_{};
  ProjectDocumentClass document_class_{};
  TaskListClass task_class_{};
  ProjectDocument* document = nullptr;
  TaskList* tasks = nullptr;
  WindowBase* window = nullptr;
  ViewBase* root = nullptr;
  std::vector<ViewBase*> views;
  // The frame and the panes belong to the fixture; the window and the views only point at them.
  QorFrameRecord frame_{};
  std::vector<QorPaneRecord> panes_;

 private:
  void make_view_class() {
    // The base class record is copied first, so every operation not replaced below keeps the base
    // behaviour.
    view_class_ = *view_class(prototype_of<ViewBase>(&registry_, RegistryWord::view_base));
    view_class_.paint = RecordingView::paint;
    view_class_.draw = RecordingView::draw;
    view_class_.update = RecordingView::update;
    view_class_.layout = RecordingView::layout;
    view_class_.hover = RecordingView::hover;
    view_class_.press = RecordingView::press;
    view_class_.help = RecordingView::help;
    view_class_.set_font = RecordingView::set_font;
    view_class_.handle_command = RecordingView::handle_command;
    view_class_.add_row = RecordingView::add_row;
    view_class_.remove_row = RecordingView::remove_row;
    view_class_.add_link = RecordingView::add_link;
    view_class_.remove_link = RecordingView::remove_link;
    view_class_.show_actual_bars = RecordingView::show_actual;
    view_class_.set_scale = RecordingView::set_scale;
    view_class_.commit_edit = RecordingView::commit_edit;
    view_class_.print = RecordingView::print;
    view_class_.save_settings = RecordingView::save_settings;
    view_class_.load_settings = RecordingView::load_settings;
    // Exactly eight bytes are copied into kind, blank-padded and with no terminator.
    std::memcpy(view_class_.kind, "GVIEW   ", 8);
  }

  void make_document() {
    // The document is a bare allocated record rather than a clone. Its class record holds only the
    // registry, the context and the recording operations set here.
    document = allocate_record<ProjectDocument>();
    document->class_record = &document_class_;
    document_class_.registry = &registry_;
    document_class_.context = &main_;
    document_class_.reschedule = RecordingDocument::reschedule;
    document_class_.write_output = RecordingDocument::write_output;
    document_class_.write_resource_output = RecordingDocument::write_resource_output;
    document_class_.finish = RecordingDocument::finish;
    document_class_.insert_activity = RecordingDocument::insert_activity;
    document_class_.enter_progress_mode = RecordingDocument::enter_progress;
    document_class_.leave_progress_mode = RecordingDocument::leave_progress;
    document_class_.baseline_on = RecordingDocument::baseline_on;
    document_class_.baseline_off = RecordingDocument::baseline_off;
    document_class_.set_baseline = RecordingDocument::set_baseline;
  }

  void make_task_list() {
    // The task list is built the same way: a bare record whose class has only the registry, the
    // context and the recording operations.
    tasks = allocate_record<TaskList>();
    tasks->class_record = &task_class_;
    task_class_.registry = &registry_;
    task_class_.context = &main_;
    task_class_.insert_row = RecordingTasks::insert_row;
    task_class_.show_progress_columns = RecordingTasks::show_progress;
    task_class_.remove_row = RecordingTasks::remove_row;
    task_class_.remove_link = RecordingTasks::remove_link;
    task_class_.add_link = RecordingTasks::add_link;
    task_class_.layout = RecordingTasks::layout;
    task_class_.sort = RecordingTasks::sort;
    task_class_.renumber = RecordingTasks::renumber;
    task_class_.set_columns = RecordingTasks::set_columns;
    task_class_.write_project_data = RecordingTasks::write_project_data;
    task_class_.filter_command = RecordingTasks::filter_command;
    task_class_.apply_filter = RecordingTasks::apply_filter;
  }
};

}  // namespace zq::test

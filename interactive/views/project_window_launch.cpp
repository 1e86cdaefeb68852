// Implements the opening of the project window with its views (see project_window_launch.h).
#include "interactive/views/project_window_launch.h"

#include "interactive/core/main_context.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/view_base.h"
#include "interactive/views/project_window.h"

namespace zq {
namespace {

// Creates the view of registry word `word` as the root's last child on (surface, pane); null
// when the class is not registered or memory is short.
ViewBase* add_view(ProjectWindow* window, RegistryWord word, QorSurface* surface, QorPaneRecord* pane) {
  auto* prototype = prototype_of<ViewBase>(window->class_record->registry, word);
  if (prototype == nullptr) return nullptr;
  ViewBase* root = window->root_view;
  ChildList* child = nullptr;
  if (class_of<ChildListClass>(root)->create_child(root, prototype, &child) != 0 || child == nullptr) return nullptr;
  auto* view = static_cast<ViewBase*>(child);
  view_class(view)->attach(view, window, surface, pane);
  return view;
}

}  // namespace

int32_t project_window_launch(MainContext* main, ProjectDocument* document, TaskList* tasks) {
  document_ops(document)->compute_time_range(document);
  ProjectWindow* window = nullptr;
  auto* prototype = prototype_of<ProjectWindow>(main->registry, RegistryWord::project_window);
  if (prototype == nullptr || clone_object(prototype, &window) != 0) return 1;
  document->window = window;
  window->document = document;
  window_class(window)->set_title(window, document->title, kDocumentTitleLength);
  if (window_class(window)->open(window) != 0) return 1;
  window->task_list = tasks;
  if (tasks != nullptr) {
    tasks->window = window;
    tasklist_set_up_decimals(tasks);  // the progress values the first schedule worked out
  }
  prototype->task_list = tasks;
  document->gantt_view = add_view(window, RegistryWord::gantt_view, window->chart_surface, window->chart_pane);
  add_view(window, RegistryWord::table_view, window->table_surface, window->table_pane);
  add_view(window, RegistryWord::time_axis_view, window->axis_surface, window->axis_pane);
  add_view(window, RegistryWord::heading_view, window->heading_surface, window->heading_pane);
  view_class(window->root_view)->layout(window->root_view);
  if (document->settings_open != 0) {
    if (tasks != nullptr && tasks->dirty != 0) class_of<TaskListClass>(tasks)->layout(tasks);
    window_class(window)->load_settings(window);
  }
  if (document->segments_present != 0) window_class(window)->show_segment_bars(window);
  window_class(window)->redraw(window);
  return 0;
}

}  // namespace zq

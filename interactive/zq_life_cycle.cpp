// Implements the interactive procedure's life cycle (see zq_life_cycle.h).
//
// Classes are registered in a fixed order, every base before the classes derived from it; a
// registration that finds no memory ends the run with 1016, since every later step needs
// every prototype.
#include "interactive/zq_life_cycle.h"

#include <bit>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/zep_exit.h"
#include "engine/critical_path_pass.h"
#include "input/project_context.h"
#include "interactive/core/main_context.h"
#include "interactive/core/object_system.h"
#include "interactive/core/project_document.h"
#include "interactive/core/task_list.h"
#include "interactive/core/task_list_parts.h"
#include "interactive/core/view_base.h"
#include "interactive/core/window_base.h"
#include "interactive/core/zq_exit.h"
#include "interactive/views/gantt_bars.h"
#include "interactive/views/gantt_chart_view.h"
#include "interactive/views/gantt_rows.h"
#include "interactive/views/link_arcs.h"
#include "interactive/views/project_window.h"
#include "interactive/views/project_window_launch.h"
#include "interactive/views/table_heading_view.h"
#include "interactive/views/table_view.h"
#include "interactive/views/task_information_window.h"
#include "interactive/views/time_axis_view.h"
#include "output/schedule_date_range.h"
#include "zep/procedure_start.h"

namespace zq {
namespace {

// 0.500000000000111: the margin printing keeps between printer text heights.
constexpr uint64_t kPrintFontMarginBits = 0x3FE00000000003E8ull;

constexpr int32_t kCatalogueNotices = 443;
constexpr int32_t kNoDisplayNotice = 56;

using Registration = int32_t (*)(ClassRegistry*);

// The registrations in their fixed order, every base before the classes derived from it:
// root object, child list, view base, the pane views (Gantt view, Gantt row, arc view, table
// view, time axis, table heading), window base, project window, Task Information dialog,
// project document, task list, and the Gantt bar with its five kinds. A registration copies only its base's class
// record, so the Gantt row may come before the bars that its layout clones later.
constexpr Registration kRegistrations[] = {
    register_root_object,   register_child_list,   register_view_base,      register_gantt_view,
    register_gantt_row,     register_arc_view,     register_table_view,     register_time_axis_view,
    register_heading_view,  register_window_base,  register_project_window, register_task_info_dialog,
    register_project_class, register_task_list,    register_gantt_bar,      register_early_bar,
    register_actual_bar,    register_resource_bar, register_baseline_bar,   register_segment_bar,
};

void* main_allocate(int64_t size) { return host_pool_allocate(qor_module_root->main_pool, size, QOR_ALLOC_CONTEXT); }

void engine_exit(zep::ProjectContext* context, int32_t code) { zq_exit(context, code); }

// Whether windows can be shown: a windowing environment with a display present and open.
// On success the display's size goes into the main context.
bool display_available(MainContext* main) {
  QorTask* task = qor_module_root->current_task;
  if (host_window_environment(zep::owning_task_handle(), 1, task) != 0) return false;
  const QorWindowSession* session = host_window_session();
  if (session == nullptr || session->display_present == 0 || session->display_open == 0) return false;
  main->display_metric_a = static_cast<uint32_t>(session->display_rows);
  main->display_metric_b = static_cast<uint32_t>(session->display_columns);
  main->printing = 0;
  main->scale_x = 1.0;
  main->scale_y = 1.0;
  main->print_font_margin = std::bit_cast<double>(kPrintFontMarginBits);
  main->print_font_minimum = session->printer_text_minimum;
  return true;
}

void display_decide(MainContext* main, ProjectDocument* document) {
  if (document->no_window) return;
  if (display_available(main)) return;
  zep::message_issue(kCatalogueNotices, kNoDisplayNotice);
  document->no_window = 1;
}

// The output path: the data set's definition, its rows in display order, the resource output,
// then the finish, which ends the procedure. The first step that fails ends the path. The rows
// are ordered and numbered as an opened window orders them, and a scheduled project is settled
// as a window settles it before showing it (summary tasks take their spans as durations), so
// that a project saved without a window is the project saved from the window.
void output_path(ProjectDocument* document, TaskList* tasks, bool scheduled) {
  ProjectDocumentClass* ops = document_ops(document);
  if (scheduled) ops->compute_time_range(document);
  tasklist_summary_first(tasks);
  if (ops->write_output(document) != 0) return;
  // a row that could not be written (the host logged why) ends the run as an output error
  if (class_of<TaskListClass>(tasks)->write_project_data(tasks) != 0) zq_exit(document->context, zep::EXIT_IO);
  if (ops->write_resource_output(document) != 0) return;
  ops->finish(document);
}

// The task list of the document: its rows in input order, its columns and filter defaults.
TaskList* task_list_create(ProjectDocument* document) {
  TaskList* tasks = nullptr;
  auto* prototype = prototype_of<TaskList>(document->class_record->registry, RegistryWord::task_list);
  if (clone_object(prototype, &tasks) != 0 || class_of<TaskListClass>(tasks)->init(tasks, document) != 0) {
    host_memory_report_failure(0);
    zq_exit(document->context, zep::EXIT_NO_MEMORY);
  }
  tasks->document = document;
  return tasks;
}

// A first schedule that meets a precedence cycle names it and ends the run (1008, reason
// CYCLE), as the batch procedure does: writing the output of an unschedulable network and
// ending with success would hide the failure. Any other failure leaves the window closed.
void schedule_failed(ProjectDocument* document) {
  if (document->context->run_state == zep::RUN_CYCLE) zep::schedule_end_on_cycle(document->context);
  document->no_window = 1;
}

// A first schedule with a date the output cannot store as a date (a duration of millions of
// days in the data, say) ends the run with the batch procedure's error naming the activity and
// the date (1008): with or without a window, its save could only write the date as a raw number.
void first_schedule_dates_check(ProjectDocument* document) {
  zep::schedule_dates_check(document->context, false);
  if (document->context->resource_scheduling) zep::schedule_dates_check(document->context, true);
}

}  // namespace

void zq_entry() {
  zep::procedure_start();
  MainContext* main = nullptr;
  zq_create_context(&main);
  zq_run(main);
  zq_event_loop(main);
  zq_end_hook(main);
  host_pool_free(qor_module_root->main_pool, main, 0, 4);
  host_procedure_end(0, 0);
}

void zq_fatal_exit(MainContext* main, int32_t code) {
  host_pool_free(qor_module_root->main_pool, main, 0, 4);
  zq_end_without_context(code);
}

void zq_create_context(MainContext** main) {
  zep::zep_embedded_exit = &engine_exit;
  *main = static_cast<MainContext*>(main_allocate(sizeof(MainContext)));
  if (*main == nullptr) {
    host_memory_report_failure(static_cast<int64_t>(sizeof(MainContext)));
    zq_end_without_context(zep::EXIT_NO_MEMORY);
  }
  MainContext* m = *main;
  m->work_pool_increment = static_cast<uint32_t>(kWorkPoolIncrement);
  m->work_pool_initial = static_cast<uint32_t>(kWorkPoolInitial);
  m->work_pool = host_pool_create(kWorkPoolInitial, kWorkPoolIncrement, 2);
  if (m->work_pool == nullptr) {
    host_memory_report_failure(0);
    zq_fatal_exit(m, zep::EXIT_NO_MEMORY);
  }
  m->registry = static_cast<ClassRegistry*>(main_allocate(sizeof(ClassRegistry)));
  if (m->registry == nullptr) {
    host_memory_report_failure(static_cast<int64_t>(sizeof(ClassRegistry)));
    zq_fatal_exit(m, zep::EXIT_NO_MEMORY);
  }
  m->registry->context = m;
  for (Registration registration : kRegistrations) {
    if (registration(m->registry) != 0) {
      host_memory_report_failure(0);
      zq_fatal_exit(m, zep::EXIT_NO_MEMORY);
    }
  }
}

void zq_run(MainContext* main) {
  ProjectDocument* document = nullptr;
  if (clone_object(prototype_of<ProjectDocument>(main->registry, RegistryWord::project_document), &document) != 0) {
    host_memory_report_failure(static_cast<int64_t>(sizeof(ProjectDocument)));
    zq_fatal_exit(main, zep::EXIT_NO_MEMORY);
  }
  main->document = document;
  main->active_document = document;
  ProjectDocumentClass* ops = document_ops(document);
  ops->load(document);
  display_decide(main, document);
  const bool scheduled = ops->schedule(document) == 0;
  if (!scheduled)
    schedule_failed(document);
  else
    first_schedule_dates_check(document);
  TaskList* tasks = task_list_create(document);
  ops->prepare_baseline(document);
  if (!document->no_window && project_window_open(main, document, tasks)) return;
  output_path(document, tasks, scheduled);
}

// Runs the events of the active document's window until it reports status 1, closes it and
// goes on with the window the close names, until none is left. Closing the project window
// runs the document's finish, which normally ends the procedure inside the close.
void zq_event_loop(MainContext* main) {
  ProjectDocument* document = main->active_document;
  if (document == nullptr || document->no_window != 0) return;
  for (WindowBase* window = document->window; window != nullptr;) {
    int32_t status = 0;
    int32_t aux = 0;
    while (status != 1) window_class(window)->run_events(window, &status, &aux);
    WindowBase* next = nullptr;
    window_class(window)->close(window, &next);
    window = next;
  }
}

void zq_end_hook(MainContext*) {}

bool project_window_open(MainContext* main, ProjectDocument* document, TaskList* tasks) {
  if (project_window_launch(main, document, tasks) != 0) zq_exit(document->context, zep::EXIT_UNKNOWN);
  return true;
}

}  // namespace zq

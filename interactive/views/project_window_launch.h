// Opening the project window of a document with its four pane views: the window path of an
// interactive run after the first schedule. The life cycle calls it once; it gives 1 when the
// window cannot be opened, which ends the run with 1012.
//
// Invariants: the root view's children are, in this order, the Gantt chart, the table, the
// time axis and the heading (a class not registered in this build is left out); settings rows
// are read only when a project attribute data set is open.
#pragma once

#include <cstdint>

namespace zq {

struct MainContext;
struct ProjectDocument;
struct TaskList;

// Computes the document's time range, makes and opens its project window, hands it the task
// list `tasks`, creates and attaches the four views, lays them out, restores the settings rows
// and draws. 0, or 1 when the window could not be made or opened.
// REQUIRES: the view, window and pane view classes are registered; the document is scheduled.
int32_t project_window_launch(MainContext* main, ProjectDocument* document, TaskList* tasks);

}  // namespace zq

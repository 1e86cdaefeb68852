// The interactive procedure's life cycle: its entry, the main context and the class
// registrations, the run (load, display test, first schedule, then the output path or the
// window path) and the event loop.
//
// States of a run: CONTEXT [zq_create_context] -> LOADED [zq_run: document load]
//   -> DISPLAY DECIDED -> SCHEDULED -> OUTPUT WRITTEN [no window; ends in document_finish]
//                                   -> WINDOW OPEN [zq_run] -> CLOSED [zq_event_loop].
// The normal end is inside the document's finish, which ends the procedure; the tail of
// zq_entry runs only when that does not happen.
//
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

namespace zq {

struct MainContext;
struct ProjectDocument;
struct TaskList;

// The procedure entry of the module: runs one PROC ZQ step; it ends inside the host's
// procedure end and never returns.
[[noreturn]] void zq_entry();

// Frees the main context and ends the procedure with `code`, publishing its completion status.
// Never returns.
[[noreturn]] void zq_fatal_exit(MainContext* main, int32_t code);

// Makes the main context, its work pool and the class registry, and registers the classes in
// their fixed order; from here on an engine phase that fails ends through zq_exit. Ends the
// procedure with 1016 when memory cannot be had.
void zq_create_context(MainContext** main);

// Creates and loads the document, decides the display, schedules, builds the task list, and
// then writes the output (no window) or opens the project window.
void zq_run(MainContext* main);

// Runs the windows of the active document until the last one closes: the events of each until
// it reports status 1, then its close, which names the next window (none after the project
// window). Does nothing when the document has no window.
void zq_event_loop(MainContext* main);

// Called once after the event loop; does nothing.
void zq_end_hook(MainContext* main);

// Opens the project window of `document` with its four views and the task list `tasks` and
// gives true; a window that cannot be opened ends the run with 1012 (zq_exit).
bool project_window_open(MainContext* main, ProjectDocument* document, TaskList* tasks);

}  // namespace zq

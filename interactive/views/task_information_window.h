// The Task Information dialog as a window class: `TaskInfoDialog` (registry word 6), derived
// from `WindowBase`, with one slot of its own, build (slot 53). A Gantt row opens it for its
// task (command 7134): clone the prototype, title the clone "Task Information", set its
// document and task list, build it for the row, run its events, read `result`, the duration
// item's modified flag and `new_duration`, and destroy it.
//
// Invariants:
//  (1) the dialog changes nothing in the project; the caller applies `new_duration` only after
//      result 1 with the duration item's modified flag set;
//  (2) `new_duration`, once set, is present, finite and not negative;
//  (3) the list items and item arrays come from the main pool and go back to it at destroy;
//      the text buffers the host reads live in the instance for as long as the dialog does;
//  (4) `result` is 0 while the dialog runs, then 1 (OK), 2 (Cancel) or 13 (a menu command, the
//      close event or an event the host refused);
//  (5) every item lies inside the dialog and no two items overlap, however long the texts.
//
// Results are 0 unless a slot says otherwise. Called only on the module thread; the dialog is
// modal and its events are taken inside run_events.
#pragma once

#include <cstdint>

#include "interactive/core/window_base.h"

namespace zq {

inline constexpr int32_t TASK_INFO_RUNNING = 0;
inline constexpr int32_t TASK_INFO_OK = 1;
inline constexpr int32_t TASK_INFO_CANCEL = 2;
inline constexpr int32_t TASK_INFO_ENDED = 13;

// The status that run_events leaves: 1005 the dialog was ended from outside, 1021 it stopped.
inline constexpr int32_t TASK_INFO_STATUS_ENDED = 1005;
inline constexpr int32_t TASK_INFO_STATUS_STOPPED = 1021;

inline constexpr int32_t TASK_INFO_ITEM_LENGTH = 33;  // a resource name of 32 and a NUL
inline constexpr int32_t TASK_INFO_TEXT_LENGTH = 40;  // one label or value buffer
inline constexpr int32_t TASK_INFO_TEXTS = 14;

// One list of the dialog: task numbers right-aligned in 5 characters, or resource names with
// the amount and work of each requirement.
struct TaskInfoList {
  char (*items)[TASK_INFO_ITEM_LENGTH];  // `count` items (main pool), or null
  const char** references;               // the items as the host's list takes them
  double* amounts;                       // resources only: per item (main pool)
  double* works;                         // resources with schedules only: per item
  int32_t count;
  int32_t chosen;       // 1-based position the user chose; 0 for none
  int32_t id;           // successors 2, predecessors 3, resources 5
  QorDialogItem* list;  // the host's list item
};

struct TaskInfoDialog : WindowBase {
  using Base = WindowBase;
  int32_t running;               // 1 while the dialog runs (set by build)
  int32_t result;                // invariant (4)
  QorPaneRecord* pane;           // the dialog's item area
  QorDialogItem* buttons[2];     // OK, Cancel
  int32_t button_labels[2];      // catalogue 443 texts 9, 10
  int32_t button_ids[2];         // 0, 1
  QorDialogItem* label_item;     // the static labels, each made into it in turn
  QorDialogItem* duration_item;  // an entry, or a static text for a summary without USEPROJDUR
  QorDialogItem* amount_item;    // amount and work of the chosen requirement (with resources)
  QorDialogItem* work_item;
  char texts[TASK_INFO_TEXTS][TASK_INFO_TEXT_LENGTH + 1];  // labels and values handed to the host
  TaskInfoList successors, predecessors, resources;
  double new_duration;      // invariant (2); valid after OK with a modified duration
  int32_t duration_width;   // columns of the duration item
  int32_t duration_column;  // column of the duration item
};

// Extra cells each kind of control takes beyond its text, measured once per run.
struct TaskInfoControlMetrics {
  int32_t measured;
  int32_t list_width, list_height;
  int32_t list2_width, list2_height;
  int32_t entry_width, entry_height;
  int32_t static_width, static_height;
  int32_t inner_entry_width, inner_entry_height;
  int32_t button_width, button_height;
};

struct TaskInfoDialogClass : WindowClass {
  using Base = WindowClass;
  // slot 53, after the 53 slots of WindowClass: makes, lays out, fills and shows the dialog for
  // the task of `row`; 0, or 1 when a host call failed or a catalogue text of the dialog is
  // missing (what was made stays until destroy).
  int32_t (*build)(TaskInfoDialog* self, int32_t row);
  // ---- class data ----
  int32_t control_style;           // the style passed with most controls
  TaskInfoControlMetrics metrics;  // measured by the first build of the run
};

inline TaskInfoDialogClass* task_info_class(const TaskInfoDialog* dialog) {
  return class_of<TaskInfoDialogClass>(dialog);
}

// Makes the prototype and class record and stores the prototype in registry word 6. 0, or 1
// when memory could not be had.
// REQUIRES: RootObject and WindowBase are registered.
int32_t register_task_info_dialog(ClassRegistry* registry);

// ---- operations (slots) ----
int32_t taskinfo_clone(RootObject* self, RootObject** out);
int32_t taskinfo_destroy(RootObject** dialog);
int32_t taskinfo_build(TaskInfoDialog* self, int32_t row);
int32_t taskinfo_run_events(WindowBase* self, int32_t* status, int32_t* aux);

}  // namespace zq

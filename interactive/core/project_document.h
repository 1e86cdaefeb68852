// The project document: the project being edited. It owns the run's ProjectContext, keeps
// direct references to the activity and link arrays, the state of the last edit for undoing
// it and the display switches the views follow; its operations load the project through the
// engine bridge, schedule it, reschedule it after every edit, compute the time range the views
// show and write the output at the end.
//
// Invariants:
//  (1) `activities` and `activities_again` (and the two link references) are always set
//      together, to element 0 of their arrays; they are fetched again after every operation
//      that may move an array's window.
//  (2) activities 1..activity_count and links 1..link_count are the document's; records
//      beyond them belong to a resource-constrained pass and are removed before the next edit.
//  (3) range_start <= range_end after document_compute_time_range.
//
// The class derives from RootObject; its class record holds the 34 slots below. Operations
// give 0 for success, nonzero for failure or refusal. Module thread only.
#pragma once

#include <cstdint>

#include "interactive/core/object_system.h"

namespace zep {
struct ActivityRecord;
struct CalendarContext;
struct CalendarDefinition;
struct CarriedVarDesc;
struct LagSpec;
struct PrecedenceLink;
struct ProjectContext;
}  // namespace zep

namespace zq {

struct ProjectDocument;
struct ViewBase;
struct WindowBase;

// Last-edit codes (ProjectDocument.last_edit): what the next failed schedule undoes.
inline constexpr int32_t LAST_EDIT_INSERT_ACTIVITY = 1;
inline constexpr int32_t LAST_EDIT_DELETE_ACTIVITY = 2;
inline constexpr int32_t LAST_EDIT_ADD_LINK = 4;
inline constexpr int32_t LAST_EDIT_DELETE_LINK = 8;
inline constexpr int32_t LAST_EDIT_CHANGE_ACTIVITY = 16;
inline constexpr int32_t LAST_EDIT_CHANGE_LAG = 32;

inline constexpr int32_t kDocumentTitleLength = 40;
inline constexpr int32_t kDateFormatNameLength = 32;

struct ProjectDocumentClass : RootClass {
  using Base = RootClass;
  using Op = int32_t (*)(ProjectDocument* self);
  using RowOp = int32_t (*)(ProjectDocument* self, int32_t row);
  using CopyOp = int32_t (*)(ProjectDocument* self, int32_t row, int32_t* new_row, int32_t parent_row);
  Op load;                                                                           // 6
  Op schedule;                                                                       // 7
  Op write_output;                                                                   // 8
  Op finish;                                                                         // 9
  Op compute_time_range;                                                             // 10
  Op reschedule;                                                                     // 11
  int32_t (*insert_activity)(ProjectDocument* self, int32_t row, int32_t mode);      // 12
  Op enter_progress_mode;                                                            // 13
  Op leave_progress_mode;                                                            // 14
  Op baseline_on;                                                                    // 15
  Op baseline_off;                                                                   // 16
  int32_t (*set_baseline)(ProjectDocument* self, int32_t replace, int32_t command);  // 17
  Op prepare_baseline;                                                               // 18
  RowOp delete_activity;                                                             // 19
  RowOp delete_supertask;                                                            // 20
  CopyOp copy_activity;                                                              // 21
  CopyOp copy_single_activity;                                                       // 22
  RowOp copy_links;                                                                  // 23
  int32_t (*delete_link)(ProjectDocument* self, int32_t link);                       // 24
  int32_t (*set_lag)(ProjectDocument* self, int32_t link, int32_t lag_flags, double lag, int32_t calendar_index,
                     zep::CalendarDefinition* calendar);                                                  // 25
  int32_t (*add_link)(ProjectDocument* self, int32_t predecessor, int32_t successor, int32_t lag_flags);  // 26
  Op write_resource_output;                                                                               // 27
  Op undo_last_edit;                                                                                      // 28
  RowOp update_requirements;                                                                              // 29
  RowOp load_requirements;                                                                                // 30
  RowOp apply_alignment;                                                                                  // 31
  RowOp set_activity_calendar;                                                                            // 32
  RowOp apply_activity_edit;                                                                              // 33
};
static_assert(sizeof(ProjectDocumentClass) == 34 * 8, "the project document's class record has 34 slots");

struct ProjectDocument : RootObject {
  using Base = RootObject;
  // ---- the project and its windows ----
  zep::ProjectContext* context;      // the run's engine context
  char title[kDocumentTitleLength];  // PROJECTNAME= text, blank-padded
  ViewBase* gantt_view;              // the Gantt chart (set when the window opens)
  WindowBase* window;                // first window showing the document
  double finish_offset;              // copy of ProjectContext.finish_offset
  double date_line;                  // time-now shown as the date line
  double range_start;                // time range the views show
  double range_end;
  // ---- records ----
  int32_t activity_count;           // activities 1..n of the document (invariant 2)
  int32_t summary_activity;         // project-tree root, 0 without a tree
  zep::ActivityRecord* activities;  // element 0 of the activity array (invariant 1)
  zep::ActivityRecord* activities_again;
  int32_t activity_record_size;
  // ---- the last edit ----
  int32_t last_edit;           // last-edit code, 0 when none
  uint8_t dates_out_of_range;  // the last edit scheduled a date no format can write
  int32_t edit_predecessor;    // ends and lag flags of the last added or deleted link
  int32_t edit_successor;
  int32_t edit_link_kind;
  int32_t inserted_activity;            // activity inserted last
  int32_t delete_row;                   // row the task table is deleting
  int32_t deleted_position;             // set by the table after a deletion
  int32_t added_link;                   // link added last
  int32_t deleted_link;                 // link deleted last
  int32_t lag_link;                     // link whose lag was set last
  zep::PrecedenceLink* saved_link;      // one link, the copy before the current edit
  zep::LagSpec* saved_lag;              // the lag of saved_link (input/link_lags.h)
  int32_t edited_activity;              // activity whose record is in saved_activity
  zep::ActivityRecord* saved_activity;  // one record, the copy before the current edit
  int32_t carried_var_count;            // copies of the carried-variable counts and layout
  zep::CarriedVarDesc* carried_layout;
  int32_t link_count;          // links 1..m of the document (invariant 2)
  zep::PrecedenceLink* links;  // element 0 of the link array (invariant 1)
  zep::PrecedenceLink* links_again;
  int32_t link_record_size;
  double last_timenow;  // date line of the last progress update
  // ---- display ----
  char date_format_name[kDateFormatNameLength];  // display format of dates, blank-padded
  int32_t date_format_length;
  int16_t date_format_width;
  int16_t date_format_decimals;
  uint8_t no_window;  // no window: NODISPLAY, no display, or a failed first schedule
  uint8_t progress;   // progress mode
  uint8_t baseline_shown;
  uint8_t resource_schedule;  // a resource-constrained schedule is computed
  uint8_t res_alternates;     // copies of the context's switches
  uint8_t res_auxiliaries;
  uint8_t setfinishmilestone;
  uint8_t settings_open;              // the project attribute data set is open
  uint8_t segments_present;           // the last schedule split activities into segments
  uint8_t fraction_beyond_durations;  // the load found a fractional value that is no task's duration
  double* requirement_amounts;        // resource count + 1 amounts, made on first use
  // ---- copies for the views ----
  int32_t project_var_count;
  int32_t carried_activity_slot;
  int32_t wbs_code_length;
  int32_t id_var_count;
  int32_t carried_id_slot;
  int32_t resource_count;
  int32_t carried_resource_slot;
  int32_t work_var_count;
  int32_t interval_option_code;
  zep::CalendarContext* calendar;
};

// Makes the prototype and the class record and stores the prototype in registry word 3.
// 0, or 1 when memory could not be had.
int32_t register_project_class(ClassRegistry* registry);

// The operations of this file (slots 2 and 6 to 11 and 27).
int32_t document_clone(RootObject* self, RootObject** out);
int32_t document_load(ProjectDocument* self);
int32_t document_schedule(ProjectDocument* self);
int32_t document_reschedule(ProjectDocument* self);
int32_t document_compute_time_range(ProjectDocument* self);
int32_t document_write_output(ProjectDocument* self);
int32_t document_write_resource_output(ProjectDocument* self);
int32_t document_finish(ProjectDocument* self);
// Removes what the last resource-constrained pass appended (document_network_rebuild.cpp): the
// split activities get their own links and tree places back, the segment records and links are
// dropped, the split state is that of the input, the windows hide their segment bars and the
// predecessor counts are counted again.
void document_rebuild_network(ProjectDocument* self);
// Rebuilds the network when the last pass split activities or left records beyond the
// document's activities, and clears segments_present. Every edit of the network starts here.
void document_network_settle(ProjectDocument* self);
// Prepares the baseline once after the first schedule: baseline dates in the run's unit,
// missing ones from the baseline's source schedule; clears baseline_shown when no activity has
// a baseline date. 0.
int32_t document_prepare_baseline(ProjectDocument* self);
// True when every date the save writes for the document's tasks lies in the range of dates
// the output formats can write (base/date_range.h); a missing date counts as inside.
bool document_dates_writable(const ProjectDocument* self);
// The units of the durations (document_duration_units.cpp). note_load: after the load, whether
// the run counts fractional units for a value that is not a task's duration. follow: before a
// schedule, the run's interval and unit lengths those of whole or of fractional durations as
// the tasks' durations now are (zep::time_unit_refit), the alignment bounds again after a change.
void document_duration_units_note_load(ProjectDocument* self);
void document_duration_units_follow(ProjectDocument* self);
// Undoes the last edit after a failed schedule, with the notice that says why: 0 when an edit
// was undone, 1 when there was nothing to undo. Either way the edit state is cleared and the
// run state is 0 afterwards, so a schedule that fails again finds nothing more to undo.
int32_t document_undo_last_edit(ProjectDocument* self);

// Activity edits (document_activities.cpp). insert_activity: a new task of one duration unit
// after `row` (0: at the end), as its sibling (mode 0), subtask (1) or a top-level task (2),
// with its WBS code. delete_activity: unlinks the task from its parent and its links and leaves
// an empty task at its index; 1 when refused (a supertask, or the project summary).
// delete_supertask: deletes every subtask, then the task (never the project summary).
// apply_alignment: the task's bounds from its edited alignment date and type; a type turned from
// a start into a finish, or back, keeps the day its date names. 0.
int32_t document_insert_activity(ProjectDocument* self, int32_t row, int32_t mode);
int32_t document_delete_activity(ProjectDocument* self, int32_t row);
int32_t document_delete_supertask(ProjectDocument* self, int32_t row);
int32_t document_apply_alignment(ProjectDocument* self, int32_t row);
// True when the bounds of the task's target are its date plus or minus its duration, counted on
// its calendar: every target type but SGE, whose start bound is the date alone. After a change
// of the duration or of the calendar such a target is applied again, so that the bounds follow
// the task as the reader's do when the saved project is read back (input/schedule_dates.h).
bool document_alignment_follows_duration(const zep::ActivityRecord& task);

// Whether the work of `a`, as the next pass counts it from its given duration (requirements
// with their own durations may lengthen it), is more than nothing: a finish target of a task
// that takes time names the end of its day, a milestone's the start of it.
bool document_task_takes_time(const zep::ProjectContext& context, const zep::ActivityRecord& a);
// After the duration of task `a` changed from one that `took_time` (document_task_takes_time
// before the change): a finish target of a run in days keeps naming the same instant when the
// task turns into a milestone or back, its date moving by the finish offset (the end of a day of
// work is the start of the next one). Any other target stays.
void document_keep_target_instant(const zep::ProjectContext& context, zep::ActivityRecord& a, bool took_time);

// Requirements (document_requirements.cpp). update_requirements: after a requirement value or
// the work of task `row` changed in its record, its requirement list is read again from the
// record's values and its durations settled; 1 when the change leaves a combined calendar
// without working time (notice 443/17/57), the record then holding its saved values again.
// load_requirements: the amounts of the task's allocated (else requested) requirements into
// requirement_amounts, by resource, missing where it requires none. 0.
int32_t document_update_requirements(ProjectDocument* self, int32_t row);
int32_t document_load_requirements(ProjectDocument* self, int32_t row);
// The requirement list of task `row` read again from its values, its allocation released: a
// resource-constrained pass that split the task left the list cut to its first segment's work.
void document_restore_requirements(ProjectDocument* self, int32_t row);

// Copies (document_copies.cpp). copy_single_activity: a copy of task `row` (calendar,
// durations, id) as a new subtask of `parent` (0: top level), in *new_row, with the links to
// tasks already copied. copy_activity: the same for a supertask and all its subtasks (the
// project summary itself is not copied, only its subtasks). copy_links: the links of `row` to
// copied tasks, made for its copy. set_activity_calendar: the task's calendar becomes the one
// in the calendar look-up slot, which is then emptied. 0.
int32_t document_copy_single_activity(ProjectDocument* self, int32_t row, int32_t* new_row, int32_t parent);
int32_t document_copy_activity(ProjectDocument* self, int32_t row, int32_t* new_row, int32_t parent);
int32_t document_copy_links(ProjectDocument* self, int32_t row);
int32_t document_set_activity_calendar(ProjectDocument* self, int32_t row);

// Progress edits (document_progress_edit.cpp): in progress mode, after the one progress value
// named by the context's edit slots changed in the record, the other values follow it; an edit
// in conflict with them asks the user, and a refused one gives the record its saved copy back
// (result 1). The slots are empty afterwards. Outside progress mode nothing happens. 0.
int32_t document_apply_activity_edit(ProjectDocument* self, int32_t row);

// Display modes (document_modes.cpp). enter/leave progress mode: 1 when already on or off (the
// caller then does not reschedule); leaving clears every actual date, remaining duration and
// percentage. baseline off clears every baseline date. set_baseline fills the baseline dates
// (all with replace 1, only missing ones with 0) from the schedule the command names. 0.
int32_t document_enter_progress_mode(ProjectDocument* self);
int32_t document_leave_progress_mode(ProjectDocument* self);
int32_t document_baseline_on(ProjectDocument* self);
int32_t document_baseline_off(ProjectDocument* self);
int32_t document_set_baseline(ProjectDocument* self, int32_t replace, int32_t command);

// Links (document_links.cpp). add_link: a link p -> s of the lag type `lag_flags` (0 is plain
// finish-to-start), first in both of its lists; 1 when refused (p equal to s, or a link of the
// same type already there, with notice 443/17/35). delete_link: unlinks link l from both lists
// (the element stays in the array). set_lag: the type, lag and lag calendar of link l; a plain
// FS link without lag stays plain. All record their edit for the undo.
int32_t document_add_link(ProjectDocument* self, int32_t predecessor, int32_t successor, int32_t lag_flags);
int32_t document_delete_link(ProjectDocument* self, int32_t link);
int32_t document_set_lag(ProjectDocument* self, int32_t link, int32_t lag_flags, double lag, int32_t calendar_index,
                         zep::CalendarDefinition* calendar);

// The operations of a document's class record.
inline ProjectDocumentClass* document_ops(ProjectDocument* document) {
  return class_of<ProjectDocumentClass>(document);
}

}  // namespace zq

// The pieces of an OUT= row that the two per-activity writers (schedule_write_activity.h after
// the critical-path passes, schedule_write_activity_rcs.h after resource scheduling) fill the
// same way: the date slots that move together, the status, the activity id of an ADDALLACT row,
// the record a row is written from, and the append of the finished row.
//
// Invariant: a writer changes only the flags of its activity record. It holds the element itself
// only while the activity array is resident (no access moves an element then, and no writer
// appends records); otherwise fetching other records (floats, segments) may move the window, so
// it works on a copy and puts the flags back at the end.
// Uses only services reached through the service root. Called only on the module thread.
#pragma once

#include <cstdint>

#include "input/activity_record.h"

namespace zep {

struct ProjectContext;

// The dates of a row as bits of a slot set: the eight early, late and independent dates, then
// S_START and S_FINISH, which only rows written after resource scheduling hold.
enum RowDateSlot : int32_t { kES, kEF, kLS, kLF, kIES, kIEF, kILS, kILF, kSS, kSF, kRowDateSlots };
inline constexpr int32_t kCpmDateSlots = kSS;  // the early, late and independent dates

constexpr uint32_t slot_bit(int32_t slot) { return 1u << slot; }
inline constexpr uint32_t kCpmFinishes = slot_bit(kEF) | slot_bit(kLF) | slot_bit(kIEF) | slot_bit(kILF);
inline constexpr uint32_t kEarlyDates = slot_bit(kES) | slot_bit(kEF) | slot_bit(kIES) | slot_bit(kIEF);
inline constexpr uint32_t kLateDates = slot_bit(kLS) | slot_bit(kLF) | slot_bit(kILS) | slot_bit(kILF);

// The baseline dates of a row of the interactive procedure, which keeps its baseline as internal
// times like its schedule (finishes exclusive), as two more bits of a slot set: B_FINISH moves
// with the finishes of a task that takes time; B_START and B_FINISH move with the dates of a
// finish milestone whose baseline was taken from a schedule in which it is one
// (FINMILE_BASELINE), both then written on the day of the work before it, as the batch procedure
// writes such a baseline.
inline constexpr uint32_t kBaselineFinish = slot_bit(kRowDateSlots);
inline constexpr uint32_t kBaselineStart = slot_bit(kRowDateSlots + 1);

// The baseline slots of the row of `act` in the interactive procedure's rows (none in a batch
// run or without a baseline): B_FINISH when the row's finishes move as those of work
// (`finishes_move`), else both for a finish milestone with FINMILE_BASELINE under
// SETFINISHMILESTONE.
uint32_t row_baseline_slots(const ProjectContext* context, const ActivityRecord& act, bool finishes_move);

// The early and late date slots of a finish milestone of those schedules (FINMILE_EARLY,
// FINMILE_LATE), whose row flags (EFINMILE, LFINMILE) it sets: both dates stand on the day of
// the work before it. With work, only a summary whose children are all finish milestones of a
// schedule has them (engine/project_tree_steps.h): it starts and ends with those children.
uint32_t row_finish_milestone_slots(ProjectContext* context, const ActivityRecord& act);

// The OUT= value slot of date `slot` (0 <= slot < kRowDateSlots).
double* row_date(ProjectContext* context, int32_t slot);

// Moves each date of `slots` (the baseline's too) by `offset`; a missing date stays missing.
void shift_row_dates(ProjectContext* context, uint32_t slots, double offset);

// Writes each date of `slots` (the baseline's too) as an inclusive finish
// (input/inclusive_finish.h), or with `undo` takes it back to the exclusive finish.
void row_finishes_inclusive(ProjectContext* context, uint32_t slots, bool undo = false);

// The saved project's alignment date of `act` (OUT= slot) when dates are written as datetimes in
// a run counted in days: a start date at the first second of its day; a finish date of an
// activity that takes time as the instant it stands for, the midnight after its day, since a
// datetime target read back names the instant by which the work ends (input/schedule_dates.h).
double align_date_in_seconds(const ProjectContext* context, const ActivityRecord& act);

// The first `count` dates snapped to whole units within the tolerance.
void snap_row_dates(ProjectContext* context, int32_t count);

// The first `count` dates converted from days to seconds and snapped to whole seconds within the
// tolerance, as the dates of a run counted in seconds are written.
void row_dates_to_seconds(ProjectContext* context, int32_t count);

// The early, late and independent times of `act` into their slots.
void write_cpm_times(ProjectContext* context, const ActivityRecord& act);

// A value that is there and lies within the tolerance of 0.
bool row_is_zero(const ProjectContext* context, double v);

// REM_DUR of an activity in progress from `left`, the part of its duration (interval units, on
// its own calendar `calendar`) not worked by TIMENOW, in duration units as work_in_units
// (engine/work_in_units.h) writes them. Nothing is left to give when its own days are used up
// while it still runs, held on by requirements on other resource calendars or by splitting: the
// value is then missing, never 0 (which would read back as finished) nor negative.
double remaining_duration_written(const ProjectContext* context, double left, const CalendarDefinition* calendar);

// The DURATION variable's value for `duration`, a duration as the network input keeps it (the
// data's value times INTPER=): the data's own value again (base/unscaled_value.h, not the
// quotient with the rounding of both operations), so that a written row read back with
// the same options gives the same duration. Missing stays missing.
double duration_written(const ProjectContext* context, double duration);

// PCT_COMP and REM_DUR of a row whose activity has not started. The batch procedure writes 0
// percent and no remaining duration. The interactive save leaves both missing, so that a task
// read back from the save starts as its predecessors allow, except for a task held back to
// TIMENOW (`ACT_NOT_BEFORE_TIMENOW`: all of its work left as of TIMENOW, 0 percent typed, or no
// automatic update): it has 0 percent and all of its working duration left, which read back
// hold it back to TIMENOW again with that duration, so that the save reopens with the schedule
// that was saved. A held task without working duration has 0 percent and no remaining duration:
// 0 percent of nothing reads as not started (input/progress_update.h), where 0 left of nothing
// reads as finished.
void write_pending_progress(ProjectContext* context, const ActivityRecord& act);

// The PCT_COMP and REM_DUR that write_pending_progress writes for `act`, for those that show
// the row as it will be saved (the window's task table).
struct PendingProgress {
  double percent_complete;
  double remaining_duration;
};
PendingProgress pending_progress_written(const ProjectContext* context, const ActivityRecord& act);

// STATUS := `text`, blank-padded.
void set_row_status(ProjectContext* context, const char* text);

// ADDALLACT: the id of an activity named in the input; blanks (or missing, for a numeric id) for
// an activity the engine added, such as the artificial root of the project tree.
void write_activity_id(ProjectContext* context, int32_t activity);

// A copy of the record of `activity`; ends the run (9999) when it cannot be fetched.
ActivityRecord fetch_activity_copy(ProjectContext* context, int32_t activity);

// Puts the flags and milestone flags of `act` back into the record of `activity`; ends the run
// (9999) when it cannot be fetched.
void store_activity_flags(ProjectContext* context, int32_t activity, const ActivityRecord& act);

// The record a row is written from: `act` is the array element itself while the activity array
// is resident, else `copy`, filled from the element. Not copyable (act may point into it).
struct RowRecord {
  ActivityRecord* act;
  ActivityRecord copy;
  RowRecord() = default;
  RowRecord(const RowRecord&) = delete;
  RowRecord& operator=(const RowRecord&) = delete;
};

// Points row->act at the record of `activity` (see RowRecord); ends the run (9999) when it cannot
// be fetched.
void row_record_open(ProjectContext* context, int32_t activity, RowRecord* row);

// Puts the flags and milestone flags back into the record of `activity` when the row worked on a
// copy; the element itself holds them already otherwise.
void row_record_close(ProjectContext* context, int32_t activity, const RowRecord& row);

// Every date slot of a row (the ten row dates, the actual and baseline dates, and the
// interactive procedure's alignment date) as it is written. In a run counted in days whose dates
// are written as dates: its part of a day in whole seconds within the tolerance
// (day_date_in_whole_seconds), so that a date part way through a day is written as its whole
// second. In a run counted in seconds, and in one counted in days whose dates are written as
// datetimes (by then in seconds): a time between whole seconds as the fewest decimals of a second
// within the tolerance (second_time_written), so that the same instant is written alike whichever
// unit the run counts in. Nothing otherwise.
void row_dates_as_written(ProjectContext* context);

// Transfers the filled slots and the carried values of `observation` to OUT= and appends the
// row, its dates first as written (row_dates_as_written); ends the run (1020) when either fails.
void append_out_row(ProjectContext* context, const void* observation);

}  // namespace zep

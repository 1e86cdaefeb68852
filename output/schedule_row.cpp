// Implements the row pieces shared by the per-activity writers of OUT= (see schedule_row.h).
#include "output/schedule_row.h"

#include <cmath>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "base/unscaled_value.h"
#include "base/zep_exit.h"
#include "engine/work_in_units.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "output/activity_name_fetch.h"
#include "output/written_values.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

// set_row_status pads every status text to this width before it lands in out_status.
constexpr int32_t kStatusLength = 16;

// Indexed by RowDateSlot, so the order must follow the enum: kES to out_e_start through kILF to
// out_il_finish. S_START and S_FINISH are not in OutValues, so date_slot handles them apart.
constexpr double OutValues::*kCpmDateMembers[kCpmDateSlots] = {
    &OutValues::out_e_start,  &OutValues::out_e_finish,  &OutValues::out_l_start,  &OutValues::out_l_finish,
    &OutValues::out_ie_start, &OutValues::out_ie_finish, &OutValues::out_il_start, &OutValues::out_il_finish};

// row_date for the loops of this file, which every row runs: an exported function of a shared
// module is called through the procedure linkage table even from its own file.
double* date_slot(ProjectContext* c, int32_t slot) {
  // Slots kSS and kSF are fields of the context itself, not of out_values.
  if (slot == kSS) return &c->out_s_start;
  if (slot == kSF) return &c->out_s_finish;
  // Slots 0 to kCpmDateSlots-1 only; callers keep slot below kRowDateSlots.
  return &(c->out_values.*kCpmDateMembers[slot]);
}

}  // namespace

double* row_date(ProjectContext* c, int32_t slot) { return date_slot(c, slot); }

void shift_row_dates(ProjectContext* c, uint32_t slots, double offset) {
  // Bits 0 to 9 name row dates. The baseline bits lie past kRowDateSlots and have no date_slot, so
  // they are handled after the loop. Example: kEarlyDates with offset 0.5 moves ES, EF, IES and
  // IEF by 0.5.
  for (int32_t i = 0; i < kRowDateSlots; ++i)
    if ((slots & slot_bit(i)) != 0) *date_slot(c, i) = shifted_unless_missing(*date_slot(c, i), offset);
  OutValues& v = c->out_values;
  if ((slots & kBaselineStart) != 0) v.out_b_start = shifted_unless_missing(v.out_b_start, offset);
  if ((slots & kBaselineFinish) != 0) v.out_b_finish = shifted_unless_missing(v.out_b_finish, offset);
}

// A finish moved alone is written no earlier than its start, the slot before it; a finish moved
// with its start (a finish milestone) moves by the offset as the start does.
void row_finishes_inclusive(ProjectContext* c, uint32_t slots, bool undo) {
  for (int32_t i = 0; i < kRowDateSlots; ++i) {
    if ((slots & slot_bit(i)) == 0) continue;
    double* d = date_slot(c, i);
    // Finishes sit at the odd slots, each right after its start. Example: with kCpmFinishes alone,
    // EF (slot 1) has no ES bit and is floored at ES; with kEarlyDates, ES is set too, so EF takes
    // plain finish_inclusive.
    bool alone = i % 2 == 1 && (slots & slot_bit(i - 1)) == 0;
    // Undoing ignores `alone`: each finish goes back to exclusive by itself.
    if (undo)
      *d = finish_exclusive(c, *d);
    else
      *d = alone ? finish_inclusive_after(c, *date_slot(c, i - 1), *d) : finish_inclusive(c, *d);
  }
  OutValues& v = c->out_values;
  // The baseline finish never takes its start as a floor, unlike a row finish moved alone.
  if ((slots & kBaselineStart) != 0)
    v.out_b_start = undo ? finish_exclusive(c, v.out_b_start) : finish_inclusive(c, v.out_b_start);
  if ((slots & kBaselineFinish) != 0)
    v.out_b_finish = undo ? finish_exclusive(c, v.out_b_finish) : finish_inclusive(c, v.out_b_finish);
}

uint32_t row_baseline_slots(const ProjectContext* c, const ActivityRecord& act, bool finishes_move) {
  // Batch rows and rows without a baseline give no baseline bits, whatever the activity's flags.
  if (!c->options->embedded_mode || !c->baseline_active) return 0;
  // When the finishes move as work, only B_FINISH moves and the milestone flags are not consulted.
  if (finishes_move) return kBaselineFinish;
  const bool milestone = c->options->setfinishmilestone && (act.milestone_flags & FINMILE_BASELINE) != 0;
  return milestone ? kBaselineStart | kBaselineFinish : 0;
}

uint32_t row_finish_milestone_slots(ProjectContext* c, const ActivityRecord& act) {
  uint32_t slots = 0;
  // Setting the row flag here is the only place it becomes 1; the writer resets it to missing
  // before each row under SETFINISHMILESTONE.
  if ((act.milestone_flags & FINMILE_EARLY) != 0) {
    slots |= kEarlyDates;
    c->out_milestone_flags.efinmile = 1;
  }
  if ((act.milestone_flags & FINMILE_LATE) != 0) {
    slots |= kLateDates;
    c->out_milestone_flags.lfinmile = 1;
  }
  return slots;
}

double align_date_in_seconds(const ProjectContext* c, const ActivityRecord& act) {
  constexpr int32_t kFinishTypes = ALIGN_FGE | ALIGN_FEQ | ALIGN_FLE | ALIGN_MF;
  double t = c->out_algndate;
  // A missing alignment date is written missing, with no conversion.
  if (is_missing(t)) return t;
  // Only a finish type on an activity that takes time is taken back to exclusive first; a start
  // type, or a zero-duration activity, converts t days as it stands.
  bool finish = (act.align_block.align_type & kFinishTypes) != 0 && !row_is_zero(c, act.effective_duration);
  return finish ? finish_exclusive(c, t) * QOR_SECONDS_PER_DAY : t * QOR_SECONDS_PER_DAY;
}

// The tolerance is read once: a store through a date slot might otherwise change it for all the
// compiler knows, which reads it again for every date.
void snap_row_dates(ProjectContext* c, int32_t count) {
  const double tol = c->tolerance;
  // count is kCpmDateSlots for the eight critical-path dates, or kRowDateSlots to include S_START
  // and S_FINISH.
  for (int32_t i = 0; i < count; ++i) *date_slot(c, i) = snap_time_value(*date_slot(c, i), tol);
}

void row_dates_to_seconds(ProjectContext* c, int32_t count) {
  for (int32_t i = 0; i < count; ++i) *date_slot(c, i) = day_time_in_seconds(*date_slot(c, i), c->tolerance);
}

// Copies the times unchanged; the inclusive finishes, snapping and conversions all work on these
// slots afterwards.
void write_cpm_times(ProjectContext* c, const ActivityRecord& act) {
  OutValues& v = c->out_values;
  v.out_e_start = act.early_start;
  v.out_e_finish = act.early_finish;
  v.out_l_start = act.late_start;
  v.out_l_finish = act.late_finish;
  v.out_ie_start = act.ind_early_start;
  v.out_ie_finish = act.ind_early_finish;
  v.out_il_start = act.ind_late_start;
  v.out_il_finish = act.ind_late_finish;
}

// Missing is never zero. With a tolerance of 0.001, both 0.0005 and -0.0005 count as zero, but
// 0.002 does not.
bool row_is_zero(const ProjectContext* c, double v) { return !is_missing(v) && std::fabs(v) <= c->tolerance; }

double remaining_duration_written(const ProjectContext* c, double left, const CalendarDefinition* calendar) {
  // Example: left = -0.5 (its own days used up) or left = 0 both give missing.
  if (is_missing(left) || left <= c->tolerance) return MISSING_VALUE;
  return work_in_units(c, left, calendar);
}

PendingProgress pending_progress_written(const ProjectContext* c, const ActivityRecord& act) {
  // The checks run in order: batch first, then not held, then held without working duration.
  if (!c->options->embedded_mode) return {0.0, MISSING_VALUE};
  if ((act.flags & ACT_NOT_BEFORE_TIMENOW) == 0) return {MISSING_VALUE, MISSING_VALUE};
  if (is_missing(act.duration) || row_is_zero(c, act.duration)) return {0.0, MISSING_VALUE};
  return {0.0, remaining_duration_written(c, act.duration, act.calendar)};
}

void write_pending_progress(ProjectContext* c, const ActivityRecord& act) {
  const PendingProgress written = pending_progress_written(c, act);
  c->out_pct_comp = written.percent_complete;
  c->out_rem_dur = written.remaining_duration;
}

double duration_written(const ProjectContext* c, double duration) {
  return unscaled_value(duration, c->options->intper);
}

void set_row_status(ProjectContext* c, const char* text) {
  // text must be NUL-terminated; its length comes from strlen.
  text_copy_padded(text, static_cast<int32_t>(std::strlen(text)), c->out_values.out_status, kStatusLength);
}

void write_activity_id(ProjectContext* c, int32_t a) {
  char* id = c->out_values.out_activity_name;
  const ReadLayout& layout = c->read_layout;
  bool numeric = layout.activity_id_type == QOR_VAR_NUMERIC;
  // A numeric id occupies the 8 bytes of a double; a character id occupies the key length of the
  // read layout.
  int32_t length = numeric ? 8 : layout.activity_key_length;
  // Numbers up to names_added are activities named in the input; higher numbers were added by the
  // engine and have no name record.
  if (a <= c->reader.names_added) {
    std::memcpy(id, activity_name_fetch(c, a) + NAME_KEY_OFFSET, static_cast<size_t>(length));
  } else if (numeric) {
    // The bytes of the missing value itself, so the numeric slot reads as missing.
    std::memcpy(id, &MISSING_VALUE, sizeof MISSING_VALUE);
  } else {
    std::memset(id, BLANK, static_cast<size_t>(length));
  }
}

ActivityRecord fetch_activity_copy(ProjectContext* c, int32_t a) {
  const ActivityRecord* record = activity_at(c->activities, a, RECORD_READ);
  if (record == nullptr) zep_exit(c, EXIT_INTERNAL);
  // Bytes past `held` stay zero.
  ActivityRecord copy{};  // the blocks the records do not hold read as zero
  int32_t held = activity_held_bytes(c->activities, c->activity_layout.carried_size);
  // The copy is taken at once, since a later fetch may move the window and leave `record` stale.
  std::memcpy(static_cast<void*>(&copy), record, static_cast<size_t>(held));
  return copy;
}

void store_activity_flags(ProjectContext* c, int32_t a, const ActivityRecord& act) {
  ActivityRecord* record = activity_at(c->activities, a, RECORD_MODIFY);
  if (record == nullptr) zep_exit(c, EXIT_INTERNAL);
  // Only the two flag words go back; every other change made to the copy is dropped.
  record->flags = act.flags;
  record->milestone_flags = act.milestone_flags;
}

void row_record_open(ProjectContext* c, int32_t a, RowRecord* row) {
  // A null or non-resident activity array means the row works on a copy.
  if (c->activities == nullptr || (c->activities->flags & WA_RESIDENT) == 0) {
    row->copy = fetch_activity_copy(c, a);
    row->act = &row->copy;
    return;
  }
  // RECORD_MODIFY access, so the writer's flag changes land directly in the element.
  row->act = activity_at(c->activities, a, RECORD_MODIFY);
  if (row->act == nullptr) zep_exit(c, EXIT_INTERNAL);
}

void row_record_close(ProjectContext* c, int32_t a, const RowRecord& row) {
  // Comparing the pointer with the copy tells which path row_record_open took; it holds because
  // RowRecord cannot be copied.
  if (row.act == &row.copy) store_activity_flags(c, a, row.copy);
}

void row_dates_as_written(ProjectContext* c) {
  // Days with output_datetime belong with second_times, since their dates were already converted
  // to seconds.
  bool day_dates = c->time_unit_kind == TIME_UNIT_DAYS && !c->output_datetime;
  bool second_times = c->time_unit_kind == TIME_UNIT_SECONDS || c->time_unit_kind == TIME_UNIT_TIMES ||
                      (c->time_unit_kind == TIME_UNIT_DAYS && c->output_datetime);
  if (!day_dates && !second_times) return;
  const double tol = c->tolerance;  // read once, as in snap_row_dates
  OutValues& v = c->out_values;
  double* dates[] = {&v.out_e_start,   &v.out_e_finish, &v.out_l_start,   &v.out_l_finish, &v.out_ie_start,
                     &v.out_ie_finish, &v.out_il_start, &v.out_il_finish, &c->out_s_start, &c->out_s_finish,
                     &v.out_a_start,   &v.out_a_finish, &v.out_b_start,   &v.out_b_finish};
  // Any new RowDateSlot also needs its own entry in `dates`.
  static_assert(kRowDateSlots == 10, "the row dates and the four others");
  // two loops, so that each rule stays inline
  if (day_dates) {
    for (double* d : dates) *d = day_date_in_whole_seconds(*d, tol);
    // Only the interactive OUT= binds the alignment date.
    if (c->options->embedded_mode) c->out_algndate = day_date_in_whole_seconds(c->out_algndate, tol);
  } else {
    for (double* d : dates) *d = second_time_written(*d, tol);
    if (c->options->embedded_mode) c->out_algndate = second_time_written(c->out_algndate, tol);
  }
}

void append_out_row(ProjectContext* c, const void* observation) {
  // Must come before the transfer, which reads the slots as they stand.
  row_dates_as_written(c);
  auto* definition = static_cast<QorTransfer*>(c->out_var_defs);
  // A negative return from either the transfer or the append ends the run with EXIT_IO.
  if (host_ds_transfer_out(definition, observation) < 0) zep_exit(c, EXIT_IO);
  if (host_ds_append(c->out_ds) < 0) zep_exit(c, EXIT_IO);
}

}  // namespace zep

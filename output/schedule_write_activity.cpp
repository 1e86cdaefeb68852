// Implements the per-activity writer of the schedule data set (see schedule_write_activity.h).
//
// The row reads its record in place while the activity array is resident; otherwise it works
// on a copy, since the float computation walks the successors through the same activity array,
// which moves its window. Either way only the flags change in the record (invariant 2).
#include "output/schedule_write_activity.h"

#include <algorithm>
#include <cmath>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "calendar/holiday_arithmetic.h"
#include "engine/activity_floats.h"
#include "engine/work_in_units.h"
#include "input/carried_vars.h"
#include "input/progress_update.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "output/ressched_data_set.h"
#include "output/schedule_baseline.h"
#include "output/schedule_define_out.h"
#include "output/schedule_row.h"
#include "output/written_values.h"

namespace zep {
namespace {

void write_tree_values(ProjectContext* c, const ActivityRecord& act) {
  bool summary = (act.flags & ACT_SUMMARY) != 0;
  c->out_proj_dur = summary ? work_in_units(c, act.duration, act.calendar) : MISSING_VALUE;
  c->out_values2.out_proj_lev = act.tree_block.level;
  OutOrderValues& slots = c->out_values2.out_order_values;
  if (c->esorder) {
    slots.es_asc = act.order_values.es_asc;
    slots.es_desc = act.order_values.es_desc;
  }
  if (c->lsorder) {
    slots.ls_asc = act.order_values.ls_asc;
    slots.ls_desc = act.order_values.ls_desc;
  }
  if (c->wbscode && c->out_wbs_code != nullptr)
    text_copy_padded(act.wbs_block.text, act.wbs_block.length, c->out_wbs_code, std::max(c->wbs_code_length, 1));
}

void write_times(ProjectContext* c, const ActivityRecord& act) {
  write_cpm_times(c, act);
  if (c->options->setfinishmilestone) {
    OutMilestoneFlags& m = c->out_milestone_flags;
    m.efinmile = m.lfinmile = m.afinmile = MISSING_VALUE;
  }
}

// An activity whose early start lies before TIMENOW has started, and a started one has finished
// once TIMENOW reaches its early finish. An activity that has not started has not finished: a
// zero-duration activity at TIMENOW is still to come, as the critical-path pass and the progress
// update (which drops an actual start at TIMENOW) take it, so that its row reads back as written.
void infer_progress(const ProjectContext* c, ActivityRecord* act) {
  if ((act->flags & ACT_STARTED) == 0 && c->timenow > act->early_start) act->flags |= ACT_STARTED;
  if ((act->flags & (ACT_STARTED | ACT_FINISHED)) == ACT_STARTED && c->timenow + c->tolerance >= act->early_finish)
    act->flags |= ACT_FINISHED;
}

// Writes the finishes inclusive (header, step 3) and gives the slots it moved. A summary whose
// children are all finish milestones of a schedule (engine/project_tree_steps.h) starts and ends
// with them, also when there is work between them.
uint32_t make_inclusive(ProjectContext* c, const ActivityRecord& act) {
  if (c->calendar.interval_code == 0) return 0;
  uint32_t slots = 0;
  if (!row_is_zero(c, act.effective_duration)) {
    slots = kCpmFinishes | row_baseline_slots(c, act, true);
    if (c->options->setfinishmilestone && (act.flags & ACT_SUMMARY) != 0) slots |= row_finish_milestone_slots(c, act);
  } else if (c->options->setfinishmilestone) {
    slots |= row_finish_milestone_slots(c, act);
    slots |= row_baseline_slots(c, act, false);
  } else if (!row_is_zero(c, act.duration) && finish_exclusive_without_duration(act)) {
    // the baseline finish of such a task moves only where its actual finish ends a day
    if ((act.flags & ACT_FINISH_DAY_END) != 0) slots |= row_baseline_slots(c, act, true);
    slots |= kCpmFinishes;
  }
  row_finishes_inclusive(c, slots);
  return slots;
}

// PCT_COMP and REM_DUR of an activity in progress, from the work done by TIMENOW.
void estimate_progress(ProjectContext* c, const ActivityRecord& act) {
  int32_t code = c->calendar.interval_code;
  HolidayList holidays = holidays_of(act.calendar);
  double start = c->out_values.out_a_start;
  double finish = code != 0 ? finish_exclusive(c, c->out_values.out_e_finish) : c->out_values.out_e_finish;
  double done = calendar_duration_with_holidays(code, start, c->timenow, act.calendar, holidays);
  double whole = calendar_duration_with_holidays(code, start, finish, act.calendar, holidays);
  if (is_missing(done) || is_missing(whole)) {
    c->out_pct_comp = c->out_rem_dur = MISSING_VALUE;
    return;
  }
  bool none = std::fabs(done) <= c->tolerance || whole <= c->tolerance;
  c->out_pct_comp = none ? 0.0 : work_percent(c, done, whole, act.calendar);
  c->out_rem_dur = remaining_duration_written(c, act.duration - done, act.calendar);
}

void write_progress(ProjectContext* c, ActivityRecord* act) {
  OutValues& v = c->out_values;
  bool started = (act->flags & ACT_STARTED) != 0;
  bool finished = (act->flags & ACT_FINISHED) != 0;
  v.out_a_start = v.out_a_finish = MISSING_VALUE;
  v.out_a_dur = actual_duration_written(c, *act, finished);
  if (started) {
    v.out_a_start = v.out_e_start;
    if (c->options->setfinishmilestone && (act->milestone_flags & FINMILE_EARLY) != 0) {
      c->out_milestone_flags.afinmile = 1;
      act->milestone_flags |= FINMILE_ACTUAL;
    }
  }
  if (finished) {
    v.out_a_finish = v.out_e_finish;
    set_row_status(c, STATUS_COMPLETED);
    c->out_pct_comp = 100.0;
    c->out_rem_dur = 0.0;
  } else if (started) {
    set_row_status(c, STATUS_IN_PROGRESS);
    if (c->options->estpctcomp || c->options->embedded_mode) estimate_progress(c, *act);
  } else {
    set_row_status(c, STATUS_PENDING);
    write_pending_progress(c, *act);
  }
  if (!is_missing(v.out_a_dur) && v.out_a_dur < 0) v.out_a_dur = MISSING_VALUE;
}

void write_floats(ProjectContext* c, int32_t a, const ActivityRecord& act) {
  OutValues& v = c->out_values;
  if ((act.flags & ACT_STARTED) != 0 && !c->options->showfloat) {
    v.out_t_float = v.out_f_float = 0.0;
    return;
  }
  activity_compute_floats(c, a, act.calendar, holidays_of(act.calendar));
  v.out_t_float = snap_float(v.out_t_float, c->tolerance);
  v.out_f_float = snap_float(v.out_f_float, c->tolerance);
}

// Dates in seconds although the run counts days: the moved finishes go back to exclusive, all
// dates are converted and the same finishes are made inclusive again in seconds, where the
// finish offset names the last second of work; the floats, still in days, are whole seconds.
void convert_to_datetimes(ProjectContext* c, const ActivityRecord& act, uint32_t shifted) {
  double fo = c->finish_offset;
  OutValues& v = c->out_values;
  row_finishes_inclusive(c, shifted, true);
  row_dates_to_seconds(c, kCpmDateSlots);
  if (c->options->embedded_mode) c->out_algndate = align_date_in_seconds(c, act);
  if (c->options->embedded_mode && c->baseline_active) {
    v.out_b_start = day_time_in_seconds(v.out_b_start, c->tolerance);
    v.out_b_finish = day_time_in_seconds(v.out_b_finish, c->tolerance);
  }
  shift_row_dates(c, shifted, fo);
  v.out_t_float = day_span_in_whole_seconds(v.out_t_float, c->tolerance);
  v.out_f_float = day_span_in_whole_seconds(v.out_f_float, c->tolerance);
  if (!is_missing(v.out_a_start)) v.out_a_start = v.out_e_start;
  if (!is_missing(v.out_a_finish)) v.out_a_finish = v.out_e_finish;
  if (c->baseline_active && !c->options->embedded_mode) schedule_baseline_to_datetimes(c, &act);
}

}  // namespace

// The carried values are read from the array element itself, which alone holds them behind the
// fixed blocks.
void schedule_write_carried_values(ProjectContext* c, int32_t a) {
  const ActivityRecord* record = activity_at(c->activities, a, RECORD_READ);
  if (record == nullptr) zep_exit(c, EXIT_INTERNAL);
  schedule_copy_transfer_values(c, record);
  int32_t parent = record->tree_block.parent;
  if (c->carried_counts.carried_activity_slot > 0) schedule_copy_key_names(c, a, 0, parent);
}

void schedule_write_activity(ProjectContext* context, const void* observation, int32_t activity) {
  RowRecord row;
  row_record_open(context, activity, &row);
  ActivityRecord& act = *row.act;
  if (context->options->collapse && (act.flags & ACT_OUTPUT_WRITTEN) != 0) return;
  if (context->options->embedded_mode)
    schedule_write_carried_values(context, activity);
  else if (context->addallact && context->activity_var_count > 0)
    write_activity_id(context, activity);
  context->cur_duration = duration_written(context, act.duration_given);
  if (context->project_var_count > 0) write_tree_values(context, act);
  write_times(context, act);
  bool progress = schedule_out_has_progress(context);
  if (progress) infer_progress(context, &act);
  if (context->baseline_active) {
    context->out_values.out_b_start = act.baseline_block.baseline_start;
    context->out_values.out_b_finish = act.baseline_block.baseline_finish;
  }
  uint32_t shifted = make_inclusive(context, act);
  snap_row_dates(context, kCpmDateSlots);
  if (progress) write_progress(context, &act);
  write_floats(context, activity, act);
  if (context->baseline_active) schedule_write_baseline(context, &act, act.calendar, holidays_of(act.calendar));
  if (context->output_datetime) convert_to_datetimes(context, act, shifted);
  append_out_row(context, observation);
  if (context->rsched_ds != nullptr && (act.flags & ACT_OUTPUT_WRITTEN) == 0)
    ressched_write_activity(context, observation, act, true, false);
  act.flags |= ACT_OUTPUT_WRITTEN;
  row_record_close(context, activity, row);
}

}  // namespace zep

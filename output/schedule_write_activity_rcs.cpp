// Implements the per-activity writer after resource-constrained scheduling (see
// schedule_write_activity_rcs.h).
//
// The record is copied at the start; only its flags go back into the array at the end. The
// scheduled dates are kept exclusive until the row is made inclusive, as the early and late
// ones are.
#include "output/schedule_write_activity_rcs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/missing_value.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/holiday_arithmetic.h"
#include "engine/scheduler_lists.h"
#include "engine/work_in_units.h"
#include "input/progress_update.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_records.h"
#include "output/ressched_data_set.h"
#include "output/schedule_baseline.h"
#include "output/schedule_define_out.h"
#include "output/schedule_row.h"
#include "output/schedule_usage_slots.h"
#include "output/schedule_write_activity.h"
#include "output/written_values.h"

namespace zep {
namespace {

// Width of DELAY_R and SUPPL_R as this file fills them: set_resource_name blanks or pads exactly
// this many bytes.
constexpr int32_t kResourceNameLength = 32;

// The finishes moved for an activity with work: the critical-path finishes plus S_FINISH.
constexpr uint32_t kFinishes = kCpmFinishes | slot_bit(kSF);
// S_START and S_FINISH, moved together only for a finish milestone of the resource-constrained
// schedule.
constexpr uint32_t kScheduledDates = slot_bit(kSS) | slot_bit(kSF);

// A resource number of 0 or less means none was recorded, and the field is blanked; otherwise the
// resource's name is copied and blank-padded to the full width.
void set_resource_name(ProjectContext* c, char* field, int32_t resource) {
  if (resource <= 0) {
    std::memset(field, BLANK, kResourceNameLength);
    return;
  }
  const ResourceRecord* r = resource_fetch(c, resource, RECORD_READ);
  text_copy_padded(r->name, r->name_length, field, kResourceNameLength);
}

// The context's slots carry over from the previous row, so each row starts by resetting them.
// STATUS and both resource names are blanked and the floats set to 0. SEGMT_NO is set missing so
// the activity's own row carries none, and with SETFINISHMILESTONE the four milestone flags are
// set missing.
void blank_row(ProjectContext* c) {
  OutValues& v = c->out_values;
  std::memset(v.out_status, BLANK, sizeof v.out_status);
  std::memset(v.out_delay_r, BLANK, sizeof v.out_delay_r);
  std::memset(v.out_suppl_r, BLANK, sizeof v.out_suppl_r);
  v.out_t_float = v.out_f_float = 0.0;
  c->out_segmt_no = MISSING_VALUE;
  if (c->options->setfinishmilestone) {
    OutMilestoneFlags& m = c->out_milestone_flags;
    m.efinmile = m.lfinmile = m.afinmile = m.sfinmile = MISSING_VALUE;
  }
}

// PROJ_DUR is written only for a summary, as its duration in units on its calendar, and is missing
// otherwise. Each pair of ordering values is copied only when that ordering is on. WBS_CODE is
// written at least one character wide, so a zero length still writes a blank.
void write_tree_values(ProjectContext* c, const ActivityRecord& act) {
  bool summary = (act.flags & ACT_SUMMARY) != 0;
  c->out_proj_dur = summary ? work_in_units(c, act.duration, act.calendar) : MISSING_VALUE;
  c->out_values2.out_proj_lev = act.tree_block.level;
  OutOrderValues& slots = c->out_values2.out_order_values;
  const OrderValues& values = act.order_values;
  if (c->esorder) {
    slots.es_asc = values.es_asc;
    slots.es_desc = values.es_desc;
  }
  if (c->lsorder) {
    slots.ls_asc = values.ls_asc;
    slots.ls_desc = values.ls_desc;
  }
  if (c->ssorder) {
    slots.ss_asc = values.ss_asc;
    slots.ss_desc = values.ss_desc;
  }
  if (c->wbscode && c->out_wbs_code != nullptr)
    text_copy_padded(act.wbs_block.text, act.wbs_block.length, c->out_wbs_code, std::max(c->wbs_code_length, 1));
}

// B_START and B_FINISH are taken raw from the record. make_inclusive and snap_row_dates then act
// on them along with the other dates.
void write_times(ProjectContext* c, const ActivityRecord& act) {
  write_cpm_times(c, act);
  OutValues& v = c->out_values;
  if (c->baseline_active) {
    v.out_b_start = act.baseline_block.baseline_start;
    v.out_b_finish = act.baseline_block.baseline_finish;
  }
}

// ---- segments ----

struct Segment {
  int32_t record;  // first record of the segment
  int32_t number;  // SEGMT_NO, renumbered from 1
  // Exclusive times: the start of the segment's first record and the finish of the last record
  // merged into it.
  double start;
  double finish;
  double duration;                     // interval units
  const CalendarDefinition* calendar;  // the activity's, which its work is measured on
  bool placed;                         // its first record was placed
  bool finished;                       // its last record finished
};

// The segments of an activity along its chain: consecutive records of one segment number are
// one segment, segments without length are left out, the rest numbered 1, 2, ...
std::vector<Segment> segments_of(ProjectContext* c, int32_t a) {
  std::vector<Segment> segments;
  int32_t last_number = -1;
  // Follows the chain from the activity's own record through split_block.last_segment until it
  // reaches 0 or less.
  for (int32_t r = a; r > 0;) {
    ActivityRecord rec = fetch_activity_copy(c, r);
    const ResourceSchedBlock& b = rec.ressched_block;
    // A missing remaining duration counts as no work. A record with no work can extend a segment,
    // but alone it forms one that is dropped below.
    double duration = is_missing(rec.split_block.duration_left) ? 0.0 : rec.split_block.duration_left;
    if (!segments.empty() && rec.split_block.segment_no == last_number) {
      // records of one segment add their work in whole seconds, as the split counted it
      double sum = segments.back().duration + duration;
      segments.back().duration = calendar_whole_work(c->calendar.interval_code, sum, rec.calendar);
      // The segment ends where its latest record ends, and counts as finished only if that record
      // finished.
      segments.back().finish = b.rcs_finish;
      segments.back().finished = rec.rcs_state == RCS_FINISHED;
    } else {
      segments.push_back(Segment{r, 0, b.rcs_start, b.rcs_finish, duration, rec.calendar, rec.rcs_state != RCS_UNPLACED,
                                 rec.rcs_state == RCS_FINISHED});
    }
    // Only the number of the record just before is compared, so numbers 1, 2, 1 along the chain
    // give three segments.
    last_number = rec.split_block.segment_no;
    r = rec.split_block.last_segment;
  }
  // Segments with work at most the tolerance are dropped before numbering, so the numbers have no
  // gaps. For example, records numbered 1, 1, 2, 3 whose segment 2 has no work become segments 1
  // and 2.
  std::erase_if(segments, [c](const Segment& s) { return s.duration <= c->tolerance; });
  for (size_t i = 0; i < segments.size(); ++i) segments[i].number = static_cast<int32_t>(i) + 1;
  return segments;
}

// S_START and S_FINISH of the activity's own row: from the first segment to the last.
void write_scheduled_span(ProjectContext* c, const ActivityRecord& act, const std::vector<Segment>& segments) {
  const ResourceSchedBlock& b = act.ressched_block;
  double start = b.rcs_start, finish = b.rcs_finish;
  // Without segments, the span and its state come from the activity's own record.
  bool placed = act.rcs_state != RCS_UNPLACED, finished = act.rcs_state == RCS_FINISHED;
  if (!segments.empty()) {
    start = segments.front().start;
    finish = segments.back().finish;
    finished = segments.back().finished;
  }
  // With UNSCHEDMISS, a span that did not finish loses S_FINISH, and one that was never placed
  // also loses S_START.
  if (c->options->unschedmiss && !finished) finish = MISSING_VALUE;
  if (c->options->unschedmiss && !placed) start = MISSING_VALUE;
  bool split = (act.flags & ACT_SPLIT) != 0;
  // For a record flagged split with both dates present, S_FINISH is never earlier than the early
  // finish.
  if (split && !is_missing(start) && !is_missing(finish)) finish = std::fmax(finish, act.early_finish);
  c->out_s_start = start;
  c->out_s_finish = finish;
}

// ---- the row ----

double work_between(ProjectContext* c, const ActivityRecord& act, double a, double b) {
  // Working time between two times on the activity's own calendar and holidays. Callers turn it
  // into duration units with work_in_units.
  return calendar_duration_with_holidays(c->calendar.interval_code, a, b, act.calendar, holidays_of(act.calendar));
}

// R_DELAY stays missing when the scheduler kept no first try (first_try is DBL_MAX) or S_START is
// missing. Otherwise it is the work from the first try to the scheduled start, in units and
// snapped. Both resource names are written in either case.
void write_slip(ProjectContext* c, const ActivityRecord& act) {
  OutValues& v = c->out_values;
  const ResourceSchedBlock& b = act.ressched_block;
  v.out_r_delay = MISSING_VALUE;
  if (b.first_try < DBL_MAX && !is_missing(c->out_s_start)) {
    double delay = work_between(c, act, b.first_try, c->out_s_start);
    v.out_r_delay = snap_float(work_in_units(c, delay, act.calendar), c->tolerance);
  }
  set_resource_name(c, v.out_delay_r, b.delay_resource);
  set_resource_name(c, v.out_suppl_r, b.supplementary_resource);
}

// Finishes written inclusive; gives the slots it moved. A summary whose children are all finish
// milestones of the early or late schedule starts and ends with them, also with work between.
uint32_t make_inclusive(ProjectContext* c, const ActivityRecord& act) {
  // With no interval (interval_code 0) no finish moves, and the empty set is returned.
  if (c->calendar.interval_code == 0) return 0;
  uint32_t slots = 0;
  // An activity with work moves every finish plus the baseline slots that row_baseline_slots
  // picks. A summary also adds its finish-milestone slots under SETFINISHMILESTONE.
  if (!row_is_zero(c, act.effective_duration)) {
    slots = kFinishes | row_baseline_slots(c, act, true);
    if (c->options->setfinishmilestone && (act.flags & ACT_SUMMARY) != 0) slots |= row_finish_milestone_slots(c, act);
  } else if (c->options->setfinishmilestone) {
    slots |= row_finish_milestone_slots(c, act);
    if ((act.milestone_flags & FINMILE_RCS) != 0) {
      slots |= kScheduledDates;
      c->out_milestone_flags.sfinmile = 1;
    }
    slots |= row_baseline_slots(c, act, false);
  } else if (!row_is_zero(c, act.duration) && finish_exclusive_without_duration(act)) {
    if ((act.flags & ACT_FINISH_DAY_END) != 0) slots |= row_baseline_slots(c, act, true);
    slots |= kFinishes;
  }
  // The moved set is returned so convert_to_datetimes can undo and redo exactly these slots around
  // the conversion to seconds.
  row_finishes_inclusive(c, slots);
  return slots;
}

void write_floats(ProjectContext* c, const ActivityRecord& act) {
  OutValues& v = c->out_values;
  // A started activity keeps the 0 floats from blank_row unless SHOWFLOAT is set.
  if ((act.flags & ACT_STARTED) != 0 && !c->options->showfloat) return;
  if (c->t_float_out) {
    // T_FLOAT is the work on the activity's calendar from its early finish to its late finish.
    double work = work_between(c, act, act.early_finish, act.late_finish);
    v.out_t_float = snap_float(work_in_units(c, work, act.calendar), c->tolerance);
  }
  // the free float was stored as activity_compute_floats gives it, already in duration units
  if (c->f_float_out) v.out_f_float = snap_float(act.ressched_block.free_float, c->tolerance);
}

// PCT_COMP and REM_DUR of an activity in progress, from the work done by TIMENOW.
void estimate_progress(ProjectContext* c, const ActivityRecord& act) {
  double start = c->out_values.out_a_start;
  // S_FINISH is already inclusive here. With an interval it is turned back to exclusive, so the
  // whole scheduled span is measured.
  double finish = c->calendar.interval_code != 0 ? finish_exclusive(c, c->out_s_finish) : c->out_s_finish;
  double done = work_between(c, act, start, c->timenow);
  double whole = work_between(c, act, start, finish);
  if (is_missing(done) || is_missing(whole)) {
    c->out_pct_comp = c->out_rem_dur = MISSING_VALUE;
    return;
  }
  // No work done, or a span within the tolerance, gives PCT_COMP 0 rather than a percentage of a
  // zero span.
  bool none = std::fabs(done) <= c->tolerance || whole <= c->tolerance;
  c->out_pct_comp = none ? 0.0 : work_percent(c, done, whole, act.calendar);
  // REM_DUR is the given duration less the work done, e.g. a duration of 10 with 4 done leaves 6
  // before writing.
  c->out_rem_dur = remaining_duration_written(c, act.duration - done, act.calendar);
}

// AFINMILE 1 and FINMILE_ACTUAL are set only for a resource finish milestone under
// SETFINISHMILESTONE, when it gets an actual start.
void mark_actual_milestone(ProjectContext* c, ActivityRecord* act) {
  if (c->options->setfinishmilestone && (act->milestone_flags & FINMILE_RCS) != 0) {
    c->out_milestone_flags.afinmile = 1;
    act->milestone_flags |= FINMILE_ACTUAL;
  }
}

// "Infeasible" only when the run ended resource-infeasible; otherwise "Pending".
const char* unscheduled_status(const ProjectContext* c) {
  return c->run_state == RUN_RES_INFEASIBLE ? STATUS_INFEASIBLE : STATUS_PENDING;
}

void write_progress(ProjectContext* c, ActivityRecord* act) {
  OutValues& v = c->out_values;
  const bool placed = !is_missing(c->out_s_start) && !is_missing(c->out_s_finish);
  // Finished needs both scheduled dates and both the started and the finished flags.
  const bool finished = placed && (act->flags & ACT_STARTED) != 0 && (act->flags & ACT_FINISHED) != 0;
  v.out_a_dur = actual_duration_written(c, *act, finished);
  v.out_a_start = v.out_a_finish = MISSING_VALUE;
  std::memset(v.out_status, BLANK, sizeof v.out_status);
  // Without both scheduled dates the row is pending (or infeasible), yet a placed start before
  // TIMENOW still gets A_START.
  if (is_missing(c->out_s_start) || is_missing(c->out_s_finish)) {
    set_row_status(c, unscheduled_status(c));
    write_pending_progress(c, *act);
    if (!is_missing(c->out_s_start) && c->timenow > c->out_s_start) {
      v.out_a_start = c->out_s_start;
      mark_actual_milestone(c, act);
    }
  } else if ((act->flags & ACT_STARTED) != 0) {
    v.out_a_start = c->out_s_start;
    mark_actual_milestone(c, act);
    if ((act->flags & ACT_FINISHED) != 0) {
      v.out_a_finish = c->out_s_finish;
      set_row_status(c, STATUS_COMPLETED);
      c->out_pct_comp = 100.0;
      c->out_rem_dur = 0.0;
    } else {
      set_row_status(c, STATUS_IN_PROGRESS);
      // PCT_COMP and REM_DUR are estimated only with ESTPCTCOMP or in embedded mode; otherwise the
      // row keeps whatever they held.
      if (c->options->estpctcomp || c->options->embedded_mode) estimate_progress(c, *act);
    }
  } else {
    set_row_status(c, STATUS_PENDING);
    write_pending_progress(c, *act);
  }
  // A negative A_DUR is written as missing.
  if (!is_missing(v.out_a_dur) && v.out_a_dur < 0) v.out_a_dur = MISSING_VALUE;
}

// Dates in seconds although the run counts days (as the plain writer does).
// The interactive procedure's baseline, internal times like the schedule, is converted with it.
void convert_to_datetimes(ProjectContext* c, const ActivityRecord& act, uint32_t shifted) {
  // The inclusive shift of the same slots is undone first, so the conversion works on exclusive
  // times. shift_row_dates then applies finish_offset again to the converted values.
  row_finishes_inclusive(c, shifted, true);
  row_dates_to_seconds(c, kRowDateSlots);
  OutValues& v = c->out_values;
  // In embedded mode the baseline is converted here with the schedule dates; otherwise
  // schedule_baseline_to_datetimes converts it at the end.
  if (c->options->embedded_mode && c->baseline_active) {
    v.out_b_start = day_time_in_seconds(v.out_b_start, c->tolerance);
    v.out_b_finish = day_time_in_seconds(v.out_b_finish, c->tolerance);
  }
  shift_row_dates(c, shifted, c->finish_offset);
  if (c->options->embedded_mode) c->out_algndate = align_date_in_seconds(c, act);
  // The actual dates are set again to the converted scheduled dates, so they stay equal to them.
  if (!is_missing(v.out_a_start)) v.out_a_start = c->out_s_start;
  if (!is_missing(v.out_a_finish)) v.out_a_finish = c->out_s_finish;
  if (c->baseline_active && !c->options->embedded_mode) schedule_baseline_to_datetimes(c, &act);
}

// The list a row's usage slots show: what the scheduler allocated, else what was requested.
int32_t usage_list(const ActivityRecord& a) {
  // A list of 0 or less counts as no allocation.
  const ResourceSchedBlock& b = a.ressched_block;
  return b.allocated > 0 ? b.allocated : b.requested;
}

// ---- segment rows ----

void segment_status(ProjectContext* c, const Segment& s) {
  OutValues& v = c->out_values;
  v.out_a_start = v.out_a_finish = MISSING_VALUE;
  // PCT_COMP is not estimated for a segment: it is missing in embedded mode and 0 otherwise.
  c->out_pct_comp = c->options->embedded_mode ? MISSING_VALUE : 0.0;
  c->out_rem_dur = MISSING_VALUE;
  if (is_missing(c->out_s_start)) {
    set_row_status(c, unscheduled_status(c));
  } else if (!is_missing(s.finish) && c->timenow + c->tolerance >= s.finish) {
    set_row_status(c, STATUS_COMPLETED);
    v.out_a_start = c->out_s_start;
    v.out_a_finish = c->out_s_finish;
  } else if (c->timenow > s.start) {
    set_row_status(c, STATUS_IN_PROGRESS);
    v.out_a_start = c->out_s_start;
  } else {
    set_row_status(c, STATUS_PENDING);
  }
}

void write_segment_row(ProjectContext* c, const void* observation, const Segment& s, bool resource_rows) {
  OutValues& v = c->out_values;
  c->out_segmt_no = s.number;
  // DURATION is the segment's own work in units. The caller restores the activity's value after
  // the loop.
  c->cur_duration = duration_written(c, work_in_units(c, s.duration, s.calendar));
  c->out_s_start = c->options->unschedmiss && !s.placed ? MISSING_VALUE : s.start;
  c->out_s_finish = c->options->unschedmiss && !s.finished ? MISSING_VALUE : s.finish;
  bool inclusive = c->calendar.interval_code != 0;
  // The finish is made inclusive with respect to the segment's own start.
  if (inclusive) c->out_s_finish = finish_inclusive_after(c, c->out_s_start, c->out_s_finish);
  c->out_s_start = snap_time_value(c->out_s_start, c->tolerance);
  c->out_s_finish = snap_time_value(c->out_s_finish, c->tolerance);
  std::memset(v.out_delay_r, BLANK, sizeof v.out_delay_r);
  std::memset(v.out_suppl_r, BLANK, sizeof v.out_suppl_r);
  if (schedule_out_has_progress(c)) segment_status(c, s);
  // Usage comes from the segment's first record and is never flagged as split.
  if (schedule_has_usage_slots(c)) schedule_fill_usage(c, usage_list(fetch_activity_copy(c, s.record)), false);
  if (c->output_datetime) {
    // Only S_FINISH was moved, so only it is undone and redone around the conversion to seconds.
    uint32_t shifted = inclusive ? slot_bit(kSF) : 0;
    row_finishes_inclusive(c, shifted, true);
    c->out_s_start = day_time_in_seconds(c->out_s_start, c->tolerance);
    c->out_s_finish = day_time_in_seconds(c->out_s_finish, c->tolerance);
    shift_row_dates(c, shifted, c->finish_offset);
    if (!is_missing(v.out_a_start)) v.out_a_start = c->out_s_start;
    if (!is_missing(v.out_a_finish)) v.out_a_finish = c->out_s_finish;
  }
  append_out_row(c, observation);
  // Resource rows go to the segment's first record, and only when the activity was not written
  // before.
  if (resource_rows) ressched_write_activity(c, observation, fetch_activity_copy(c, s.record), true, false);
}

}  // namespace

bool schedule_resource_finish_milestone(const ProjectContext* context, const ActivityRecord& act) {
  // False unless SETFINISHMILESTONE is on and the effective duration is zero.
  if (!context->options->setfinishmilestone || !row_is_zero(context, act.effective_duration)) return false;
  return (act.milestone_flags & FINMILE_RCS) != 0 || rcs_started_finish_milestone(context, act);
}

void schedule_write_activity_rcs(ProjectContext* context, const void* observation, int32_t activity) {
  ActivityRecord act = fetch_activity_copy(context, activity);
  // With COLLAPSE a written activity gets no rows at all. Otherwise written_before still keeps its
  // RESOURCESCHED= rows from being written twice.
  if (context->options->collapse && (act.flags & ACT_OUTPUT_WRITTEN) != 0) return;
  bool written_before = (act.flags & ACT_OUTPUT_WRITTEN) != 0;
  blank_row(context);
  if (context->options->embedded_mode)
    schedule_write_carried_values(context, activity);
  else if (context->addallact && context->activity_var_count > 0)
    write_activity_id(context, activity);
  context->cur_duration = duration_written(context, act.duration_given);
  if (context->project_var_count > 0) write_tree_values(context, act);
  write_times(context, act);
  std::vector<Segment> segments;
  // Segments are gathered only when splitting is on and the record has a chain.
  if (context->splitting && act.split_block.last_segment > 0) segments = segments_of(context, activity);
  write_scheduled_span(context, act, segments);
  // A single segment left after empty ones are dropped is written as an unsplit activity: it gets
  // no segment rows, and its RESOURCESCHED= rows follow the activity's own row.
  bool split = segments.size() >= 2;
  schedule_fill_usage(context, usage_list(act), split);
  if (context->options->slipinf) write_slip(context, act);
  // Marked before make_inclusive and write_progress, which both look at FINMILE_RCS.
  if (schedule_resource_finish_milestone(context, act)) act.milestone_flags |= FINMILE_RCS;
  uint32_t shifted = make_inclusive(context, act);
  snap_row_dates(context, kRowDateSlots);
  if (schedule_out_has_progress(context)) write_progress(context, &act);
  write_floats(context, act);
  if (context->baseline_active) schedule_write_baseline(context, &act, act.calendar, holidays_of(act.calendar));
  // The snapped day-based span is kept and restored after the row is appended, so the seconds
  // written by convert_to_datetimes do not stay in the context.
  double s_start = context->out_s_start, s_finish = context->out_s_finish;
  if (context->output_datetime) convert_to_datetimes(context, act, shifted);
  append_out_row(context, observation);
  if (context->rsched_ds != nullptr && !written_before)
    ressched_write_activity(context, observation, act, !split, false);
  context->out_s_start = s_start;
  context->out_s_finish = s_finish;
  if (split) {
    bool resource_rows = context->rsched_ds != nullptr && !written_before;
    for (const Segment& s : segments) write_segment_row(context, observation, s, resource_rows);
    // SEGMT_NO and DURATION go back to the activity's values after the last segment row.
    context->out_segmt_no = MISSING_VALUE;
    context->cur_duration = duration_written(context, act.duration_given);
  }
  schedule_fill_usage(context, -1, true);
  // Setting ACT_OUTPUT_WRITTEN is what COLLAPSE and the ADDALLACT loop test on later calls.
  act.flags |= ACT_OUTPUT_WRITTEN;
  store_activity_flags(context, activity, act);
}

}  // namespace zep

// Implements the resource schedule data set (see ressched_data_set.h).
//
// The variables are walked twice in one order (define_rows): a counting pass, then the
// defining pass, since the host wants the count when the definition begins.
#include "output/ressched_data_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/relative_tolerance.h"
#include "base/short_decimal.h"
#include "base/zep_exit.h"
#include "calendar/calendar_context.h"
#include "calendar/holiday_arithmetic.h"
#include "engine/work_in_units.h"
#include "input/activity_record.h"
#include "input/inclusive_finish.h"
#include "input/project_context.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "output/output_variables.h"
#include "output/schedule_define_out.h"
#include "output/schedule_row.h"
#include "output/schedule_write_activity.h"
#include "output/written_values.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kAddcalWithoutCalendars = 239;
constexpr int32_t kResourceLength = 32;
constexpr int32_t kDurTypeLength = 8;
constexpr int32_t kStatusLength = 16;

// ---- definition ----

struct Definer {
  ProjectContext* context;
  QorTransfer* definition;  // null in the counting pass
  int32_t count;
};

void add(Definer& d, const char* name, const char* label, void* slot, bool is_date = false,
         int32_t type = QOR_VAR_NUMERIC, int32_t length = 8) {
  ++d.count;
  if (d.definition == nullptr) return;
  QorVariableAttributes a = computed_attributes(d.context, name, label, type, length);
  if (is_date) a.format = run_date_format(d.context);
  add_out_variable(d.context, d.definition, a, slot);
}

void carried(Definer& d, const int32_t* variables, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    ++d.count;
    if (d.definition != nullptr) copy_input_variable(d.context, d.definition, variables[i]);
  }
}

// A DATA= variable with its own attributes whose value comes from `slot`; a character variable
// is widened to `least_length` when that is longer.
void bound_input(Definer& d, int32_t variable, void* slot, int32_t least_length = 0) {
  ++d.count;
  if (d.definition == nullptr) return;
  QorVariableAttributes a;
  if (host_var_attributes(d.context->data_ds, variable, &a) < 0) zep_exit(d.context, EXIT_IO);
  if (a.type == QOR_VAR_CHARACTER) a.length = std::max(a.length, least_length);
  add_out_variable(d.context, d.definition, a, slot);
}

void define_identity_rows(Definer& d) {
  ProjectContext* c = d.context;
  if (c->project_var_count > 0) {
    carried(d, c->project_vars, 1);
    add(d, "PROJ_LEV", "Project Level", &c->out_values2.out_proj_lev);
    if (c->options->rschedwbs && c->wbscode && c->out_wbs_code != nullptr)
      add(d, "WBS_CODE", "WBS Code for the Activity", c->out_wbs_code, false, QOR_VAR_CHARACTER,
          std::max(c->wbs_code_length, 1));
  }
  if (c->activity_var_count > 0) {
    if (c->addallact && c->out_values.out_activity_name != nullptr) {
      // As long as the longest activity name, like the ACTIVITY variable of OUT=.
      bound_input(d, c->activity_vars[0], c->out_values.out_activity_name, c->read_layout.activity_key_compare);
    } else {
      carried(d, c->activity_vars, 1);
    }
  }
  if (c->arc_form) {
    carried(d, c->tailnode_vars, std::min(c->tailnode_var_count, 1));
    carried(d, c->headnode_vars, std::min(c->headnode_var_count, 1));
  }
  RschedValues& v = c->rsched_values;
  if (c->addcal) {
    bool numeric = c->calendar.id_type != 2;
    add(d, "_CAL_", numeric ? "Calendar Number" : "Calendar Name", &v.calendar_id, false,
        numeric ? QOR_VAR_NUMERIC : QOR_VAR_CHARACTER, 8);
  }
  if (c->options->splitflag || c->timenowsplt) add(d, "SEGMT_NO", "Segment Part Number", &c->out_segmt_no);
}

void define_requirement_rows(Definer& d) {
  ProjectContext* c = d.context;
  RschedValues& v = c->rsched_values;
  add(d, "RESOURCE", "Resource Name", v.resource, false, QOR_VAR_CHARACTER, kResourceLength);
  add(d, "DUR_TYPE", "Resource Duration Type", v.dur_type, false, QOR_VAR_CHARACTER, kDurTypeLength);
  if (c->duration_var_count > 0) {
    bound_input(d, c->duration_vars[0], &v.duration);
  } else {
    add(d, "_DUR_", "Resource or Activity Duration", &v.duration);
  }
  if (c->work_var_count > 0) {
    bound_input(d, c->work_vars[0], &v.work);
  } else {
    add(d, "_WORK_", "Total Work Required", &v.work);
  }
  add(d, "R_RATE", "Resource Rate", &v.r_rate);
}

void define_date_rows(Definer& d) {
  ProjectContext* c = d.context;
  RschedValues& v = c->rsched_values;
  if (schedule_out_has_progress(c)) {
    add(d, "STATUS", "Status of the Activity", v.status, false, QOR_VAR_CHARACTER, kStatusLength);
    if (c->options->estpctcomp) add(d, "PCT_COMP", "Percent Complete", &c->rsched_pct_comp);
    add(d, "A_START", "Actual Start", &v.a_start, true);
    add(d, "A_FINISH", "Actual Finish", &v.a_finish, true);
  }
  if (c->resource_scheduling) {
    add(d, "S_START", "Scheduled Start", &v.s_start, true);
    add(d, "S_FINISH", "Scheduled Finish", &v.s_finish, true);
  }
  add(d, "E_START", "Early Start", &v.e_start, true);
  add(d, "E_FINISH", "Early Finish", &v.e_finish, true);
  add(d, "L_START", "Late Start", &v.l_start, true);
  add(d, "L_FINISH", "Late Finish", &v.l_finish, true);
}

void define_order_rows(Definer& d) {
  ProjectContext* c = d.context;
  if (c->project_var_count <= 0 || !c->options->rschedorder) return;
  define_order_variables(c, [&d](const char* name, const char* label, double* slot) { add(d, name, label, slot); });
}

void define_rows(Definer& d) {
  define_identity_rows(d);
  define_requirement_rows(d);
  define_date_rows(d);
  define_order_rows(d);
  carried(d, d.context->rschedid_vars, d.context->rschedid_var_count);
}

// ---- rows ----

void set_padded(char* field, int32_t capacity, const char* text, int32_t length) {
  text_copy_padded(text, length, field, capacity);
}

void set_word(char* field, int32_t capacity, const char* word) {
  set_padded(field, capacity, word, static_cast<int32_t>(std::strlen(word)));
}

// The id of the calendar with index `index` (indices below 1 take DEFAULT).
IdValue calendar_id(const ProjectContext* c, int32_t index) {
  const CalendarEntry* fallback = c->calendar.calendar_list;
  for (const CalendarEntry* e = c->calendar.calendar_list; e != nullptr; e = e->next) {
    if (e->index == std::max(index, 0)) return e->id;
  }
  IdValue none{};
  if (fallback != nullptr) return fallback->id;
  none.number = MISSING_VALUE;
  return none;
}

void append_row(ProjectContext* c, const void* observation) {
  if (host_ds_transfer_out(static_cast<QorTransfer*>(c->rsched_var_defs), observation) < 0) zep_exit(c, EXIT_IO);
  if (host_ds_append(c->rsched_ds) < 0) zep_exit(c, EXIT_IO);
}

// PCT_COMP of the activity row: OUT='s. The interactive procedure leaves OUT='s percentage of a
// task without measured progress (not started, unscheduled, a segment row) missing, so that its
// saved project reads back without holding the task to TIMENOW. RESOURCESCHED= is never read
// back: it carries the 0 that the batch procedure writes there, as the task's requirement rows do.
double activity_row_percent(const ProjectContext* c) {
  if (c->options->embedded_mode && is_missing(c->out_pct_comp)) return 0.0;
  return c->out_pct_comp;
}

void fill_activity_row(ProjectContext* c, const ActivityRecord& a) {
  RschedValues& v = c->rsched_values;
  const OutValues& out = c->out_values;
  bool summary = (a.flags & ACT_SUMMARY) != 0;
  v.duration = summary ? c->out_proj_dur : c->cur_duration;
  set_word(v.resource, sizeof v.resource, "");
  set_word(v.dur_type, sizeof v.dur_type, "");
  std::memcpy(v.status, out.out_status, sizeof v.status);
  v.r_rate = v.work = MISSING_VALUE;
  v.s_start = c->out_s_start;
  v.s_finish = c->out_s_finish;
  v.a_start = out.out_a_start;
  v.a_finish = out.out_a_finish;
  v.e_start = out.out_e_start;
  v.e_finish = out.out_e_finish;
  v.l_start = out.out_l_start;
  v.l_finish = out.out_l_finish;
  c->rsched_pct_comp = activity_row_percent(c);
  if (c->addcal) v.calendar_id = calendar_id(c, a.calendar_index);
}

void requirement_rows(ProjectContext* c, const void* observation, const ActivityRecord& a, int32_t head) {
  RschedValues& v = c->rsched_values;
  for (int32_t n = head; n > 0;) {
    RequirementNode q = *requirement_fetch(c, n, RECORD_READ);
    ResourceRecord r = *resource_fetch(c, q.resource, RECORD_READ);
    set_padded(v.resource, sizeof v.resource, r.name, r.name_length);
    v.r_rate = short_decimal_of_product(q.amount);
    if (c->addcal) v.calendar_id = calendar_id(c, r.calendar != nullptr ? r.calendar_index : a.calendar_index);
    append_row(c, observation);
    n = q.next;
  }
}

// ---- requirements with schedules of their own ----

// Later by more than the rounding of the arithmetic that computed the two dates.
bool later_than(double x, double t) { return x - t > RELATIVE_TOLERANCE * std::fmax(std::fabs(x), std::fabs(t)); }

struct OwnRequirement {
  double amount;
  RequirementSchedule schedule;
  const CalendarDefinition* calendar;  // the resource's, else the activity's
};

// The requirement's length in the scheduler's units (the data's duration times INTPER=): its own
// with requirement schedules, else the activity's or segment's from the DURATION slot.
double requirement_length(const ProjectContext* c, const ActivityRecord& a, const OwnRequirement& q) {
  if ((a.flags & ACT_REQ_SCHEDULES) != 0) return work_in_units(c, q.schedule.duration, q.calendar);
  return is_missing(c->cur_duration) ? MISSING_VALUE : c->cur_duration * c->options->intper;
}

// DUR_TYPE, duration and work: a spanning requirement has neither duration nor work; a
// resource-driven one does its work at its rate. Each is written as its variable is read: the
// duration as the DURATION variable gives it, the work in the scheduler's units as WORK does,
// without the rounding of the product (3 days at 0.1 is 0.3, not 0.30000000000000004).
void set_kind_values(ProjectContext* c, const ActivityRecord& a, const OwnRequirement& q) {
  RschedValues& v = c->rsched_values;
  v.work = MISSING_VALUE;
  if ((a.flags & ACT_SUMMARY) != 0) {
    set_word(v.dur_type, sizeof v.dur_type, "PROJSPAN");
    v.duration = c->out_proj_dur;
    return;
  }
  bool spanning = is_missing(q.schedule.duration);
  bool driven = !spanning && (q.schedule.kind & REQ_DRIVEN) != 0;
  set_word(v.dur_type, sizeof v.dur_type, spanning ? "SPANNING" : driven ? "RDRIVEN" : "FIXED");
  double length = spanning ? MISSING_VALUE : requirement_length(c, a, q);
  v.duration = duration_written(c, length);
  if (driven && !is_missing(q.amount) && !is_missing(length)) v.work = short_decimal_of_product(length * q.amount);
}

double work_between(const ProjectContext* c, const OwnRequirement& q, double from, double to) {
  return calendar_duration_with_holidays(c->calendar.interval_code, from, to, q.calendar, holidays_of(q.calendar));
}

void set_in_progress(ProjectContext* c, const OwnRequirement& q, double finish) {
  RschedValues& v = c->rsched_values;
  set_word(v.status, sizeof v.status, STATUS_IN_PROGRESS);
  v.a_finish = MISSING_VALUE;  // not finished yet, so it has no actual finish
  if (!c->options->estpctcomp || is_missing(finish)) return;
  double done = work_between(c, q, v.a_start, c->timenow);
  double whole = work_between(c, q, v.a_start, finish);
  bool none = is_missing(done) || is_missing(whole) || std::fabs(done) <= c->tolerance || whole <= c->tolerance;
  c->rsched_pct_comp = none ? 0.0 : work_percent(c, done, whole, q.calendar);
}

// The requirement's own window in the resource-constrained schedule; a spanning requirement is
// held over its activity's. Under UNSCHEDMISS an activity the scheduler did not finish shows only
// what it placed.
void set_scheduled_dates(ProjectContext* c, const ActivityRecord& a, const OwnRequirement& q) {
  RschedValues& v = c->rsched_values;
  bool spanning = is_missing(q.schedule.duration);
  v.s_start = spanning ? a.ressched_block.rcs_start : q.schedule.rcs_start;
  v.s_finish = spanning ? a.ressched_block.rcs_finish : q.schedule.rcs_finish;
  if (!c->options->unschedmiss || a.rcs_state == RCS_FINISHED) return;
  if (a.rcs_state != RCS_IN_PROGRESS) v.s_start = MISSING_VALUE;
  if ((q.schedule.kind & REQ_BOOKED) == 0) v.s_finish = MISSING_VALUE;
}

// STATUS, actual dates and PCT_COMP of one requirement as of TIMENOW, from its own dates.
void set_requirement_progress(ProjectContext* c, const ActivityRecord& a, const OwnRequirement& q) {
  RschedValues& v = c->rsched_values;
  c->rsched_pct_comp = 0.0;
  bool started = (a.flags & ACT_STARTED) != 0;
  if ((a.flags & ACT_FINISHED) != 0) {
    set_word(v.status, sizeof v.status, STATUS_COMPLETED);
    c->rsched_pct_comp = 100.0;
    return;
  }
  if (!started || later_than(v.a_start, c->timenow)) {
    set_word(v.status, sizeof v.status, STATUS_PENDING);
    v.a_start = v.a_finish = MISSING_VALUE;
    return;
  }
  double finish = q.schedule.early_finish;
  if (is_missing(finish) || later_than(finish, c->timenow)) {
    set_in_progress(c, q, finish);
    return;
  }
  set_word(v.status, sizeof v.status, STATUS_COMPLETED);
  c->rsched_pct_comp = 100.0;
  v.a_finish = finish;
  v.l_start = v.e_start;
  v.l_finish = v.e_finish;
}

// The requirement's dates as written: snapped, in seconds for datetime output, finishes
// inclusive when the run has an interval and the requirement lasts, and, as the activity's row
// has them (row_dates_as_written), in a run counted in seconds or written as datetimes a time
// between whole seconds as its fewest decimals, in a run counted in days written as dates a part
// of a day in whole seconds.
void write_requirement_dates(ProjectContext* c, const ActivityRecord& a) {
  RschedValues& v = c->rsched_values;
  double* dates[] = {&v.e_start, &v.e_finish, &v.l_start, &v.l_finish,
                     &v.a_start, &v.a_finish, &v.s_start, &v.s_finish};
  for (double* d : dates) {
    *d = snap_time_value(*d, c->tolerance);
    if (c->output_datetime) *d = day_time_in_seconds(*d, c->tolerance);
  }
  double length = is_missing(v.duration) ? a.effective_duration : v.duration;
  if (c->calendar.interval_code != 0 && !is_missing(length) && length > c->tolerance) {
    for (auto [start, d] : {std::pair{v.e_start, &v.e_finish}, std::pair{v.l_start, &v.l_finish},
                            std::pair{v.a_start, &v.a_finish}, std::pair{v.s_start, &v.s_finish}})
      *d = c->output_datetime ? shifted_unless_missing(*d, c->finish_offset) : finish_inclusive_after(c, start, *d);
  }
  if (c->time_unit_kind == TIME_UNIT_SECONDS || c->time_unit_kind == TIME_UNIT_TIMES || c->output_datetime) {
    for (double* d : dates) *d = second_time_written(*d, c->tolerance);
    return;
  }
  if (c->time_unit_kind != TIME_UNIT_DAYS) return;
  for (double* d : dates) *d = day_date_in_whole_seconds(*d, c->tolerance);
}

OwnRequirement own_requirement(ProjectContext* c, const ActivityRecord& a, int32_t n, RequirementNode* node) {
  RequirementNode* stored = requirement_fetch(c, n, RECORD_READ);
  *node = *stored;
  ResourceRecord r = *resource_fetch(c, node->resource, RECORD_READ);
  const CalendarDefinition* calendar = r.calendar != nullptr ? r.calendar : a.calendar;
  return OwnRequirement{node->amount, *requirement_schedule(stored), calendar};
}

// Which rows of an activity's lists are written: its requested requirements when nothing was
// allocated to alternates; else the requested ones (not scheduled as asked) and then the
// allocation, which holds the resources actually scheduled.
enum class RowsOf { kRequested, kRequestedBesideAllocation, kAllocation };

// The dates of one requirement row of an activity whose requirements carry their own schedules.
void own_requirement_dates(ProjectContext* c, const ActivityRecord& a, const OwnRequirement& q, RowsOf rows) {
  RschedValues& v = c->rsched_values;
  if (rows == RowsOf::kAllocation) {
    v.e_start = v.a_start = v.e_finish = v.a_finish = v.l_start = v.l_finish = MISSING_VALUE;
    c->rsched_pct_comp = MISSING_VALUE;
  } else {
    v.e_start = v.a_start = q.schedule.early_start;
    v.e_finish = v.a_finish = q.schedule.early_finish;
    v.l_start = q.schedule.late_start;
    v.l_finish = q.schedule.late_finish;
  }
  if (c->resource_scheduling) set_scheduled_dates(c, a, q);
  if (rows == RowsOf::kRequestedBesideAllocation) v.s_start = v.s_finish = MISSING_VALUE;
  if (rows != RowsOf::kAllocation && schedule_out_has_progress(c)) set_requirement_progress(c, a, q);
  write_requirement_dates(c, a);
}

// The dates of a requirement row of an activity whose requirements share its window: those of
// the activity row, but an allocation replaces the scheduled dates of the requested rows.
void shared_requirement_dates(ProjectContext* c, RowsOf rows) {
  RschedValues& v = c->rsched_values;
  if (rows == RowsOf::kRequestedBesideAllocation) v.s_start = v.s_finish = MISSING_VALUE;
  if (rows != RowsOf::kAllocation) return;
  v.a_start = v.a_finish = v.e_start = v.e_finish = v.l_start = v.l_finish = MISSING_VALUE;
  c->rsched_pct_comp = MISSING_VALUE;
}

// One row per requirement of the list at `head`, each with its own duration type and, for an
// activity whose requirements carry their own schedules, its own dates.
void own_requirement_rows(ProjectContext* c, const void* observation, const ActivityRecord& a, int32_t head,
                          RowsOf rows) {
  RschedValues& v = c->rsched_values;
  RschedValues activity_row = v;
  double activity_pct = c->rsched_pct_comp;
  bool own_dates = (a.flags & ACT_REQ_SCHEDULES) != 0;
  for (int32_t n = head; n > 0;) {
    RequirementNode node;
    OwnRequirement q = own_requirement(c, a, n, &node);
    ResourceRecord r = *resource_fetch(c, node.resource, RECORD_READ);
    v = activity_row;
    c->rsched_pct_comp = activity_pct;
    set_padded(v.resource, sizeof v.resource, r.name, r.name_length);
    v.r_rate = short_decimal_of_product(q.amount);
    if (c->addcal) v.calendar_id = calendar_id(c, r.calendar != nullptr ? r.calendar_index : a.calendar_index);
    set_kind_values(c, a, q);
    if (own_dates) {
      own_requirement_dates(c, a, q, rows);
    } else {
      shared_requirement_dates(c, rows);
    }
    append_row(c, observation);
    n = node.next;
  }
}

}  // namespace

void ressched_define(ProjectContext* context) {
  if (context->addcal && context->calendar.calendar_list == nullptr) {
    message_issue(kCatalogue, kAddcalWithoutCalendars);
    context->addcal = 0;
  }
  Definer counting{context, nullptr, 0};
  define_rows(counting);
  QorTransfer* definition = host_out_define_begin(context->rsched_ds, counting.count, 0);
  if (definition == nullptr) zep_exit(context, EXIT_IO);
  context->rsched_var_defs = definition;
  if (host_ds_set_attribute(context->rsched_ds, QOR_DS_ATTR_TYPE, "RESSCHED", 8) < 0) zep_exit(context, EXIT_IO);
  Definer defining{context, definition, 0};
  define_rows(defining);
  if (host_out_define_end(definition) < 0) zep_exit(context, EXIT_IO);
}

void ressched_write_activity(ProjectContext* context, const void* observation, const ActivityRecord& activity,
                             bool write_requirements, bool skip_activity_row) {
  RschedValues& v = context->rsched_values;
  fill_activity_row(context, activity);
  if (!skip_activity_row) append_row(context, observation);
  if (!write_requirements) return;
  if (context->req_schedules) {
    int32_t allocated = activity.ressched_block.allocated;
    RowsOf requested = allocated > 0 ? RowsOf::kRequestedBesideAllocation : RowsOf::kRequested;
    own_requirement_rows(context, observation, activity, activity.ressched_block.requested, requested);
    if (allocated > 0) own_requirement_rows(context, observation, activity, allocated, RowsOf::kAllocation);
    return;
  }
  const ResourceSchedBlock& block = activity.ressched_block;
  bool allocated = block.allocated > 0;
  set_word(v.dur_type, sizeof v.dur_type, (activity.flags & ACT_SUMMARY) != 0 ? "PROJSPAN" : "FIXED");
  v.work = MISSING_VALUE;
  if (allocated) v.s_start = v.s_finish = MISSING_VALUE;
  requirement_rows(context, observation, activity, block.requested);
  if (!allocated) return;
  v.a_start = v.a_finish = v.e_start = v.e_finish = v.l_start = v.l_finish = MISSING_VALUE;
  context->rsched_pct_comp = MISSING_VALUE;
  v.s_start = context->out_s_start;
  v.s_finish = context->out_s_finish;
  requirement_rows(context, observation, activity, block.allocated);
}

}  // namespace zep

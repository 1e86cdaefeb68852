// Implements the definition of the schedule data set OUT= (see schedule_define_out.h).
//
// The variables are walked twice in one order (define_rows): a planning pass counts them and
// collects the names of the computed ones, so that the defining pass can keep a DATA= variable
// of the same name out of OUT= before the host would meet the name twice (invariant 2).
#include "output/schedule_define_out.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "input/carried_vars.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/resource_records.h"
#include "input/work_memory.h"
#include "output/output_variables.h"
#include "output/schedule_baseline.h"
#include "output/schedule_usage_slots.h"
#include "qor/host_calls.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kLabelText = 59;    // the words of the data-set label before the unit
constexpr int32_t kNotCarried = 189;  // a DATA= variable named like a computed one
constexpr int32_t kLabelLength = 35;  // the words, a blank and the 8-character unit
constexpr int32_t kLabelWords = 26;
constexpr int32_t kUnitPosition = 27;
constexpr int32_t kMaxComputed = 48;  // more than the computed variables of any OUT=
constexpr int32_t kStatusLength = 16;
constexpr int32_t kLeastLagLength = 16;  // the saved LAG variable is never shorter
constexpr int32_t kResourceNameLength = 32;

// Where a computed variable's display format comes from.
enum class Format { none, date, baseline_start, baseline_finish };

// One pass over the variables of OUT=, in their order. The planning pass only counts them and
// collects the names of the computed ones; the defining pass defines them.
struct OutPass {
  ProjectContext* context;
  bool defining;
  int32_t count;  // variables met so far
  int32_t computed_count;
  const char* computed[kMaxComputed];    // names of the computed variables (planning pass)
  std::vector<std::string> usage_names;  // the "U" variables, named in the planning pass
  QorTransfer* definition;               // defining pass only
  uint8_t* marks;                        // one byte per DATA= variable: claimed for OUT=
  int32_t input_var_count;               // variables of DATA=
};

void input_attributes(ProjectContext* c, int32_t variable, QorVariableAttributes* a) {
  if (host_var_attributes(c->data_ds, variable, a) < 0) zep_exit(c, EXIT_IO);
}

QorFormatRef format_of(ProjectContext* c, Format format, const QorFormatRef& none) {
  if (format == Format::none) return none;
  if (format == Format::date) return run_date_format(c);
  int32_t variable = schedule_baseline_variable(c, format == Format::baseline_finish);
  if (variable <= 0) return run_date_format(c);
  QorVariableAttributes a;
  input_attributes(c, variable, &a);
  return a.format;
}

// A variable that the procedure computes, bound to `slot` (null in the planning pass).
void computed(OutPass& p, const char* name, const char* label, void* slot, Format format = Format::none,
              int32_t type = QOR_VAR_NUMERIC, int32_t length = 8) {
  ++p.count;
  if (!p.defining) {
    if (p.computed_count < kMaxComputed) p.computed[p.computed_count++] = name;
    return;
  }
  QorVariableAttributes a = computed_attributes(p.context, name, label, type, length);
  a.format = format_of(p.context, format, a.format);
  add_out_variable(p.context, p.definition, a, slot);
}

bool named_like_computed(const OutPass& p, const QorVariableAttributes& a) {
  for (int32_t i = 0; i < p.computed_count; ++i) {
    int32_t n = static_cast<int32_t>(std::strlen(p.computed[i]));
    if (text_compare_padded(a.name, a.name_length, p.computed[i], n, 0) == 0) return true;
  }
  for (const std::string& name : p.usage_names) {
    int32_t n = static_cast<int32_t>(name.size());
    if (text_compare_padded(a.name, a.name_length, name.data(), n, 0) == 0) return true;
  }
  return false;
}

// Claims DATA= variable `variable` for OUT= (invariant 1) and reads its attributes. False when
// it is already in OUT=, or when it is named like a computed variable (invariant 2: message
// 189 names it and it stays out).
bool claim_input(OutPass& p, int32_t variable, QorVariableAttributes* a) {
  ProjectContext* c = p.context;
  if (variable < 1 || variable > p.input_var_count) zep_exit(c, EXIT_INTERNAL);
  if (p.marks[variable - 1] != 0) return false;
  p.marks[variable - 1] = 1;
  input_attributes(c, variable, a);
  if (!named_like_computed(p, *a)) return true;
  message_issue(kCatalogue, kNotCarried, {msg_text_n(a->name, a->name_length)});
  return false;
}

// DATA= variables whose values OUT= takes from the current observation.
void carried(OutPass& p, const int32_t* variables, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    ++p.count;
    if (!p.defining) continue;
    QorVariableAttributes a;
    int32_t variable = variables[i];
    if (claim_input(p, variable, &a)) copy_input_variable(p.context, p.definition, variable);
  }
}

// A DATA= variable with its own attributes whose value OUT= takes from `slot`.
void bound_input(OutPass& p, int32_t variable, void* slot) {
  ++p.count;
  if (!p.defining) return;
  QorVariableAttributes a;
  if (claim_input(p, variable, &a)) add_out_variable(p.context, p.definition, a, slot);
}

// A DATA= variable with its own name, label and format, defined as a character variable of
// `length` bytes whose value OUT= takes from `slot` (interactive key names).
void bound_input_text(OutPass& p, int32_t variable, void* slot, int32_t length) {
  ++p.count;
  if (!p.defining) return;
  QorVariableAttributes a;
  if (!claim_input(p, variable, &a)) return;
  if (a.type != QOR_VAR_CHARACTER) a.format = QorFormatRef{};
  a.type = QOR_VAR_CHARACTER;
  a.length = length;
  add_out_variable(p.context, p.definition, a, slot);
}

// ---- the rows, in order ----

// PROJ_DUR, PROJ_LEV and WBS_CODE, which follow the variable that names the parent.
void define_tree_rows(OutPass& p) {
  ProjectContext* c = p.context;
  computed(p, "PROJ_DUR", "Project Duration", &c->out_proj_dur);
  computed(p, "PROJ_LEV", "Project Level", &c->out_values2.out_proj_lev);
  if (!c->wbscode) return;
  int32_t length = std::max(c->wbs_code_length, 1);
  if (p.defining && c->out_wbs_code == nullptr) c->out_wbs_code = static_cast<char*>(work_allocate(c, length));
  computed(p, "WBS_CODE", "WBS Code for the Activity", c->out_wbs_code, Format::none, QOR_VAR_CHARACTER, length);
}

void define_project_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (c->project_var_count <= 0) return;
  carried(p, c->project_vars, 1);
  define_tree_rows(p);
}

// With ADDALLACT the activity id is written from a buffer, so that rows of activities without
// an observation of their own can carry it. Those activities may be named only by a longer
// SUCCESSOR or PROJECT variable, so a character id is as long as the longest of them: a
// shorter variable would cut two ids such as P1 and P2 to one.
void define_activity_row(OutPass& p) {
  ProjectContext* c = p.context;
  if (c->activity_var_count <= 0) return;
  if (!c->addallact) {
    carried(p, c->activity_vars, 1);
    return;
  }
  QorVariableAttributes a{};
  if (p.defining) {
    input_attributes(c, c->activity_vars[0], &a);
    int32_t bytes = std::max({c->read_layout.activity_key_length, a.length, 8});
    c->out_values.out_activity_name = static_cast<char*>(work_allocate(c, bytes));
  }
  int32_t key_length = c->read_layout.activity_key_compare;
  if (a.type == QOR_VAR_CHARACTER && key_length > a.length)
    bound_input_text(p, c->activity_vars[0], c->out_values.out_activity_name, key_length);
  else
    bound_input(p, c->activity_vars[0], c->out_values.out_activity_name);
}

void define_network_rows(OutPass& p) {
  ProjectContext* c = p.context;
  define_activity_row(p);
  carried(p, c->successor_vars, c->successor_var_count);
  if (c->options->xfervars) carried(p, c->lag_vars, std::min(c->successor_var_count, c->lag_var_count));
  if (c->arc_form) {
    carried(p, c->tailnode_vars, std::min(c->tailnode_var_count, 1));
    carried(p, c->headnode_vars, std::min(c->headnode_var_count, 1));
  }
  if (c->options->splitflag || c->timenowsplt) computed(p, "SEGMT_NO", "Segment Part Number", &c->out_segmt_no);
  if (c->duration_var_count > 0) bound_input(p, c->duration_vars[0], &c->cur_duration);
  carried(p, c->work_vars, std::min(c->work_var_count, 1));
}

// STATUS and A_DUR, which begin the progress variables of both kinds of OUT=.
void define_status_rows(OutPass& p) {
  ProjectContext* c = p.context;
  computed(p, "STATUS", "Status of the Activity", c->out_values.out_status, Format::none, QOR_VAR_CHARACTER,
           kStatusLength);
  computed(p, "A_DUR", "Actual Duration", &c->out_values.out_a_dur);
}

void define_progress_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (!schedule_out_has_progress(c)) return;
  define_status_rows(p);
  if (c->options->estpctcomp) computed(p, "PCT_COMP", "Percent Complete", &c->out_pct_comp);
}

// The input variables carried as they are, each once (invariant 1).
void define_carried_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (c->calendar.data_has_id && c->calendar.data_id_var > 0) carried(p, &c->calendar.data_id_var, 1);
  carried(p, c->id_vars, c->id_var_count);
  carried(p, c->actdelay_vars, c->actdelay_var_count);
  if (c->resvarsout || c->options->xfervars) carried(p, c->resource_vars, c->resource_count);
  if (!c->options->xfervars) return;
  carried(p, c->astart_vars, c->astart_var_count);
  carried(p, c->afinish_vars, c->afinish_var_count);
  carried(p, c->remdur_vars, c->remdur_var_count);
  carried(p, c->pctcomp_vars, c->pctcomp_var_count);
  carried(p, c->aligndate_vars, c->aligndate_var_count);
  carried(p, c->aligntype_vars, c->aligntype_var_count);
  carried(p, c->actprty_vars, c->actprty_var_count);
  carried(p, c->maxnsegmt_vars, c->maxnsegmt_var_count);
  carried(p, c->minsegmtdur_vars, c->minsegmtdur_var_count);
}

// One usage variable per resource, "U" and the resource's output name (which RESID keeps within
// the name limit less one), bound to its element of ProjectContext.out_values.out_usage.
void define_usage_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (!schedule_has_usage_slots(c)) return;
  if (p.defining && c->out_values.out_usage == nullptr) {
    int64_t bytes = static_cast<int64_t>(sizeof(double)) * (c->resource_count + 1);
    c->out_values.out_usage = static_cast<double*>(work_allocate(c, bytes));
    for (int32_t r = 0; r <= c->resource_count; ++r) c->out_values.out_usage[r] = MISSING_VALUE;
  }
  for (int32_t r = 1; r <= c->resource_count; ++r) {
    const ResourceRecord* resource = resource_fetch(c, r, RECORD_READ);
    std::string name(1, 'U');  // appended: GCC 12 at -O3 warns falsely about "U" + a temporary
    name.append(resource->out_name, static_cast<size_t>(resource->out_name_length));
    std::string label = "Usage of " + std::string(resource->name, static_cast<size_t>(resource->name_length));
    if (!p.defining) {
      ++p.count;
      p.usage_names.push_back(name);
      continue;
    }
    computed(p, name.c_str(), label.c_str(), &c->out_values.out_usage[r]);
  }
}

void define_schedule_rows(OutPass& p) {
  ProjectContext* c = p.context;
  OutValues& v = c->out_values;
  bool rcs = c->resource_scheduling;
  if (schedule_out_has_progress(c)) {
    computed(p, "A_START", "Actual Start", &v.out_a_start, Format::date);
    computed(p, "A_FINISH", "Actual Finish", &v.out_a_finish, Format::date);
  }
  if (rcs) {
    computed(p, "S_START", "Scheduled Start", &c->out_s_start, Format::date);
    computed(p, "S_FINISH", "Scheduled Finish", &c->out_s_finish, Format::date);
  }
  if (!rcs || c->e_start_out) {
    computed(p, "E_START", "Early Start", &v.out_e_start, Format::date);
    computed(p, "E_FINISH", "Early Finish", &v.out_e_finish, Format::date);
  }
  if (!rcs || c->l_start_out) {
    computed(p, "L_START", "Late Start", &v.out_l_start, Format::date);
    computed(p, "L_FINISH", "Late Finish", &v.out_l_finish, Format::date);
  }
  if (c->options->ind_e_out) {
    computed(p, "IND_E_START", "Independent Early Start", &v.out_ie_start, Format::date);
    computed(p, "IND_E_FINISH", "Independent Early Finish", &v.out_ie_finish, Format::date);
  }
  if (c->options->ind_l_out) {
    computed(p, "IND_L_START", "Independent Late Start", &v.out_il_start, Format::date);
    computed(p, "IND_L_FINISH", "Independent Late Finish", &v.out_il_finish, Format::date);
  }
  if (!rcs || c->t_float_out) computed(p, "T_FLOAT", "Total Float", &v.out_t_float);
  if (!rcs || c->f_float_out) computed(p, "F_FLOAT", "Free Float", &v.out_f_float);
  if (rcs && c->options->slipinf) {
    computed(p, "R_DELAY", "Resource Delay", &v.out_r_delay);
    computed(p, "DELAY_R", "Delaying Resource", v.out_delay_r, Format::none, QOR_VAR_CHARACTER, kResourceNameLength);
    computed(p, "SUPPL_R", "Supplementary Resource", v.out_suppl_r, Format::none, QOR_VAR_CHARACTER,
             kResourceNameLength);
  }
}

void define_baseline_rows(OutPass& p) {
  ProjectContext* c = p.context;
  OutValues& v = c->out_values;
  if (c->baseline_active) {
    computed(p, "B_START", "Baseline Start", &v.out_b_start, Format::baseline_start);
    computed(p, "B_FINISH", "Baseline Finish", &v.out_b_finish, Format::baseline_finish);
  }
  if (c->baseline_compare) {
    computed(p, "S_VAR", "Start Variance", &v.out_s_var);
    computed(p, "F_VAR", "Finish Variance", &v.out_f_var);
  }
}

// Invariant (3): defined in this order, each bound to its slot by name.
void define_order_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (c->project_var_count <= 0) return;
  define_order_variables(c,
                         [&p](const char* name, const char* label, double* slot) { computed(p, name, label, slot); });
}

void define_milestone_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (!c->options->setfinishmilestone) return;
  OutMilestoneFlags& m = c->out_milestone_flags;
  bool rcs = c->resource_scheduling;
  if (!rcs || c->e_start_out) computed(p, "EFINMILE", "Early Finish Milestone Flag", &m.efinmile);
  if (!rcs || c->l_start_out) computed(p, "LFINMILE", "Late Finish Milestone Flag", &m.lfinmile);
  if (rcs) computed(p, "SFINMILE", "Resource Finish Milestone Flag", &m.sfinmile);
  if (schedule_out_has_progress(c)) computed(p, "AFINMILE", "Actual Finish Milestone Flag", &m.afinmile);
}

// ---- the interactive definition ----

bool is_character_input(ProjectContext* c, int32_t variable) {
  QorVariableAttributes a;
  input_attributes(c, variable, &a);
  return a.type == QOR_VAR_CHARACTER;
}

char* text_buffer(OutPass& p, char* current, int32_t length) {
  if (!p.defining || current != nullptr) return current;
  char* buffer = static_cast<char*>(work_allocate(p.context, length));
  std::memset(buffer, BLANK, static_cast<size_t>(length));
  return buffer;
}

// The rows of the project tree: PNTID in place of the PROJECT variable, whose value the rows
// carry as the parent's name in the transfer block.
void define_interactive_project_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (c->project_var_count <= 0) return;
  computed(p, "PNTID", "Parent Variable", &c->out_pntid);
  define_tree_rows(p);
}

// Row numbers stand for the activity and its successor: OUT= must be readable back whatever
// the user did to the network, so SUCCID is defined even when DATA= named no successors (links
// drawn in the window have no other place).
void define_interactive_network_rows(OutPass& p) {
  ProjectContext* c = p.context;
  computed(p, "ACTID", "Activity Variable", &c->out_actid);
  computed(p, "SUCCID", "Successor Variable", &c->out_succid);
  if (c->options->splitflag || c->timenowsplt) computed(p, "SEGMT_NO", "Segment Part Number", &c->out_segmt_no);
  if (c->duration_var_count > 0) bound_input(p, c->duration_vars[0], &c->cur_duration);
  if (c->work_var_count > 0) bound_input(p, c->work_vars[0], &c->obs_work);
}

void define_interactive_progress_rows(OutPass& p) {
  ProjectContext* c = p.context;
  if (!schedule_out_has_progress(c)) return;
  define_status_rows(p);
  computed(p, "PCT_COMP", "Percent Complete", &c->out_pct_comp);
  computed(p, "REM_DUR", "Remaining Duration", &c->out_rem_dur);
}

// The activity's calendar: its id from the record, and the calendar's name when CALENDAR= has
// a name variable.
void define_interactive_calendar_rows(OutPass& p) {
  ProjectContext* c = p.context;
  CalendarContext& calendar = c->calendar;
  if (!calendar.data_has_id || calendar.data_id_var <= 0) return;
  // A character id is written as the 8 characters the record keeps, whatever the length of the
  // DATA= variable: the slot has no more.
  IdValue* id = &c->out_values.out_calendar_id;
  if (is_character_input(c, calendar.data_id_var))
    bound_input_text(p, calendar.data_id_var, id->text, sizeof id->text);
  else
    bound_input(p, calendar.data_id_var, id);
  if (calendar.calname_var <= 0) return;
  // CALENDAR= is closed once its calendars are read: the name variable is defined from the
  // length the set-up kept.
  int32_t length = std::max(calendar.calname_length, 1);
  if (p.defining) c->out_values.out_calendar_name = text_buffer(p, c->out_values.out_calendar_name, length);
  computed(p, "CALNAME", "", c->out_values.out_calendar_name, Format::none, QOR_VAR_CHARACTER, length);
}

// The lag text of LOGIC rows, named like the first LAG variable of DATA= when there is one: as
// long as the longest LAG variable, at least 16, and at least the length the interactive save
// asked for (ProjectContext.out_lag_length), so that no saved lag text is ever cut. Its slot is
// a buffer of that length, which the definition then records in out_lag_length.
void define_lag_row(OutPass& p) {
  ProjectContext* c = p.context;
  int32_t length = std::max({kLeastLagLength, c->out_lag_length, c->read_layout.pending_lag.text_length});
  if (p.defining) {
    c->out_lag = static_cast<char*>(work_allocate(c, length));
    std::memset(c->out_lag, BLANK, static_cast<size_t>(length));
    c->out_lag_length = length;
  }
  if (c->lag_var_count > 0)
    bound_input_text(p, c->lag_vars[0], c->out_lag, length);
  else
    computed(p, "LAG", "Non-Standard Precedence", c->out_lag, Format::none, QOR_VAR_CHARACTER, length);
}

// The PROJECT, SUCCESSOR and activity key variables, which OUT= holds as names of rows.
bool is_structural(const ProjectContext* c, int32_t variable) {
  if (c->project_var_count > 0 && variable == c->project_vars[0]) return true;
  if (variable == c->carried_counts.carried_activity_var) return true;
  for (int32_t i = 0; i < c->successor_var_count; ++i)
    if (variable == c->successor_vars[i]) return true;
  return false;
}

// The names of the activity, its parent and its successor (with a carried key), the lag text,
// the alignment, and the carried ID variables with their values kept in the records.
void schedule_define_transfer_vars(OutPass& p) {
  ProjectContext* c = p.context;
  OutValues& v = c->out_values;
  int32_t key_length = schedule_key_name_length(c);
  if (key_length > 0) {
    if (c->project_var_count > 0) {
      v.out_parent_name = text_buffer(p, v.out_parent_name, key_length);
      if (is_character_input(c, c->project_vars[0]))
        bound_input_text(p, c->project_vars[0], v.out_parent_name, key_length);
      else
        computed(p, "PARENT", "Parent Name", v.out_parent_name, Format::none, QOR_VAR_CHARACTER, key_length);
    }
    v.out_activity_name = text_buffer(p, v.out_activity_name, key_length);
    bound_input_text(p, c->carried_counts.carried_activity_var, v.out_activity_name, key_length);
    v.out_successor_name = text_buffer(p, v.out_successor_name, key_length);
    if (c->successor_var_count > 0 && is_character_input(c, c->successor_vars[0]))
      bound_input_text(p, c->successor_vars[0], v.out_successor_name, key_length);
    else
      computed(p, "SUCCESSR", "Successor Name", v.out_successor_name, Format::none, QOR_VAR_CHARACTER, key_length);
  }
  define_lag_row(p);
  computed(p, "ALGNDATE", "Target Date", &c->out_algndate, Format::date);
  computed(p, "ALGNTYPE", "Target Type", c->out_algntype, Format::none, QOR_VAR_CHARACTER, 3);
  for (int32_t k = 0; k < c->carried_var_count; ++k) {
    int32_t variable = c->carried_var_table[k];
    if (is_structural(c, variable)) continue;
    bound_input(p, variable, c->carried_layout[k].value);
  }
}

void define_interactive_rows(OutPass& p) {
  ProjectContext* c = p.context;
  computed(p, "OBS_TYPE", "Observation Type", c->out_obs_type, Format::none, QOR_VAR_CHARACTER, sizeof c->out_obs_type);
  define_interactive_project_rows(p);
  define_interactive_network_rows(p);
  define_interactive_progress_rows(p);
  define_interactive_calendar_rows(p);
  schedule_define_transfer_vars(p);
  define_schedule_rows(p);
  define_baseline_rows(p);
  define_order_rows(p);
  define_milestone_rows(p);
}

void define_rows(OutPass& p) {
  if (p.context->options->embedded_mode) {
    define_interactive_rows(p);
    return;
  }
  define_project_rows(p);
  define_network_rows(p);
  define_progress_rows(p);
  define_carried_rows(p);
  define_usage_rows(p);
  define_schedule_rows(p);
  define_baseline_rows(p);
  define_order_rows(p);
  define_milestone_rows(p);
}

// ---- type and label ----

void set_attribute(ProjectContext* c, int32_t code, const char* text, int32_t length) {
  if (host_ds_set_attribute(c->out_ds, code, text, length) < 0) zep_exit(c, EXIT_IO);
}

// The label names the unit of the times: the words of (224, 59) in 26 characters, a blank and
// the unit label; no label when the run has no unit.
void set_type_and_label(ProjectContext* c) {
  set_attribute(c, QOR_DS_ATTR_TYPE, "SCHEDULE", 8);
  if (text_trimmed_length(c->unit_label, sizeof c->unit_label) == 0) {
    set_attribute(c, QOR_DS_ATTR_LABEL, "", 0);
    return;
  }
  char words[128];
  int32_t n = host_message_text(kCatalogue, kLabelText, 0, nullptr, words, sizeof words);
  if (n < 0) zep_exit(c, EXIT_INTERNAL);
  char label[kLabelLength];
  text_copy_padded(words, std::min<int32_t>(n, kLabelWords), label, kUnitPosition);
  host_text_convert(c->unit_label, sizeof c->unit_label, label + kUnitPosition, kLabelLength - kUnitPosition);
  set_attribute(c, QOR_DS_ATTR_LABEL, label, kLabelLength);
}

// Dates written as datetimes although the run counts days (invariant 4).
void use_datetime_format(ProjectContext* c) {
  set_attribute_text(c->date_format_name, sizeof c->date_format_name, &c->date_format_name_length, "DATETIME");
  c->date_format_width = 16;
  c->date_format_decimals = 0;
  text_copy_padded("DTSECOND", 8, c->unit_label, sizeof c->unit_label);
}

}  // namespace

bool schedule_out_has_progress(const ProjectContext* context) {
  return context->progress_var_total > 0 || context->progress_mode;
}

void schedule_define_out(ProjectContext* context) {
  if (!context->resource_scheduling) context->ssorder = 0;
  if (context->options->embedded_mode) context->addallact = 1;
  if (context->output_datetime) use_datetime_format(context);

  OutPass pass{};
  pass.context = context;
  define_rows(pass);  // planning

  int32_t input_var_count = 0;
  if (host_ds_variable_count(context->data_ds, &input_var_count) < 0) zep_exit(context, EXIT_IO);
  pass.defining = true;
  pass.input_var_count = input_var_count;
  pass.marks = static_cast<uint8_t*>(work_allocate(context, input_var_count));
  pass.definition = host_out_define_begin(context->out_ds, pass.count, 0);
  if (pass.definition == nullptr) zep_exit(context, EXIT_IO);
  context->out_var_defs = pass.definition;
  pass.count = 0;
  set_type_and_label(context);
  define_rows(pass);
  if (host_out_define_end(pass.definition) < 0) zep_exit(context, EXIT_IO);
  work_release(context, pass.marks);
}

}  // namespace zep

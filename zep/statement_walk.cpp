// Implements the walk over the SUCCESSOR, HOLIDAY, ACTUAL, BASELINE and RESOURCE statements
// (see statement_walk.h).
#include "zep/statement_walk.h"

#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/format_value_kind.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/option_record.h"
#include "base/statement_options.h"
#include "base/value_kind.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/resource_statement.h"
#include "input/run_options.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;

// Messages of catalogue 224 issued here.
enum : int32_t {
  MSG_AUTOUPDT_CONFLICT = 55,
  MSG_NO_HOLIDAY_VARIABLES = 60,
  MSG_NO_PROGRESS_VARIABLES = 86,
  MSG_UNKNOWN_BASELINE_SCHEDULE = 184,
  MSG_UPDATE_WITH_SET = 185,
  MSG_NOTHING_TO_COMPARE = 186,
  MSG_UPDATE_WITHOUT_VARIABLES = 193,
  MSG_SET_DROPS_VARIABLES = 194,
  MSG_LAG_CALENDAR_WITHOUT_LAG = 200,
};

// ---- SUCCESSOR ----

// Makes variable `number` a list of one variable: *list and *count.
void one_variable_list(ProjectContext* context, int32_t number, int32_t** list, int32_t* count) {
  auto* one =
      static_cast<int32_t*>(host_pool_allocate(qor_module_root->main_pool, sizeof(int32_t), QOR_ALLOC_MAY_FAIL));
  if (one == nullptr) {
    host_memory_report_failure(sizeof(int32_t));
    zep_exit(context, EXIT_NO_MEMORY);
  }
  *one = number;
  *list = one;
  *count = 1;
}

// Interactive mode without LAG=: a character variable LAG of DATA= is the lag variable.
void interactive_lag_find(ProjectContext* context) {
  int32_t number = host_ds_find_variable(context->data_ds, "LAG", 3);
  if (number <= 0) return;
  QorVariableAttributes attributes;
  if (host_var_attributes(context->data_ds, number, &attributes) < 0) zep_exit(context, EXIT_IO);
  if (attributes.type != QOR_VAR_CHARACTER) return;
  one_variable_list(context, number, &context->lag_vars, &context->lag_var_count);
}

// The variable `name` of DATA= as a list of one, unless the list is given already; with
// `accept`, only a variable it accepts.
void default_variable_find(ProjectContext* context, const char* name, int32_t** list, int32_t* count,
                           bool (*accept)(ProjectContext*, int32_t) = nullptr) {
  if (*count != 0) return;
  int32_t number = host_ds_find_variable(context->data_ds, name, static_cast<int32_t>(std::strlen(name)));
  if (number > 0 && (accept == nullptr || accept(context, number))) one_variable_list(context, number, list, count);
}

// Interactive mode, without an ACTUAL statement or with one naming no variables: the
// alignment and progress variables are found by the names the saved project writes them under,
// so that a project saved with its targets and progress reads back with them.
void progress_detect_default_vars(ProjectContext* context) {
  default_variable_find(context, "ALGNDATE", &context->aligndate_vars, &context->aligndate_var_count);
  default_variable_find(context, "ALGNTYPE", &context->aligntype_vars, &context->aligntype_var_count);
  default_variable_find(context, "A_START", &context->astart_vars, &context->astart_var_count);
  default_variable_find(context, "A_FINISH", &context->afinish_vars, &context->afinish_var_count);
  default_variable_find(context, "REM_DUR", &context->remdur_vars, &context->remdur_var_count);
  default_variable_find(context, "PCT_COMP", &context->pctcomp_vars, &context->pctcomp_var_count);
}

void successor_read(ProjectContext* context, const RunOptions& options, const StatementNode* node) {
  list_copy(node, SUCC_SLOT_VARIABLES, &context->successor_vars, &context->successor_var_count);
  list_copy(node, SUCC_SLOT_LAG, &context->lag_vars, &context->lag_var_count);
  if (options.embedded_mode && context->lag_var_count == 0) interactive_lag_find(context);
  bool lags = context->lag_var_count != 0;
  std::memset(context->alagcal_value, BLANK, sizeof context->alagcal_value);
  if (const char* alagcal = option_name8(node, SUCC_SLOT_ALAGCAL)) {
    if (lags)
      std::memcpy(context->alagcal_value, alagcal, 8);
    else
      message_issue(kCatalogue, MSG_LAG_CALENDAR_WITHOUT_LAG, {msg_text("ALAGCAL=")});
  }
  context->nlagcal_value = MISSING_VALUE;
  if (option_given(node, SUCC_SLOT_NLAGCAL)) {
    if (lags)
      context->nlagcal_value = option_number(node, SUCC_SLOT_NLAGCAL);
    else
      message_issue(kCatalogue, MSG_LAG_CALENDAR_WITHOUT_LAG, {msg_text("NLAGCAL=")});
  }
  if (context->lag_var_count > context->successor_var_count) {
    context->lag_var_count = context->successor_var_count;
  }
  if (context->lag_var_count != 0) context->lags_present = 1;
}

// ---- HOLIDAY ----

void holiday_read(ProjectContext* context, const StatementNode* node) {
  CalendarContext& calendar = context->calendar;
  list_copy(node, HOLI_SLOT_START, &calendar.holiday_vars, &calendar.holiday_var_count);
  if (calendar.holiday_var_count == 0) {
    message_issue(kCatalogue, MSG_NO_HOLIDAY_VARIABLES);
    zep_exit(context, EXIT_BAD_DATA);
  }
  list_copy(node, HOLI_SLOT_HOLIDUR, &calendar.holidur_vars, &calendar.holidur_var_count);
  list_copy(node, HOLI_SLOT_HOLIFIN, &calendar.holifin_vars, &calendar.holifin_var_count);
  list_copy(node, HOLI_SLOT_HOLINAME, &calendar.holiname_vars, &calendar.holiname_var_count);
  if (calendar.holiname_var_count != 0) {
    // A fixed text, not a catalogue message: this wording is required exactly as it stands.
    host_log_printf("WARNING: The HOLINAME option is not supported by ZEP.");
  }
}

// ---- ACTUAL ----

// A progress list replaces the one in the context only when the option was given.
void progress_list_read(const StatementNode* node, int32_t slot, int32_t** list, int32_t* count) {
  if (option_given(node, slot)) list_copy(node, slot, list, count);
}

int32_t progress_variable_count(const ProjectContext* context) {
  return context->astart_var_count + context->afinish_var_count + context->remdur_var_count +
         context->pctcomp_var_count;
}

void actual_read(ProjectContext* context, RunOptions& options, const StatementNode* node) {
  bool autoupdt = option_bit(node, ACTUAL_BIT_AUTOUPDT);
  bool noautoupdt = option_bit(node, ACTUAL_BIT_NOAUTOUPDT);
  if (autoupdt && noautoupdt) message_issue(kCatalogue, MSG_AUTOUPDT_CONFLICT);
  options.autoupdt = (noautoupdt && !autoupdt) ? 0 : 1;
  context->timenowsplt = option_bit(node, ACTUAL_BIT_TIMENOWSPLT) ? 1 : 0;
  options.showfloat = option_bit(node, ACTUAL_BIT_SHOWFLOAT) ? 1 : 0;
  options.estpctcomp = option_bit(node, ACTUAL_BIT_ESTPCTCOMP) ? 1 : 0;
  options.fixastart = option_bit(node, ACTUAL_BIT_FIXASTART) ? 1 : 0;
  if (option_given(node, ACTUAL_SLOT_TIMENOW)) context->timenow = option_number(node, ACTUAL_SLOT_TIMENOW);
  progress_list_read(node, ACTUAL_SLOT_A_START, &context->astart_vars, &context->astart_var_count);
  progress_list_read(node, ACTUAL_SLOT_A_FINISH, &context->afinish_vars, &context->afinish_var_count);
  progress_list_read(node, ACTUAL_SLOT_REMDUR, &context->remdur_vars, &context->remdur_var_count);
  progress_list_read(node, ACTUAL_SLOT_PCTCOMP, &context->pctcomp_vars, &context->pctcomp_var_count);
  if (options.embedded_mode && progress_variable_count(context) == 0) progress_detect_default_vars(context);
  context->progress_var_total = progress_variable_count(context);
  if (context->progress_var_total != 0) {
    context->progress_mode = 1;
  } else {
    message_issue(kCatalogue, MSG_NO_PROGRESS_VARIABLES);
    options.autoupdt = 0;
    context->progress_mode = 0;
  }
}

// A variable of DATA= whose display format shows dates, datetimes or times of day.
bool holds_dates(ProjectContext* context, int32_t number) {
  QorVariableAttributes attributes;
  if (host_var_attributes(context->data_ds, number, &attributes) < 0) zep_exit(context, EXIT_IO);
  return date_kind_of_format(&attributes) != VALUE_KIND_NONE;
}

// Interactive mode without an ACTUAL statement: the saved project's targets and progress are
// bound all the same, found progress read as an ACTUAL statement without options would read
// it (automatic update on). The save gives its date columns the run's date format whenever the
// project has dates; a project without dates saves them empty and without a format, and binding
// those would make the project dated and leave it without a start. So the dates are found only
// with a date format, and the remaining duration and percent complete only beside a date.
void interactive_progress_defaults(ProjectContext* context, RunOptions& options) {
  default_variable_find(context, "ALGNDATE", &context->aligndate_vars, &context->aligndate_var_count, holds_dates);
  default_variable_find(context, "ALGNTYPE", &context->aligntype_vars, &context->aligntype_var_count);
  default_variable_find(context, "A_START", &context->astart_vars, &context->astart_var_count, holds_dates);
  default_variable_find(context, "A_FINISH", &context->afinish_vars, &context->afinish_var_count, holds_dates);
  if (progress_variable_count(context) == 0) return;
  default_variable_find(context, "REM_DUR", &context->remdur_vars, &context->remdur_var_count);
  default_variable_find(context, "PCT_COMP", &context->pctcomp_vars, &context->pctcomp_var_count);
  context->progress_var_total = progress_variable_count(context);
  context->progress_mode = 1;
  options.autoupdt = 1;
}

// ---- BASELINE ----

// The baseline variable of slot `slot`, or the default variable of DATA= when none was given.
void baseline_list_read(const StatementNode* node, int32_t slot, int32_t* default_var, int32_t** list, int32_t* count) {
  list_copy(node, slot, list, count);
  if (*count == 0 && *default_var != 0) {
    *list = default_var;
    *count = 1;
  }
}

// The schedule that SET=, UPDATE= or COMPARE= names: 0 when not given, else EARLY 1, LATE 2,
// RESOURCE 3, ACTUAL 4; an unknown name draws message 184 and means EARLY.
uint8_t baseline_code(const StatementNode* node, int32_t slot, const char* option_name) {
  static constexpr const char* kSchedules[] = {"", "EARLY", "LATE", "RESOURCE", "ACTUAL"};
  const char* name = option_name8(node, slot);
  if (name == nullptr) return 0;
  for (int32_t code = 0; code < 5; ++code) {
    int32_t length = static_cast<int32_t>(std::strlen(kSchedules[code]));
    if (text_compare_padded(name, 8, kSchedules[code], length, 0) == 0) {
      return static_cast<uint8_t>(code == 0 ? BASELINE_EARLY : code);
    }
  }
  message_issue(kCatalogue, MSG_UNKNOWN_BASELINE_SCHEDULE,
                {msg_text(option_name), msg_text_n(name, text_trimmed_length(name, 8)), option_place(node, slot)});
  return BASELINE_EARLY;
}

bool baseline_variables_present(const ProjectContext* context) {
  return context->bstart_var_count != 0 || context->bfinish_var_count != 0;
}

void baseline_variables_drop(ProjectContext* context) {
  context->bstart_vars = context->bfinish_vars = nullptr;
  context->bstart_var_count = context->bfinish_var_count = 0;
  context->bstart_kind = context->bfinish_kind = 0;
}

void baseline_update_settle(ProjectContext* context, uint8_t update) {
  if (update == 0) return;
  if (context->baseline_set != 0) {
    message_issue(kCatalogue, MSG_UPDATE_WITH_SET);
    return;
  }
  context->baseline_update = update;
  if (context->bstart_var_count == 0 || context->bfinish_var_count == 0) {
    message_issue(kCatalogue, MSG_UPDATE_WITHOUT_VARIABLES);
    context->baseline_set = update;
    context->baseline_update = 0;
  }
}

void baseline_compare_settle(ProjectContext* context, uint8_t compare) {
  if (compare == 0) return;
  bool something = context->baseline_set != 0 || context->baseline_update != 0 || context->baseline_compare_with != 0 ||
                   baseline_variables_present(context);
  if (!something) {
    message_issue(kCatalogue, MSG_NOTHING_TO_COMPARE);
    return;
  }
  context->baseline_compare_with = compare;
  context->baseline_compare = 1;
}

void baseline_read(ProjectContext* context, const RunOptions& options, const StatementNode* node) {
  baseline_list_read(node, BASE_SLOT_B_START, &context->default_bstart_var, &context->bstart_vars,
                     &context->bstart_var_count);
  baseline_list_read(node, BASE_SLOT_B_FINISH, &context->default_bfinish_var, &context->bfinish_vars,
                     &context->bfinish_var_count);
  uint8_t set = baseline_code(node, BASE_SLOT_SET, "SET=");
  uint8_t update = baseline_code(node, BASE_SLOT_UPDATE, "UPDATE=");
  uint8_t compare = baseline_code(node, BASE_SLOT_COMPARE, "COMPARE=");
  context->baseline_set = set;
  baseline_update_settle(context, update);
  if (context->baseline_set != 0 && baseline_variables_present(context) && !options.embedded_mode) {
    message_issue(kCatalogue, MSG_SET_DROPS_VARIABLES);
    baseline_variables_drop(context);
  }
  baseline_compare_settle(context, compare);
  bool active = context->baseline_set != 0 || context->baseline_update != 0 || baseline_variables_present(context);
  if (active || options.embedded_mode) context->baseline_active = 1;
}

bool keyword_starts_with(const StatementNode* node, const char* prefix) {
  return std::strncmp(node->keyword, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

int32_t statement_kind(const StatementNode* node) {
  if (keyword_starts_with(node, "SUCC")) return KIND_SUCCESSOR;
  if (keyword_starts_with(node, "HOLIDAY")) return KIND_HOLIDAY;
  if (keyword_starts_with(node, "ACTUAL")) return KIND_ACTUAL;
  if (keyword_starts_with(node, "BASELINE")) return KIND_BASELINE;
  if (keyword_starts_with(node, "RES")) return KIND_RESOURCE;
  return -1;
}

StatementKinds statement_walk(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  StatementKinds kinds{};
  for (const StatementNode* node = proc->next; node != nullptr; node = node->next) {
    int32_t kind = statement_kind(node);
    if (kind < 0 || kinds.count[kind]++ != 0) continue;
    switch (kind) {
      case KIND_SUCCESSOR: successor_read(context, options, node); break;
      case KIND_HOLIDAY: holiday_read(context, node); break;
      case KIND_ACTUAL: actual_read(context, options, node); break;
      case KIND_BASELINE: baseline_read(context, options, node); break;
      case KIND_RESOURCE: resource_statement_options(context, options, node); break;
      default: break;
    }
  }
  if (options.embedded_mode && kinds.count[KIND_ACTUAL] == 0) interactive_progress_defaults(context, options);
  return kinds;
}

}  // namespace zep

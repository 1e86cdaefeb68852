// Implements the statement binding (see statements_bind.h for the order of its steps).
//
// This file holds the order and the PROC statement's own parts (data sets, variable lists, the
// network form, the checks of option combinations); the other statements are read by
// statement_walk.cpp, the PROC options by proc_options.cpp.
#include "zep/statements_bind.h"

#include <cfloat>
#include <cstring>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/option_record.h"
#include "base/statement_options.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/run_options.h"
#include "zep/proc_options.h"
#include "zep/statement_grammar.h"
#include "zep/statement_walk.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kCalidNameBytes = 32;
constexpr int32_t kAttributeTextMinimum = 200;  // PRATCVAL holds settings texts of this length

// Messages of catalogue 224 issued here.
enum : int32_t {
  MSG_NO_DATA = 1,
  MSG_DATA_NOT_USABLE = 3,
  MSG_NO_DURATION = 4,
  MSG_NODE_FORM_WITHOUT_SUCCESSORS = 5,
  MSG_SUCCESSORS_WITHOUT_ACTIVITY = 6,
  MSG_TAILNODE_WITHOUT_HEADNODE = 7,
  MSG_HEADNODE_WITHOUT_TAILNODE = 8,
  MSG_ALIGNDATE_WITHOUT_ALIGNTYPE = 9,
  MSG_ALIGNTYPE_WITHOUT_ALIGNDATE = 10,
  MSG_NEEDS_DATE = 30,
  MSG_ANCHOR_WRONG_FORM_NODE = 31,
  MSG_ANCHOR_WRONG_FORM_ARC = 32,
  MSG_TIMENOWSPLT_WITHOUT_RESOURCEIN = 57,
  MSG_NO_HOLIDAY_STATEMENT = 60,
  MSG_STATEMENT_REPEATED = 61,
  MSG_USEPROJDUR_SETS_SEPCRIT = 64,
  MSG_ANCHOR_WITH_ALIGNDATE = 77,
  MSG_RESOURCEIN_WITHOUT_RESOURCE = 105,
  MSG_RESOURCEOUT_WITHOUT_RESOURCE = 106,
  MSG_NO_NETWORK_VARIABLES = 166,
  MSG_BOTH_FORMS = 174,
  MSG_NODE_FORM_IGNORES = 175,
  MSG_ARC_FORM_IGNORES = 176,
  MSG_RESOURCE_SCHEDULE_WITHOUT_RESOURCEIN = 187,
  MSG_ACTUAL_SCHEDULE_WITHOUT_PROGRESS = 188,
  MSG_RESOURCESCHED_WITHOUT_RESOURCE = 227,
  MSG_INDEPENDENTALLOC_WITH_SPLITTING = 235,
  MSG_PROJECT_WITHOUT_ACTIVITY = 242,
  MSG_START_WITHOUT_FINISH = 244,
  MSG_NETWORK_FORM_INTERACTIVE = 250,
  MSG_ATTRIBUTE_TEXT_TOO_SHORT = 251,
  MSG_ATTRIBUTE_VARIABLE_TYPE = 347,
  MSG_VALUE_TOO_LONG = 300,
  MSG_CALENDAR_INPUT_NOT_OPENED = 344,
};

// ---- the parse ----

StatementNode* statements_parsed(ProjectContext* context, const RunOptions& options) {
  // In interactive mode no parse happens here, so the session must already hold a parse result;
  // otherwise the check below ends the run.
  ParserSession* session = parser_session_current();
  if (!options.embedded_mode) {
    session->context = context;  // before the parse: the literal callback finds it here
    session->literal_callback = &date_option_kind_callback;
    statements_parse(zep_grammar_descriptor_create(), 0);
  }
  // Any parse error, or a parse that produced no tree, ends the run with EXIT_SYNTAX. The returned
  // node is the PROC node whose next chain the walk follows.
  if (session->error_count != 0 || session->parse_result == nullptr) zep_exit(context, EXIT_SYNTAX);
  return session->parse_result;
}

// ---- data sets ----

void data_sets_bind(ProjectContext* context, RunOptions& options, const StatementNode* proc) {
  // DATA= is the only data set that must be given; every other option left unset leaves its field
  // null.
  context->data_ds = option_data_set(proc, PROC_SLOT_DATA);
  if (context->data_ds == nullptr) fatal(context, kCatalogue, MSG_NO_DATA);
  if (options.embedded_mode) {
    OptionText summary = option_text(proc, PROC_SLOT_SUMMARYNAME);
    options.summaryname_given = summary.text != nullptr ? 1 : 0;
    options.summaryname_length = summary.length;
    options.summaryname_text = const_cast<char*>(summary.text);
  }
  context->out_ds = option_data_set(proc, PROC_SLOT_OUT);
  context->calendar.holidata_ds = option_data_set(proc, PROC_SLOT_HOLIDATA);
  context->calendar.calendar_ds = option_data_set(proc, PROC_SLOT_CALENDAR);
  context->calendar.workdata_ds = option_data_set(proc, PROC_SLOT_WORKDATA);
  context->resout_ds = option_data_set(proc, PROC_SLOT_RESOURCEOUT);
  // Usage output is on exactly when RESOURCEOUT= is given, and usage_output tests this flag before
  // writing anything.
  context->usage_output = context->resout_ds != nullptr ? 1 : 0;
  context->resin_ds = option_data_set(proc, PROC_SLOT_RESOURCEIN);
  context->rsched_ds = option_data_set(proc, PROC_SLOT_RESOURCESCHED);
  // The attribute data set is bound only in interactive mode, so in batch mode attr_ds keeps its
  // default and attribute_data_bind is never reached.
  if (options.embedded_mode) context->attr_ds = option_data_set(proc, PROC_SLOT_ATTRIBUTE_DATA);
}

// ---- variable lists ----

void variable_lists_bind(ProjectContext* c, const RunOptions& options, const StatementNode* proc) {
  list_copy(proc, PROC_SLOT_ACTIVITY, &c->activity_vars, &c->activity_var_count);
  list_copy(proc, PROC_SLOT_TAILNODE, &c->tailnode_vars, &c->tailnode_var_count);
  list_copy(proc, PROC_SLOT_DURATION, &c->duration_vars, &c->duration_var_count);
  list_copy(proc, PROC_SLOT_HEADNODE, &c->headnode_vars, &c->headnode_var_count);
  list_copy(proc, PROC_SLOT_ID, &c->id_vars, &c->id_var_count);
  list_copy(proc, PROC_SLOT_ALIGNDATE, &c->aligndate_vars, &c->aligndate_var_count);
  list_copy(proc, PROC_SLOT_ALIGNTYPE, &c->aligntype_vars, &c->aligntype_var_count);
  list_copy(proc, PROC_SLOT_PROJECT, &c->project_vars, &c->project_var_count);
  // The interactive procedure accepts only the activity-and-successor form, so any TAILNODE or
  // HEADNODE variable is fatal there.
  if (options.embedded_mode && (c->tailnode_var_count != 0 || c->headnode_var_count != 0)) {
    fatal(c, kCatalogue, MSG_NETWORK_FORM_INTERACTIVE);
  }
}

// START= and FINISH= count only together; a lone one is dropped with message 244.
void start_finish_bind(ProjectContext* context, const StatementNode* proc) {
  bool start = option_variables(proc, PROC_SLOT_START).count != 0;
  bool finish = option_variables(proc, PROC_SLOT_FINISH).count != 0;
  context->start_var = start ? const_cast<OptionSlot*>(option_slot(proc, PROC_SLOT_START)) : nullptr;
  context->finish_var = finish ? const_cast<OptionSlot*>(option_slot(proc, PROC_SLOT_FINISH)) : nullptr;
  // The pair counts only when both are given. Example: START given and FINISH not gives
  // start_finish_vars 0, message 244, and both pointers cleared.
  context->start_finish_vars = (start && finish) ? 2 : 0;
  if (start != finish) {
    message_issue(kCatalogue, MSG_START_WITHOUT_FINISH);
    context->start_var = context->finish_var = nullptr;
  }
}

// Only the first text of the CALID list is used, and an empty list leaves the calendar without a
// CALID. A 33-byte name is fatal (message 300 gives the length and the 32-byte limit), while a
// name of 32 bytes or fewer is copied padded with its true length kept.
void calid_bind(ProjectContext* context, const StatementNode* proc) {
  if (!option_given(proc, PROC_SLOT_CALID)) return;
  const auto* list = static_cast<const TextListBlock*>(option_slot(proc, PROC_SLOT_CALID)->list);
  const char* text = nullptr;
  int32_t length = 0;
  if (parse_list_item(list, 0, &text, &length) != 0) return;
  if (length > kCalidNameBytes) {
    fatal(context, kCatalogue, MSG_VALUE_TOO_LONG, {msg_text("CALID"), msg_int(length), msg_int(kCalidNameBytes)});
  }
  text_copy_padded(text, length, context->calendar.calid_name, kCalidNameBytes);
  context->calendar.calid_name_length = static_cast<int16_t>(length);
  context->calendar.calid_given = 1;
}

// Folds the host's not-found result into 0, so throughout this file a variable number of 0 means
// absent.
int32_t variable_number(QorDataSet* data_set, const char* name) {
  int32_t number = host_ds_find_variable(data_set, name, static_cast<int32_t>(std::strlen(name)));
  return number > 0 ? number : 0;
}

// These are found before the walk because the BASELINE reader falls back on them when B_START or
// B_FINISH lists are not given.
void default_baseline_find(ProjectContext* context) {
  context->default_bfinish_var = variable_number(context->data_ds, "B_FINISH");
  context->default_bstart_var = variable_number(context->data_ds, "B_START");
}

// ---- the interactive procedure's attribute data set ----

// The number of `name` in the attribute data set when it has the type `type` (0 when absent);
// a variable of another type, or a failing look-up, ends the run with 1020.
// A variable of the attribute data set of the wrong type, or a missing key variable, ends the run
// with 1020 like a failure of the data set itself, with an error that says which variable and type.
[[noreturn]] void attribute_variable_refused(ProjectContext* context, const char* name, int32_t type) {
  message_issue(kCatalogue, MSG_ATTRIBUTE_VARIABLE_TYPE,
                {msg_text(name), msg_text(type == QOR_VAR_CHARACTER ? "character" : "numeric")});
  zep_exit(context, EXIT_IO);
}

// A negative number is a failed look-up and ends the run with EXIT_IO, while 0 means absent and
// leaves *attributes unfilled. Callers therefore read *attributes only after a nonzero result, as
// the PRATCVAL length check does.
int32_t attribute_variable(ProjectContext* context, const char* name, int32_t type, QorVariableAttributes* attributes) {
  int32_t number = host_ds_find_variable(context->attr_ds, name, static_cast<int32_t>(std::strlen(name)));
  if (number < 0) zep_exit(context, EXIT_IO);
  if (number == 0) return 0;
  if (host_var_attributes(context->attr_ds, number, attributes) < 0) zep_exit(context, EXIT_IO);
  if (attributes->type != type) attribute_variable_refused(context, name, type);
  return number;
}

// An existing PROJATTR index is reused. When the host reports none, one is made keyed on the
// PROJATTR variable with an 8-byte key, which is why attr_key_var must be set first. Any other
// status is reported and ends the run with EXIT_IO.
void attribute_index_bind(ProjectContext* context) {
  QorDataSetIndex* index = nullptr;
  int32_t status = host_ds_index_find(context->attr_ds, "PROJATTR", 8, &index);
  if (status == HOST_STATUS_NO_INDEX) {
    QorIndexDescription description{};
    text_copy_padded("PROJATTR", 8, description.name, sizeof description.name);
    description.key_variable = context->attr_key_var;
    description.key_length = 8;
    index = host_ds_index_create(context->attr_ds, &description, 0, 2);
    if (index == nullptr) zep_exit(context, EXIT_IO);
  } else if (status != 0) {
    host_status_report(nullptr, status);
    zep_exit(context, EXIT_IO);
  }
  context->attr_ds_locator = index;
  if (host_ds_index_use(context->attr_ds, index) < 0) zep_exit(context, EXIT_IO);
}

void attribute_data_bind(ProjectContext* context) {
  QorVariableAttributes attributes;
  // PROJATTR is required; PRATCVAL and PRATNVAL are optional, but a present PRATCVAL shorter than
  // 200 bytes ends the run.
  context->attr_key_var = attribute_variable(context, "PROJATTR", QOR_VAR_CHARACTER, &attributes);
  if (context->attr_key_var == 0) attribute_variable_refused(context, "PROJATTR", QOR_VAR_CHARACTER);
  context->attr_char_var = attribute_variable(context, "PRATCVAL", QOR_VAR_CHARACTER, &attributes);
  if (context->attr_char_var != 0 && attributes.length < kAttributeTextMinimum) {
    message_issue(kCatalogue, MSG_ATTRIBUTE_TEXT_TOO_SHORT);
    zep_exit(context, EXIT_IO);
  }
  context->attr_num_var = attribute_variable(context, "PRATNVAL", QOR_VAR_NUMERIC, &attributes);
  // The data set is opened and put in its mode before the index is found or made.
  if (host_ds_open(context->attr_ds) < 0) zep_exit(context, EXIT_IO);
  if (host_ds_set_mode(context->attr_ds, 0x18000008u) < 0) zep_exit(context, EXIT_IO);
  attribute_index_bind(context);
}

// ---- opening the input data sets ----

// A holiday, calendar or work-shift data set that cannot be opened is a failure of the run's
// input, like DATA=: the host has logged why, and the message says which option named it.
void calendar_input_open(ProjectContext* context, QorDataSet* data_set, const char* option) {
  // A null data set means the option was not given. Otherwise both the variable count query and
  // the open must succeed.
  if (data_set == nullptr) return;
  int32_t variables = 0;
  if (host_ds_variable_count(data_set, &variables) != 0 || host_ds_open(data_set) != 0) {
    message_issue(kCatalogue, MSG_CALENDAR_INPUT_NOT_OPENED, {msg_text(option)});
    zep_exit(context, EXIT_IO);
  }
}

void inputs_open(ProjectContext* context) {
  if (host_ds_open(context->data_ds) < 0) zep_exit(context, EXIT_IO);
  calendar_input_open(context, context->calendar.holidata_ds, "HOLIDATA");
  calendar_input_open(context, context->calendar.calendar_ds, "CALENDAR");
  calendar_input_open(context, context->calendar.workdata_ds, "WORKDATA");
  // Starting at -1 means a host that leaves the value untouched also counts as unusable, giving
  // the fatal message 3.
  int64_t usable = -1;
  if (host_ds_attribute(context->data_ds, QOR_DS_ATTR_USABLE, &usable) < 0 || usable == -1) {
    fatal(context, kCatalogue, MSG_DATA_NOT_USABLE);
  }
}

// ---- the network form ----

void node_and_arc_forms_settle(ProjectContext* c) {
  // The node form needs exactly one ACTIVITY variable and at least one SUCCESSOR; the arc form
  // needs exactly one TAILNODE and one HEADNODE. When both hold, the node form wins: a=1, s=2,
  // t=1, h=1 gives message 174 and arc_form 0.
  int32_t a = c->activity_var_count, s = c->successor_var_count;
  int32_t t = c->tailnode_var_count, h = c->headnode_var_count;
  c->node_form = (a == 1 && s > 0) ? 1 : 0;
  c->arc_form = (t == 1 && h == 1) ? 1 : 0;
  if (c->node_form) {
    if (c->arc_form) {
      message_issue(kCatalogue, MSG_BOTH_FORMS);
      c->arc_form = 0;
    } else if (t > 0) {
      message_issue(kCatalogue, MSG_NODE_FORM_IGNORES, {msg_text("TAILNODE")});
    } else if (h > 0) {
      message_issue(kCatalogue, MSG_NODE_FORM_IGNORES, {msg_text("HEADNODE")});
    }
  } else if (c->arc_form && s > 0) {
    message_issue(kCatalogue, MSG_ARC_FORM_IGNORES, {msg_text("SUCCESSOR")});
  }
}

void network_form_settle(ProjectContext* c) {
  // At least one duration or work variable must be bound by this point.
  if (c->duration_var_count == 0 && c->work_var_count == 0) fatal(c, kCatalogue, MSG_NO_DURATION);
  node_and_arc_forms_settle(c);
  // These are read before the counts are cleared below, so the branches test the counts as given.
  int32_t a = c->activity_var_count, s = c->successor_var_count;
  int32_t t = c->tailnode_var_count, h = c->headnode_var_count;
  if (c->project_var_count != 0 && a == 0) fatal(c, kCatalogue, MSG_PROJECT_WITHOUT_ACTIVITY);
  // The chosen form clears the other form's counts so that later stages see only one network form.
  if (c->node_form) {
    c->tailnode_var_count = c->headnode_var_count = 0;
  } else if (c->arc_form) {
    c->successor_var_count = c->lag_var_count = 0;
  } else if (a > 0) {
    // ACTIVITY is given but the node form did not settle, so the node form is forced with message
    // 5, dropping any arc variables and lags.
    message_issue(kCatalogue, MSG_NODE_FORM_WITHOUT_SUCCESSORS);
    c->node_form = 1;
    c->tailnode_var_count = c->headnode_var_count = c->lag_var_count = 0;
  } else if (s > 0) {
    fatal(c, kCatalogue, MSG_SUCCESSORS_WITHOUT_ACTIVITY);
  } else if (t == 0 && h == 0) {
    fatal(c, kCatalogue, MSG_NO_NETWORK_VARIABLES);
  } else if (t == 1 && h != 1) {
    fatal(c, kCatalogue, MSG_TAILNODE_WITHOUT_HEADNODE);
  } else if (h == 1 && t != 1) {
    fatal(c, kCatalogue, MSG_HEADNODE_WITHOUT_TAILNODE);
  }
}

void alignment_settle(ProjectContext* c, const RunOptions& options) {
  // A lone ALIGNDATE only warns. A lone ALIGNTYPE is fatal in batch mode but is dropped in
  // interactive mode, where the saved ALGNTYPE can be found while ALGNDATE is skipped for lacking
  // a date format.
  if (c->aligndate_var_count == 1 && c->aligntype_var_count == 0)
    message_issue(kCatalogue, MSG_ALIGNDATE_WITHOUT_ALIGNTYPE);
  if (c->aligntype_var_count != 0 && c->aligndate_var_count == 0) {
    if (!options.embedded_mode) fatal(c, kCatalogue, MSG_ALIGNTYPE_WITHOUT_ALIGNDATE);
    c->aligntype_vars = nullptr;
    c->aligntype_var_count = 0;
  }
}

// ---- anchors and FINISHBEFORE without DATE= ----

// Message 30 takes three (length, text) pairs: the option, "is"/"are", and again for the note.
void needs_date_note(const char* option, const char* verb, const char* verb_again) {
  // Each text goes to the message with its own strlen length.
  auto pair = [](const char* text) { return msg_text_n(text, static_cast<int32_t>(std::strlen(text))); };
  message_issue(kCatalogue, MSG_NEEDS_DATE, {pair(option), pair(verb), pair(verb_again)});
}

void anchors_without_date(RunOptions& options) {
  // With DATE= given, anchors and FINISHBEFORE stand. Otherwise, of the anchor options, only the
  // first given in the order below is noted and cleared per call.
  if (options.date_given) return;
  if (options.atailnode_given) {
    needs_date_note("ATAILNODE/AHEADNODE", "parameters are", "parameters are");
    options.atailnode_given = 0;
  } else if (options.ntailnode_given) {
    needs_date_note("NTAILNODE/NHEADNODE", "parameters are", "parameters are");
    options.ntailnode_given = 0;
  } else if (options.aactivity_given) {
    needs_date_note("AACTIVITY =", "parameter is", "parameter is");
    options.aactivity_given = 0;
  } else if (options.nactivity_given) {
    needs_date_note("NACTIVITY =", "parameter is", "parameter is");
    options.nactivity_given = 0;
  }
  // FINISHBEFORE is handled independently of the anchors, since it also needs DATE=.
  if (options.finishbefore) {
    needs_date_note("FINISHBEFORE", "parameter is ", "parameter is");
    options.finishbefore = 0;
  }
}

void anchors_settle(ProjectContext* c, RunOptions& options) {
  // The DATE= check runs first, so an anchor it clears is not then checked against the network
  // form.
  anchors_without_date(options);
  if (c->node_form && options.atailnode_given)
    fatal(c, kCatalogue, MSG_ANCHOR_WRONG_FORM_NODE, {msg_text("ATAILNODE/AHEADNODE")});
  if (c->node_form && options.ntailnode_given)
    fatal(c, kCatalogue, MSG_ANCHOR_WRONG_FORM_NODE, {msg_text("NTAILNODE/NHEADNODE")});
  if (c->arc_form && options.aactivity_given) fatal(c, kCatalogue, MSG_ANCHOR_WRONG_FORM_ARC, {msg_text("AACTIVITY=")});
  if (c->arc_form && options.nactivity_given) fatal(c, kCatalogue, MSG_ANCHOR_WRONG_FORM_ARC, {msg_text("NACTIVITY=")});
  bool anchor =
      options.atailnode_given || options.ntailnode_given || options.aactivity_given || options.nactivity_given;
  // -1 marks a run with an anchor and 0 a run without; an anchor next to ALIGNDATE variables only
  // warns.
  c->anchor_state = anchor ? -1 : 0;
  if (anchor && c->aligndate_var_count != 0) message_issue(kCatalogue, MSG_ANCHOR_WITH_ALIGNDATE);
}

// ---- TIMENOWSPLT, splitting, USEPROJDUR ----

void switch_combinations_settle(ProjectContext* c, RunOptions& options) {
  // TIMENOWSPLT needs RESOURCEIN=; without it the switch is dropped with message 57.
  if (c->timenowsplt && c->resin_ds == nullptr) {
    message_issue(kCatalogue, MSG_TIMENOWSPLT_WITHOUT_RESOURCEIN);
    c->timenowsplt = 0;
  }
  // Splitting is switched on by segment variables before the INDEPENDENTALLOC test, so such
  // variables alone are enough to drop INDEPENDENTALLOC.
  if (c->maxnsegmt_var_count != 0 || c->minsegmtdur_var_count != 0) options.splitflag = 1;
  if (c->independentalloc && options.splitflag) {
    message_issue(kCatalogue, MSG_INDEPENDENTALLOC_WITH_SPLITTING);
    c->independentalloc = 0;
  }
  // USEPROJDUR forces SEPCRIT on and says so.
  if (options.useprojdur && !options.sepcrit) {
    options.sepcrit = 1;
    message_issue(kCatalogue, MSG_USEPROJDUR_SETS_SEPCRIT);
  }
}

// ---- statement kinds ----

void repeated_statements_note(const StatementKinds& kinds) {
  struct Named {
    StatementKind kind;
    const char* name;
  };
  // Messages follow this order, not the enum order: RESOURCE and HOLIDAY both repeated give
  // message 61 for RESOURCE first, then HOLIDAY.
  static constexpr Named kOrder[] = {{KIND_RESOURCE, "RESOURCE"},
                                     {KIND_HOLIDAY, "HOLIDAY"},
                                     {KIND_ACTUAL, "ACTUAL"},
                                     {KIND_SUCCESSOR, "SUCCESSOR"},
                                     {KIND_BASELINE, "BASELINE"}};
  for (const Named& named : kOrder) {
    if (kinds.count[named.kind] > 1) message_issue(kCatalogue, MSG_STATEMENT_REPEATED, {msg_text(named.name)});
  }
}

// The RESOURCE fields of a run without a RESOURCE statement.
void no_resource_statement(ProjectContext* c, RunOptions& options) {
  // Without a RESOURCE statement, any resource data set is fatal. The rest resets every resource
  // field so later stages see no resources, with the date and delay bounds opened to the full
  // double range so that no limit applies.
  if (c->resin_ds != nullptr) fatal(c, kCatalogue, MSG_RESOURCEIN_WITHOUT_RESOURCE);
  if (c->resout_ds != nullptr) fatal(c, kCatalogue, MSG_RESOURCEOUT_WITHOUT_RESOURCE);
  if (c->rsched_ds != nullptr) fatal(c, kCatalogue, MSG_RESOURCESCHED_WITHOUT_RESOURCE, {msg_text("RESOURCESCHED=")});
  c->found_resource_count = c->resource_count = 0;
  c->obstype_var_count = c->period_var_count = c->actprty_var_count = 0;
  c->resvarsout = options.debugr = options.unschednc = c->infeasdiagnostic = 0;
  options.ess_profile = options.lss_profile = c->rcs_profile = c->avl_profile = 0;
  c->e_start_out = c->l_start_out = c->reorder = options.updtsched = 0;
  c->rule = 0;
  options.stepint_given = -1;
  c->stepint_code = 0;
  c->delay_limit = DBL_MAX;
  options.maxobs = 0;
  c->stepsize = 0.0;
  c->mindate = -DBL_MAX;
  c->maxdate = DBL_MAX;
  c->mindate_given = c->maxdate_given = 0;
  c->stopdate = DBL_MAX;
}

void statement_kinds_settle(ProjectContext* c, RunOptions& options, const StatementKinds& kinds) {
  repeated_statements_note(kinds);
  // HOLIDATA= is usable only with a HOLIDAY statement to name its variables.
  if (c->calendar.holidata_ds != nullptr && kinds.count[KIND_HOLIDAY] == 0) {
    fatal(c, kCatalogue, MSG_NO_HOLIDAY_STATEMENT);
  }
  if (kinds.count[KIND_RESOURCE] == 0) no_resource_statement(c, options);
}

// ---- baseline ----

void interactive_default_baseline(ProjectContext* c, const RunOptions& options) {
  // Only interactive runs that no BASELINE option made active take the B_START and B_FINISH
  // variables found earlier. Each list then points at the context's own single default field.
  if (!options.embedded_mode || c->baseline_active) return;
  if (c->default_bstart_var != 0) {
    c->bstart_vars = &c->default_bstart_var;
    c->bstart_var_count = 1;
  }
  if (c->default_bfinish_var != 0) {
    c->bfinish_vars = &c->default_bfinish_var;
    c->bfinish_var_count = 1;
  }
  if (c->bstart_var_count != 0 || c->bfinish_var_count != 0) c->baseline_active = 1;
}

// A baseline schedule that the run cannot make falls back to the early schedule.
void baseline_schedule_check(const ProjectContext* c, uint8_t* code, const char* option_name) {
  // A RESOURCE schedule needs RESOURCEIN= and an ACTUAL schedule needs progress variables; either
  // falls back to EARLY with a message naming the option. A code of 0 passes unchanged.
  if (*code == BASELINE_RESOURCE && c->resin_ds == nullptr) {
    message_issue(kCatalogue, MSG_RESOURCE_SCHEDULE_WITHOUT_RESOURCEIN, {msg_text(option_name)});
    *code = BASELINE_EARLY;
  } else if (*code == BASELINE_ACTUAL && !c->progress_mode) {
    message_issue(kCatalogue, MSG_ACTUAL_SCHEDULE_WITHOUT_PROGRESS, {msg_text(option_name)});
    *code = BASELINE_EARLY;
  }
}

void baseline_settle(ProjectContext* c, const RunOptions& options) {
  interactive_default_baseline(c, options);
  baseline_schedule_check(c, &c->baseline_set, "SET=");
  baseline_schedule_check(c, &c->baseline_update, "UPDATE=");
  baseline_schedule_check(c, &c->baseline_compare_with, "COMPARE=");
}

}  // namespace

// The order carries dependencies. Default baseline variables are found before the walk reads
// BASELINE. The network form is settled after the walk sets the SUCCESSOR and lag counts.
// Alignment is settled after interactive defaults may bind ALGNTYPE. Baselines are settled last,
// since they need progress_mode from the walk.
void statements_bind(ProjectContext* context, RunOptions& options) {
  StatementNode* proc = statements_parsed(context, options);
  data_sets_bind(context, options, proc);
  variable_lists_bind(context, options, proc);
  start_finish_bind(context, proc);
  calid_bind(context, proc);
  default_baseline_find(context);
  // Reset before the walk, so that a run without ACTUAL and without interactive progress defaults
  // ends with 0.
  context->progress_var_total = 0;  // the ACTUAL statement (or the interactive procedure) sets it
  if (options.embedded_mode && context->attr_ds != nullptr) attribute_data_bind(context);
  inputs_open(context);
  StatementKinds kinds = statement_walk(context, options, proc);
  network_form_settle(context);
  alignment_settle(context, options);
  proc_options_read(context, options, proc);
  anchors_settle(context, options);
  switch_combinations_settle(context, options);
  statement_kinds_settle(context, options, kinds);
  baseline_settle(context, options);
}

}  // namespace zep

// Implements the engine bridge (see engine_bridge.h).
//
// The load runs the batch driver's input phases in the same order, with the interactive
// differences: the parse comes first and runs with the interactive grammar, the options that
// the interactive output relies on are forced, the calendar-id table is built before the
// activities are read, no critical-path pass runs (the document's first schedule is the first
// pass), and the availability read from RESOURCEIN= is kept so that every pass starts from it.
// Engine phases that fail call zep_exit, which hands an embedded run to zq_exit.
#include "interactive/core/engine_bridge.h"

#include <algorithm>

#include "base/exit_codes.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/windowed_array.h"
#include "base/zep_exit.h"
#include "calendar/calendar_arithmetic.h"
#include "calendar/calendar_data.h"
#include "calendar/calendar_setup.h"
#include "calendar/holiday_arithmetic.h"
#include "calendar/holiday_finalise.h"
#include "calendar/holiday_reader.h"
#include "engine/critical_path_pass.h"
#include "engine/network_checks.h"
#include "engine/rcs_loop.h"
#include "engine/rcs_setup.h"
#include "engine/scheduler_state.h"
#include "engine/work_in_units.h"
#include "input/activity_record.h"
#include "input/consumable_amounts.h"
#include "input/network_input.h"
#include "input/progress_update.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "input/requirements.h"
#include "input/resource_records.h"
#include "input/run_options_edit.h"
#include "input/schedule_dates.h"
#include "interactive/core/availability_restore.h"
#include "interactive/core/carried_selection.h"
#include "interactive/core/derived_progress.h"
#include "interactive/core/project_tree_levels.h"
#include "interactive/core/zq_exit.h"
#include "output/ressched_data_set.h"
#include "output/schedule_define_out.h"
#include "output/usage_data_set.h"
#include "output/usage_profiles.h"
#include "zep/run_stages.h"
#include "zep/statement_grammar.h"
#include "zep/statements_bind.h"
#include "zep/time_units.h"
#include "zep/work_storage.h"

namespace zq {
namespace {

using zep::ProjectContext;

// The parse runs before the binding, with the interactive grammar; the literal callback finds
// the context through the session.
void statements_read(ProjectContext* context, zep::RunOptions& options) {
  ParserSession* session = zep::parser_session_current();
  session->context = context;
  session->literal_callback = &zep::date_option_kind_callback;
  zep::statements_parse(zq_grammar_descriptor_create(), 0);
  options.embedded_mode = 1;
  zep::statements_bind(context, options);
}

// The interactive output shows the project tree in outline order with WBS codes and floats, and
// never transfers the input's variables as the batch output does.
void force_options(ProjectContext* context, zep::RunOptions& options) {
  if (context->project_var_count != 0) {
    context->descending = 1;
    context->ssorder = 1;
    context->lsorder = 1;
    context->esorder = 1;
    context->wbscode = 1;
  }
  options.xfervars = 0;
  options.estpctcomp = 1;
  options.showfloat = 1;
}

// One entry per calendar, in list order; lives in the work pool with the context's other work.
void calendar_table_build(ProjectContext* context) {
  const zep::CalendarContext& calendar = context->calendar;
  if (calendar.calendar_list == nullptr || calendar.calendar_count <= 0) return;
  auto* table = static_cast<zep::CalendarTableEntry*>(host_pool_allocate(
      context->work_pool, sizeof(zep::CalendarTableEntry) * calendar.calendar_count, QOR_ALLOC_MAY_FAIL));
  if (table == nullptr) zq_exit(context, zep::EXIT_NO_MEMORY);
  int32_t slot = 0;
  for (const zep::CalendarEntry* entry = calendar.calendar_list; entry != nullptr && slot < calendar.calendar_count;
       entry = entry->next, ++slot) {
    table[slot] = {&entry->id, entry->display_name};
  }
  context->calendar_table = table;
}

bool is_dated(const ProjectContext* context) {
  return context->options->date_given || context->options->fbdate_given || context->aligndate_var_count > 0 ||
         context->progress_mode || context->start_finish_vars != 0;
}

// Requirement edits start from no value in the per-observation resource slots.
void observation_slots_clear(ProjectContext* context) {
  context->obs_actprty = zep::MISSING_VALUE;
  context->obs_maxnsegmt = zep::MISSING_VALUE;
  context->obs_minsegmtdur = zep::MISSING_VALUE;
  context->obs_actdelay = zep::MISSING_VALUE;
  context->obs_work = zep::MISSING_VALUE;
}

// The scheduler may change how parent activities hold resources during a pass; every pass
// starts from the option as given. The state and its rows are work-pool memory that no later
// pass reads: they go back at once, so that a long session of edits does not fill the pool.
void resource_scheduling_pass(ProjectContext* context) {
  uint8_t aggregate = context->aggregateparentres;
  zep::SchedulerState* state = zep::rcs_create_state(context);
  zep::rcs_run(context, state);
  context->aggregateparentres = aggregate;
  for (void* rows : {static_cast<void*>(state->alternate_rows), static_cast<void*>(state->window_rows),
                     static_cast<void*>(state->excluded), static_cast<void*>(state->two_durations_reported.slots)})
    if (rows != nullptr) host_pool_free(context->work_pool, rows, 0, 0);
  host_pool_free(context->work_pool, state, sizeof(zep::SchedulerState), 0);
}

// An activity whose fixed-duration requirements are scheduled on resource calendars of their
// own works as long as the longest of them: the largest working time from `from` to `to` on
// those calendars, 0 when there is none.
double requirement_work_between(ProjectContext* context, const zep::ActivityRecord* activity, double from, double to) {
  if (!context->req_schedules || (activity->flags & zep::ACT_REQ_SCHEDULES) == 0) return 0;
  double largest = 0;
  for (int32_t n = activity->ressched_block.requested; n > 0;) {
    zep::RequirementNode* node = zep::requirement_fetch(context, n, zep::RECORD_READ);
    n = node->next;
    if ((zep::requirement_schedule(node)->kind & zep::REQ_FIXED) == 0) continue;
    if (node->resource <= 0) zq_exit(context, zep::EXIT_INTERNAL);
    const zep::CalendarDefinition* own = zep::resource_fetch(context, node->resource, zep::RECORD_READ)->calendar;
    if (own == nullptr) continue;
    largest = std::max(largest, zep::calendar_duration_with_holidays(context->calendar.interval_code, from, to, own,
                                                                     zep::holidays_of(own)));
  }
  return largest;
}

// The progress update of a pass works on the exclusive finishes the load's update or an edit
// left and reads TIMENOW in the run's unit. The finish offset stays as it is: a finish that
// stands for the end of its day is measured to that day's end with it. What it fills in where
// the records hold no value is marked as derived, so that an edit can have it derived again.
void progress_update(ProjectContext* context) {
  derived_progress_mark_missing(context);
  context->timenow_literal_kind = context->time_unit_kind;
  double earliest = 0;
  zep::progress_update_again(context, &earliest);
}

}  // namespace

void engine_context_create(ProjectContext** context) { *context = zep::project_context_create(); }

GrammarDescriptor* zq_grammar_descriptor_create() {
  static GrammarDescriptor descriptor = qor_grammar_zq_template;
  // The handles and parser state belong to the step that made them; the host released them.
  descriptor.parser_routine_a = nullptr;
  descriptor.parser_routine_b = nullptr;
  descriptor.parser_state = nullptr;
  return &descriptor;
}

// The bridge owns the run's options: it binds them and sets the interactive procedure's own.
void engine_load(ProjectContext* context) {
  zep::RunOptions& options = zep::run_options_edit(*context);
  statements_read(context, options);
  force_options(context, options);
  zep::calendars_read(context);
  activity_vars_select_carried(context);
  zep::work_storage_create(context);
  calendar_table_build(context);
  zep::resources_read(context);
  zep::network_read_input(context);
  if (context->carried_counts.carried_activity_var != 0) project_tree_fill_node_names(context);
  zep::network_finish_input(context);
  zep::network_close_name_stores(context);
  zep::calendars_finish(context);
  // A combined calendar without working time leaves run state 2 here instead of ending the run.
  if (context->run_state == zep::RUN_RES_INFEASIBLE) zq_exit(context, zep::EXIT_BAD_DATA);
  // the date preparation runs the first progress update
  if (context->progress_mode) derived_progress_mark_missing(context);
  if (is_dated(context)) zep::schedule_prepare_dates(context);
  if (context->resource_scheduling) zep::availability_snapshot(context);
  // the scheduling passes after every edit take the amounts as they stand
  for (int32_t i = 1; i <= context->activity_count; ++i) {
    const zep::ActivityRecord* record = zep::activity_at(context->activities, i, zep::RECORD_READ);
    if (record == nullptr) zq_exit(context, zep::EXIT_INTERNAL);
    zep::requirements_to_usage_units(context, *record);
  }
  observation_slots_clear(context);
}

void engine_schedule(ProjectContext* context) {
  if (context->progress_mode) progress_update(context);
  availability_restore(context);
  zep::schedule_critical_path_pass(context, false);
  if (context->run_state == zep::RUN_CYCLE) return;
  if (context->resource_scheduling) resource_scheduling_pass(context);
  if (context->project_var_count != 0) project_tree_levels(context);
}

void engine_prepare_output(ProjectContext* context) {
  zep::schedule_define_out(context);
  if (context->rsched_ds != nullptr) zep::ressched_define(context);
  if (context->usage_output) zep::usage_define_resourceout(context);
}

void engine_write_resource_output(ProjectContext* context) {
  availability_restore(context);
  zep::UsageOutputState usage{};
  if (context->usage_output) {
    zep::usage_collect_intervals(context, &usage, zep::USAGE_STAGE_BEFORE_RCS);
    zep::usage_collect_intervals(context, &usage, zep::USAGE_STAGE_AFTER_RCS);
  }
  if (context->links != nullptr) {
    zep::windowed_array_destroy(&context->links);
    context->reader.links = nullptr;
  }
  if (context->link_lags != nullptr) zep::windowed_array_destroy(&context->link_lags);
  zep::usage_output(context, &usage);
}

void engine_finish(ProjectContext* context) {
  if (context->attr_ds != nullptr) {
    host_ds_close(context->attr_ds, 0);
    context->attr_ds = nullptr;
  }
  if (context->run_state == zep::RUN_RES_INFEASIBLE) zq_exit(context, zep::EXIT_UNKNOWN);
  context->run_state = zep::RUN_DONE;
  zq_exit(context, zep::EXIT_OK);
}

double engine_interval_work_between(ProjectContext* context, const zep::ActivityRecord* activity, double from,
                                    double to) {
  double work = zep::calendar_duration_with_holidays(context->calendar.interval_code, from, to, activity->calendar,
                                                     zep::holidays_of(activity->calendar));
  double on_resources = requirement_work_between(context, activity, from, to);
  return on_resources > 0 ? on_resources : work;
}

double engine_work_between(ProjectContext* context, const zep::ActivityRecord* activity, double from, double to) {
  return engine_interval_work_between(context, activity, from, to) / context->unit_length;
}

double engine_whole_units(const ProjectContext* context, const zep::ActivityRecord* activity, double units) {
  return zep::units_in_whole_seconds(context, units, activity->calendar);
}

double engine_add_duration(ProjectContext* context, const zep::ActivityRecord* activity, double instant,
                           double duration) {
  return zep::calendar_add_with_holidays(context->calendar.interval_code, instant, duration * context->unit_length,
                                         activity->calendar, zep::holidays_of(activity->calendar),
                                         zep::CALENDAR_FINISH);
}

}  // namespace zq
